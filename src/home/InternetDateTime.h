#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

// The plain internet date-time: "2026-01-02T09:05:03Z" or with a "+02:00"
// zone; whole seconds only, so a text with a fraction does not read.
namespace InternetDateTime {

std::optional<QDateTime> parse(const QString &text);
// UTC, whole seconds, "Z".
QString format(const QDateTime &dateTime);

} // namespace InternetDateTime
