/*
 * Reads integers and decimals from text and answers nullopt when the form is wrong. Integers are
 * built digit by digit with overflow checks, while decimals are matched against a pattern and then
 * converted by the C library.
 */
#include "services/NumberText.h"

#include <QRegularExpression>
#include <clocale>
#include <cstdlib>
#include <limits>
#include <locale.h>

namespace NumberText {

std::optional<qint64> parseInteger(QStringView text) {
    qsizetype index = 0;
    bool negative = false;
    if (!text.isEmpty() && (text.front() == u'+' || text.front() == u'-')) {
        negative = text.front() == u'-';
        index = 1;
    }
    // Catches empty text and a sign with no digits.
    if (index == text.size()) {
        return std::nullopt;
    }
    // Accumulated as a negative number so the most negative value fits.
    qint64 value = 0;
    for (; index < text.size(); ++index) {
        const char16_t c = text[index].unicode();
        if (c < u'0' || c > u'9') {
            return std::nullopt;
        }
        // "42" runs through 0, -4 and -42 before the sign is settled below.
        if (__builtin_mul_overflow(value, qint64(10), &value) ||
            __builtin_sub_overflow(value, qint64(c - u'0'), &value)) {
            return std::nullopt;
        }
    }
    if (!negative) {
        // 9223372036854775808 without a minus ends up here; negating it would overflow.
        if (value == std::numeric_limits<qint64>::min()) {
            return std::nullopt;
        }
        value = -value;
    }
    return value;
}

std::optional<double> parseDouble(QStringView text) {
    static const QRegularExpression form(
        QStringLiteral("^[+-]?(?:(?:[0-9]+\\.?[0-9]*|\\.[0-9]+)(?:[eE][+-]?[0-9]+)?|inf|infinity|nan)$"),
        QRegularExpression::CaseInsensitiveOption);
    // Checked first because strtod_l() alone would accept the start of "12abc".
    if (!form.match(text).hasMatch()) {
        return std::nullopt;
    }
    // The point is always ".", whatever locale the process runs in.
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    const QByteArray bytes = text.toLatin1();
    return strtod_l(bytes.constData(), nullptr, cLocale);
}

} // namespace NumberText
