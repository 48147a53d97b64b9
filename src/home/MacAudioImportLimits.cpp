/*
 * Measures an audio file's size and playing time and checks them against configured limits. The
 * measuring opens the file with libavformat, so load runs it on a worker thread and awaits the
 * result. The message method then compares those details with the limits and returns a text for
 * the first one exceeded. A value that couldn't be measured stays empty and its check is skipped.
 */
#include "home/MacAudioImportLimits.h"

#include "app/services/ConfigServiceProtocol.h"
#include "app/services/L10n.h"

#include <QCoroFuture>
#include <QFileInfo>
#include <QtConcurrent/QtConcurrentRun>

#include <cmath>

extern "C" {
#include <libavformat/avformat.h>
}

namespace {

std::optional<double> playingTime(const QString &path) {
    const QByteArray file = QFile::encodeName(path);
    AVFormatContext *format = nullptr;
    if (avformat_open_input(&format, file.constData(), nullptr, nullptr) < 0) {
        return std::nullopt;
    }
    std::optional<double> seconds;
    if (avformat_find_stream_info(format, nullptr) >= 0) {
        if (format->duration != AV_NOPTS_VALUE && format->duration > 0) {
            // The container's duration counts in units of AV_TIME_BASE, a million per second:
            // 90500000 gives 90.5.
            seconds = double(format->duration) / AV_TIME_BASE;
        } else {
            // Without a container duration the longest stream decides.
            for (unsigned i = 0; i < format->nb_streams; ++i) {
                const AVStream *stream = format->streams[i];
                if (stream->duration != AV_NOPTS_VALUE && stream->duration > 0) {
                    // Each stream has its own time base: 441000 units of 1/44100 make 10 seconds.
                    const double length = double(stream->duration) * av_q2d(stream->time_base);
                    seconds = std::max(seconds.value_or(0.0), length);
                }
            }
        }
    }
    avformat_close_input(&format);
    if (seconds && (!std::isfinite(*seconds) || *seconds <= 0)) {
        seconds.reset();
    }
    return seconds;
}

} // namespace

MacAudioImportLimits::Details MacAudioImportLimits::Details::measure(const QString &path) {
    Details details;
    const QFileInfo info(path);
    if (info.isFile()) {
        details.bytes = info.size();
        details.seconds = playingTime(path);
    }
    return details;
}

QCoro::Task<MacAudioImportLimits::Details> MacAudioImportLimits::Details::load(QString path) {
    QFuture<Details> measuring = QtConcurrent::run(&Details::measure, path);
    auto finishing = qCoro(measuring).waitForFinished();
    const Details details = co_await std::move(finishing);
    co_return details;
}

MacAudioImportLimits MacAudioImportLimits::fromConfig(const ConfigServiceProtocol &config) {
    return {config.maxRecordingFileSizeInMB(), config.maxRecordingDuration()};
}

std::optional<QString> MacAudioImportLimits::message(const Details &details) const {
    // A missing or zero limit turns the check off. With a limit of 25, a file of exactly 26214400
    // bytes passes and one byte more is refused. Size comes first, so a file over both limits gets
    // the size message.
    if (maxMegabytes && *maxMegabytes > 0 && details.bytes &&
        double(*details.bytes) / 1048576.0 > double(*maxMegabytes)) {
        // The tables hold the wording; the English text stands in where a table has none.
        return L10n::formatWithDefault(
            QStringLiteral("validation.uploadFileSizeLimit.message"),
            QStringLiteral("This file is larger than %d MB. Choose a smaller file."), *maxMegabytes);
    }
    // A limit of 90 minutes allows 5400 seconds exactly.
    if (maxMinutes && *maxMinutes >= 1 && details.seconds && *details.seconds > double(*maxMinutes) * 60) {
        return L10n::formatWithDefault(
            QStringLiteral("validation.uploadLimit.message"),
            QStringLiteral("This recording is longer than %d minutes. Choose a shorter one."), *maxMinutes);
    }
    return std::nullopt;
}
