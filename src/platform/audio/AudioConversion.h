#pragma once

#include "platform/audio/CaptureChunk.h"

#include <vector>

// Converts interleaved float PCM of one input format to mono float at the
// rate it was made for, keeping its state across calls. Used on the capture
// thread. AudioConverter is the one on the media libraries.
class AudioConversion {
public:
    virtual ~AudioConversion() = default;

    virtual const CaptureFormat &input() const = 0;
    // Converts exactly this buffer. Throws AudioError.
    virtual std::vector<float> convert(const float *samples, int frames) = 0;
};
