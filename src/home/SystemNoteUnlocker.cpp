/*
 * Unlocks by asking for the password through the prompt and having the authenticator check it.
 * Each round awaits one answer, marks the prompt busy, awaits the check and then closes the prompt
 * or starts another round. The result is true only for an accepted password whose prompt is still
 * active.
 */
#include "home/SystemNoteUnlocker.h"

#include "home/OwnerPasswordPrompt.h"
#include "platform/owner_auth/PamOwnerAuthenticator.h"
#include "services/L10n.h"

#include <QCoroSignal>
#include <QPointer>

namespace {

// Created on first use and kept for the process, so it outlives unlockers that hold a reference to
// it.
OwnerAuthenticator &systemAuthenticator() {
    static PamOwnerAuthenticator authenticator;
    return authenticator;
}

} // namespace

SystemNoteUnlocker::SystemNoteUnlocker()
    : SystemNoteUnlocker(OwnerPasswordPrompt::shared(), systemAuthenticator()) {}

SystemNoteUnlocker::SystemNoteUnlocker(OwnerPasswordPrompt &prompt, OwnerAuthenticator &authenticator)
    : m_prompt(prompt), m_authenticator(authenticator) {}

QCoro::Task<bool> SystemNoteUnlocker::unlock(QString reason) {
    // The sheet and the check live for the process; the unlocker may not.
    QPointer<OwnerPasswordPrompt> prompt(&m_prompt);
    // Taken into a local because `this` may be gone after an await; the code below uses no member
    // object.
    OwnerAuthenticator &authenticator = m_authenticator;
    if (!prompt->open(reason)) {
        co_return false; // another request holds the sheet
    }
    for (int attempt = 1; attempt <= maxAttempts; ++attempt) {
        auto answering = qCoro(prompt.data(), &OwnerPasswordPrompt::answered);
        const std::optional<QString> password = co_await std::move(answering);
        if (!prompt || !password) {
            co_return false;
        }
        // Makes submit() ignore further passwords during the check, while cancel() still gets
        // through.
        prompt->setBusy(true);
        auto checking = authenticator.verifyPassword(*password);
        const bool accepted = co_await std::move(checking);
        // A cancel while the check ran wins over its answer.
        if (!prompt || !prompt->isActive()) {
            co_return false;
        }
        // Must be cleared before the next round, or submit() would ignore the next password.
        prompt->setBusy(false);
        if (accepted) {
            prompt->close();
            co_return true;
        }
        // With three attempts the error appears after the first and second wrong password; after
        // the third the prompt just closes.
        if (attempt < maxAttempts) {
            prompt->showError(L10n::text(QStringLiteral("mac.home.unlock.wrongPassword"),
                                         QStringLiteral("That password is not correct. Try again.")));
        }
    }
    prompt->close();
    co_return false;
}
