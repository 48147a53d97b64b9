#include "AacFileWriter.h"

#include "platform/audio/AudioError.h"
#include "platform/audio/Mp4AudioRewriter.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/error.h>
#include <libavutil/log.h>
#include <libavutil/opt.h>
}

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace {

QString ffmpegText(int status) {
    char buffer[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(status, buffer, sizeof buffer);
    return QString::fromUtf8(buffer);
}

[[noreturn]] void fail(AudioError::Code code, const QString &what, int status) {
    throw AudioError(code, what + QStringLiteral(": ") + ffmpegText(status));
}

// Creates the file new and private; FFmpeg then opens the existing file.
void createPrivateFile(const std::string &path) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        throw AudioError(AudioError::Code::fileOpen, QStringLiteral("Couldn’t create the recording file: ") +
                                                         QString::fromLocal8Bit(std::strerror(errno)));
    }
    ::close(fd);
}

} // namespace

AacFileWriter::AacFileWriter(std::string path, int sampleRate, int bitRate)
    : m_path(std::move(path)), m_sampleRate(sampleRate) {
    // The encoder's statistics lines are of no use on the app's console.
    static const bool quiet = [] {
        if (av_log_get_level() > AV_LOG_WARNING) {
            av_log_set_level(AV_LOG_WARNING);
        }
        return true;
    }();
    (void)quiet;
    try {
        int status = avformat_alloc_output_context2(&m_format, nullptr, "ipod", m_path.c_str());
        if (status < 0) {
            fail(AudioError::Code::fileOpen, QStringLiteral("Couldn’t prepare the recording file"), status);
        }
        const AVCodec *encoder = avcodec_find_encoder(AV_CODEC_ID_AAC);
        if (!encoder) {
            throw AudioError(AudioError::Code::fileOpen, QStringLiteral("No AAC encoder is available."));
        }
        m_codec = avcodec_alloc_context3(encoder);
        m_codec->sample_fmt = AV_SAMPLE_FMT_FLTP;
        m_codec->sample_rate = sampleRate;
        av_channel_layout_default(&m_codec->ch_layout, 1);
        m_codec->bit_rate = bitRate;
        m_codec->time_base = AVRational{1, sampleRate};
        if (m_format->oformat->flags & AVFMT_GLOBALHEADER) {
            m_codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        }
        status = avcodec_open2(m_codec, encoder, nullptr);
        if (status < 0) {
            fail(AudioError::Code::fileOpen, QStringLiteral("Couldn’t start the AAC encoder"), status);
        }
        m_stream = avformat_new_stream(m_format, nullptr);
        if (!m_stream) {
            fail(AudioError::Code::fileOpen, QStringLiteral("Couldn’t prepare the recording file"),
                 AVERROR(ENOMEM));
        }
        m_stream->time_base = AVRational{1, sampleRate};
        avcodec_parameters_from_context(m_stream->codecpar, m_codec);

        createPrivateFile(m_path);
        status = avio_open(&m_format->pb, m_path.c_str(), AVIO_FLAG_WRITE);
        if (status < 0) {
            std::remove(m_path.c_str());
            fail(AudioError::Code::fileOpen, QStringLiteral("Couldn’t open the recording file"), status);
        }
        // Fragmented while recording: a fragment every half second, each
        // pushed to the file as soon as it is complete, so a crash loses at
        // most the half second not yet in a fragment.
        m_format->flags |= AVFMT_FLAG_FLUSH_PACKETS;
        AVDictionary *options = nullptr;
        av_dict_set(&options, "movflags", "+empty_moov+default_base_moof", 0);
        av_dict_set(&options, "frag_duration", std::to_string(fragmentDuration.count()).c_str(), 0);
        status = avformat_write_header(m_format, &options);
        av_dict_free(&options);
        if (status < 0) {
            fail(AudioError::Code::fileOpen, QStringLiteral("Couldn’t write the recording file"), status);
        }
        avio_flush(m_format->pb);

        // One frame in the encoder's own format and size, filled in place
        // and reused: the encoder copies what it is sent.
        m_frame = av_frame_alloc();
        m_packet = av_packet_alloc();
        if (!m_frame || !m_packet) {
            fail(AudioError::Code::fileOpen, QStringLiteral("Couldn’t prepare the encoder"), AVERROR(ENOMEM));
        }
        m_frameSize = m_codec->frame_size;
        m_frame->nb_samples = m_frameSize;
        m_frame->format = AV_SAMPLE_FMT_FLTP;
        m_frame->sample_rate = m_sampleRate;
        status = av_channel_layout_copy(&m_frame->ch_layout, &m_codec->ch_layout);
        if (status >= 0) {
            status = av_frame_get_buffer(m_frame, 0);
        }
        if (status < 0) {
            fail(AudioError::Code::fileOpen, QStringLiteral("Couldn’t prepare the encoder"), status);
        }
    } catch (...) {
        release();
        throw;
    }
}

