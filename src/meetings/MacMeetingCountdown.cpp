/*
 * Stores the remaining value and emits remainingChanged() only when it differs.
 */
#include "meetings/MacMeetingCountdown.h"

void MacMeetingCountdown::setRemaining(double remaining) {
    if (m_remaining == remaining) {
        return;
    }
    m_remaining = remaining;
    Q_EMIT remainingChanged();
}
