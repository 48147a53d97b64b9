#pragma once

#include "app/MacShellAppModel.h"

#include <QObject>
#include <QPointer>
#include <QQuickWindow>
#include <QStringList>
#include <functional>
#include <memory>

class ApiMacNotesPageSource;
class DBusNotificationPresenter;
class LocalNotificationCenter;
class MacAppRootModel;
class MacDictationOverlays;
class MacMenuBarItem;
class MacNotificationCoordinator;
class MacSyncPushProcessing;
class MacTaskReminderScheduler;
class SystemMacPermissionManager;
class MacUpdates;
class QQmlApplicationEngine;

class QSessionManager;
class UrlOpenRouter;
class UserDefaultsMacSessionStore;

// The application: made once at start, it creates in this order the
// delegate, the app model, the language and the update state; then declares
// the main window, the status-area item and the settings window. Main thread.
class CorvaneMacApp : public QObject {
    Q_OBJECT
public:
    using AppModelFactory = std::function<std::unique_ptr<MacShellAppModel>()>;
    // A page writer of library sync for one library; empty: reconciliations fail and stay pending.
    using PageWriterFactory =
        std::function<std::unique_ptr<class MacNotePageWriting>(QSharedPointer<StoreContainer>)>;

    explicit CorvaneMacApp(AppModelFactory makeAppModel, PageWriterFactory makePageWriter = {},
                           QObject *parent = nullptr);
    ~CorvaneMacApp() override;

    MacNotificationCoordinator &coordinator() const { return *m_coordinator; }
    MacShellAppModel &appModel() const { return *m_appModel; }
    MacUpdates &updates() const;
    UrlOpenRouter &urlEvents() const { return *m_urlEvents; }
    QQmlApplicationEngine &engine() const { return *m_engine; }
    MacMenuBarItem &menuBarItem() const { return *m_menuBar; }
    QQuickWindow *mainWindow() const { return m_mainWindow; }
    QQuickWindow *settingsWindow() const { return m_settingsWindow; }

    // Finishes launching: the scenes, the delegate's launch steps, then the
    // URLs the app was started with. False when the main window cannot load.
    bool launch(const QStringList &launchUrls);
    // The desktop session is ending (QGuiApplication::commitDataRequest).
    void commitData(QSessionManager &manager);

public Q_SLOTS:
    void openMainWindow();
    void openSettings();

private:
    // The home pane's ways to meeting detection, dictation and the settings window.
    void configureHomePane();
    void configureDictationHistory();
    void wireMainWindowContent();
    // The meeting prompts: their settings entry and what the overlays tell their countdowns.
    void wireMeetingPrompts();
    bool hasVisibleMainWindow() const;

    std::unique_ptr<DBusNotificationPresenter> m_presenter;
    std::unique_ptr<LocalNotificationCenter> m_notifications;
    std::unique_ptr<MacTaskReminderScheduler> m_reminders;
    std::unique_ptr<SystemMacPermissionManager> m_permissions;
    std::unique_ptr<ApiMacNotesPageSource> m_pages;
    std::unique_ptr<MacSyncPushProcessing> m_push;
    std::unique_ptr<UserDefaultsMacSessionStore> m_session;
    std::unique_ptr<UrlOpenRouter> m_urlEvents;
    std::unique_ptr<MacNotificationCoordinator> m_coordinator;
    std::unique_ptr<MacShellAppModel> m_appModel;
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    std::unique_ptr<MacDictationOverlays> m_dictationOverlays;
    std::unique_ptr<MacAppRootModel> m_rootModel;
    std::unique_ptr<MacMenuBarItem> m_menuBar;
    QPointer<QQuickWindow> m_mainWindow;
    QPointer<QQuickWindow> m_settingsWindow;
    bool m_hadLibrary = false;
};
