#pragma once

#include "backend/TokenStore.h"

#include <QCoroTask>
#include <QStringList>
#include <memory>

class BackgroundTokenStorage;
class Defaults;
class SecureTokenStorage;

// The one bearer token (the user's, or the guest token while nobody is signed
// in), kept in secure storage. When no secure storage takes it the token lives
// in a process-wide memory slot shared by every token store, for this run
// only. The token is never written in clear text: the defaults key
// "auth_token" of earlier versions is only read, and removed on every save and
// clear (the shared store moves a token found there into secure storage when
// it is first used).
//
// Also holds the session-wide checks that follow a change of backend host.
// Main thread.
class AuthTokenStore : public TokenStore {
public:
    // `secure` may be null: the token then lives in the memory slot only.
    AuthTokenStore(Defaults &defaults, std::shared_ptr<SecureTokenStorage> secure);

    // Over the standard defaults and the token item of the Secret Service
    // (service "Corvane-Quillary.auth-token", account "auth_token"), reached
    // through the shared keychain worker: the item is read once per run, off
    // the main thread, and saves and clears are written behind. Runs the start
    // migration before it is first handed out.
    static AuthTokenStore &shared();
    // The shared store's token item (its start migration queued first).
    static BackgroundTokenStorage &sharedSecureStorage();
    // The token store that belongs to `defaults`: the shared one for the
    // standard defaults, otherwise one over `defaults` without secure storage.
    static AuthTokenStore forDefaults(Defaults &defaults);
    static bool isStandardDefaults(const Defaults &defaults);

    // Secure storage first, then the memory slot, then a clear "auth_token".
    std::optional<QString> token() const;
    std::optional<QString> currentToken() const override { return token(); }
    // Into secure storage, checked by reading it back; otherwise into the memory slot.
    void saveToken(const QString &token) override;
    void clearToken();

    // Once per defaults domain, deletes a secure item left from an earlier
    // installation; then moves a clear "auth_token" into secure storage.
    // Does nothing without secure storage.
    void runStartMigration();

    // The token is kept where the next run finds it: false without secure
    // storage, or once it refused the token (it then lasts for this run only).
    bool tokenSurvivesRestart() const;

    Defaults &defaults() const { return *m_defaults; }
    bool hasSecureStorage() const { return m_secure != nullptr; }

    // The host of the backend base URL (the built-in host when it has none).
    static QString currentServerHost();
    // The host of the built-in backend base URL.
    static QString defaultServerHost();
    // The host stored under "data_server_host" (the built-in host when
    // missing) differs from `host`, exactly.
    static bool storedHostDiffers(const Defaults &defaults, const QString &host);
    // Removes the session keys (sessionWipeKeys(), in order) and clears the
    // token of the store that belongs to `defaults`. Per-account keys,
    // "data_server_host" and "auth_token_keychain_installed" stay.
    static void clearStoredSession(Defaults &defaults);
    static const QStringList &sessionWipeKeys();

    // The memory slot, for tests.
    static std::optional<QString> memorySlot();
    static void resetMemorySlot();

    static inline const QString tokenService = QStringLiteral("Corvane-Quillary.auth-token");
    static inline const QString tokenAccount = QStringLiteral("auth_token");
    static inline const QString clearTokenKey = QStringLiteral("auth_token");
    static inline const QString keychainInstalledKey = QStringLiteral("auth_token_keychain_installed");
    static inline const QString serverHostKey = QStringLiteral("data_server_host");

private:
    Defaults *m_defaults;
    std::shared_ptr<SecureTokenStorage> m_secure;
};
