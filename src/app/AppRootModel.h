#pragma once

#include "app/ShellAppModel.h"

#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QSharedPointer>
#include <QUrl>
#include <functional>
#include <memory>

class Updates;
class StoreContainer;

// The main window's root: which screen the route shows, the texts and alerts
// that depend on the app model, and the screens' buttons. Makes a sign-in
// model for each visit of the authentication route. Main thread.
class AppRootModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the app for its main window")
    Q_PROPERTY(ShellAppModel::Route route READ route NOTIFY changed)
    Q_PROPERTY(QString maintenanceDescription READ maintenanceDescription NOTIFY changed)
    Q_PROPERTY(bool showsSyncScreen READ showsSyncScreen NOTIFY changed)
    Q_PROPERTY(QObject *syncViewModel READ syncViewModel NOTIFY changed)
    Q_PROPERTY(bool showsHomeScreen READ showsHomeScreen NOTIFY changed)
    Q_PROPERTY(bool sessionExpiredAlertVisible READ sessionExpiredAlertVisible NOTIFY changed)
    Q_PROPERTY(bool signedOutDeviceAlertVisible READ signedOutDeviceAlertVisible NOTIFY changed)
    Q_PROPERTY(QString signedOutDeviceTitle READ signedOutDeviceTitle NOTIFY changed)
    Q_PROPERTY(bool libraryReplacedAlertVisible READ libraryReplacedAlertVisible NOTIFY changed)
    Q_PROPERTY(QObject *authenticationModel READ authenticationModel NOTIFY authenticationModelChanged)
    Q_PROPERTY(QString placeholderName READ placeholderName NOTIFY changed)
    Q_PROPERTY(bool keyringNoticeVisible READ keyringNoticeVisible NOTIFY changed)
    Q_PROPERTY(QObject *homeViewModel READ homeViewModel NOTIFY homeViewModelChanged)
    Q_PROPERTY(bool firstFrameShown READ firstFrameShown NOTIFY firstFrameShownChanged)

public:
    // Makes the sign-in model of one visit of the authentication route.
    using AuthenticationModelFactory = std::function<std::unique_ptr<QObject>()>;
    using OpenUrl = std::function<void(const QUrl &)>;
    // Makes the main window's model over an open library (once per library).
    using HomeModelFactory = std::function<std::unique_ptr<QObject>(QSharedPointer<StoreContainer>)>;

    AppRootModel(ShellAppModel &model, Updates *updates, AuthenticationModelFactory makeAuthentication,
                 OpenUrl openUrl, QObject *parent = nullptr);
    ~AppRootModel() override;

    ShellAppModel::Route route() const { return m_model->route(); }
    // The backend's message as received, else the localised default.
    QString maintenanceDescription() const;
    bool showsSyncScreen() const;
    // The first-download model the sync screen binds to (null without one).
    QObject *syncViewModel() const;
    bool showsHomeScreen() const;
    bool sessionExpiredAlertVisible() const;
    bool signedOutDeviceAlertVisible() const;
    QString signedOutDeviceTitle() const;
    // While the library is downloaded afresh, or at home after that: the
    // alert that the damaged library was set aside.
    bool libraryReplacedAlertVisible() const;
    // The sign-in model of the latest visit of the authentication route.
    QObject *authenticationModel() const { return m_authentication.get(); }
    // The name of a screen that a later part of the app provides (onboarding,
    // first download, library); empty on the shell's own routes.
    QString placeholderName() const;
    // The main window's model over the open library while home shows; null
    // before a factory is set and off the home route.
    QObject *homeViewModel() const { return m_home.get(); }
    void setHomeModelFactory(HomeModelFactory factory);

    // Once per run, while a user is signed in (first download or home) and the
    // token would not survive a restart: the notice that sign-in lasts for
    // this run only.
    bool keyringNoticeVisible() const { return m_keyringNoticeVisible; }
    // Whether the token survives a restart; asked again on every route change
    // and by keyringChanged(). Unset: it always does.
    void setTokenSurvivesRestart(std::function<bool()> survives);
    // The secure storage became unavailable.
    void keyringChanged();
    Q_INVOKABLE void dismissKeyringNotice();

    // The root view came on screen: starts the app model once per process.
    // Given its window, once the window has shown its first frame, so the
    // start's work (the device's registration, the first requests, the
    // keyring) does not hold the window back.
    Q_INVOKABLE void appeared(QQuickWindow *window = nullptr);
    // Whether the start's wait for the first frame is over (the window drew
    // it, or never will): what the window's first frame does without (its
    // menu bar) is made from then on.
    bool firstFrameShown() const { return m_firstFrameShown; }
    // "Try again" (maintenance) and "Check again" (forced update).
    Q_INVOKABLE void retryStart();
    // "Update now" of the forced-update screen.
    Q_INVOKABLE void updateNow();
    // The storage-error screen's buttons.
    Q_INVOKABLE void retryLibrary();
    Q_INVOKABLE void signInAgain();
    // The sign-in screen's completion.
    Q_INVOKABLE void authenticated(bool notesExist, const QString &signedOutDevice);
    Q_INVOKABLE void dismissSessionExpired();
    Q_INVOKABLE void dismissSignedOutDevice();
    Q_INVOKABLE void dismissLibraryReplaced();
    // The placeholders' continue buttons until their screens exist.
    Q_INVOKABLE void finishOnboarding();
    Q_INVOKABLE void finishSync();
    // The sync screen's "Sign in again" after the session expired.
    Q_INVOKABLE void syncSessionExpired();

Q_SIGNALS:
    void changed();
    void authenticationModelChanged();
    void homeViewModelChanged();
    void firstFrameShownChanged();

private:
    void onModelChanged();
    void updateKeyringNotice();
    void updateHome();
    void firstFrameDone();

    QPointer<ShellAppModel> m_model;
    QPointer<Updates> m_updates;
    AuthenticationModelFactory m_makeAuthentication;
    OpenUrl m_openUrl;
    std::unique_ptr<QObject> m_authentication;
    bool m_authenticationShown = false;
    std::function<bool()> m_tokenSurvivesRestart;
    bool m_keyringNoticeShown = false;
    bool m_keyringNoticeVisible = false;
    HomeModelFactory m_makeHome;
    std::unique_ptr<QObject> m_home;
    QSharedPointer<StoreContainer> m_homeLibrary;
    bool m_firstFrameShown = false;
};
