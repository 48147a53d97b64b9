#pragma once

#include "home/MacNoteUnlocking.h"

class MacOwnerPasswordPrompt;
class OwnerAuthenticator;

// Asks for the owner's login password in the app's password sheet and checks
// it through the system (PAM). A wrong password may be typed again up to
// three times in all; cancelling, running out of tries or a check that gives
// no answer is a refusal. Holds no state of its own.
class SystemMacNoteUnlocker : public MacNoteUnlocking {
public:
    static constexpr int maxAttempts = 3;

    // Over the shared sheet and the PAM check.
    SystemMacNoteUnlocker();
    SystemMacNoteUnlocker(MacOwnerPasswordPrompt &prompt, OwnerAuthenticator &authenticator);

    QCoro::Task<bool> unlock(QString reason) override;

private:
    MacOwnerPasswordPrompt &m_prompt;
    OwnerAuthenticator &m_authenticator;
};
