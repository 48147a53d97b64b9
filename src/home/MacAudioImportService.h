#pragma once

#include "home/MacAudioImporting.h"

#include <QObject>

class Clock;
class MacHomeLibraryStoring;
class MacUploadProgress;
class RecordingRepositoryProtocol;

// Imports audio into the account's library and uploads it as a recording.
// Runs on the main thread; the store, repository and progress must outlive it.
class MacAudioImportService : public QObject, public MacAudioImporting {
public:
    static inline const QString recordingType = QStringLiteral("AUDIO");
    static inline const QString processingStatus = QStringLiteral("PROCESSING");

    MacAudioImportService(MacHomeLibraryStoring &library, RecordingRepositoryProtocol &recordings,
                          MacUploadProgress &progress, Clock &clock, QString dataDirectory = QString(),
                          QObject *parent = nullptr);

    Note *importFile(const QString &path, std::optional<qint64> accountID) override;
    QCoro::Task<void> uploadAudio(Note *note) override;

private:
    MacHomeLibraryStoring &m_library;
    RecordingRepositoryProtocol &m_recordings;
    MacUploadProgress &m_progress;
    Clock &m_clock;
    QString m_dataDirectory;
};
