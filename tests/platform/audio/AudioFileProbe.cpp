/*
 * Decodes an audio file with FFmpeg and measures tones in the result, so that tests can judge what
 * was really written. decodeAudioFile() opens the container, picks an audio stream, feeds its
 * packets to the decoder and collects the first channel as floats; it then reads the raw bytes
 * again to see where the index lies. toneStrength() works on those samples alone and needs no
 * FFmpeg state.
 */
#include "AudioFileProbe.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <cmath>
#include <fstream>
#include <iterator>

namespace {

// Looks for the first place each tag's four bytes occur anywhere in the file, without parsing
// boxes. If either is absent the answer is false.
bool moovBeforeMdat(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    const std::string head((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto moov = head.find("moov");
    const auto mdat = head.find("mdat");
    return moov != std::string::npos && mdat != std::string::npos && moov < mdat;
}

} // namespace

std::optional<DecodedAudio> decodeAudioFile(const std::string &path) {
    // Must start as null so that FFmpeg allocates it. When opening fails there is nothing to free,
    // so the early return below leaks nothing.
    AVFormatContext *format = nullptr;
    if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) < 0) {
        return std::nullopt;
    }
    DecodedAudio result;
    AVCodecContext *codec = nullptr;
    AVPacket *packet = av_packet_alloc();
    AVFrame *frame = av_frame_alloc();
    // Doubles as the failure flag: it stays or becomes -1 when there is no usable stream, so that
    // all outcomes pass through the one clean-up before the result is decided.
    int streamIndex = -1;
    if (avformat_find_stream_info(format, nullptr) >= 0) {
        streamIndex = av_find_best_stream(format, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    }
    if (streamIndex >= 0) {
        AVStream *stream = format->streams[streamIndex];
        const AVCodec *decoder = avcodec_find_decoder(stream->codecpar->codec_id);
        codec = avcodec_alloc_context3(decoder);
        avcodec_parameters_to_context(codec, stream->codecpar);
        if (avcodec_open2(codec, decoder, nullptr) >= 0) {
            result.codec = decoder->name;
            result.sampleRate = codec->sample_rate;
            result.channels = codec->ch_layout.nb_channels;
            // FFmpeg counts in units of 1/AV_TIME_BASE second, so 3000000 is 3.0 s. An unknown
            // duration is negative and leaves the field at 0.
            if (format->duration > 0) {
                result.containerDuration = double(format->duration) / AV_TIME_BASE;
            }
            auto drain = [&] {
                // One packet may yield no frame or several, so this reads until the decoder wants
                // more input or has ended.
                while (avcodec_receive_frame(codec, frame) >= 0) {
                    const float *data = reinterpret_cast<const float *>(frame->data[0]);
                    if (frame->format == AV_SAMPLE_FMT_FLTP || frame->format == AV_SAMPLE_FMT_FLT) {
                        // Planar data keeps the first channel by itself in data[0], so the step is
                        // 1. Packed stereo lies as L0 R0 L1 R1, so a step of 2 picks L0 and L1.
                        // Other sample formats add nothing.
                        const int step =
                            frame->format == AV_SAMPLE_FMT_FLT ? frame->ch_layout.nb_channels : 1;
                        for (int i = 0; i < frame->nb_samples; ++i) {
                            result.samples.push_back(data[i * step]);
                        }
                    }
                    av_frame_unref(frame);
                }
            };
            while (av_read_frame(format, packet) >= 0) {
                if (packet->stream_index == streamIndex && avcodec_send_packet(codec, packet) >= 0) {
                    drain();
                }
                av_packet_unref(packet);
            }
            // A null packet tells the decoder that the input is over. Without it, frames it still
            // holds would be lost and the decoded length come out short.
            avcodec_send_packet(codec, nullptr);
            drain();
        } else {
            streamIndex = -1;
        }
    }
    avcodec_free_context(&codec);
    av_frame_free(&frame);
    av_packet_free(&packet);
    avformat_close_input(&format);
    if (streamIndex < 0) {
        return std::nullopt;
    }
    result.indexInFront = moovBeforeMdat(path);
    return result;
}

double toneStrength(const std::vector<float> &samples, int sampleRate, double frequency, size_t from,
                    size_t to) {
    // Zero, the default, means up to the end, and a bound past the end is cut back to it.
    if (to == 0 || to > samples.size()) {
        to = samples.size();
    }
    if (from >= to) {
        return 0;
    }
    const double coefficient = 2 * std::cos(2 * M_PI * frequency / sampleRate);
    double s1 = 0;
    double s2 = 0;
    double energy = 0;
    for (size_t i = from; i < to; ++i) {
        const double s0 = samples[i] + coefficient * s1 - s2;
        s2 = s1;
        s1 = s0;
        energy += double(samples[i]) * samples[i];
    }
    // For a pure tone of amplitude A over n samples, power is about (A*n/2)^2 and energy n*A^2/2.
    // Dividing by n times the energy leaves 0.5 whatever the loudness or length.
    const double power = s1 * s1 + s2 * s2 - coefficient * s1 * s2;
    const double n = double(to - from);
    // Silence has no energy, and the test avoids dividing zero by zero.
    return energy > 0 ? power / (n * energy) : 0;
}
