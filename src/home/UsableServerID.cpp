/*
 * Matches the text against a sign-and-digits pattern, then lets the conversion's own flag reject
 * overflow such as 9223372036854775808; both failures end as nullopt.
 */
#include "home/UsableServerID.h"

#include <QRegularExpression>

namespace UsableServerID {

std::optional<qint64> parse(const std::optional<QString> &text) {
    static const QRegularExpression shape(QStringLiteral(R"(^[+-]?[0-9]+$)"));
    if (!text || !shape.match(*text).hasMatch()) {
        return std::nullopt;
    }
    bool ok = false;
    const qint64 value = text->toLongLong(&ok, 10);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

} // namespace UsableServerID
