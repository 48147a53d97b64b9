#pragma once

#include <QString>
#include <optional>

// Where the account's bearer token lives. currentToken() is read afresh for
// every request and never fails; an empty text is a token. saveToken() never
// fails and is seen by the next currentToken().
//
// The account subsystem installs its secure store with install(); until then
// the shared store is an in-memory slot.
class TokenStore {
public:
    virtual ~TokenStore() = default;

    virtual std::optional<QString> currentToken() const = 0;
    virtual void saveToken(const QString &token) = 0;

    // The process-wide store: forwards to the installed one.
    static TokenStore &shared();
    // Installs the store behind shared(); nullptr restores the in-memory slot.
    // The store must outlive its installation.
    static void install(TokenStore *store);
};
