/*
 * Keeps items in a list and answers the keychain operations from it, with results a test can
 * script. Each public method takes m_mutex, while the private helpers expect the caller to hold
 * it: the mutex is not recursive, so locking again inside them would deadlock. read, update, add
 * and remove first record the call, then look at their scripted failure, and only then touch the
 * items, so a call made to fail still shows up in calls().
 */
#include "MemoryKeychain.h"

// A query without a service matches the account under any service, but an item without a service
// does not match a query that names one.
bool MemoryKeychain::matches(const Item &item, const KeychainItemQuery &query) {
    return item.account == query.account && (!query.service || item.service == query.service);
}

// Gives the first match in list order, or -1. Several items can match when the query has no
// service.
qsizetype MemoryKeychain::indexOf(const KeychainItemQuery &query) const {
    for (qsizetype i = 0; i < m_items.size(); ++i) {
        if (matches(m_items.at(i), query)) {
            return i;
        }
    }
    return -1;
}

void MemoryKeychain::record(const char *operation, const KeychainItemQuery &query) {
    m_calls.append(QString::fromLatin1(operation) + QLatin1Char(' ') + query.account);
}

KeychainReadResult MemoryKeychain::read(const KeychainItemQuery &query) {
    QMutexLocker lock(&m_mutex);
    record("read", query);
    if (readFailure) {
        return {*readFailure, std::nullopt};
    }
    const qsizetype index = indexOf(query);
    if (index < 0) {
        return {KeychainStatus::itemNotFound, std::nullopt};
    }
    return {KeychainStatus::success, readOverride ? *readOverride : m_items.at(index).value};
}

KeychainStatus MemoryKeychain::update(const KeychainItemQuery &query, const QByteArray &value) {
    QMutexLocker lock(&m_mutex);
    record("update", query);
    if (updateFailure) {
        return *updateFailure;
    }
    bool found = false;
    // Changes every match, not just the first one that read() would return.
    for (Item &item : m_items) {
        if (matches(item, query)) {
            item.value = value;
            found = true;
        }
    }
    return found ? KeychainStatus::success : KeychainStatus::itemNotFound;
}

KeychainStatus MemoryKeychain::add(const KeychainItemQuery &query, const QByteArray &value) {
    QMutexLocker lock(&m_mutex);
    record("add", query);
    if (addFailure) {
        return *addFailure;
    }
    // Uses the loose match: with ("s1", "a1") stored, adding "a1" without a service is a
    // duplicate.
    if (indexOf(query) >= 0) {
        return KeychainStatus::duplicateItem;
    }
    m_items.append({query.service, query.account, value});
    return KeychainStatus::success;
}

KeychainStatus MemoryKeychain::remove(const KeychainItemQuery &query) {
    QMutexLocker lock(&m_mutex);
    record("remove", query);
    if (removeFailure) {
        return *removeFailure;
    }
    const qsizetype removed = m_items.removeIf([&](const Item &item) { return matches(item, query); });
    return removed > 0 ? KeychainStatus::success : KeychainStatus::itemNotFound;
}

void MemoryKeychain::put(const KeychainItemQuery &query, const QByteArray &value) {
    QMutexLocker lock(&m_mutex);
    // Compares the service exactly, unlike matches(), so putting "a1" without a service leaves
    // ("s1", "a1") alone. Removing before appending keeps one item for the pair and moves it to
    // the end of the list.
    m_items.removeIf(
        [&](const Item &item) { return item.account == query.account && item.service == query.service; });
    m_items.append({query.service, query.account, value});
}

std::optional<QByteArray> MemoryKeychain::valueOf(const KeychainItemQuery &query) const {
    QMutexLocker lock(&m_mutex);
    const qsizetype index = indexOf(query);
    return index < 0 ? std::nullopt : std::optional<QByteArray>(m_items.at(index).value);
}

QList<MemoryKeychain::Item> MemoryKeychain::items() const {
    QMutexLocker lock(&m_mutex);
    return m_items;
}

QStringList MemoryKeychain::calls() const {
    QMutexLocker lock(&m_mutex);
    return m_calls;
}

void MemoryKeychain::clearCalls() {
    QMutexLocker lock(&m_mutex);
    m_calls.clear();
}
