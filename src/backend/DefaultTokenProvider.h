#pragma once

#include "backend/TokenProvider.h"
#include "backend/TokenStore.h"

// The token of a token store (by default the shared one), read on every call.
class DefaultTokenProvider : public TokenProvider {
public:
    explicit DefaultTokenProvider(TokenStore &store = TokenStore::shared()) : m_store(store) {}

    std::optional<QString> accessToken() const override { return m_store.currentToken(); }

private:
    TokenStore &m_store;
};
