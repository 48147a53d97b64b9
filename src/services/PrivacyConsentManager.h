#pragma once

#include <QObject>
#include <QQmlEngine>
#include <QString>
#include <functional>
#include <optional>

class ConfigServiceProtocol;
class Defaults;

// The user's consent to AI processing of their audio, asked once. Consent is
// needed only while the running version is the review version named by the
// remote configuration ("app_review_version") and the user has not accepted
// yet; acceptance is stored under "privacy_alert_accepted" and never undone.
//
// A caller that needs consent before an action stores the action with
// setPendingAction() and then calls presentPrivacyAlert(); views show the
// consent alert while showPrivacyAlert is true and answer with accept() or
// dismiss(). Main thread only.
class PrivacyConsentManager : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool showPrivacyAlert READ showPrivacyAlert NOTIFY showPrivacyAlertChanged)
public:
    using Action = std::function<void()>;

    static inline const QString kAcceptedKey = QStringLiteral("privacy_alert_accepted");

    // `runningVersion`: the app's version, nullopt when it is unknown.
    PrivacyConsentManager(Defaults &defaults, const ConfigServiceProtocol &config,
                          std::optional<QString> runningVersion, QObject *parent = nullptr);

    // Over the standard defaults, the shared remote configuration and this build's version.
    static PrivacyConsentManager &shared();
    static PrivacyConsentManager *create(QQmlEngine *, QJSEngine *);

    // False once accepted, without a known running version, or when the review
    // version is absent or "0"; else whether the two versions are equal.
    Q_INVOKABLE bool needsConsent() const;

    bool showPrivacyAlert() const { return m_showPrivacyAlert; }
    bool hasPendingAction() const { return bool(m_pendingAction); }
    // The action to run once the user agrees; replaces any earlier one.
    void setPendingAction(Action action);

    Q_INVOKABLE void presentPrivacyAlert();
    // Stores the consent, closes the alert, then runs the pending action and clears it.
    Q_INVOKABLE void accept();
    // Closes the alert and drops the pending action without running it.
    Q_INVOKABLE void dismiss();

    // Versions compared as "."-separated integers: empty pieces and pieces
    // that are not integers are dropped, missing positions count as 0.
    static bool versionsEqual(const QString &lhs, const QString &rhs);

Q_SIGNALS:
    void showPrivacyAlertChanged();

private:
    void setShowPrivacyAlert(bool show);

    Defaults &m_defaults;
    const ConfigServiceProtocol &m_config;
    std::optional<QString> m_runningVersion;
    bool m_showPrivacyAlert = false;
    Action m_pendingAction;
};