AacFileWriter::~AacFileWriter() {
    release();
}

void AacFileWriter::release() {
    if (m_format) {
        if (m_format->pb) {
            avio_closep(&m_format->pb);
        }
        avformat_free_context(m_format);
        m_format = nullptr;
    }
    avcodec_free_context(&m_codec);
    av_frame_free(&m_frame);
    av_packet_free(&m_packet);
}

void AacFileWriter::write(const float *samples, int count) {
    if (m_finished || count <= 0) {
        return;
    }
    if (m_broken) {
        // The first failure is the one that tells why (a full disk, say).
        throw AudioError(AudioError::Code::fileWrite, m_brokenReason);
    }
    while (count > 0) {
        const int take = std::min(count, m_frameSize - m_filled);
        std::memcpy(reinterpret_cast<float *>(m_frame->data[0]) + m_filled, samples,
                    static_cast<size_t>(take) * sizeof(float));
        m_filled += take;
        samples += take;
        count -= take;
        if (m_filled == m_frameSize) {
            encodeFilled();
        }
    }
}

void AacFileWriter::encodeFilled() {
    m_frame->nb_samples = m_filled;
    m_frame->pts = m_nextPts;
    m_nextPts += m_filled;
    m_filled = 0;
    sendFrame(m_frame);
    // The encoder has copied the samples and let the buffer go, so this
    // normally keeps the same buffer.
    const int status = av_frame_make_writable(m_frame);
    if (status < 0) {
        breakWith(QStringLiteral("Couldn’t encode audio"), status);
    }
}

void AacFileWriter::sendFrame(AVFrame *frame) {
    int status = avcodec_send_frame(m_codec, frame);
    if (status < 0) {
        breakWith(QStringLiteral("Couldn’t encode audio"), status);
    }
    while ((status = avcodec_receive_packet(m_codec, m_packet)) >= 0) {
        av_packet_rescale_ts(m_packet, m_codec->time_base, m_stream->time_base);
        m_packet->stream_index = m_stream->index;
        // One stream, packets in order: nothing to interleave.
        status = av_write_frame(m_format, m_packet);
        av_packet_unref(m_packet);
        if (status < 0) {
            breakWith(QStringLiteral("Couldn’t write audio"), status);
        }
    }
    if (status != AVERROR(EAGAIN) && status != AVERROR_EOF) {
        breakWith(QStringLiteral("Couldn’t encode audio"), status);
    }
}

void AacFileWriter::breakWith(const QString &what, int status) {
    const QString reason = what + QStringLiteral(": ") + ffmpegText(status);
    if (!m_broken) {
        m_broken = true;
        m_brokenReason = reason;
    }
    throw AudioError(AudioError::Code::fileWrite, m_brokenReason);
}

void AacFileWriter::finish() {
    if (m_finished) {
        return;
    }
    m_finished = true;
    if (m_broken) {
        release();
        // What reached the file is kept up to its last whole packet, so the
        // recording can be saved as far as it goes; the reason stays the failure.
        try {
            Mp4AudioRewriter::completeInPlace(m_path, AacFileWriter::primingSamples);
        } catch (const AudioError &) {
            // Still whole as far as it goes when the disk had no room to rewrite it.
        }
        throw AudioError(AudioError::Code::fileWrite, m_brokenReason);
    }
    int64_t delay = 0;
    try {
        if (m_filled > 0) {
            encodeFilled();
        }
        sendFrame(nullptr);
        const int status = av_write_trailer(m_format);
        if (status < 0) {
            breakWith(QStringLiteral("Couldn’t complete the recording file"), status);
        }
        // A write error the muxer noticed only while closing.
        const int closing = avio_closep(&m_format->pb);
        if (closing < 0) {
            breakWith(QStringLiteral("Couldn’t complete the recording file"), closing);
        }
        delay = m_codec->initial_padding;
    } catch (...) {
        release();
        throw;
    }
    release();
    // The fragmented file is complete and safe; replace it by its plain form,
    // the index written from the fragments' packet table.
    Mp4AudioRewriter::completeInPlace(m_path, delay);
}
