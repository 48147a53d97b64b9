#pragma once

#include <QCoroTask>
#include <QString>
#include <optional>

// Where a finished recording goes: the home model's audio import, which
// copies the file into the account's storage, creates and selects its note and
// uploads it. Main thread only.
class RecordingImporting {
public:
    virtual ~RecordingImporting() = default;

    // True once the note exists locally, whatever the upload's outcome; false
    // when the import was refused (busy, session expired, another account) or
    // failed, the latter leaving its message in actionError(). `title` is
    // applied when it is not blank.
    virtual QCoro::Task<bool> importAudio(QString path, std::optional<QString> title) = 0;
    // The message of the last failed library action.
    virtual std::optional<QString> actionError() const = 0;
    virtual void clearActionError() = 0;
};
