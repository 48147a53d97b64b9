/*
 * Drives a button that can be dismissed for good: the dismissal is stored in the defaults and read
 * back on each hidden() call, while the showing flag starts afresh with each object. Both report
 * through changed().
 */
#include "home_dashboard/MacIPhoneAppButtonModel.h"

#include "app/services/L10n.h"
#include "home_dashboard/MacHomeDashboardEnvironment.h"
#include "platform/defaults/Defaults.h"

MacIPhoneAppButtonModel::MacIPhoneAppButtonModel(QObject *parent)
    : MacIPhoneAppButtonModel(MacHomeDashboardEnvironment::shared().defaults(), parent) {}

MacIPhoneAppButtonModel::MacIPhoneAppButtonModel(Defaults &defaults, QObject *parent)
    : QObject(parent), m_defaults(defaults) {}

bool MacIPhoneAppButtonModel::hidden() const {
    return m_defaults.value(hiddenKey).toBool();
}

void MacIPhoneAppButtonModel::setShowing(bool showing) {
    if (showing != m_showing) {
        m_showing = showing;
        Q_EMIT changed();
    }
}

QString MacIPhoneAppButtonModel::title() const {
    return L10n::text("mac.home.iphone.button", "Get the phone app");
}

QString MacIPhoneAppButtonModel::help() const {
    return L10n::text("mac.home.iphone.title", "Get Corvane on your phone");
}

void MacIPhoneAppButtonModel::toggle() {
    setShowing(!m_showing);
}

void MacIPhoneAppButtonModel::hide() {
    setShowing(false);
    m_defaults.set(hiddenKey, true);
    // setShowing(false) signals only if the flag was set, and then before the dismissal is stored,
    // so hidden() needs this signal of its own.
    Q_EMIT changed();
}
