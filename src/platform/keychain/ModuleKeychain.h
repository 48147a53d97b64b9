#pragma once

#include "platform/keychain/Keychain.h"

#include <atomic>

// The Secret Service storage of the keychain module, opened at the first call
// (KeychainModule). Without the module every call answers notAvailable, as
// without a Secret Service: the app then keeps the sign-in for this run only
// and says so; why the module did not open is logged.
class ModuleKeychain : public Keychain {
public:
    // The app's one instance, never destroyed (see LibsecretKeychain::shared).
    static ModuleKeychain &shared();

    KeychainReadResult read(const KeychainItemQuery &query) override;
    KeychainStatus update(const KeychainItemQuery &query, const QByteArray &value) override;
    KeychainStatus add(const KeychainItemQuery &query, const QByteArray &value) override;
    KeychainStatus remove(const KeychainItemQuery &query) override;
    // Reaches the storage only once it is open: before, no call is waiting in it.
    void interrupt() override;

private:
    // The module's storage, opening the module first; null without it.
    Keychain *storage();

    std::atomic<Keychain *> m_opened{nullptr};
};
