#include "platform/async/DelayedCall.h"

#include "platform/async/Sleeper.h"

DelayedCall::DelayedCall(Sleeper &sleeper) : m_sleeper(&sleeper) {}

DelayedCall::~DelayedCall() {
    m_cancel.cancel();
}

void DelayedCall::start(std::chrono::milliseconds delay, std::function<void()> action) {
    m_cancel.cancel();
    m_cancel = CancelToken();
    m_pending = true;
    auto running = run(delay, std::move(action), m_cancel);
    Q_UNUSED(running);
}

void DelayedCall::cancel() {
    m_cancel.cancel();
    m_pending = false;
}

QCoro::Task<void> DelayedCall::run(std::chrono::milliseconds delay, std::function<void()> action,
                                   CancelToken cancel) {
    // `this` is only touched while the token is live: the owner cancels it
    // before it goes away or starts another action.
    try {
        auto sleeping = m_sleeper->sleep(delay, cancel);
        co_await std::move(sleeping);
    } catch (...) {
        co_return;
    }
    if (cancel.isCancelled()) {
        co_return;
    }
    m_pending = false;
    action();
}
