#pragma once

#include "platform/async/SingleFlight.h"

#include <QCoroTask>
#include <functional>

class AuthTokenStore;

// Makes sure a bearer token exists before anyone signs in: when the token
// store has none, one device registration runs (its answer's token is saved
// by the registration) and every caller waiting meanwhile shares it.
// A failed registration is only logged; nothing retries by itself.
// Main thread.
class GuestToken {
public:
    // One device registration that saves the answer's token; may throw.
    using Register = std::function<QCoro::Task<void>()>;

    GuestToken(AuthTokenStore &tokens, Register registerDevice);

    // Over AuthTokenStore::shared() and the registration set with
    // setSharedRegister() (the start-up service's device registration).
    static GuestToken &shared();
    // The registration of shared(); until one is set its registrations fail.
    static void setSharedRegister(Register registerDevice);

    // Starts a registration unless one runs; returns at once.
    void ensure();
    // Completes at once when a token is stored and nothing runs; otherwise
    // starts (when needed) and waits for the registration. Never fails; a
    // token may still be missing afterwards.
    QCoro::Task<void> waitForToken();
    // Drops the stored token at once, then starts a registration for a new one.
    void replaceToken();

    bool isRegistering() const { return m_running.isRunning(); }
    AuthTokenStore &tokens() const { return m_tokens; }

private:
    static QCoro::Task<void> registerLogged(Register registerDevice);

    AuthTokenStore &m_tokens;
    Register m_register;
    SingleFlight<void> m_running;
};
