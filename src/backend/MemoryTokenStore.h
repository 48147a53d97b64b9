/*
 * Holds one optional token behind a mutex, so that threads can share the store.
 */
#pragma once

#include "backend/TokenStore.h"

#include <QMutex>

// A token kept in memory only.
class MemoryTokenStore : public TokenStore {
public:
    MemoryTokenStore() = default;
    explicit MemoryTokenStore(std::optional<QString> token) : m_token(std::move(token)) {}

    std::optional<QString> currentToken() const override;
    void saveToken(const QString &token) override;
    // Not an override: callers need the concrete type to use it.
    void clearToken();

private:
    // Mutable because currentToken() is const and still has to lock.
    mutable QMutex m_mutex;
    std::optional<QString> m_token;
};
