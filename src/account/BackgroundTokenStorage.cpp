#include "BackgroundTokenStorage.h"

#include "account/KeychainTokenStorage.h"
#include "platform/keychain/KeychainWorker.h"

#include <QCoroFuture>

// Shared with the jobs on the worker's thread, which may finish after the
// storage went away.
struct BackgroundTokenStorage::State {
    QMutex mutex;
    std::optional<QString> value;
    // A write or delete was made in this run: the read's answer is stale.
    bool changed = false;
    bool loaded = false;
    bool writeFailed = false;
};

BackgroundTokenStorage::BackgroundTokenStorage(KeychainWorker &worker, const QString &service,
                                               const QString &account)
    : m_worker(worker), m_service(service), m_account(account), m_state(std::make_shared<State>()) {}

BackgroundTokenStorage::~BackgroundTokenStorage() = default;

void BackgroundTokenStorage::startLoading() {
    if (m_loadingStarted) {
        return;
    }
    m_loadingStarted = true;
    m_loading = m_worker.run([state = m_state, service = m_service, account = m_account](Keychain &keychain) {
        KeychainTokenStorage item(keychain, service, account);
        const std::optional<QString> stored = item.readToken();
        QMutexLocker lock(&state->mutex);
        if (!state->changed) {
            state->value = stored;
        }
        state->loaded = true;
    });
}

QCoro::Task<void> BackgroundTokenStorage::load() {
    startLoading();
    QFuture<void> loading = m_loading;
    co_await loading;
}

std::optional<QString> BackgroundTokenStorage::readToken() {
    QMutexLocker lock(&m_state->mutex);
    return m_state->value;
}

bool BackgroundTokenStorage::writeToken(const QString &token) {
    {
        QMutexLocker lock(&m_state->mutex);
        m_state->value = token;
        m_state->changed = true;
    }
    m_worker.run([state = m_state, service = m_service, account = m_account, token](Keychain &keychain) {
        KeychainTokenStorage item(keychain, service, account);
        const bool kept = item.writeToken(token) && item.readToken() == token;
        if (!kept) {
            // Never leave an item that holds something else.
            item.deleteToken();
        }
        QMutexLocker lock(&state->mutex);
        state->writeFailed = !kept;
    });
    return true;
}

void BackgroundTokenStorage::deleteToken() {
    {
        QMutexLocker lock(&m_state->mutex);
        m_state->value.reset();
        m_state->changed = true;
    }
    m_worker.run([service = m_service, account = m_account](Keychain &keychain) {
        KeychainTokenStorage(keychain, service, account).deleteToken();
    });
}

bool BackgroundTokenStorage::survivesRestart() const {
    QMutexLocker lock(&m_state->mutex);
    // A read still unanswered: the keyring holds every call behind it (an
    // unlock prompt left open), so nothing written now is kept yet.
    const bool waiting = m_loadingStarted && !m_state->loaded;
    return !waiting && !m_state->writeFailed && !m_worker.isUnavailable();
}
