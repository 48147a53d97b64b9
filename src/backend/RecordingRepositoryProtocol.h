#pragma once

#include "backend/HttpTransport.h"
#include "backend/RequestContext.h"
#include "backend/UploadRecordingDTO.h"

#include <QCoroTask>
#include <QString>

// Uploads one audio file; the audio import holds it through this interface.
class RecordingRepositoryProtocol {
public:
    virtual ~RecordingRepositoryProtocol() = default;

    // Uploads the file at `filePath` as a recording of `type` ("AUDIO") and
    // returns the backend's record of it.
    virtual QCoro::Task<UploadRecordingDTO> uploadRecording(QString filePath, QString type,
                                                            UploadProgress onProgress,
                                                            RequestContext context = {}) = 0;
};
