#pragma once

#include "account/SessionStoring.h"

class Defaults;

// The session as kept in a defaults store: "user_id_val" (integer) and
// "is_user_logged_in" (bool). Sign-in and sign-out write those keys; this
// class only reads them, so any number of instances over one store agree.
class DefaultsSessionStore : public SessionStoring {
public:
    explicit DefaultsSessionStore(Defaults &defaults) : m_defaults(defaults) {}

    std::optional<qint64> userID() const override;
    bool isLoggedIn() const override;
    QString accountKey(const QString &item) const override;

    Defaults &defaults() const { return m_defaults; }

    // The per-account key of `item` for `userID` (nullopt: "signed-out").
    static QString accountKey(std::optional<qint64> userID, const QString &item);

    static inline const QString userIDKey = QStringLiteral("user_id_val");
    static inline const QString loggedInKey = QStringLiteral("is_user_logged_in");
    static inline const QString accountKeyPrefix = QStringLiteral("mac.account.");
    // Item names of the per-account keys.
    static inline const QString initialSyncCompleteItem = QStringLiteral("initial_sync_complete");
    static inline const QString lastSyncDateItem = QStringLiteral("last_sync_date");
    // The identity of the library the account's sync state describes.
    static inline const QString libraryIdentityItem = QStringLiteral("library_identity");
    // Text typed into notes that the backend has not taken yet (NoteDraftKeeper).
    static inline const QString noteDraftsItem = QStringLiteral("note_drafts");

private:
    Defaults &m_defaults;
};
