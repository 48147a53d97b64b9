#include "platform/audio/PlaybackEngine.h"

#include "platform/audio/AudioError.h"
#include "platform/audio/PulsePlaybackStream.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <pthread.h>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
}

namespace {

constexpr double unknown = std::numeric_limits<double>::quiet_NaN();
// How long a web source may stay silent before the playback fails.
constexpr const char *remoteTimeoutUsec = "20000000";

bool isRemote(const std::string &address) {
    return address.rfind("https://", 0) == 0 || address.rfind("http://", 0) == 0;
}

QString ffmpegText(int status) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(status, text, sizeof text);
    return QString::fromUtf8(text);
}

} // namespace

// FFmpeg's side: reads, decodes and converts to float frames at the speed
// asked for. Used on the engine's thread only.
struct PlaybackEngine::Decoder {
    Decoder(const std::string &address, std::atomic<bool> &stopping);
    ~Decoder();
    Decoder(const Decoder &) = delete;
    Decoder &operator=(const Decoder &) = delete;

    // The next frames start at `seconds`, played at `rate`.
    void seek(double seconds, double rate);
    // Appends the next decoded frames to `out`; sets `ended` at the end of the input.
    void decode(std::vector<float> &out);
    // Media seconds per output frame, and per second of output.
    double secondsPerFrame() const { return 1.0 / outRate; }
    double mediaRate() const { return double(sampleRate) / outRate; }

    double duration = unknown;
    int sampleRate = 0;
    int channels = 0;
    int outRate = 1; // frames per media second leaving the resampler
    bool ended = false;

private:
    void open();
    void close();
    bool convert(std::vector<float> &out);
    void configureResampler();

    const std::string m_address;
    std::atomic<bool> &m_stopping;
    bool m_remote;
    AVFormatContext *m_format = nullptr;
    AVCodecContext *m_codec = nullptr;
    SwrContext *m_resampler = nullptr;
    AVPacket *m_packet = nullptr;
    AVFrame *m_frame = nullptr;
    int m_stream = -1;
    double m_timeBase = 0;
    int64_t m_startTime = 0;
    bool m_fresh = true;     // nothing read since opening
    bool m_flushing = false; // the end of the input was handed to the decoder
    double m_skipUntil = 0;  // frames before this are dropped (exact seeks)
    double m_nextTime = 0;   // where a frame without a timestamp starts
    int64_t m_decoded = 0;   // frames decoded since opening
};

PlaybackEngine::Decoder::Decoder(const std::string &address, std::atomic<bool> &stopping)
    : m_address(address), m_stopping(stopping), m_remote(isRemote(address)) {
    if (m_remote) {
        static const int networkReady = avformat_network_init();
        (void)networkReady;
    }
    m_packet = av_packet_alloc();
    m_frame = av_frame_alloc();
    if (!m_packet || !m_frame) {
        av_frame_free(&m_frame);
        av_packet_free(&m_packet);
        throw AudioError(AudioError::Code::fileOpen, QStringLiteral("Out of memory."));
    }
    try {
        open();
    } catch (...) {
        close();
        av_frame_free(&m_frame);
        av_packet_free(&m_packet);
        throw;
    }
}

PlaybackEngine::Decoder::~Decoder() {
    close();
    av_frame_free(&m_frame);
    av_packet_free(&m_packet);
}

void PlaybackEngine::Decoder::close() {
    swr_free(&m_resampler);
    avcodec_free_context(&m_codec);
    avformat_close_input(&m_format);
}

