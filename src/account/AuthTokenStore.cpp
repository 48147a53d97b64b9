/*
 * Holds the session token in one of three places: secure storage, a memory slot for this run, or a
 * legacy clear-text default. Reads try them in that order, and a save settles on the first two and
 * removes the clear-text copy. The shared store is built on first use, when it queues the
 * migration ahead of loading the item. The memory slot belongs to the process, so all instances
 * see the same one, behind a mutex.
 */
#include "AuthTokenStore.h"

#include "account/BackgroundTokenStorage.h"
#include "backend/AppConfig.h"
#include "platform/defaults/JsonFileDefaults.h"
#include "platform/keychain/KeychainWorker.h"

#include <QMutex>
#include <QUrl>

namespace {

QMutex &slotMutex() {
    static QMutex mutex;
    return mutex;
}

std::optional<QString> &slot() {
    static std::optional<QString> token;
    return token;
}

// Takes the mutex itself, and QMutex is not recursive: calling this with the lock held would
// deadlock.
void setSlot(std::optional<QString> token) {
    QMutexLocker lock(&slotMutex());
    slot() = std::move(token);
}

BackgroundTokenStorage &secureStorage() {
    static const std::shared_ptr<BackgroundTokenStorage> storage =
        std::make_shared<BackgroundTokenStorage>(KeychainWorker::shared(), AuthTokenStore::tokenService,
                                                 AuthTokenStore::tokenAccount);
    return *storage;
}

} // namespace

AuthTokenStore::AuthTokenStore(Defaults &defaults, std::shared_ptr<SecureTokenStorage> secure)
    : m_defaults(&defaults), m_secure(std::move(secure)) {}

AuthTokenStore &AuthTokenStore::shared() {
    // Thread-safe: a function-local static is built exactly once.
    static AuthTokenStore &store = []() -> AuthTokenStore & {
        BackgroundTokenStorage &secure = secureStorage();
        // Shares the storage without owning it: it lives as long as the process.
        static AuthTokenStore instance(JsonFileDefaults::standard(),
                                       std::shared_ptr<SecureTokenStorage>(&secure, [](SecureTokenStorage *) {}));
        // The migration's keychain calls are queued before the one read of the item.
        instance.runStartMigration();
        secure.startLoading();
        return instance;
    }();
    return store;
}

// Calls shared() first so that the migration is queued before a caller can start a read on the
// storage.
BackgroundTokenStorage &AuthTokenStore::sharedSecureStorage() {
    shared();
    return secureStorage();
}

// A token in the memory slot means that secure storage did not keep it, so it ends with the
// process.
bool AuthTokenStore::tokenSurvivesRestart() const {
    return m_secure && m_secure->survivesRestart() && !memorySlot();
}

bool AuthTokenStore::isStandardDefaults(const Defaults &defaults) {
    return &defaults == &JsonFileDefaults::standard();
}

// Answers a copy that points at the same defaults and storage as the shared store. Other defaults
// get no secure storage, so their stores leave the keychain item alone but still use the common
// memory slot.
AuthTokenStore AuthTokenStore::forDefaults(Defaults &defaults) {
    if (isStandardDefaults(defaults)) {
        return shared();
    }
    return AuthTokenStore(defaults, nullptr);
}

std::optional<QString> AuthTokenStore::token() const {
    if (m_secure) {
        if (std::optional<QString> stored = m_secure->readToken()) {
            return stored;
        }
    }
    if (std::optional<QString> remembered = memorySlot()) {
        return remembered;
    }
    return m_defaults->string(clearTokenKey);
}

void AuthTokenStore::saveToken(const QString &token) {
    // A write counts only when the same token reads back. Otherwise the token is held in memory
    // for this run.
    if (m_secure && m_secure->writeToken(token) && m_secure->readToken() == token) {
        setSlot(std::nullopt);
        m_defaults->remove(clearTokenKey);
        return;
    }
    if (m_secure) {
        // token() asks secure storage first, so an older item left there would hide the new token
        // in memory.
        m_secure->deleteToken();
    }
    setSlot(token);
    // Never left in clear text, not even a copy of this very token.
    m_defaults->remove(clearTokenKey);
}

// Empties all three places, since token() would fall through to whichever still held a value.
void AuthTokenStore::clearToken() {
    if (m_secure) {
        m_secure->deleteToken();
    }
    setSlot(std::nullopt);
    m_defaults->remove(clearTokenKey);
}

void AuthTokenStore::runStartMigration() {
    if (!m_secure) {
        return;
    }
    // A keychain item can outlive the defaults, so one found without this flag is dropped. This
    // must precede the legacy save below, or the token just moved would be deleted.
    if (!m_defaults->boolValue(keychainInstalledKey)) {
        m_secure->deleteToken();
        m_defaults->set(keychainInstalledKey, true);
    }
    if (const std::optional<QString> legacy = m_defaults->string(clearTokenKey)) {
        // saveToken removes the clear-text key whichever way it ends, so the move happens once.
        saveToken(*legacy);
    }
}

QString AuthTokenStore::defaultServerHost() {
    return QUrl(QStringLiteral(CORVANE_DEFAULT_API_BASE_URL)).host();
}

QString AuthTokenStore::currentServerHost() {
    const QString host = AppConfig::baseURL().host();
    return host.isEmpty() ? defaultServerHost() : host;
}

bool AuthTokenStore::storedHostDiffers(const Defaults &defaults, const QString &host) {
    // No stored host counts as the default one: a first start on the default backend is no change,
    // while one on another host is.
    const QString stored = defaults.string(serverHostKey).value_or(defaultServerHost());
    return stored != host;
}

// AccountStorage::accountSessionKeys() filters this list and keeps its order, so a change here
// reaches that narrower wipe too.
const QStringList &AuthTokenStore::sessionWipeKeys() {
    static const QStringList keys = {
        QStringLiteral("auth_token"),
        QStringLiteral("is_user_logged_in"),
        QStringLiteral("user_profile"),
        QStringLiteral("user_id_val"),
        QStringLiteral("user_name"),
        QStringLiteral("user_email"),
        QStringLiteral("user_details_data"),
        QStringLiteral("app_config_data"),
        QStringLiteral("auto_generate_title"),
        QStringLiteral("auto_generate_summary"),
        QStringLiteral("live_transcription_enabled_user"),
        QStringLiteral("auto_generate_tasks"),
        QStringLiteral("auto_generate_tags"),
        QStringLiteral("last_sync_date"),
        QStringLiteral("ask_ai_last_sync_date"),
        QStringLiteral("pendingQuizCraftId"),
        QStringLiteral("pendingQuizNoteId"),
        QStringLiteral("pendingFlashcardCraftId"),
        QStringLiteral("pendingFlashcardNoteId"),
    };
    return keys;
}

void AuthTokenStore::clearStoredSession(Defaults &defaults) {
    for (const QString &key : sessionWipeKeys()) {
        defaults.remove(key);
    }
    // Removing the keys does not reach the memory slot or secure storage; clearToken() does, the
    // latter only for the standard defaults.
    forDefaults(defaults).clearToken();
}

std::optional<QString> AuthTokenStore::memorySlot() {
    QMutexLocker lock(&slotMutex());
    return slot();
}

void AuthTokenStore::resetMemorySlot() {
    setSlot(std::nullopt);
}
