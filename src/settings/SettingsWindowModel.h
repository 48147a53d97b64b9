#pragma once

#include "settings/Appearance.h"
#include "settings/SettingsRoute.h"
#include "settings/SettingsTab.h"
#include "settings/SettingsViewModel.h"

#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QUrl>
#include <QVariantList>
#include <QVariantMap>
#include <functional>
#include <optional>

class ConfigServiceProtocol;
class Defaults;

struct SettingsWindowDependencies {
    Defaults *defaults = nullptr;            // the appearance choice
    std::function<void()> applyAppearance;   // after the choice changed
    ConfigServiceProtocol *config = nullptr; // remote switches and links; none: built-in links only
    std::function<bool()> hasLibrary;        // signed in with an open library
    std::function<bool()> isOnline;
    std::function<bool()> signOutLosesWork;
    // After the server ended the session: cancel dictation, stop recording,
    // sign out here with the account's local data removed.
    std::function<void()> endLocalSession;
    std::function<void()> openMainWindow;
    std::function<void()> postOpenTrash;
    std::function<void(const QUrl &)> openUrl;
    QUrl website;
    QUrl terms;
    QUrl privacy;
    QString version;
    QString build;
    SettingsRoute *route = nullptr; // the shared one when null
};

// The settings window: its tabs and the requested tab, the appearance, the
// permission and AI preference rows, the account and support tabs, the error
// banner, the busy card and the sign-out and delete confirmations. Rules
// live here; the model of the account's data is SettingsViewModel.
class SettingsWindowModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the app for its settings window")
    Q_PROPERTY(int selection READ selection WRITE setSelection NOTIFY changed)
    Q_PROPERTY(QVariantList tabs READ tabs NOTIFY changed)
    Q_PROPERTY(int appearance READ appearance WRITE setAppearance NOTIFY changed)
    Q_PROPERTY(QStringList appearanceTitles READ appearanceTitles NOTIFY changed)
    Q_PROPERTY(QString error READ error NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(bool signedIn READ signedIn NOTIFY changed)
    Q_PROPERTY(bool online READ online NOTIFY changed)
    Q_PROPERTY(bool showsOfflineNotice READ showsOfflineNotice NOTIFY changed)
    Q_PROPERTY(bool notificationsOn READ notificationsOn NOTIFY changed)
    Q_PROPERTY(bool notificationsKnown READ notificationsKnown NOTIFY changed)
    Q_PROPERTY(QVariantList permissionRows READ permissionRows NOTIFY changed)
    Q_PROPERTY(QVariantList shortcutRows READ shortcutRows NOTIFY changed)
    Q_PROPERTY(QString aiState READ aiState NOTIFY changed)
    Q_PROPERTY(QVariantList aiRows READ aiRows NOTIFY changed)
    Q_PROPERTY(bool aiTogglesEnabled READ aiTogglesEnabled NOTIFY changed)
    Q_PROPERTY(bool hasProfile READ hasProfile NOTIFY changed)
    Q_PROPERTY(QString profileName READ profileName NOTIFY changed)
    Q_PROPERTY(QString profileEmail READ profileEmail NOTIFY changed)
    Q_PROPERTY(bool accountActionsEnabled READ accountActionsEnabled NOTIFY changed)
    Q_PROPERTY(bool confirmSignOut READ confirmSignOut NOTIFY changed)
    Q_PROPERTY(bool confirmDelete READ confirmDelete NOTIFY changed)
    Q_PROPERTY(QString signOutMessage READ signOutMessage NOTIFY changed)
    Q_PROPERTY(QVariantList supportLinks READ supportLinks NOTIFY changed)
    Q_PROPERTY(QVariantList legalLinks READ legalLinks NOTIFY changed)
    Q_PROPERTY(QString versionText READ versionText NOTIFY changed)
    Q_PROPERTY(QString buildText READ buildText NOTIFY changed)
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY changed)
public:
    SettingsWindowModel(SettingsViewModel &model, SettingsWindowDependencies deps, QObject *parent = nullptr);

    SettingsViewModel &model() const { return m_model; }

    int selection() const { return int(m_selection); }
    void setSelection(int tab);
    QVariantList tabs() const;
    int appearance() const;
    void setAppearance(int index);
    QStringList appearanceTitles() const;
    QString error() const;
    bool busy() const { return m_model.isBusy(); }
    bool signedIn() const;
    bool online() const;
    bool showsOfflineNotice() const { return signedIn() && !online(); }
    bool notificationsOn() const;
    bool notificationsKnown() const;
    // Microphone, system audio, accessibility: title, status text, enabled.
    QVariantList permissionRows() const;
    QVariantList shortcutRows() const;
    // "signedOut", "loading" or "rows".
    QString aiState() const;
    // Title, description, value and field of each preference shown.
    QVariantList aiRows() const;
    bool aiTogglesEnabled() const { return !busy() && online(); }
    bool hasProfile() const { return signedIn() && m_model.hasDetails(); }
    QString profileName() const;
    QString profileEmail() const;
    bool accountActionsEnabled() const { return !busy() && online(); }
    bool confirmSignOut() const { return m_confirmSignOut; }
    bool confirmDelete() const { return m_confirmDelete; }
    QString signOutMessage() const;
    // Title and address of each link of the Support and Legal sections.
    QVariantList supportLinks() const;
    QVariantList legalLinks() const;
    QString versionText() const;
    QString buildText() const;
    QVariantMap texts() const;

    // Window events.
    Q_INVOKABLE void appeared();
    Q_INVOKABLE void applicationActivated();
    Q_INVOKABLE void accountChanged();
    // Takes the route's request when it names a tab; any other request stays.
    Q_INVOKABLE void takeRequestedTab();

    // Banner.
    Q_INVOKABLE void dismissError();
    Q_INVOKABLE void refreshAccount();

    // Rows.
    Q_INVOKABLE void toggleNotifications();
    Q_INVOKABLE void handlePermission(int row);
    Q_INVOKABLE void setPreference(int field, bool value);

    // Account.
    Q_INVOKABLE void openTrash();
    Q_INVOKABLE void openCorvane();
    Q_INVOKABLE void askSignOut();
    Q_INVOKABLE void askDeleteAccount();
    Q_INVOKABLE void cancelConfirmation();
    Q_INVOKABLE void confirmEnding();
    Q_INVOKABLE void openLink(const QUrl &url);

    QCoro::Task<void> ending(bool deleteAccount);

Q_SIGNALS:
    void changed();
    void closeRequested();

private:
    SettingsViewModel &m_model;
    SettingsWindowDependencies m_deps;
    SettingsTab::Value m_selection = SettingsTab::General;
    bool m_confirmSignOut = false;
    bool m_signOutLosesWork = false;
    bool m_confirmDelete = false;
};
