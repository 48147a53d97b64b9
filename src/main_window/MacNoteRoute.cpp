/*
 * Converts inspectors to and from text and builds the entries of the note stack.
 */
#include "main_window/MacNoteRoute.h"

#include "library/Note.h"

QString inspectorRawValue(MacNoteInspector inspector) {
    return inspector == MacNoteInspector::crafts ? QStringLiteral("crafts") : QStringLiteral("askAI");
}

std::optional<MacNoteInspector> inspectorFromRawValue(const QString &raw) {
    if (raw == QLatin1String("crafts")) {
        return MacNoteInspector::crafts;
    }
    if (raw == QLatin1String("askAI")) {
        return MacNoteInspector::askAI;
    }
    return std::nullopt;
}

// The id is copied beside the guarded pointer, so an entry can still be compared and found after
// its note is deleted; a null note gives a null id.
MacNoteRoute MacNoteRoute::to(Note *note, std::optional<MacNoteInspector> inspector) {
    return MacNoteRoute{note ? note->id() : QUuid(), note, inspector};
}
