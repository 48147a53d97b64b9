/*
 * Forwards each keychain call to the storage that the keychain module provides. storage() fetches
 * that object at the first call and keeps it in m_opened; when there is none, the operation
 * answers notAvailable. interrupt() reads m_opened directly, so that it never opens the module
 * itself.
 */
#include "platform/keychain/ModuleKeychain.h"

#include "platform/keychain/KeychainModule.h"

ModuleKeychain &ModuleKeychain::shared() {
    static auto *keychain = new ModuleKeychain;
    return *keychain;
}

Keychain *ModuleKeychain::storage() {
    // Only a storage that was really obtained ends the search here. A null result leaves m_opened
    // null, so the next call asks KeychainModule again.
    if (Keychain *opened = m_opened.load()) {
        return opened;
    }
    const KeychainModuleFunctions *module = KeychainModule::functions();
    Keychain *opened = module ? module->secretService() : nullptr;
    m_opened.store(opened);
    return opened;
}

KeychainReadResult ModuleKeychain::read(const KeychainItemQuery &query) {
    Keychain *keychain = storage();
    return keychain ? keychain->read(query) : KeychainReadResult{KeychainStatus::notAvailable, std::nullopt};
}

KeychainStatus ModuleKeychain::update(const KeychainItemQuery &query, const QByteArray &value) {
    Keychain *keychain = storage();
    return keychain ? keychain->update(query, value) : KeychainStatus::notAvailable;
}

KeychainStatus ModuleKeychain::add(const KeychainItemQuery &query, const QByteArray &value) {
    Keychain *keychain = storage();
    return keychain ? keychain->add(query, value) : KeychainStatus::notAvailable;
}

KeychainStatus ModuleKeychain::remove(const KeychainItemQuery &query) {
    Keychain *keychain = storage();
    return keychain ? keychain->remove(query) : KeychainStatus::notAvailable;
}

void ModuleKeychain::interrupt() {
    if (Keychain *keychain = m_opened.load()) {
        keychain->interrupt();
    }
}
