/*
 * Appends each request to a public string list in place of making a sound.
 */
#include "platform/sounds/MemoryEventSoundPlayer.h"

void MemoryEventSoundPlayer::play(const QString &eventId) {
    calls.append(QStringLiteral("play ") + eventId);
}

void MemoryEventSoundPlayer::stop(const QString &eventId) {
    calls.append(QStringLiteral("stop ") + eventId);
}
