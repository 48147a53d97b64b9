#pragma once

#include "platform/keychain/Keychain.h"

#include <memory>

// Secure storage in the freedesktop Secret Service (GNOME Keyring, KWallet)
// through libsecret: items of the schema "com.corvane.GenericPassword" with
// the string attributes "service" (left out when the query has none) and
// "account", kept in the default collection. Without a reachable Secret
// Service every call answers notAvailable (reads as well), quickly. A locked
// default collection is unlocked first, which may show the desktop's keyring
// prompt; when the user refuses, the call answers notAvailable. A call can
// therefore wait for the user: the app makes them through KeychainWorker,
// which interrupts them when it goes away.
class LibsecretKeychain : public Keychain {
public:
    LibsecretKeychain();
    ~LibsecretKeychain() override;

    // The app's one instance, never destroyed: a call left waiting at exit
    // may still be inside it.
    static LibsecretKeychain &shared();

    KeychainReadResult read(const KeychainItemQuery &query) override;
    KeychainStatus update(const KeychainItemQuery &query, const QByteArray &value) override;
    KeychainStatus add(const KeychainItemQuery &query, const QByteArray &value) override;
    KeychainStatus remove(const KeychainItemQuery &query) override;
    void interrupt() override;

private:
    // Hands each call the cancellable that interrupt() cancels (GLib stays in the .cpp).
    class Interruption;

    std::unique_ptr<Interruption> m_interruption;
};
