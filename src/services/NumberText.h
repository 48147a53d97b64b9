#pragma once

#include <QStringView>
#include <QtGlobal>
#include <optional>

// Strict reading of numbers sent as text: the whole text must be the number,
// with no white space anywhere.
namespace NumberText {

// An optional "+" or "-" and one or more ASCII digits; nullopt when the text
// is anything else or does not fit 64 bits.
std::optional<qint64> parseInteger(QStringView text);

// A decimal number: optional sign, digits with an optional point (".5" and
// "5." included) and an optional exponent, or "inf", "infinity" or "nan" in
// any case. Values too large for a double read as infinity, too small as 0.
std::optional<double> parseDouble(QStringView text);

} // namespace NumberText
