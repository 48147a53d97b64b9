/*
 * Carries a 503 answer's requested delay and parses that delay from the header text, trimming it
 * first and then accepting it only if the whole remainder is one number.
 */
#include "ServiceUnavailable.h"

#include <cctype>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <locale.h>

namespace {

constexpr double missingRetryAfter = 30.0;

// Unicode space separators and the tab; line breaks stay.
bool isTrimmed(QChar c) {
    return c == QLatin1Char('\t') || c.category() == QChar::Separator_Space;
}

// Plain strtod follows the process locale, where a decimal comma would make "1.5" stop at the dot.
// This locale is created once and kept.
locale_t cLocale() {
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    return locale;
}

} // namespace

ServiceUnavailable::ServiceUnavailable(double retryAfter, APIError::Kind exhausted)
    : AppError(QStringLiteral("Service unavailable")), m_retryAfter(retryAfter), m_exhausted(exhausted) {}

double parseRetryAfter(const std::optional<QString> &header) {
    if (!header) {
        return missingRetryAfter;
    }
    qsizetype begin = 0;
    qsizetype end = header->size();
    while (begin < end && isTrimmed(header->at(begin))) {
        ++begin;
    }
    while (end > begin && isTrimmed(header->at(end - 1))) {
        --end;
    }
    const QByteArray text = header->mid(begin, end - begin).toUtf8();
    // strtod would skip leading white space (line breaks included) on its own.
    if (text.isEmpty() || std::isspace(static_cast<unsigned char>(text.front()))) {
        return missingRetryAfter;
    }
    char *stop = nullptr;
    const double value = strtod_l(text.constData(), &stop, cLocale());
    // The number must use up the whole text: "120" gives 120, while "120 s" stops at the space and
    // gives 30.
    if (stop != text.constData() + text.size()) {
        return missingRetryAfter;
    }
    // Must come before the comparison below, which is false for not-a-number and would turn it
    // into 0.
    if (std::isnan(value)) {
        return value;
    }
    // "-5" becomes 0; "inf" stays infinite, and the retry loop refuses to wait that long.
    return value > 0 ? value : 0.0;
}
