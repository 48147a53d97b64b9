#pragma once

#include <QCoroTask>
#include <QString>
#include <optional>

class Note;

// Turns audio files into notes and sends a note's audio to the backend.
class AudioImporting {
public:
    virtual ~AudioImporting() = default;

    // Copies the file into the account's audio folder and saves a new note
    // for it, marked as waiting for its upload. Throws file and store errors;
    // a failure leaves neither the copy nor the note behind.
    virtual Note *importFile(const QString &path, std::optional<qint64> accountID) = 0;
    // Uploads the note's saved audio and records the backend's answer on the
    // note, or marks it failed. Throws HomeDataError::missingAudio without
    // a local file path, else the failure's own error.
    virtual QCoro::Task<void> uploadAudio(Note *note) = 0;
};
