/*
 * Keeps at most one device registration running per object and lets callers wait for it. ensure()
 * starts the run, waitForToken() joins it and replaceToken() empties the store beforehand.
 * registerLogged() turns a failure into a log line, so waiters see a normal completion and must
 * look in the token store for the outcome.
 */
#include "GuestToken.h"

#include "account/AuthTokenStore.h"
#include "platform/core/AppError.h"
#include "platform/core/Log.h"

namespace {

// A function-local static, so setSharedRegister() can fill it before shared() is first called.
GuestToken::Register &sharedRegister() {
    static GuestToken::Register registerDevice;
    return registerDevice;
}

QString describe(const std::exception &error) {
    if (const auto *appError = dynamic_cast<const AppError *>(&error)) {
        return appError->localizedDescription();
    }
    return QString::fromUtf8(error.what());
}

} // namespace

GuestToken::GuestToken(AuthTokenStore &tokens, Register registerDevice)
    : m_tokens(tokens), m_register(std::move(registerDevice)) {}

GuestToken &GuestToken::shared() {
    static GuestToken guest(AuthTokenStore::shared(), []() -> QCoro::Task<void> {
        // Looked up per run: the registration may be set after the first use.
        const Register registerDevice = sharedRegister();
        // This lambda is no coroutine, so the throw leaves the call itself; registerLogged() makes
        // that call inside its try.
        if (!registerDevice) {
            throw AppError(QStringLiteral("no device registration is set up"));
        }
        return registerDevice();
    });
    return guest;
}

void GuestToken::setSharedRegister(Register registerDevice) {
    sharedRegister() = std::move(registerDevice);
}

QCoro::Task<void> GuestToken::registerLogged(Register registerDevice) {
    try {
        auto registering = registerDevice();
        co_await std::move(registering);
    } catch (const std::exception &error) {
        Log::tagged(QStringLiteral("⚠️"), QStringLiteral("Session"),
                    QStringLiteral("Guest token failed: ") + describe(error));
    }
}

void GuestToken::ensure() {
    if (m_running.isRunning()) {
        return;
    }
    // The shared run outlives this joiner, which is dropped at once.
    auto joiner = m_running.run([registerDevice = m_register]() { return registerLogged(registerDevice); });
}

QCoro::Task<void> GuestToken::waitForToken() {
    // A run in flight is waited for even when a token is stored.
    if (!m_running.isRunning() && !m_tokens.token()) {
        ensure();
    }
    if (m_running.isRunning()) {
        // Joins the run in flight; it never fails.
        auto joining = m_running.run([]() -> QCoro::Task<void> { co_return; });
        co_await std::move(joining);
    }
}

void GuestToken::replaceToken() {
    // Cleared first, so the old token is gone while the registration runs.
    m_tokens.clearToken();
    ensure();
}
