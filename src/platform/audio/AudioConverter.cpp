/*
 * Turns interleaved float PCM into mono at the output rate in two steps: convert() averages the
 * channels itself, then libswresample changes only the rate. The resampler context lives as long
 * as the converter, so samples it holds back in one call come out in a later one.
 */
#include "AudioConverter.h"

#include "platform/audio/AudioError.h"

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/error.h>
#include <libswresample/swresample.h>
}

AudioConverter::AudioConverter(CaptureFormat input, int outputRate)
    : m_input(input), m_outputRate(outputRate) {
    // A rate of zero would also divide by zero in convert().
    if (input.sampleRate <= 0 || input.channels <= 0 || input.channels > 64) {
        throw AudioError(AudioError::Code::corruptData, QStringLiteral("The audio format isn’t supported."));
    }
    AVChannelLayout inLayout;
    AVChannelLayout outLayout;
    av_channel_layout_default(&inLayout, 1); // channels are averaged before resampling
    av_channel_layout_default(&outLayout, 1);
    int status = swr_alloc_set_opts2(&m_context, &outLayout, AV_SAMPLE_FMT_FLT, outputRate, &inLayout,
                                     AV_SAMPLE_FMT_FLT, input.sampleRate, 0, nullptr);
    if (status >= 0) {
        status = swr_init(m_context);
    }
    av_channel_layout_uninit(&inLayout);
    av_channel_layout_uninit(&outLayout);
    if (status < 0) {
        // The destructor does not run when the constructor throws, so the context is freed here.
        swr_free(&m_context);
        throw AudioError(AudioError::Code::corruptData, QStringLiteral("The audio format isn’t supported."));
    }
}

AudioConverter::~AudioConverter() {
    swr_free(&m_context);
}

std::vector<float> AudioConverter::convert(const float *samples, int frames) {
    if (frames <= 0) {
        return {};
    }
    // Room for the output, rounded up, plus 32 spare frames: 100 frames from 44100 to 48000 Hz
    // give 109 + 32 = 141. The product is taken in 64 bits so that it cannot overflow an int.
    const long long wanted =
        (static_cast<long long>(frames) * m_outputRate + m_input.sampleRate - 1) / m_input.sampleRate + 32;
    std::vector<float> output(static_cast<size_t>(wanted));
    uint8_t *out[1] = {reinterpret_cast<uint8_t *>(output.data())};
    if (m_input.channels > 1) {
        // Average the channels so a stereo source keeps its level in mono.
        m_mono.resize(static_cast<size_t>(frames));
        const int channels = m_input.channels;
        for (int i = 0; i < frames; ++i) {
            float sum = 0;
            for (int c = 0; c < channels; ++c) {
                sum += samples[static_cast<size_t>(i) * channels + c];
            }
            m_mono[static_cast<size_t>(i)] = sum / static_cast<float>(channels);
        }
        samples = m_mono.data();
    }
    const uint8_t *in[1] = {reinterpret_cast<const uint8_t *>(samples)};
    const int produced = swr_convert(m_context, out, static_cast<int>(wanted), in, frames);
    if (produced < 0) {
        throw AudioError(AudioError::Code::corruptData, QStringLiteral("Couldn’t convert the audio."));
    }
    // Cuts the spare room down to what was really produced, which can be nothing while the filter
    // fills.
    output.resize(static_cast<size_t>(produced));
    return output;
}
