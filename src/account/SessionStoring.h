#pragma once

#include <QString>
#include <QtGlobal>
#include <optional>

// Who is signed in, as the rest of the app asks it.
class SessionStoring {
public:
    virtual ~SessionStoring() = default;

    // The signed-in user's id when one is stored as an integer.
    virtual std::optional<qint64> userID() const = 0;
    // The signed-in flag is set and some user id is stored (of any type).
    virtual bool isLoggedIn() const = 0;
    // "mac.account.<user id>.<item>", or "mac.account.signed-out.<item>"
    // without a readable user id; built from the user id of this moment.
    virtual QString accountKey(const QString &item) const = 0;
};
