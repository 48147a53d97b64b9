#pragma once

#include "home/MacHomeViewModel.h"
#include "main_window/MacNoteRoute.h"
#include "main_window/MacNoteRowsModel.h"
#include "main_window/MacRouteRegistry.h"
#include "main_window/MacSidebarModel.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QTimeZone>
#include <QUrl>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <optional>

class AppNotices;
class Clock;
class MacTrashUndoTimer;
class Note;
class Sleeper;

// The collaborators of a root model; empty ones take the app's own (the
// shared connectivity monitor, analytics and route registry, the system clock
// and sleeper, the cached remote configuration).
struct MacRootDependencies {
    QObject *connectivity = nullptr; // anything with isOnline / isOnlineChanged(bool)
    MacRouteRegistry *routes = nullptr;
    AppNotices *notices = nullptr; // "MacOpenTrashRequested" selects the trash
    Clock *clock = nullptr;
    Sleeper *sleeper = nullptr;
    std::optional<QTimeZone> timeZone;
    std::function<void(const QString &name, const std::optional<QVariantMap> &properties)> screen;
    // Hands a session the backend ended to the app model.
    std::function<void()> endExpiredSession;
    std::function<std::optional<QString>()> askAISwitch;
    // Makes the model of a sheet route's screen as the route opens (`arguments`
    // as it was opened with: "path" for "audioImport"); null when the screen
    // needs none. The root model owns it until the sheet closes.
    std::function<std::unique_ptr<QObject>(const QString &route, const QVariantMap &arguments)> sheetModel;
    // Asks for the audio file an import opens on and calls back with its
    // path (never when the user cancels); unset: the import sheet opens at once.
    std::function<void(std::function<void(const QString &path)> chosen)> chooseAudioFile;
    // Kept alive as long as the root model (the owner of the home model).
    std::shared_ptr<void> owner;
};

