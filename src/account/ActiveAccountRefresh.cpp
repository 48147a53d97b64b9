#include "ActiveAccountRefresh.h"

#include "account/AccountService.h"
#include "platform/async/Clock.h"

#include <QPointer>

namespace {

QCoro::Task<void> refreshAccount() {
    AccountService service;
    auto refreshing = service.refresh();
    co_await std::move(refreshing);
}

} // namespace

ActiveAccountRefresh::ActiveAccountRefresh(Refresh refresh, Clock &now, QObject *parent)
    : QObject(parent), m_refresh(std::move(refresh)), m_now(now) {}

bool ActiveAccountRefresh::refreshIfNeeded() {
    const QDateTime t = m_now.now();
    if (m_running) {
        return false;
    }
    // A previous start later than now (the clock went back) also counts as recent.
    if (m_lastStarted && m_lastStarted->msecsTo(t) < std::chrono::milliseconds(minimumInterval).count()) {
        return false;
    }
    m_lastStarted = t;
    m_running = true;
    // Eager and self-freeing: the frame ends with the refresh.
    run(QPointer<ActiveAccountRefresh>(this), m_refresh);
    return true;
}

ActiveAccountRefresh::Refresh ActiveAccountRefresh::accountServiceRefresh() {
    return &refreshAccount;
}

QCoro::Task<void> ActiveAccountRefresh::run(QPointer<ActiveAccountRefresh> self, Refresh refresh) {
    try {
        auto refreshing = refresh();
        co_await std::move(refreshing);
    } catch (...) {
        // The refresh is not meant to fail; a failure must not block the next one.
    }
    if (self) {
        self->m_running = false;
    }
}
