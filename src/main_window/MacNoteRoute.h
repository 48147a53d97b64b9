#pragma once

#include <QPointer>
#include <QString>
#include <QUuid>
#include <optional>

class Note;

// The side panel a note screen opens with.
enum class MacNoteInspector { crafts, askAI };

// The raw text of an inspector, and the inspector of a text (exact case only).
QString inspectorRawValue(MacNoteInspector inspector);
std::optional<MacNoteInspector> inspectorFromRawValue(const QString &raw);

// One entry of the detail column's note stack. Equal by the note's id and the
// inspector, never by object identity.
struct MacNoteRoute {
    QUuid noteID;
    QPointer<Note> note;
    std::optional<MacNoteInspector> inspector;

    static MacNoteRoute to(Note *note, std::optional<MacNoteInspector> inspector = std::nullopt);

    friend bool operator==(const MacNoteRoute &a, const MacNoteRoute &b) {
        return a.noteID == b.noteID && a.inspector == b.inspector;
    }
};
