/*
 * Gets a bearer token for a Mac client that has none by running one device registration that
 * concurrent callers share. Its registration slot and running state are separate from
 * GuestToken's, so neither class joins the other's run. Failures end in the log, and
 * waitForToken() then completes without a token.
 */
#include "MacGuestToken.h"

#include "account/AuthTokenStore.h"
#include "platform/core/AppError.h"
#include "platform/core/Log.h"

namespace {

MacGuestToken::Register &sharedRegister() {
    static MacGuestToken::Register registerDevice;
    return registerDevice;
}

QString describe(const std::exception &error) {
    if (const auto *appError = dynamic_cast<const AppError *>(&error)) {
        return appError->localizedDescription();
    }
    return QString::fromUtf8(error.what());
}

} // namespace

MacGuestToken::MacGuestToken(AuthTokenStore &tokens, Register registerDevice)
    : m_tokens(tokens), m_register(std::move(registerDevice)) {}

MacGuestToken &MacGuestToken::shared() {
    static MacGuestToken guest(AuthTokenStore::shared(), []() -> QCoro::Task<void> {
        // Looked up per run: the registration may be set after the first use.
        const Register registerDevice = sharedRegister();
        // Checked at each run, so a run before setSharedRegister() fails and is logged, while a
        // later one can succeed.
        if (!registerDevice) {
            throw AppError(QStringLiteral("no device registration is set up"));
        }
        return registerDevice();
    });
    return guest;
}

void MacGuestToken::setSharedRegister(Register registerDevice) {
    sharedRegister() = std::move(registerDevice);
}

// Static and given its own copy of the callable, which stays alive in the coroutine until the
// registration ends.
QCoro::Task<void> MacGuestToken::registerLogged(Register registerDevice) {
    try {
        auto registering = registerDevice();
        co_await std::move(registering);
    } catch (const std::exception &error) {
        Log::tagged(QStringLiteral("⚠️"), QStringLiteral("Mac Session"),
                    QStringLiteral("Guest token failed: ") + describe(error));
    }
}

void MacGuestToken::ensure() {
    if (m_running.isRunning()) {
        return;
    }
    // The shared run outlives this joiner, which is dropped at once.
    auto joiner = m_running.run([registerDevice = m_register]() { return registerLogged(registerDevice); });
}

QCoro::Task<void> MacGuestToken::waitForToken() {
    if (!m_running.isRunning() && !m_tokens.token()) {
        ensure();
    }
    // Tested again because ensure() may already have finished, for instance when the registration
    // fails at once; then there is nothing to join.
    if (m_running.isRunning()) {
        // Joins the run in flight; it never fails.
        auto joining = m_running.run([]() -> QCoro::Task<void> { co_return; });
        co_await std::move(joining);
    }
}

void MacGuestToken::replaceToken() {
    // If a registration is already running, ensure() keeps it and starts no second one.
    m_tokens.clearToken();
    ensure();
}
