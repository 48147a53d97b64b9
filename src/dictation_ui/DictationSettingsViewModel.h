#pragma once

#include "dictation/DictationSession.h"
#include "dictation_ui/DictationCapabilities.h"
#include "platform/async/CancelToken.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QVariantList>
#include <QVariantMap>
#include <functional>
#include <optional>

class PrivacyConsentManager;
class Sleeper;

// What the dictation settings page uses besides its session.
struct DictationSettingsDependencies {
    // The process-wide consent manager (PrivacyConsentManager::shared() when none).
    PrivacyConsentManager *consent = nullptr;
    // Waits before the consent alert shows (the system sleeper when none).
    Sleeper *sleeper = nullptr;
    // Reads what this desktop offers dictation (DictationCapabilities::read when empty).
    std::function<DictationCapabilities()> capabilities;
};

// The dictation page of the settings window. Its toggles and fields write the
// session's settings straight away (the session stores them); this model
// holds the rules around them: which controls need an account, the shortcut
// status, the choices of the two pickers, the consent review with its short
// delay and, in place of the system privacy panes of other platforms, what
// this desktop offers dictation with a way to look again. Main thread.
class DictationSettingsViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The app hands the settings window its dictation page model")
    Q_PROPERTY(QVariantMap texts READ texts CONSTANT)
    Q_PROPERTY(DictationSession *session READ session CONSTANT)
    Q_PROPERTY(QStringList styleTitles READ styleTitles CONSTANT)
    Q_PROPERTY(QStringList shortcutTitles READ shortcutTitles CONSTANT)
    Q_PROPERTY(int styleIndex READ styleIndex WRITE setStyleIndex NOTIFY changed)
    Q_PROPERTY(int shortcutIndex READ shortcutIndex WRITE setShortcutIndex NOTIFY changed)
    Q_PROPERTY(bool accountControlsEnabled READ accountControlsEnabled NOTIFY changed)
    Q_PROPERTY(QString shortcutStatus READ shortcutStatus NOTIFY changed)
    Q_PROPERTY(QString shortcutStatusSymbol READ shortcutStatusSymbol NOTIFY changed)
    Q_PROPERTY(QString lastInsertion READ lastInsertion NOTIFY changed)
    Q_PROPERTY(bool consentButtonVisible READ consentButtonVisible NOTIFY changed)
    Q_PROPERTY(bool consentShown READ consentShown NOTIFY changed)
    Q_PROPERTY(QVariantList capabilityRows READ capabilityRows NOTIFY changed)
public:
    static constexpr std::chrono::milliseconds kConsentDelay{300};

    DictationSettingsViewModel(DictationSession &session, DictationSettingsDependencies deps = {},
                               QObject *parent = nullptr);
    ~DictationSettingsViewModel() override;

    QVariantMap texts() const;
    DictationSession *session() const { return m_session; }
    QStringList styleTitles() const;
    QStringList shortcutTitles() const;
    int styleIndex() const;
    void setStyleIndex(int index);
    int shortcutIndex() const;
    void setShortcutIndex(int index);
    // The enable toggle and the set-up button need a signed-in account.
    bool accountControlsEnabled() const;
    QString shortcutStatus() const;
    QString shortcutStatusSymbol() const;
    QString lastInsertion() const;
    // Decided when the page is (re)built: shown only while consent is needed.
    bool consentButtonVisible() const { return m_consentNeeded; }
    bool consentShown() const;
    // One row per capability: {objectName, title, status, line (title and status), detail, ready, symbol}.
    QVariantList capabilityRows() const;
    const DictationCapabilities &capabilities() const { return m_capabilities; }

    // Asks for the microphone and input access; the status row shows the outcome.
    Q_INVOKABLE void setUpAccess();
    // Reads the capabilities again and re-arms the shortcut.
    Q_INVOKABLE void checkAgain();
    // When consent is still needed: the alert shows a moment later, and
    // accepting it only records the acceptance.
    Q_INVOKABLE void reviewConsent();
    Q_INVOKABLE void acceptConsent();
    Q_INVOKABLE void dismissConsent();

Q_SIGNALS:
    void changed();

private:
    void rebuild();
    QCoro::Task<void> presentConsentLater(CancelToken cancel);

    QPointer<DictationSession> m_session;
    DictationSettingsDependencies m_deps;
    DictationCapabilities m_capabilities;
    bool m_consentNeeded = false;
    CancelToken m_consentCancel;
    std::optional<QCoro::Task<void>> m_consentTask;
};