void PlaybackEngine::Decoder::open() {
    m_fresh = true;
    m_decoded = 0;
    m_format = avformat_alloc_context();
    if (!m_format) {
        throw AudioError(AudioError::Code::fileOpen, QStringLiteral("Out of memory."));
    }
    m_format->interrupt_callback.callback = [](void *flag) -> int {
        return static_cast<std::atomic<bool> *>(flag)->load() ? 1 : 0;
    };
    m_format->interrupt_callback.opaque = &m_stopping;
    AVDictionary *options = nullptr;
    // Nothing but the source itself is opened: a playlist or reference
    // inside it can't reach for another protocol (a local file, a pipe).
    av_dict_set(&options, "protocol_whitelist", m_remote ? "https,http,tls,tcp" : "file", 0);
    if (m_remote) {
        av_dict_set(&options, "rw_timeout", remoteTimeoutUsec, 0);
    }
    const std::string url = m_remote ? m_address : "file:" + m_address;
    int status = avformat_open_input(&m_format, url.c_str(), nullptr, &options);
    av_dict_free(&options);
    if (status < 0) {
        throw AudioError(AudioError::Code::fileOpen,
                         QStringLiteral("The media can’t be opened: ") + ffmpegText(status));
    }
    if ((status = avformat_find_stream_info(m_format, nullptr)) < 0) {
        throw AudioError(AudioError::Code::corruptData,
                         QStringLiteral("The media can’t be read: ") + ffmpegText(status));
    }
    const AVCodec *codec = nullptr;
    m_stream = av_find_best_stream(m_format, AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
    if (m_stream < 0 || !codec) {
        throw AudioError(AudioError::Code::corruptData, QStringLiteral("The media holds no playable audio."));
    }
    const AVStream *stream = m_format->streams[m_stream];
    m_codec = avcodec_alloc_context3(codec);
    if (!m_codec || avcodec_parameters_to_context(m_codec, stream->codecpar) < 0) {
        throw AudioError(AudioError::Code::corruptData, QStringLiteral("The audio can’t be decoded."));
    }
    m_codec->pkt_timebase = stream->time_base;
    if ((status = avcodec_open2(m_codec, codec, nullptr)) < 0) {
        throw AudioError(AudioError::Code::corruptData,
                         QStringLiteral("The audio can’t be decoded: ") + ffmpegText(status));
    }
    sampleRate = m_codec->sample_rate;
    channels = std::min(m_codec->ch_layout.nb_channels, 2);
    if (sampleRate <= 0 || channels <= 0) {
        throw AudioError(AudioError::Code::corruptData,
                         QStringLiteral("The audio has no sample rate or channels."));
    }
    m_timeBase = av_q2d(stream->time_base);
    m_startTime = stream->start_time != AV_NOPTS_VALUE ? stream->start_time : 0;
    if (stream->duration != AV_NOPTS_VALUE && stream->duration > 0) {
        duration = double(stream->duration) * m_timeBase;
    } else if (m_format->duration != AV_NOPTS_VALUE && m_format->duration > 0) {
        duration = double(m_format->duration) / AV_TIME_BASE;
    }
    outRate = sampleRate;
}

void PlaybackEngine::Decoder::seek(double seconds, double rate) {
    double from = seconds; // where the next frame read starts, when it has no time stamp
    if (!m_fresh || seconds > 0) {
        const int64_t target = m_startTime + int64_t(std::llround(seconds / m_timeBase));
        // (A source that can't seek may still claim a seek went through.)
        const bool seekable = m_format->pb && (m_format->pb->seekable & AVIO_SEEKABLE_NORMAL);
        if (seekable && (avformat_seek_file(m_format, m_stream, INT64_MIN, target, target, 0) >= 0 ||
                         av_seek_frame(m_format, m_stream, target, AVSEEK_FLAG_BACKWARD) >= 0)) {
            avcodec_flush_buffers(m_codec);
        } else {
            // A source that can't seek (a web server without ranges) is read
            // anew from its start; the frames before the target are decoded
            // and dropped.
            close();
            open();
            from = 0;
        }
    }
    m_fresh = false;
    m_flushing = false;
    ended = false;
    m_skipUntil = seconds;
    m_nextTime = from;
    outRate = std::max(1, int(std::lround(sampleRate / rate)));
    swr_free(&m_resampler); // made again for the first frame
}

void PlaybackEngine::Decoder::configureResampler() {
    AVChannelLayout input{};
    if (m_frame->ch_layout.order != AV_CHANNEL_ORDER_UNSPEC) {
        av_channel_layout_copy(&input, &m_frame->ch_layout);
    } else {
        av_channel_layout_default(&input, m_frame->ch_layout.nb_channels);
    }
    AVChannelLayout output{};
    av_channel_layout_default(&output, channels);
    const int status = swr_alloc_set_opts2(&m_resampler, &output, AV_SAMPLE_FMT_FLT, outRate, &input,
                                           AVSampleFormat(m_frame->format), m_frame->sample_rate, 0, nullptr);
    av_channel_layout_uninit(&input);
    av_channel_layout_uninit(&output);
    if (status < 0 || swr_init(m_resampler) < 0) {
        throw AudioError(AudioError::Code::corruptData, QStringLiteral("The audio can’t be converted."));
    }
}

bool PlaybackEngine::Decoder::convert(std::vector<float> &out) {
    const int frames = m_frame->nb_samples;
    const int rate = m_frame->sample_rate > 0 ? m_frame->sample_rate : sampleRate;
    const int64_t stamp = m_frame->best_effort_timestamp;
    const double start = stamp != AV_NOPTS_VALUE ? double(stamp - m_startTime) * m_timeBase : m_nextTime;
    const double end = start + double(frames) / rate;
    m_nextTime = end;
    m_decoded += frames;
    if (frames <= 0 || end <= m_skipUntil) {
        return false;
    }
    if (!m_resampler) {
        configureResampler();
    }
    const int capacity = swr_get_out_samples(m_resampler, frames);
    if (capacity <= 0) {
        return false;
    }
    const size_t base = out.size();
    out.resize(base + size_t(capacity) * size_t(channels));
    auto *target = reinterpret_cast<uint8_t *>(out.data() + base);
    const int converted = swr_convert(m_resampler, &target, capacity,
                                      const_cast<const uint8_t **>(m_frame->extended_data), frames);
    if (converted < 0) {
        throw AudioError(AudioError::Code::corruptData, QStringLiteral("The audio can’t be converted."));
    }
    out.resize(base + size_t(converted) * size_t(channels));
    if (start < m_skipUntil) {
        const auto drop =
            std::min<size_t>(size_t(converted), size_t(std::llround((m_skipUntil - start) * outRate)));
        out.erase(out.begin() + std::ptrdiff_t(base),
                  out.begin() + std::ptrdiff_t(base + drop * size_t(channels)));
    }
    return out.size() > base;
}

void PlaybackEngine::Decoder::decode(std::vector<float> &out) {
    for (;;) {
        const int received = avcodec_receive_frame(m_codec, m_frame);
        if (received == 0) {
            const bool produced = convert(out);
            av_frame_unref(m_frame);
            if (produced) {
                return;
            }
            continue;
        }
        if (received == AVERROR_EOF || (received == AVERROR(EAGAIN) && m_flushing)) {
            if (m_decoded == 0) {
                throw AudioError(AudioError::Code::corruptData,
                                 QStringLiteral("The media holds no audio that can be decoded."));
            }
            ended = true;
            return;
        }
        if (received != AVERROR(EAGAIN)) {
            throw AudioError(AudioError::Code::corruptData,
                             QStringLiteral("The audio can’t be decoded: ") + ffmpegText(received));
        }
        const int read = av_read_frame(m_format, m_packet);
        if (read < 0) {
            if (m_stopping) {
                ended = true;
                return;
            }
            // A web source that breaks off fails; a file ends where it ends
            // (also one cut short).
            // (avio_feof would read again, and wait on a dead connection.)
            if (m_remote && read != AVERROR_EOF && !(m_format->pb && m_format->pb->eof_reached)) {
                throw AudioError(AudioError::Code::fileOpen,
                                 QStringLiteral("The stream broke off: ") + ffmpegText(read));
            }
            avcodec_send_packet(m_codec, nullptr);
            m_flushing = true;
            continue;
        }
        if (m_packet->stream_index == m_stream) {
            // A damaged packet is skipped, as any player does.
            avcodec_send_packet(m_codec, m_packet);
        }
        av_packet_unref(m_packet);
    }
}

// --- the engine ---

PlaybackEngine::PlaybackEngine(std::string address, Callbacks callbacks)
    : m_address(std::move(address)), m_callbacks(std::move(callbacks)), m_duration(unknown) {
    m_thread = std::thread([this] { run(); });
}

PlaybackEngine::~PlaybackEngine() {
    {
        const std::lock_guard lock(m_mutex);
        m_stopping = true;
        if (m_stream) {
            m_stream->wake();
        }
    }
    m_wakeup.notify_all();
    m_thread.join();
}

void PlaybackEngine::play(double rate) {
    rate = std::isfinite(rate) ? std::clamp(rate, minRate, maxRate) : 1.0;
    const std::lock_guard lock(m_mutex);
    if (m_failed) {
        return;
    }
    m_playing = true;
    m_heldAt.reset();
    if (m_ended && !m_seekTo) {
        // Playing again after the end starts over; the position says so at once.
        m_seekTo = 0.0;
        m_restart = true;
    }
    if (rate != m_rate) {
        m_rate = rate;
        m_restart = true;
    }
    // A pending restart uncorks once the queue holds the new audio.
    if (m_streamReady && !m_restart && !m_ended) {
        m_stream->setCorked(false);
    }
    m_wakeup.notify_all();
    if (m_streamReady) {
        m_stream->wake();
    }
}

void PlaybackEngine::pause() {
    const std::lock_guard lock(m_mutex);
    // A pause keeps the place it stopped at, whatever the server's late
    // timing reports say while the stream stands corked.
    if (m_playing && !m_heldAt) {
        m_heldAt = positionLocked();
    }
    m_playing = false;
    if (m_streamReady) {
        m_stream->setCorked(true);
    }
}

void PlaybackEngine::setRate(double rate) {
    if (!std::isfinite(rate)) {
        return;
    }
    rate = std::clamp(rate, minRate, maxRate);
    const std::lock_guard lock(m_mutex);
    if (rate == m_rate) {
        return;
    }
    m_rate = rate;
    m_restart = true;
    m_wakeup.notify_all();
    if (m_streamReady) {
        m_stream->wake();
    }
}

void PlaybackEngine::seek(double seconds) {
    if (std::isnan(seconds)) {
        return;
    }
    const std::lock_guard lock(m_mutex);
    seconds = std::max(seconds, 0.0);
    if (std::isfinite(m_duration)) {
        seconds = std::min(seconds, m_duration);
    } else if (std::isinf(seconds)) {
        return;
    }
    m_seekTo = seconds;
    m_heldAt.reset();
    m_restart = true;
    m_wakeup.notify_all();
    if (m_streamReady) {
        m_stream->wake();
    }
}

double PlaybackEngine::position() const {
    const std::lock_guard lock(m_mutex);
    return positionLocked();
}

double PlaybackEngine::duration() const {
    const std::lock_guard lock(m_mutex);
    return m_duration;
}

bool PlaybackEngine::isPlaying() const {
    const std::lock_guard lock(m_mutex);
    return m_playing;
}

double PlaybackEngine::positionLocked() const {
    if (m_seekTo) {
        return *m_seekTo;
    }
    if (m_ended) {
        return std::isfinite(m_duration) ? m_duration : m_queuedEnd;
    }
    if (!m_streamReady) {
        return m_segmentStart;
    }
    if (m_heldAt) {
        return *m_heldAt;
    }
    // Until the server reports its timing, nothing queued counts as heard:
    // the position never runs ahead of the sound and then back.
    const std::optional<double> latency = m_stream->latency();
    if (!latency) {
        return m_segmentStart;
    }
    double heard = std::max(m_queuedEnd - *latency * m_queuedRate, m_segmentStart);
    if (std::isfinite(m_duration)) {
        heard = std::min(heard, m_duration);
    }
    return heard;
}

bool PlaybackEngine::needsWork() const {
    if (m_stopping) {
        return true;
    }
    if (!m_streamReady) {
        return m_playing; // the sound server is connected at the first play
    }
    if (m_ended) {
        return m_playing || m_restart;
    }
    return true;
}

void PlaybackEngine::run() {
    pthread_setname_np(pthread_self(), "corvane-player");
    std::string failure;
    try {
        Decoder decoder(m_address, m_stopping);
        {
            const std::lock_guard lock(m_mutex);
            m_duration = decoder.duration;
        }
        if (m_callbacks.opened && !m_stopping) {
            m_callbacks.opened(decoder.duration);
        }
        playLoop(decoder);
        return;
    } catch (const AudioError &error) {
        failure = error.what();
    }
    if (m_stopping) {
        return;
    }
    {
        const std::lock_guard lock(m_mutex);
        m_failed = true;
        m_playing = false;
        if (m_streamReady) {
            m_stream->setCorked(true);
        }
    }
    if (m_callbacks.failed) {
        m_callbacks.failed(failure);
    }
}

void PlaybackEngine::playLoop(Decoder &decoder) {
    PulsePlaybackStream *stream = nullptr;
    std::vector<float> pending; // decoded frames not yet queued
    size_t queued = 0;          // of them, the frames already queued
    for (;;) {
        double target = 0;
        double rate = 1.0;
        bool restart = false;
        {
            std::unique_lock lock(m_mutex);
            m_wakeup.wait(lock, [this] { return needsWork(); });
            if (m_stopping) {
                return;
            }
            if (!stream) {
                m_stream = std::make_unique<PulsePlaybackStream>();
                stream = m_stream.get();
            }
        }
        if (!m_streamReady) {
            if (!stream->open("Recording", decoder.sampleRate, decoder.channels)) {
                continue; // woken: stopping
            }
            const std::lock_guard lock(m_mutex);
            m_streamReady = true;
        }
        {
            const std::lock_guard lock(m_mutex);
            if (m_playing && m_ended) {
                // Playing again after the end starts over.
                m_ended = false;
                m_seekTo = m_seekTo.value_or(0.0);
                m_restart = true;
            }
            if (m_restart) {
                target = m_seekTo.value_or(positionLocked());
                rate = m_rate;
                m_restart = false;
                restart = true;
            }
        }
        if (restart) {
            decoder.seek(target, rate);
            pending.clear();
            queued = 0;
            stream->flush();
            const std::lock_guard lock(m_mutex);
            // A newer seek, if any, stays pending and is taken next round.
            if (m_seekTo == target) {
                m_seekTo.reset();
            }
            m_ended = false;
            m_segmentStart = m_queuedEnd = target;
            m_queuedRate = decoder.mediaRate();
            if (!m_playing) {
                // Paused, nothing of what is queued now is heard: the place
                // sought stands until play, whatever the server's timing of
                // the corked stream says.
                m_heldAt = target;
            }
            stream->setCorked(!m_playing);
            continue;
        }
        const size_t channels = size_t(decoder.channels);
        if (queued * channels == pending.size()) {
            if (!decoder.ended) {
                pending.clear();
                queued = 0;
                decoder.decode(pending);
                continue;
            }
            // Everything is queued: play it out.
            if (!stream->drain()) {
                continue; // woken by a call
            }
            {
                const std::lock_guard lock(m_mutex);
                if (m_restart || m_stopping) {
                    continue;
                }
                m_ended = true;
                m_playing = false;
                stream->setCorked(true);
            }
            if (m_callbacks.reachedEnd) {
                m_callbacks.reachedEnd();
            }
            continue;
        }
        const size_t frames =
            stream->write(pending.data() + queued * channels, pending.size() / channels - queued);
        if (frames > 0) {
            queued += frames;
            const std::lock_guard lock(m_mutex);
            m_queuedEnd += double(frames) * decoder.secondsPerFrame();
        }
    }
}
