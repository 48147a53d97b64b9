#pragma once

#include <QPointer>
#include <QString>
#include <QUuid>
#include <optional>

class Note;

// The side panel a note screen opens with.
enum class NoteInspector { crafts, askAI };

// The raw text of an inspector, and the inspector of a text (exact case only).
QString inspectorRawValue(NoteInspector inspector);
std::optional<NoteInspector> inspectorFromRawValue(const QString &raw);

// One entry of the detail column's note stack. Equal by the note's id and the
// inspector, never by object identity.
struct NoteRoute {
    QUuid noteID;
    QPointer<Note> note;
    std::optional<NoteInspector> inspector;

    static NoteRoute to(Note *note, std::optional<NoteInspector> inspector = std::nullopt);

    friend bool operator==(const NoteRoute &a, const NoteRoute &b) {
        return a.noteID == b.noteID && a.inspector == b.inspector;
    }
};
