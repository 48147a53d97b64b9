#include "TokenStore.h"

#include "backend/MemoryTokenStore.h"

#include <atomic>

namespace {

std::atomic<TokenStore *> installed{nullptr};

TokenStore &target() {
    static MemoryTokenStore memory;
    TokenStore *store = installed.load();
    return store ? *store : memory;
}

class SharedTokenStore : public TokenStore {
public:
    std::optional<QString> currentToken() const override { return target().currentToken(); }
    void saveToken(const QString &token) override { target().saveToken(token); }
};

} // namespace

TokenStore &TokenStore::shared() {
    static SharedTokenStore shared;
    return shared;
}

void TokenStore::install(TokenStore *store) {
    installed.store(store);
}
