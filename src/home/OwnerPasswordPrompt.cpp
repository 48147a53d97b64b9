/*
 * Runs the request cycle between the password sheet and the code awaiting it. open() resets the
 * state and activates it, submit() and cancel() report through answered(), and close() deactivates
 * it. A submit does not close the sheet, which lets the listener show an error and wait for
 * another answer. Setters stay silent when the value is unchanged, so bindings are not updated
 * needlessly.
 */
#include "home/OwnerPasswordPrompt.h"

#include "services/L10n.h"

#include <QQmlEngine>

OwnerPasswordPrompt::OwnerPasswordPrompt(QObject *parent) : QObject(parent) {}

OwnerPasswordPrompt &OwnerPasswordPrompt::shared() {
    static OwnerPasswordPrompt instance;
    return instance;
}

OwnerPasswordPrompt *OwnerPasswordPrompt::create(QQmlEngine *, QJSEngine *) {
    auto *instance = &shared();
    // Marks the static instance as owned by C++; otherwise the QML engine could delete an object
    // that was not allocated with new.
    QQmlEngine::setObjectOwnership(instance, QQmlEngine::CppOwnership);
    return instance;
}

QString OwnerPasswordPrompt::title() const {
    return L10n::text(QStringLiteral("mac.home.unlock.sheetTitle"), QStringLiteral("Enter your password"));
}

QString OwnerPasswordPrompt::passwordLabel() const {
    return L10n::text(QStringLiteral("mac.home.unlock.passwordLabel"), QStringLiteral("Password"));
}

QString OwnerPasswordPrompt::unlockTitle() const {
    return L10n::text(QStringLiteral("mac.home.unlock.confirm"), QStringLiteral("Unlock"));
}

QString OwnerPasswordPrompt::cancelTitle() const {
    return L10n::text(QStringLiteral("common.cancel"), QStringLiteral("Cancel"));
}

bool OwnerPasswordPrompt::open(const QString &reason) {
    // Refusing here keeps the open request's reason and error from being overwritten by a second
    // caller.
    if (m_active) {
        return false;
    }
    setReason(reason);
    showError(QString());
    setBusy(false);
    // Comes last so that whoever reacts to activeChanged() reads the state of the new request, not
    // leftovers of the previous one.
    setActive(true);
    return true;
}

void OwnerPasswordPrompt::setBusy(bool busy) {
    if (m_busy != busy) {
        m_busy = busy;
        Q_EMIT busyChanged();
    }
}

void OwnerPasswordPrompt::showError(const QString &text) {
    if (m_errorText != text) {
        m_errorText = text;
        Q_EMIT errorTextChanged();
    }
}

void OwnerPasswordPrompt::close() {
    setBusy(false);
    setActive(false);
}

void OwnerPasswordPrompt::submit(const QString &password) {
    // While busy a password is already being checked, so a second one is ignored; cancel() has no
    // such test and still works.
    if (!m_active || m_busy) {
        return;
    }
    showError(QString());
    Q_EMIT answered(password);
}

void OwnerPasswordPrompt::cancel() {
    if (!m_active) {
        return;
    }
    // The state is inactive before listeners run, so one that tests isActive() during the signal
    // finds the request ended.
    close();
    Q_EMIT answered(std::nullopt);
}

void OwnerPasswordPrompt::setActive(bool active) {
    if (m_active != active) {
        m_active = active;
        Q_EMIT activeChanged();
    }
}

void OwnerPasswordPrompt::setReason(const QString &reason) {
    if (m_reason != reason) {
        m_reason = reason;
        Q_EMIT reasonChanged();
    }
}
