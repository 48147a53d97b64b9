#pragma once

#include <QCoroTask>
#include <QUrl>
#include <functional>

class NoteAttachment;

// Uploads a file the user picked as a note attachment (checks, prepares and
// sends it) and gives the new attachment record, not yet tied to any note;
// the caller owns it. `onProgress` gets fractions from 0 to 1, possibly on
// another thread. Throws AppError (with its own description) on a refused
// file or a failed request.
class PickedFileUploading {
public:
    using Progress = std::function<void(double fraction)>;

    virtual ~PickedFileUploading() = default;
    virtual QCoro::Task<NoteAttachment *> upload(QUrl fileUrl, Progress onProgress) = 0;
};
