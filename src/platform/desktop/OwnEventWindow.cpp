/*
 * Keeps expected key events with deadlines from the injected clock. Expired entries are dropped on
 * each arm() and consume(), so no timer is needed.
 */
#include "OwnEventWindow.h"

OwnEventWindow::OwnEventWindow(const Clock &clock, std::chrono::milliseconds lifetime)
    : m_clock(clock), m_lifetime(lifetime) {}

void OwnEventWindow::arm(int x11KeyCode, bool press) {
    dropExpired();
    m_entries.append({x11KeyCode, press, m_clock.now().addMSecs(m_lifetime.count())});
}

bool OwnEventWindow::consume(int x11KeyCode, bool press) {
    dropExpired();
    for (qsizetype i = 0; i < m_entries.size(); ++i) {
        if (m_entries[i].keyCode == x11KeyCode && m_entries[i].press == press) {
            // Uses up one entry only: a key armed twice matches two events.
            m_entries.remove(i);
            return true;
        }
    }
    return false;
}

void OwnEventWindow::dropExpired() {
    const QDateTime now = m_clock.now();
    // Armed at 0 with a lifetime of 200 ms, an entry matches at 199 but not at 200.
    m_entries.removeIf([&](const Entry &e) { return e.expires <= now; });
}
