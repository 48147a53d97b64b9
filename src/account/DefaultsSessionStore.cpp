/*
 * Answers who is signed in from two stored defaults, read again at each call, and builds
 * per-account key names from that user id.
 */
#include "DefaultsSessionStore.h"

#include "platform/defaults/Defaults.h"

std::optional<qint64> DefaultsSessionStore::userID() const {
    return m_defaults.integer(userIDKey);
}

bool DefaultsSessionStore::isLoggedIn() const {
    return m_defaults.boolValue(loggedInKey) && m_defaults.contains(userIDKey);
}

QString DefaultsSessionStore::accountKey(const QString &item) const {
    return accountKey(userID(), item);
}

QString DefaultsSessionStore::accountKey(std::optional<qint64> userID, const QString &item) {
    // User 42 and item "note_drafts" give "mac.account.42.note_drafts".
    const QString middle = userID ? QString::number(*userID) : QStringLiteral("signed-out");
    return accountKeyPrefix + middle + QLatin1Char('.') + item;
}