// The main window's root over one account library: the note stack of the
// detail column with back navigation, which route the column shows, the
// search field, the banners, the alerts and sheets the window presents, the
// trash undo toast and the screen names. Main thread.
class MacRootViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the app for the open library")
    Q_PROPERTY(MacHomeViewModel *home READ home CONSTANT)
    Q_PROPERTY(MacSidebarModel *sidebar READ sidebar CONSTANT)
    Q_PROPERTY(MacNoteRowsModel *noteRows READ noteRows CONSTANT)
    Q_PROPERTY(MacRouteRegistry *routes READ routes CONSTANT)
    Q_PROPERTY(QString detailRoute READ detailRoute NOTIFY changed)
    Q_PROPERTY(QUrl detailComponent READ detailComponent NOTIFY changed)
    Q_PROPERTY(QString detailRouteName READ detailRouteName NOTIFY changed)
    Q_PROPERTY(bool showsRouteEmptyState READ showsRouteEmptyState NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(int pathDepth READ pathDepth NOTIFY changed)
    Q_PROPERTY(bool canGoBack READ canGoBack NOTIFY changed)
    Q_PROPERTY(QObject *currentNote READ currentNote NOTIFY changed)
    Q_PROPERTY(QString currentInspector READ currentInspector NOTIFY changed)
    Q_PROPERTY(bool showsSearch READ showsSearch NOTIFY changed)
    Q_PROPERTY(QString searchPrompt READ searchPrompt NOTIFY changed)
    Q_PROPERTY(QString banner READ banner NOTIFY changed)
    Q_PROPERTY(bool retryEnabled READ retryEnabled NOTIFY changed)
    Q_PROPERTY(bool recordEnabled READ recordEnabled NOTIFY changed)
    Q_PROPERTY(QString emptyTitle READ emptyTitle NOTIFY changed)
    Q_PROPERTY(QString emptyMessage READ emptyMessage NOTIFY changed)
    Q_PROPERTY(QString emptySymbol READ emptySymbol NOTIFY changed)
    Q_PROPERTY(bool toastVisible READ toastVisible NOTIFY changed)
    Q_PROPERTY(QString toastNoteID READ toastNoteID NOTIFY changed)
    Q_PROPERTY(bool toastHovering READ toastHovering WRITE setToastHovering NOTIFY changed)
    Q_PROPERTY(bool actionErrorVisible READ actionErrorVisible NOTIFY changed)
    Q_PROPERTY(bool permanentDeleteVisible READ permanentDeleteVisible NOTIFY changed)
    Q_PROPERTY(bool emptyTrashVisible READ emptyTrashVisible NOTIFY changed)
    Q_PROPERTY(QString sheet READ sheet NOTIFY changed)
    Q_PROPERTY(QUrl sheetComponent READ sheetComponent NOTIFY changed)
    Q_PROPERTY(QString sheetName READ sheetName NOTIFY changed)
    Q_PROPERTY(QObject *sheetModel READ sheetModel NOTIFY changed)
    Q_PROPERTY(QVariantMap texts READ texts CONSTANT)

public:
    MacRootViewModel(MacHomeViewModel &home, MacRootDependencies dependencies = {}, QObject *parent = nullptr);
    ~MacRootViewModel() override;

    MacHomeViewModel *home() const { return &m_home; }
    MacSidebarModel *sidebar() const { return m_sidebar.get(); }
    MacNoteRowsModel *noteRows() const { return m_rows.get(); }
    MacRouteRegistry *routes() const { return m_routes; }
    const QList<MacNoteRoute> &path() const { return m_path; }
    std::optional<QUuid> reopenAfterUndoID() const { return m_reopenAfterUndoID; }
    MacTrashUndoTimer &toastTimer() const { return *m_toastTimer; }

    // What the detail column shows: "dictations", "askAI", "note", "loading",
    // "loadError", "tasks", "welcome", "noteList" or "homeDashboard".
    QString detailRoute() const;
    // The registered component of the route; empty for the built-in ones and
    // for a route no screen has claimed yet.
    QUrl detailComponent() const;
    QString detailRouteName() const;
    // A route without a registered screen, other than the column's own views
    // (loading, load error and the plain note list).
    bool showsRouteEmptyState() const;
    QString title() const;
    int pathDepth() const { return int(m_path.size()); }
    bool canGoBack() const { return !m_path.isEmpty(); }
    QObject *currentNote() const;
    QString currentInspector() const;
    bool showsSearch() const;
    QString searchPrompt() const;
    // "offline", "syncError" or "" (offline wins).
    QString banner() const;
    bool retryEnabled() const;
    bool recordEnabled() const;
    QString emptyTitle() const;
    QString emptyMessage() const;
    QString emptySymbol() const;
    bool toastVisible() const;
    QString toastNoteID() const;
    bool toastHovering() const;
    void setToastHovering(bool hovering);
    bool actionErrorVisible() const;
    bool permanentDeleteVisible() const { return !m_permanentDeleteNote.isNull(); }
    bool emptyTrashVisible() const { return m_confirmEmptyTrash; }
    QString sheet() const { return m_sheet; }
    QUrl sheetComponent() const;
    QString sheetName() const;
    // The model the current sheet's screen shows; null without one.
    QObject *sheetModel() const { return m_sheetModel.get(); }
    // Every fixed text of the window, by key.
    QVariantMap texts() const;

    // ---- the window ---------------------------------------------------------
    // The first showing: records the initial destination and starts the home model once.
    Q_INVOKABLE void appeared();
    Q_INVOKABLE void windowActiveChanged(bool active);
    Q_INVOKABLE void select(int kind, const QString &tagName = QString());
    Q_INVOKABLE void openTrashRequested();

    // ---- the note stack -----------------------------------------------------
    QCoro::Task<void> openNote(Note *note, std::optional<MacNoteInspector> inspector = std::nullopt);
    Q_INVOKABLE void open(QObject *note, const QString &inspector = QString());
    Q_INVOKABLE void back();
    // The list was scrolled to its end: the next page when there is one.
    Q_INVOKABLE void listEndReached();
    // The note screen's "show the source note instead".
    Q_INVOKABLE void openSource(QObject *note);
    QCoro::Task<void> trashFromDetail(Note *note);
    Q_INVOKABLE void requestTrashFromDetail(QObject *note);

    // ---- the toast ------------------------------------------------------------
    QCoro::Task<void> undoTrash();
    Q_INVOKABLE void requestUndoTrash();
    void dismissUndo(const QUuid &noteID);

    // ---- banners, alerts and sheets --------------------------------------------
    Q_INVOKABLE void retry();
    Q_INVOKABLE void tryAgain();
    Q_INVOKABLE void dismissActionError();
    Q_INVOKABLE void askPermanentDelete(QObject *trashedNote);
    // Delete on a list row: to the trash, or (in the trash) the permanent-delete question.
    Q_INVOKABLE void deleteFromList(QObject *note);
    Q_INVOKABLE void confirmPermanentDelete();
    Q_INVOKABLE void cancelPermanentDelete();
    Q_INVOKABLE void askEmptyTrash();
    Q_INVOKABLE void confirmEmptyTrash();
    Q_INVOKABLE void cancelEmptyTrash();
    Q_INVOKABLE void newNote();
    Q_INVOKABLE void record();
    Q_INVOKABLE void importAudio();
    Q_INVOKABLE void showPhoneApp();
    Q_INVOKABLE void closeSheet();
    Q_INVOKABLE void focusSearch();

Q_SIGNALS:
    void changed();
    void searchFocusRequested();

private Q_SLOTS:
    // The network monitor's change: back online refreshes.
    void onlineChanged(bool online);

private:
    void destinationChanged();
    void setPath(QList<MacNoteRoute> path);
    void updateToast();
    void present(const QString &sheet, const QString &screenName, const QVariantMap &arguments = {});
    void recordScreen(const QString &name, const std::optional<QVariantMap> &properties = std::nullopt);

    MacHomeViewModel &m_home;
    MacRootDependencies m_deps;
    MacRouteRegistry *m_routes = nullptr;
    std::unique_ptr<MacSidebarModel> m_sidebar;
    std::unique_ptr<MacNoteRowsModel> m_rows;
    std::unique_ptr<MacTrashUndoTimer> m_toastTimer;
    QList<MacNoteRoute> m_path;
    std::optional<QUuid> m_reopenAfterUndoID;
    std::optional<QUuid> m_toastNoteID;
    QPointer<Note> m_permanentDeleteNote;
    bool m_confirmEmptyTrash = false;
    bool m_appeared = false;
    QString m_sheet;
    std::unique_ptr<QObject> m_sheetModel;
};
