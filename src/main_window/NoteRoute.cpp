/*
 * Converts inspectors to and from their text and makes note stack entries; an unknown text gives
 * no inspector.
 */
#include "main_window/NoteRoute.h"

#include "library/Note.h"

QString inspectorRawValue(NoteInspector inspector) {
    return inspector == NoteInspector::crafts ? QStringLiteral("crafts") : QStringLiteral("askAI");
}

std::optional<NoteInspector> inspectorFromRawValue(const QString &raw) {
    if (raw == QLatin1String("crafts")) {
        return NoteInspector::crafts;
    }
    if (raw == QLatin1String("askAI")) {
        return NoteInspector::askAI;
    }
    return std::nullopt;
}

// The ID is copied beside the guarded pointer, so the route still compares correctly after the
// note object is gone. A null note gets a null ID.
NoteRoute NoteRoute::to(Note *note, std::optional<NoteInspector> inspector) {
    return NoteRoute{note ? note->id() : QUuid(), note, inspector};
}
