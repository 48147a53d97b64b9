/*
 * Keeps the fraction left and signals only a changed value.
 */
#include "meetings/MeetingCountdown.h"

void MeetingCountdown::setRemaining(double remaining) {
    if (m_remaining == remaining) {
        return;
    }
    m_remaining = remaining;
    Q_EMIT remainingChanged();
}
