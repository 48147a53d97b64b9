/*
 * Tracks an installed flag; repeated or refused install() calls leave the count alone.
 */
#include "MemoryGlobalInputMonitor.h"

bool MemoryGlobalInputMonitor::install() {
    if (m_installed) {
        return true;
    }
    if (m_refuse) {
        return false;
    }
    ++m_installCount;
    m_installed = true;
    return true;
}

void MemoryGlobalInputMonitor::stop() {
    m_installed = false;
}
