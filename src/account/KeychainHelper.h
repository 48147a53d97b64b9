#pragma once

#include <QString>
#include <optional>

class Keychain;

// Small texts in secure storage as generic password items named by their
// account alone (no service).
class KeychainHelper {
public:
    explicit KeychainHelper(Keychain &keychain) : m_keychain(keychain) {}

    // The item's value as UTF-8 text; nullopt when missing, unreadable or not UTF-8.
    std::optional<QString> read(const QString &key) const;
    // Replaces the item (delete, then add). A failed add writes
    // "❌ [KeychainHelper] Failed to save value for key <key>, status: <n>".
    void save(const QString &value, const QString &key) const;

private:
    Keychain &m_keychain;
};
