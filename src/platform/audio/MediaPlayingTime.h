#pragma once

#include <QString>
#include <optional>

// The playing time of a media file as its container (or, without one there,
// its longest stream) reports it, read with FFmpeg. Part of the media module.
namespace MediaPlayingTime {

// Seconds, or nothing when the file can't be read or names no usable length.
std::optional<double> read(const QString &path);

} // namespace MediaPlayingTime
