/*
 * Reads and writes date-times through Rfc3339, testing the shape of a text before reading it.
 */
#include "home/InternetDateTime.h"

#include "platform/json/Rfc3339.h"

#include <QRegularExpression>

namespace InternetDateTime {

std::optional<QDateTime> parse(const QString &text) {
    static const QRegularExpression shape(
        QStringLiteral(R"(^\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}(Z|[+-]\d{2}:\d{2})$)"));
    if (!shape.match(text).hasMatch()) {
        return std::nullopt;
    }
    // The shape test only counts digits: "2026-13-01T00:00:00Z" passes it, leaving month 13 to
    // Rfc3339::parse.
    return Rfc3339::parse(text);
}

QString format(const QDateTime &dateTime) {
    return Rfc3339::format(dateTime);
}

} // namespace InternetDateTime
