#pragma once

#include "platform/async/Clock.h"

#include <QDateTime>
#include <QList>
#include <chrono>

// The keystrokes the app is about to inject itself. The poster arms one entry
// just before each synthetic key event; the input monitor consumes the
// matching event when it comes back, so the app's own paste never counts as
// user input. Entries that are not seen expire after `lifetime`.
class OwnEventWindow {
public:
    explicit OwnEventWindow(const Clock &clock = SystemClock::shared(),
                            std::chrono::milliseconds lifetime = std::chrono::milliseconds(200));

    void arm(int x11KeyCode, bool press);
    // True (and the entry is used up) when this event was armed and has not expired.
    bool consume(int x11KeyCode, bool press);
    bool isEmpty() const { return m_entries.isEmpty(); }

private:
    struct Entry {
        int keyCode;
        bool press;
        QDateTime expires;
    };
    void dropExpired();

    const Clock &m_clock;
    std::chrono::milliseconds m_lifetime;
    QList<Entry> m_entries;
};
