#pragma once

#include <QString>
#include <optional>

// A server id kept as text counts only when it reads as a base-10 integer in
// the signed 64-bit range: an optional "+" or "-", then digits and nothing
// else (no spaces, no decimal point).
namespace UsableServerID {

std::optional<qint64> parse(const std::optional<QString> &text);

} // namespace UsableServerID
