#pragma once

#include "home/AudioImporting.h"

#include <QObject>

class Clock;
class HomeLibraryStoring;
class UploadProgressTracker;
class RecordingRepositoryProtocol;

// Imports audio into the account's library and uploads it as a recording.
// Runs on the main thread; the store, repository and progress must outlive it.
class AudioImportService : public QObject, public AudioImporting {
public:
    static inline const QString recordingType = QStringLiteral("AUDIO");
    static inline const QString processingStatus = QStringLiteral("PROCESSING");

    AudioImportService(HomeLibraryStoring &library, RecordingRepositoryProtocol &recordings,
                       UploadProgressTracker &progress, Clock &clock, QString dataDirectory = QString(),
                       QObject *parent = nullptr);

    Note *importFile(const QString &path, std::optional<qint64> accountID) override;
    QCoro::Task<void> uploadAudio(Note *note) override;

private:
    HomeLibraryStoring &m_library;
    RecordingRepositoryProtocol &m_recordings;
    UploadProgressTracker &m_progress;
    Clock &m_clock;
    QString m_dataDirectory;
};
