#pragma once

#include "backend/RecordingRepositoryProtocol.h"

class APIService;
class Clock;
class Defaults;

// Uploads recordings to "recordings/upload" as a form of the field "type" and
// the file part "file", and stamps "last_sync_date" when the backend accepted
// one. Keeps no state; the services it is given must outlive its calls.
class RecordingRepository : public RecordingRepositoryProtocol {
public:
    // The backend files the audio under this media type whatever the file's
    // format (the app's own ".m4a" recordings included): it must stay as is.
    static constexpr auto recordingMimeType = "audio/mpeg";
    static constexpr auto uploadPath = "recordings/upload";
    // The time of the last successful upload (text, ISO 8601 UTC with
    // milliseconds); also the library sync's mark.
    static constexpr auto lastSyncDateKey = "last_sync_date";

    RecordingRepository(APIService &api, Defaults &defaults, Clock &clock);

    // Reads the whole file off the main thread (FileReadError when it cannot,
    // nothing sent), sends it with the file's own name, and returns the
    // envelope's record. Errors of the upload pass unchanged. An envelope
    // without success: decodingError, no stamp. Success without a record:
    // stamped, then decodingError.
    QCoro::Task<UploadRecordingDTO> uploadRecording(QString filePath, QString type, UploadProgress onProgress,
                                                    RequestContext context = {}) override;

    // The whole file, read on a worker thread.
    static QCoro::Task<QByteArray> readFile(QString filePath);

private:
    APIService &m_api;
    Defaults &m_defaults;
    Clock &m_clock;
};
