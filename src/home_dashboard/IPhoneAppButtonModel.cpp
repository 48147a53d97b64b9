/*
 * Backs a button with two flags: hidden, read from the defaults on each call so it outlives this
 * object, and showing, kept only in memory. One changed() signal announces both.
 */
#include "home_dashboard/IPhoneAppButtonModel.h"

#include "home_dashboard/HomeDashboardEnvironment.h"
#include "platform/defaults/Defaults.h"
#include "services/L10n.h"

IPhoneAppButtonModel::IPhoneAppButtonModel(QObject *parent)
    : IPhoneAppButtonModel(HomeDashboardEnvironment::shared().defaults(), parent) {}

IPhoneAppButtonModel::IPhoneAppButtonModel(Defaults &defaults, QObject *parent)
    : QObject(parent), m_defaults(defaults) {}

bool IPhoneAppButtonModel::hidden() const {
    return m_defaults.value(hiddenKey).toBool();
}

void IPhoneAppButtonModel::setShowing(bool showing) {
    if (showing != m_showing) {
        m_showing = showing;
        Q_EMIT changed();
    }
}

QString IPhoneAppButtonModel::title() const {
    return L10n::text("mac.home.iphone.button", "Get the phone app");
}

QString IPhoneAppButtonModel::help() const {
    return L10n::text("mac.home.iphone.title", "Get Corvane on your phone");
}

void IPhoneAppButtonModel::toggle() {
    setShowing(!m_showing);
}

void IPhoneAppButtonModel::hide() {
    setShowing(false);
    m_defaults.set(hiddenKey, true);
    // Needed even after setShowing(false), which is silent when nothing was showing and otherwise
    // signals before the hidden flag is stored.
    Q_EMIT changed();
}
