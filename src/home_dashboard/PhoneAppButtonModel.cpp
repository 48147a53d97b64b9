/*
 * Joins a stored choice with a passing one: hide() writes to the defaults, which hidden() consults
 * on each call, while toggle() and setShowing() alter only this object's flag.
 */
#include "home_dashboard/PhoneAppButtonModel.h"

#include "home_dashboard/HomeDashboardEnvironment.h"
#include "platform/defaults/Defaults.h"
#include "services/L10n.h"

PhoneAppButtonModel::PhoneAppButtonModel(QObject *parent)
    : PhoneAppButtonModel(HomeDashboardEnvironment::shared().defaults(), parent) {}

PhoneAppButtonModel::PhoneAppButtonModel(Defaults &defaults, QObject *parent)
    : QObject(parent), m_defaults(defaults) {}

bool PhoneAppButtonModel::hidden() const {
    return m_defaults.value(hiddenKey).toBool();
}

void PhoneAppButtonModel::setShowing(bool showing) {
    // Setting the same value again is silent, which keeps a two-way binding from looping.
    if (showing != m_showing) {
        m_showing = showing;
        Q_EMIT changed();
    }
}

QString PhoneAppButtonModel::title() const {
    return L10n::text("mac.home.iphone.button", "Get the phone app");
}

QString PhoneAppButtonModel::help() const {
    return L10n::text("mac.home.iphone.title", "Get Corvane on your phone");
}

void PhoneAppButtonModel::toggle() {
    setShowing(!m_showing);
}

void PhoneAppButtonModel::hide() {
    setShowing(false);
    m_defaults.set(hiddenKey, true);
    // Tells bindings to reread hidden(). The signal from setShowing() came before the write, or
    // not at all if the popover was closed.
    Q_EMIT changed();
}
