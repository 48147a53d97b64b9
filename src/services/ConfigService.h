#pragma once

#include "services/ConfigServiceProtocol.h"

#include <QMutex>
#include <QObject>

class Defaults;
class NetworkServiceProtocol;

// The remote configuration of the app: the last configuration the backend
// sent, in memory and under "app_config_data" in the defaults (JSON bytes),
// so a launch without network reads the previous launch's copy. The start-up
// fetches once per launch; everyone else only reads. A lock makes each read
// and each replacement of the copy atomic. Used from the main thread.
class ConfigService : public QObject, public ConfigServiceProtocol {
    Q_OBJECT
public:
    static inline const QString kCacheKey = QStringLiteral("app_config_data");

    // Loads the persisted copy, if one decodes.
    ConfigService(NetworkServiceProtocol &network, Defaults &defaults, QObject *parent = nullptr);

    // Over the shared backend client and the standard defaults.
    static ConfigService &shared();

    // GET "config/list". An answer with success and data replaces both copies
    // (whole: keys it lacks are gone) before returning; anything else changes
    // nothing. Throws the backend client's errors (decodingError when a value
    // is not a string).
    QCoro::Task<APIResponse<ConfigResponseData>> fetchConfig(RequestContext context = {}) override;
    std::optional<ConfigList> cachedConfig() const override;

private:
    void loadCachedConfig();
    void saveConfig(const ConfigList &config);

    NetworkServiceProtocol &m_network;
    Defaults &m_defaults;
    mutable QMutex m_lock;
    std::optional<ConfigList> m_cachedConfig;
};
