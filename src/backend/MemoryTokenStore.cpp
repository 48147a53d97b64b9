/*
 * Reads, replaces and drops one token, with each access under the same mutex.
 */
#include "MemoryTokenStore.h"

std::optional<QString> MemoryTokenStore::currentToken() const {
    QMutexLocker lock(&m_mutex);
    // The copy is made before `lock` is released.
    return m_token;
}

void MemoryTokenStore::saveToken(const QString &token) {
    QMutexLocker lock(&m_mutex);
    m_token = token;
}

void MemoryTokenStore::clearToken() {
    QMutexLocker lock(&m_mutex);
    m_token.reset();
}
