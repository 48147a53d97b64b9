/*
 * Measures a file's size and playing time and turns a breach of the configured limits into a
 * message for the user. load runs measure on a worker thread and suspends its caller until the
 * result is there. message only compares, and an unknown measurement or an unset limit lets the
 * file pass.
 */
#include "home/AudioImportLimits.h"

#include "platform/audio/AudioError.h"
#include "platform/media/MediaModule.h"
#include "services/ConfigServiceProtocol.h"
#include "services/L10n.h"

#include <QCoroFuture>
#include <QFileInfo>
#include <QtConcurrent/QtConcurrentRun>

AudioImportLimits::Details AudioImportLimits::Details::measure(const QString &path) {
    Details details;
    const QFileInfo info(path);
    // A missing path or a folder leaves both values unset, so message raises no objection to it.
    if (info.isFile()) {
        details.bytes = info.size();
        try {
            details.seconds = MediaModule::playingTime(path);
        } catch (const AudioError &) {
            // Without the media module the length is unknown, as for a file it can't read.
        }
    }
    return details;
}

QCoro::Task<AudioImportLimits::Details> AudioImportLimits::Details::load(QString path) {
    QFuture<Details> measuring = QtConcurrent::run(&Details::measure, path);
    auto finishing = qCoro(measuring).waitForFinished();
    const Details details = co_await std::move(finishing);
    co_return details;
}

AudioImportLimits AudioImportLimits::fromConfig(const ConfigServiceProtocol &config) {
    return {config.maxRecordingFileSizeInMB(), config.maxRecordingDuration()};
}

std::optional<QString> AudioImportLimits::message(const Details &details) const {
    if (maxMegabytes && *maxMegabytes > 0 && details.bytes &&
        double(*details.bytes) / 1048576.0 > double(*maxMegabytes)) {
        // The tables hold the wording; the English text stands in where a table has none.
        return L10n::formatWithDefault(
            QStringLiteral("validation.uploadFileSizeLimit.message"),
            QStringLiteral("This file is larger than %d MB. Choose a smaller file."), *maxMegabytes);
    }
    // The limit is converted to seconds, so part of a minute counts: with a limit of 90, 5400
    // seconds pass and 5400.5 do not.
    if (maxMinutes && *maxMinutes >= 1 && details.seconds && *details.seconds > double(*maxMinutes) * 60) {
        return L10n::formatWithDefault(
            QStringLiteral("validation.uploadLimit.message"),
            QStringLiteral("This recording is longer than %d minutes. Choose a shorter one."), *maxMinutes);
    }
    return std::nullopt;
}
