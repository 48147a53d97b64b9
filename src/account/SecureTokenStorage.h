#pragma once

#include <QString>
#include <optional>

// A secure place for the one bearer token.
class SecureTokenStorage {
public:
    virtual ~SecureTokenStorage() = default;

    // The stored token, or nullopt when there is none or it cannot be read.
    virtual std::optional<QString> readToken() = 0;
    // True when the token is stored.
    virtual bool writeToken(const QString &token) = 0;
    // Removes the token; failures are ignored.
    virtual void deleteToken() = 0;
    // A stored token is still there after a restart.
    virtual bool survivesRestart() const { return true; }
};
