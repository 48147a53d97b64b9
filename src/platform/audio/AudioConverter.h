#pragma once

#include "platform/audio/AudioConversion.h"

#include <vector>

struct SwrContext;

// Converts interleaved float PCM of one input format to mono float at a fixed
// output rate. Keeps its state across calls (no priming), so consecutive
// buffers of one source stay continuous. Used on the capture thread.
class AudioConverter : public AudioConversion {
public:
    // Throws AudioError (corruptData) when the format cannot be converted.
    AudioConverter(CaptureFormat input, int outputRate);
    ~AudioConverter() override;

    AudioConverter(const AudioConverter &) = delete;
    AudioConverter &operator=(const AudioConverter &) = delete;

    const CaptureFormat &input() const override { return m_input; }

    // Converts exactly this buffer; the result may be a few frames shorter or
    // longer than the exact ratio while the filter fills. Throws AudioError.
    std::vector<float> convert(const float *samples, int frames) override;

private:
    CaptureFormat m_input;
    int m_outputRate;
    SwrContext *m_context = nullptr;
    std::vector<float> m_mono;
};
