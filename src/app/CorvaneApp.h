#pragma once

#include "app/ShellAppModel.h"

#include <QObject>
#include <QPointer>
#include <QQuickWindow>
#include <QStringList>
#include <functional>
#include <memory>

class ApiNotesPageSource;
class AttachmentUploadService;
class PickedFileUploader;
class DBusNotificationPresenter;
class LocalNotificationCenter;
class AppRootModel;
class DictationOverlays;
class TrayItem;
class NotificationCoordinator;
class SyncPushProcessing;
class TaskReminderScheduler;
class SystemPermissionManager;
class Updates;
class QQmlComponent;
class QQmlEngine;

class QSessionManager;
class UrlOpenRouter;
class DefaultsSessionStore;

// The application: made once at start, it creates in this order the
// delegate, the app model, the language and the update state; then declares
// the main window, the status-area item and the settings window. Main thread.
class CorvaneApp : public QObject {
    Q_OBJECT
public:
    using AppModelFactory = std::function<std::unique_ptr<ShellAppModel>()>;
    // A page writer of library sync for one library; empty: reconciliations fail and stay pending.
    using PageWriterFactory =
        std::function<std::unique_ptr<class NotePageWriting>(QSharedPointer<StoreContainer>)>;

    // The application's own app model over its default parts.
    static AppModelFactory standardAppModel();

    explicit CorvaneApp(AppModelFactory makeAppModel = standardAppModel(),
                        PageWriterFactory makePageWriter = {}, QObject *parent = nullptr);
    ~CorvaneApp() override;

    NotificationCoordinator &coordinator() const { return *m_coordinator; }
    ShellAppModel &appModel() const { return *m_appModel; }
    Updates &updates() const;
    UrlOpenRouter &urlEvents() const { return *m_urlEvents; }
    QQmlEngine &engine() const { return *m_engine; }
    // The status-area item, made after the main window's first frame (now,
    // when asked for earlier).
    TrayItem &menuBarItem();
    QQuickWindow *mainWindow() const { return m_mainWindow; }
    QQuickWindow *settingsWindow() const { return m_settingsWindow; }
    // The dictation session's pill and notch; null without a desktop dictation session.
    DictationOverlays *dictationOverlays() const { return m_dictationOverlays.get(); }

    // Finishes launching: the scenes, the delegate's launch steps, then the
    // URLs the app was started with. False when the main window cannot load.
    bool launch(const QStringList &launchUrls);
    // The desktop session is ending (QGuiApplication::commitDataRequest).
    void commitData(QSessionManager &manager);

public Q_SLOTS:
    void openMainWindow();
    void openSettings();
    // The settings window on its Dictation tab.
    void openDictationSettings();

private:
    // The home pane's ways to meeting detection, dictation and the settings window.
    void configureHomePane();
    void configureDictationHistory();
    void wireMainWindowContent();
    // The meeting prompts: their settings entry and what the overlays tell their countdowns.
    void wireMeetingPrompts();
    bool hasVisibleMainWindow() const;
    // The status-area item, its menu and the recording section in it: once,
    // between launch() and the app's end. Made after the first frame, as the
    // first screen needs none of it.
    void makeStatusItem();

    std::unique_ptr<AttachmentUploadService> m_attachmentService;
    std::unique_ptr<PickedFileUploader> m_attachmentUploader;
    std::unique_ptr<DBusNotificationPresenter> m_presenter;
    std::unique_ptr<LocalNotificationCenter> m_notifications;
    std::unique_ptr<TaskReminderScheduler> m_reminders;
    std::unique_ptr<SystemPermissionManager> m_permissions;
    std::unique_ptr<ApiNotesPageSource> m_pages;
    std::unique_ptr<SyncPushProcessing> m_push;
    std::unique_ptr<DefaultsSessionStore> m_session;
    std::unique_ptr<UrlOpenRouter> m_urlEvents;
    std::unique_ptr<NotificationCoordinator> m_coordinator;
    std::unique_ptr<ShellAppModel> m_appModel;
    // A plain engine: an application engine would also put every address the
    // windows resolve (images, components) through a file selector, which
    // costs the start more than anything it offers this app.
    std::unique_ptr<QQmlEngine> m_engine;
    // The main window's component while its files load, until the window is made.
    std::unique_ptr<QQmlComponent> m_mainWindowComponent;
    std::unique_ptr<DictationOverlays> m_dictationOverlays;
    std::unique_ptr<AppRootModel> m_rootModel;
    std::unique_ptr<TrayItem> m_menuBar;
    QPointer<QQuickWindow> m_mainWindow;
    QPointer<QQuickWindow> m_settingsWindow;
    bool m_hadLibrary = false;
    bool m_statusItemWanted = false; // from launch() to the app's end
};
