/*
 * Hands out the services the home pane runs on, each taken from the configured Services when set
 * there and otherwise from a system default. The permission manager and the checklist are built on
 * first use and kept. configure() swaps the whole set and drops both, so the next checklist() call
 * builds one from the new services.
 */
#include "home_dashboard/MacHomeDashboardEnvironment.h"
#include "app/services/L10n.h"

#include "app/services/ConfigService.h"
#include "app/services/SystemMacPermissionManager.h"
#include "home_dashboard/MacSetupChecklist.h"
#include "platform/async/Clock.h"
#include "platform/async/Sleeper.h"
#include "platform/defaults/JsonFileDefaults.h"

#include <QDesktopServices>

MacHomeDashboardEnvironment::MacHomeDashboardEnvironment() = default;
// Defined here, where the types of the owned objects are complete, as deleting them requires.
MacHomeDashboardEnvironment::~MacHomeDashboardEnvironment() = default;

MacHomeDashboardEnvironment &MacHomeDashboardEnvironment::shared() {
    static MacHomeDashboardEnvironment environment;
    return environment;
}

void MacHomeDashboardEnvironment::configure(Services services) {
    // The checklist goes first because it refers to the permission manager, which may be the one
    // owned here. References from earlier checklist() calls end with this line.
    m_checklist.reset();
    m_ownPermissions.reset();
    m_services = std::move(services);
}

Clock &MacHomeDashboardEnvironment::clock() const {
    return m_services.clock ? *m_services.clock : SystemClock::shared();
}

Sleeper &MacHomeDashboardEnvironment::ticker() const {
    return m_services.ticker ? *m_services.ticker : SystemSleeper::shared();
}

QTimeZone MacHomeDashboardEnvironment::timeZone() const {
    return m_services.timeZone.value_or(QTimeZone::systemTimeZone());
}

QLocale MacHomeDashboardEnvironment::locale() const {
    return m_services.locale.value_or(L10n::displayLocale());
}

std::optional<ConfigList> MacHomeDashboardEnvironment::config() const {
    return m_services.config ? m_services.config() : ConfigService::shared().cachedConfig();
}

MacPermissionManaging &MacHomeDashboardEnvironment::permissions() const {
    if (m_services.permissions) {
        return *m_services.permissions;
    }
    // The cast lets this const getter fill its cache on first need.
    auto &self = const_cast<MacHomeDashboardEnvironment &>(*this);
    if (!self.m_ownPermissions) {
        self.m_ownPermissions = std::make_unique<SystemMacPermissionManager>(JsonFileDefaults::standard());
    }
    return *self.m_ownPermissions;
}

Defaults &MacHomeDashboardEnvironment::defaults() const {
    return m_services.defaults ? *m_services.defaults : JsonFileDefaults::standard();
}

QUrl MacHomeDashboardEnvironment::storeUrl() const {
    // A default-constructed QUrl is invalid, so leaving storeUrl unset selects the built-in link.
    return m_services.storeUrl.isValid() ? m_services.storeUrl
                                         : QUrl(QStringLiteral(CORVANE_PHONE_APP_STORE_URL));
}

MacSetupChecklist &MacHomeDashboardEnvironment::checklist() {
    if (!m_checklist) {
        m_checklist = std::make_unique<MacSetupChecklist>(permissions(), m_services.registerForRemoteNotifications);
    }
    return *m_checklist;
}
