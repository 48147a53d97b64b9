#pragma once

#include <QString>

// The clock text of a recording length in seconds: "mm:ss" below an hour,
// "hh:mm:ss" from an hour on (hours never wrap). Lengths that are not finite
// or below zero read 00:00.
QString recordingDurationText(double seconds);
