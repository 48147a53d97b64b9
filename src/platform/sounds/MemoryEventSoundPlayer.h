#pragma once

#include "platform/sounds/EventSoundPlayer.h"

#include <QStringList>

// An event sound player for tests: plays nothing and records each call, in
// order, as "play <event id>" or "stop <event id>".
class MemoryEventSoundPlayer : public EventSoundPlayer {
public:
    void play(const QString &eventId) override;
    void stop(const QString &eventId) override;

    QStringList calls;
};
