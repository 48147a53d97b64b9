#pragma once

#include <QString>

// Plays sounds of the desktop's sound theme, by the freedesktop sound names
// ("device-added", "message-new-instant", …).
// Both calls return at once and never wait for the sound or its server.
class EventSoundPlayer {
public:
    virtual ~EventSoundPlayer() = default;
    // Starts the theme's sound for `eventId`; a sound the theme lacks plays nothing.
    virtual void play(const QString &eventId) = 0;
    // Cuts short the sound of `eventId` that still plays, if any.
    virtual void stop(const QString &eventId) = 0;
};
