/*
 * Keeps the state of a password request and passes its answers to whoever listens to answered().
 * open() starts a request, submit() and cancel() answer it, and close() ends it. Submitting leaves
 * the request active, so the listener has to set busy, show an error or close. The setters emit
 * their signal only when the value really changes.
 */
#include "home/MacOwnerPasswordPrompt.h"

#include "app/services/L10n.h"

#include <QQmlEngine>

MacOwnerPasswordPrompt::MacOwnerPasswordPrompt(QObject *parent) : QObject(parent) {}

MacOwnerPasswordPrompt &MacOwnerPasswordPrompt::shared() {
    static MacOwnerPasswordPrompt instance;
    return instance;
}

MacOwnerPasswordPrompt *MacOwnerPasswordPrompt::create(QQmlEngine *, QJSEngine *) {
    auto *instance = &shared();
    // The instance is a function-local static, so the QML engine must not take ownership and
    // delete it.
    QQmlEngine::setObjectOwnership(instance, QQmlEngine::CppOwnership);
    return instance;
}

QString MacOwnerPasswordPrompt::title() const {
    return L10n::text(QStringLiteral("mac.home.unlock.sheetTitle"), QStringLiteral("Enter your password"));
}

QString MacOwnerPasswordPrompt::passwordLabel() const {
    return L10n::text(QStringLiteral("mac.home.unlock.passwordLabel"), QStringLiteral("Password"));
}

QString MacOwnerPasswordPrompt::unlockTitle() const {
    return L10n::text(QStringLiteral("mac.home.unlock.confirm"), QStringLiteral("Unlock"));
}

QString MacOwnerPasswordPrompt::cancelTitle() const {
    return L10n::text(QStringLiteral("common.cancel"), QStringLiteral("Cancel"));
}

bool MacOwnerPasswordPrompt::open(const QString &reason) {
    // One request at a time: a second caller gets false and the running request keeps its reason
    // and error.
    if (m_active) {
        return false;
    }
    setReason(reason);
    showError(QString());
    setBusy(false);
    // Activated last, so listeners of activeChanged() already find the new reason, no old error
    // and busy off.
    setActive(true);
    return true;
}

void MacOwnerPasswordPrompt::setBusy(bool busy) {
    if (m_busy != busy) {
        m_busy = busy;
        Q_EMIT busyChanged();
    }
}

void MacOwnerPasswordPrompt::showError(const QString &text) {
    if (m_errorText != text) {
        m_errorText = text;
        Q_EMIT errorTextChanged();
    }
}

void MacOwnerPasswordPrompt::close() {
    setBusy(false);
    setActive(false);
}

void MacOwnerPasswordPrompt::submit(const QString &password) {
    if (!m_active || m_busy) {
        return;
    }
    // Cleared before the signal, so an error set by a listener during the emit is not wiped.
    showError(QString());
    Q_EMIT answered(password);
}

void MacOwnerPasswordPrompt::cancel() {
    if (!m_active) {
        return;
    }
    // Closed before the signal, so a listener that resumes inside the emit sees an inactive prompt
    // and can open it again.
    close();
    Q_EMIT answered(std::nullopt);
}

void MacOwnerPasswordPrompt::setActive(bool active) {
    if (m_active != active) {
        m_active = active;
        Q_EMIT activeChanged();
    }
}

void MacOwnerPasswordPrompt::setReason(const QString &reason) {
    if (m_reason != reason) {
        m_reason = reason;
        Q_EMIT reasonChanged();
    }
}
