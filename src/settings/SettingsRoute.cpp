/*
 * Keeps the single shared tab request; nullopt clears it, and repeating the same value emits
 * nothing.
 */
#include "settings/SettingsRoute.h"

SettingsRoute &SettingsRoute::shared() {
    static SettingsRoute route;
    return route;
}

void SettingsRoute::setRequestedTab(const std::optional<QString> &tab) {
    if (m_requestedTab != tab) {
        m_requestedTab = tab;
        Q_EMIT requestedTabChanged();
    }
}
