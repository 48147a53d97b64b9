#pragma once

#include <QString>
#include <optional>

class UploadProgressTracker;
class Note;

// The upload line under a note card: the running upload with its fraction,
// a waiting notice while offline, a retry button once online, or nothing for
// a note whose audio needs no upload. Read afresh for every redraw.
struct NoteRowStatus {
    enum class Kind { none, uploading, waiting, retry };

    Kind kind = Kind::none;
    // Uploading only: the fraction reported so far (absent before the first report).
    std::optional<double> fraction;
    QString text;
    QString symbol;

    static NoteRowStatus of(const Note &note, bool isOnline, const UploadProgressTracker &uploads);
    // "none", "uploading", "waiting" or "retry".
    static QString kindName(Kind kind);
    // A determinate bar shows for a fraction below 1.
    bool showsBar() const { return kind == Kind::uploading && fraction && *fraction < 1; }

    friend bool operator==(const NoteRowStatus &, const NoteRowStatus &) = default;
};
