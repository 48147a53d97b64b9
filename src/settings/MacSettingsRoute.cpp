/*
 * Holds one process-wide tab request; setting an equal value emits nothing, so listeners hear real
 * changes.
 */
#include "settings/MacSettingsRoute.h"

MacSettingsRoute &MacSettingsRoute::shared() {
    static MacSettingsRoute route;
    return route;
}

void MacSettingsRoute::setRequestedTab(const std::optional<QString> &tab) {
    if (m_requestedTab != tab) {
        m_requestedTab = tab;
        Q_EMIT requestedTabChanged();
    }
}
