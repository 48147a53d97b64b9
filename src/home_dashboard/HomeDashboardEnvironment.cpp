/*
 * Holds the services given at start-up and picks a system-wide default for those left empty,
 * deciding anew at each call. The permission service and the checklist are the exceptions: they
 * are made on first use and kept until configure is called again.
 */
#include "home_dashboard/HomeDashboardEnvironment.h"
#include "services/L10n.h"

#include "home_dashboard/SetupChecklist.h"
#include "platform/async/Clock.h"
#include "platform/async/Sleeper.h"
#include "platform/defaults/JsonFileDefaults.h"
#include "services/ConfigService.h"
#include "services/SystemPermissionManager.h"

#include <QDesktopServices>

// Constructor and destructor are defined here because the owned types are only forward-declared in
// the header, and unique_ptr needs them complete to delete them.
HomeDashboardEnvironment::HomeDashboardEnvironment() = default;
HomeDashboardEnvironment::~HomeDashboardEnvironment() = default;

HomeDashboardEnvironment &HomeDashboardEnvironment::shared() {
    static HomeDashboardEnvironment environment;
    return environment;
}

void HomeDashboardEnvironment::configure(Services services) {
    // The checklist was built on the permission service, so it goes before that service.
    // References handed out earlier by checklist() end here.
    m_checklist.reset();
    m_ownPermissions.reset();
    m_services = std::move(services);
}

Clock &HomeDashboardEnvironment::clock() const {
    return m_services.clock ? *m_services.clock : SystemClock::shared();
}

Sleeper &HomeDashboardEnvironment::ticker() const {
    return m_services.ticker ? *m_services.ticker : SystemSleeper::shared();
}

QTimeZone HomeDashboardEnvironment::timeZone() const {
    return m_services.timeZone.value_or(QTimeZone::systemTimeZone());
}

QLocale HomeDashboardEnvironment::locale() const {
    return m_services.locale.value_or(L10n::displayLocale());
}

std::optional<ConfigList> HomeDashboardEnvironment::config() const {
    // A configured function that returns nothing is final: the cached configuration is used only
    // when no function was set.
    return m_services.config ? m_services.config() : ConfigService::shared().cachedConfig();
}

PermissionManaging &HomeDashboardEnvironment::permissions() const {
    if (m_services.permissions) {
        return *m_services.permissions;
    }
    // Lets a const getter make the service on first use.
    auto &self = const_cast<HomeDashboardEnvironment &>(*this);
    if (!self.m_ownPermissions) {
        self.m_ownPermissions = std::make_unique<SystemPermissionManager>(JsonFileDefaults::standard());
    }
    return *self.m_ownPermissions;
}

Defaults &HomeDashboardEnvironment::defaults() const {
    return m_services.defaults ? *m_services.defaults : JsonFileDefaults::standard();
}

QUrl HomeDashboardEnvironment::storeUrl() const {
    return m_services.storeUrl.isValid() ? m_services.storeUrl
                                         : QUrl(QStringLiteral(CORVANE_PHONE_APP_STORE_URL));
}

SetupChecklist &HomeDashboardEnvironment::checklist() {
    if (!m_checklist) {
        m_checklist =
            std::make_unique<SetupChecklist>(permissions(), m_services.registerForRemoteNotifications);
    }
    return *m_checklist;
}
