#pragma once

#include "home/NoteUnlocking.h"

class OwnerPasswordPrompt;
class OwnerAuthenticator;

// Asks for the owner's login password in the app's password sheet and checks
// it through the system (PAM). A wrong password may be typed again up to
// three times in all; cancelling, running out of tries or a check that gives
// no answer is a refusal. Holds no state of its own.
class SystemNoteUnlocker : public NoteUnlocking {
public:
    static constexpr int maxAttempts = 3;

    // Over the shared sheet and the PAM check.
    SystemNoteUnlocker();
    SystemNoteUnlocker(OwnerPasswordPrompt &prompt, OwnerAuthenticator &authenticator);

    QCoro::Task<bool> unlock(QString reason) override;

private:
    OwnerPasswordPrompt &m_prompt;
    OwnerAuthenticator &m_authenticator;
};
