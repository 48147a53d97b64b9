#pragma once

#include "home/AudioImporting.h"

#include <QCoroTask>
#include <QObject>
#include <functional>
#include <optional>

class Clock;
class HomeLibraryStoring;
class UploadProgressTracker;
class RecordingRepositoryProtocol;

// Imports audio into the account's library and uploads it as a recording.
// The note's length is the file's own playing time when it can be read, else
// what the backend reports. Runs on the main thread; the store, repository
// and progress must outlive it.
class AudioImportService : public QObject, public AudioImporting {
public:
    static inline const QString recordingType = QStringLiteral("AUDIO");
    static inline const QString processingStatus = QStringLiteral("PROCESSING");

    // The playing time of the file at a path, in seconds; none when it can't be read.
    using MeasureLength = std::function<QCoro::Task<std::optional<double>>(QString path)>;

    // `measureLength` defaults to the media module's reading on a worker thread.
    AudioImportService(HomeLibraryStoring &library, RecordingRepositoryProtocol &recordings,
                       UploadProgressTracker &progress, Clock &clock, QString dataDirectory = QString(),
                       QObject *parent = nullptr, MeasureLength measureLength = {});

    Note *importFile(const QString &path, std::optional<qint64> accountID) override;
    QCoro::Task<void> uploadAudio(Note *note) override;

private:
    HomeLibraryStoring &m_library;
    RecordingRepositoryProtocol &m_recordings;
    UploadProgressTracker &m_progress;
    Clock &m_clock;
    QString m_dataDirectory;
    MeasureLength m_measureLength;
};
