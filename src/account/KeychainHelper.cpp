/*
 * Stores and reads small UTF-8 texts by account name alone. Failures never reach the caller as
 * errors: a read gives nullopt and a failed save is logged.
 */
#include "KeychainHelper.h"

#include "platform/core/Log.h"
#include "platform/keychain/Keychain.h"

#include <QStringDecoder>

std::optional<QString> KeychainHelper::read(const QString &key) const {
    const KeychainReadResult result = m_keychain.read({std::nullopt, key});
    if (result.status != KeychainStatus::success || !result.value) {
        return std::nullopt;
    }
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(*result.value);
    // decode() converts only when its result becomes a QString, so the error flag means something
    // only after that assignment.
    if (decoder.hasError()) {
        return std::nullopt;
    }
    return text;
}

void KeychainHelper::save(const QString &value, const QString &key) const {
    const KeychainItemQuery query{std::nullopt, key};
    // The result is ignored, so a missing item does not stop the add.
    m_keychain.remove(query);
    const KeychainStatus status = m_keychain.add(query, value.toUtf8());
    if (status != KeychainStatus::success) {
        Log::tagged(QStringLiteral("❌"), QStringLiteral("KeychainHelper"),
                    QStringLiteral("Failed to save value for key %1, status: %2").arg(key).arg(int(status)));
    }
}
