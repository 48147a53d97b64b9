/*
 * Fetches the remote configuration and keeps it in two places, the defaults and a mutex-guarded
 * member. The constructor fills the member from the defaults, fetchConfig() replaces both through
 * saveConfig(), and cachedConfig() hands out copies of the member. The typed getters of the base
 * class build on cachedConfig().
 */
#include "services/ConfigService.h"

#include "backend/APIService.h"
#include "platform/async/LifetimeGuard.h"
#include "platform/core/Log.h"
#include "platform/defaults/JsonFileDefaults.h"
#include "platform/json/Json.h"
#include "platform/json/JsonError.h"

#include <QMutexLocker>

namespace {

const QString kEmojiFailed = QStringLiteral("❌");
const QString kConfigTag = QStringLiteral("ConfigService");

} // namespace

ConfigService::ConfigService(NetworkServiceProtocol &network, Defaults &defaults, QObject *parent)
    : QObject(parent), m_network(network), m_defaults(defaults) {
    loadCachedConfig();
}

ConfigService &ConfigService::shared() {
    // Allocated once and not deleted here, so it stays usable while other statics are being
    // destroyed at exit.
    static auto *instance = new ConfigService(APIService::shared(), JsonFileDefaults::standard());
    return *instance;
}

QCoro::Task<APIResponse<ConfigResponseData>> ConfigService::fetchConfig(RequestContext context) {
    LifetimeGuard alive(this);
    const QString path = QStringLiteral("config/list");
    const QByteArray method = QByteArrayLiteral("GET");
    const auto decode = APIResponse<ConfigResponseData>::decoder(&ConfigResponseData::fromJson);
    auto fetching = m_network.request<APIResponse<ConfigResponseData>>(path, method, std::nullopt, decode,
                                                                       std::move(context));
    APIResponse<ConfigResponseData> response = co_await std::move(fetching);
    // The service can be destroyed while the coroutine is suspended, so this check must come
    // before saveConfig() touches any member.
    alive.check();
    // Both conditions are needed: an answer may report success without data, and then there is
    // nothing to store.
    if (response.success && response.data) {
        saveConfig(response.data->configList);
    }
    co_return response;
}

std::optional<ConfigList> ConfigService::cachedConfig() const {
    QMutexLocker locker(&m_lock);
    // Returns a copy made while the lock is held, so the caller can keep reading it after a later
    // fetch replaces the member.
    return m_cachedConfig;
}

void ConfigService::loadCachedConfig() {
    const std::optional<QByteArray> bytes = m_defaults.data(kCacheKey);
    if (!bytes) {
        return;
    }
    try {
        // Decoding happens before the lock is taken, and a failure leaves the member empty, as if
        // nothing had been stored.
        ConfigList config = ConfigList::fromJson(Json::parseObject(*bytes));
        QMutexLocker locker(&m_lock);
        m_cachedConfig = std::move(config);
    } catch (const JsonError &error) {
        Log::tagged(kEmojiFailed, kConfigTag,
                    QStringLiteral("Failed to decode cached config: ") + error.localizedDescription());
    }
}

void ConfigService::saveConfig(const ConfigList &config) {
    // Stored before the lock is taken; the lock guards the memory copy only.
    m_defaults.set(kCacheKey, Json::compact(config.toJson()));
    {
        QMutexLocker locker(&m_lock);
        m_cachedConfig = config;
    }
    Log::tagged(QStringLiteral("💾"), kConfigTag, QStringLiteral("Configuration saved successfully"));
}
