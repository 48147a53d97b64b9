/*
 * Lets callers keep one TokenStore reference for good while the store behind it is exchanged: the
 * shared object looks up the installed pointer on each call.
 */
#include "TokenStore.h"

#include "backend/MemoryTokenStore.h"

#include <atomic>

namespace {

std::atomic<TokenStore *> installedTokenStore{nullptr};

TokenStore &currentTokenStore() {
    // Outlives any installation, so a token saved here is found again after install(nullptr);
    // install() moves no token between stores.
    static MemoryTokenStore memory;
    TokenStore *store = installedTokenStore.load();
    return store ? *store : memory;
}

class SharedTokenStore : public TokenStore {
public:
    std::optional<QString> currentToken() const override { return currentTokenStore().currentToken(); }
    void saveToken(const QString &token) override { currentTokenStore().saveToken(token); }
};

} // namespace

TokenStore &TokenStore::shared() {
    static SharedTokenStore shared;
    return shared;
}

void TokenStore::install(TokenStore *store) {
    installedTokenStore.store(store);
}
