#pragma once

#include "home/HomeViewModel.h"
#include "main_window/NoteMenu.h"
#include "main_window/NoteRoute.h"
#include "main_window/NoteRowsModel.h"
#include "main_window/RouteRegistry.h"
#include "main_window/SidebarModel.h"
#include "note/AttachmentDownloader.h"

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
class AttachmentPreviewModel;
class NoteAudioPlayer;
class UploadProgressTracker;
class MediaPlaybackFactory;
class NoteAttachment;
class QNetworkAccessManager;
class TrashUndoTimer;
class Note;
class Sleeper;

// The collaborators of a root model; empty ones take the app's own (the
// shared connectivity monitor, analytics and route registry, the system clock
// and sleeper, the cached remote configuration).
struct RootDependencies {
    QObject *connectivity = nullptr; // anything with isOnline / isOnlineChanged(bool)
    RouteRegistry *routes = nullptr;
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
    // The upload registry the note rows show (the shared one when null).
    UploadProgressTracker *uploads = nullptr;
    // Where the list's player plays from (the media module when null).
    MediaPlaybackFactory *playback = nullptr;
    // Attachment downloads: the client (one of the root's own when null) and
    // the options (the folder "CorvaneAttachments" of the temporary directory
    // when it names none).
    QNetworkAccessManager *network = nullptr;
    AttachmentDownloadOptions attachmentDownloads;
    // Shows a file in its folder; puts text on the clipboard; opens a mailto
    // address. Unset: the desktop's own.
    std::function<void(const QString &path)> revealFile;
    std::function<void(const QString &text)> copyText;
    std::function<void(const QUrl &url)> openUrl;
};

// The main window's root over one account library: the note stack of the
// detail column with back navigation, which route the column shows, the
// search field, the banners, the alerts and sheets the window presents, the
// trash undo toast and the screen names. Main thread.
class RootViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the app for the open library")
    Q_PROPERTY(HomeViewModel *home READ home CONSTANT)
    Q_PROPERTY(SidebarModel *sidebar READ sidebar CONSTANT)
    Q_PROPERTY(NoteRowsModel *noteRows READ noteRows CONSTANT)
    Q_PROPERTY(RouteRegistry *routes READ routes CONSTANT)
    // The network monitor the window's screens show offline states from (never null).
    Q_PROPERTY(QObject *connectivity READ connectivity CONSTANT)
    Q_PROPERTY(QString detailRoute READ detailRoute NOTIFY changed)
    Q_PROPERTY(QUrl detailComponent READ detailComponent NOTIFY changed)
    Q_PROPERTY(QString detailRouteName READ detailRouteName NOTIFY changed)
    Q_PROPERTY(bool showsRouteEmptyState READ showsRouteEmptyState NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(int pathDepth READ pathDepth NOTIFY changed)
    Q_PROPERTY(bool canGoBack READ canGoBack NOTIFY changed)
    Q_PROPERTY(bool showsToolbarBack READ showsToolbarBack NOTIFY changed)
    Q_PROPERTY(QObject *currentNote READ currentNote NOTIFY changed)
    // The id of the note on top of the stack, empty without one: what the
    // note route keys its page by without handing QML the library's Note.
    Q_PROPERTY(QString currentNoteID READ currentNoteID NOTIFY changed)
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
    // The note list around its rows.
    Q_PROPERTY(QString listTitle READ listTitle NOTIFY changed)
    Q_PROPERTY(bool showsTrashHeader READ showsTrashHeader NOTIFY changed)
    Q_PROPERTY(bool showsEmptyTrash READ showsEmptyTrash NOTIFY changed)
    Q_PROPERTY(bool listActionsEnabled READ listActionsEnabled NOTIFY changed)
    Q_PROPERTY(bool showsLoadMore READ showsLoadMore NOTIFY changed)
    Q_PROPERTY(bool showsEmptyAction READ showsEmptyAction NOTIFY changed)
    Q_PROPERTY(bool showsListEmptyState READ showsListEmptyState NOTIFY changed)
    Q_PROPERTY(bool isSaving READ isSaving NOTIFY changed)
    Q_PROPERTY(bool isScrollingList READ isScrollingList NOTIFY changed)
    Q_PROPERTY(bool dropTargeted READ dropTargeted NOTIFY changed)
    Q_PROPERTY(bool acceptsAudioDrop READ acceptsAudioDrop NOTIFY changed)
    Q_PROPERTY(QString playingNoteID READ playingNoteIDText NOTIFY changed)
    Q_PROPERTY(QObject *attachmentPreview READ attachmentPreview NOTIFY changed)
    Q_PROPERTY(bool attachmentErrorVisible READ attachmentErrorVisible NOTIFY changed)
    Q_PROPERTY(QString attachmentError READ attachmentError NOTIFY changed)

public:
    RootViewModel(HomeViewModel &home, RootDependencies dependencies = {}, QObject *parent = nullptr);
    ~RootViewModel() override;

    HomeViewModel *home() const { return &m_home; }
    SidebarModel *sidebar() const { return m_sidebar.get(); }
    NoteRowsModel *noteRows() const { return m_rows.get(); }
    // The network monitor and the upload registry the note rows read their upload line from.
    QObject *connectivity() const { return m_deps.connectivity; }
    UploadProgressTracker &uploads() const;
    RouteRegistry *routes() const { return m_routes; }
    const QList<NoteRoute> &path() const { return m_path; }
    std::optional<QUuid> reopenAfterUndoID() const { return m_reopenAfterUndoID; }
    TrashUndoTimer &toastTimer() const { return *m_toastTimer; }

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
    // The column's own back button: only where the pushed route shows no
    // screen of its own (the note screen's header has its back button).
    bool showsToolbarBack() const { return canGoBack() && detailComponent().isEmpty(); }
    QObject *currentNote() const;
    QString currentNoteID() const;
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

    // ---- the note list ------------------------------------------------------
    // "Search results" while any search text is typed, else the destination's title.
    QString listTitle() const;
    // The trash without search text: its header with the warning.
    bool showsTrashHeader() const;
    // Empty Trash… is offered while the trash lists notes.
    bool showsEmptyTrash() const;
    // Neither a refresh nor a change runs: Load more, Empty Trash and the
    // trash rows' actions may run.
    bool listActionsEnabled() const;
    bool showsLoadMore() const;
    // The empty state's New note: without search text, except in Starred, the trash and a tag.
    bool showsEmptyAction() const;
    bool showsListEmptyState() const;
    bool isSaving() const;
    bool isScrollingList() const { return m_isScrollingList; }
    bool dropTargeted() const { return m_dropTargeted; }
    std::optional<QUuid> playingNoteID() const { return m_playingNoteID; }
    QString playingNoteIDText() const;
    NoteAudioPlayer &listAudioPlayer() const { return *m_listPlayer; }
    QObject *attachmentPreview() const;
    AttachmentPreviewModel *attachmentPreviewModel() const { return m_attachmentPreview.get(); }
    bool attachmentErrorVisible() const { return m_attachmentError.has_value(); }
    QString attachmentError() const { return m_attachmentError.value_or(QString()); }
    AttachmentDownloader &attachmentDownloader() const { return *m_downloader; }
    // The note's title, summary and text, the empty ones left out, joined by a blank line.
    static QString noteShareText(const Note &note);

    // ---- the window ---------------------------------------------------------
    // The first showing: records the initial destination and starts the home model once.
    Q_INVOKABLE void appeared();
    // Active: refreshes. Inactive: locks the unlocked note again, unless one
    // of the app's modal dialogs took the focus.
    Q_INVOKABLE void windowActiveChanged(bool active);
    // Shows a sidebar destination; the one shown already closes its open note.
    Q_INVOKABLE void select(int kind, const QString &tagName = QString());
    Q_INVOKABLE void openTrashRequested();

    // ---- the note stack -----------------------------------------------------
    QCoro::Task<void> openNote(Note *note, std::optional<NoteInspector> inspector = std::nullopt);
    Q_INVOKABLE void open(QObject *note, const QString &inspector = QString());
    Q_INVOKABLE void back();
    // Leaves the page of `note` (a note screen's own back, which may come
    // late): removes that note's routes only, never a page opened since.
    Q_INVOKABLE void backFrom(QObject *note);
    // The list was scrolled to its end: the next page when there is one.
    Q_INVOKABLE void listEndReached();
    // The note screen's "show the source note instead".
    Q_INVOKABLE void openSource(QObject *note);
    QCoro::Task<void> trashFromDetail(Note *note);
    Q_INVOKABLE void requestTrashFromDetail(QObject *note);

    // ---- the note list and its rows -------------------------------------------
    Q_INVOKABLE void loadMoreNotes();
    Q_INVOKABLE void scrollPhaseChanged(bool scrolling);
    Q_INVOKABLE void restoreNote(QObject *note);
    Q_INVOKABLE void retryUpload(QObject *note);
    // The note's menu as {kind, action, text, symbol, enabled, destructive, tagID, items} entries.
    Q_INVOKABLE QVariantList noteMenu(QObject *note) const;
    // Runs a menu entry's action for the note (`tagID` for "tag").
    Q_INVOKABLE void runNoteAction(QObject *note, const QString &action, qint64 tagID = 0);
    void copyNoteText(const Note &note);
    // Sets the note's tag (none clears it) unless the note is closed or the
    // model busy; reloads the list after the update. True when it changed.
    QCoro::Task<bool> assignTag(Note *note, std::optional<TagItem> tag);
    // The dashboard's play button: plays or pauses the note's recording in the list player.
    Q_INVOKABLE bool isPlayingInList(QObject *note) const;
    Q_INVOKABLE void toggleListPlayback(QObject *note);
    Q_INVOKABLE void stopListPlayback();

    // ---- attachments ------------------------------------------------------------
    // A local copy when there is one, else a download; then the preview.
    QCoro::Task<void> openAttachment(NoteAttachment *attachment);
    Q_INVOKABLE void requestOpenAttachment(QObject *attachment);
    Q_INVOKABLE void closeAttachmentPreview();
    // Shows a file already on this computer (another view fetched it) in the preview.
    Q_INVOKABLE void showAttachmentPreview(const QString &path, const QString &title);
    Q_INVOKABLE void dismissAttachmentError();

    // ---- dropped files ------------------------------------------------------------
    // The first dropped item that is audio; none when nothing is.
    static std::optional<QUrl> droppedAudio(const QList<QUrl> &urls);
    static bool isAudio(const QUrl &url);
    // The library pane takes dropped audio: not a note screen (its Attachments
    // tab takes files of its own), the Ask AI page or the dictation history.
    bool acceptsAudioDrop() const;
    // A drag over the window: whether it carries audio the pane takes (and so is highlighted).
    Q_INVOKABLE bool dragEntered(const QList<QUrl> &urls);
    Q_INVOKABLE void dragExited();
    // A drop: the import sheet opens for the first audio file when it is a
    // file on this computer. False when nothing dropped is audio, or the pane
    // does not take drops now (refused).
    Q_INVOKABLE bool dropFiles(const QList<QUrl> &urls);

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
    // Presents the sheet route called `route` (one of MainWindowRoutes::sheets(); any other name
    // is ignored) with the arguments its screen's model is made with.
    void presentSheet(const QString &route, const QVariantMap &arguments = {});
    Q_INVOKABLE void newNote();
    Q_INVOKABLE void record();
    Q_INVOKABLE void importAudio();
    Q_INVOKABLE void showPhoneApp();
    Q_INVOKABLE void closeSheet();
    // A sheet route's screen closed its sheet: ends that route, unless another
    // was presented since (a sheet may finish closing after the next opened).
    Q_INVOKABLE void endSheet(const QString &route);
    Q_INVOKABLE void focusSearch();

Q_SIGNALS:
    void changed();
    void searchFocusRequested();
    // The Ask AI page's find: its chat search takes the focus.
    void chatSearchFocusRequested();

private Q_SLOTS:
    // The network monitor's change: back online refreshes.
    void onlineChanged(bool online);

private:
    void destinationChanged();
    void setPath(QList<NoteRoute> path);
    void updateToast();
    void present(const QString &sheet, const QString &screenName, const QVariantMap &arguments = {});
    void recordScreen(const QString &name, const std::optional<QVariantMap> &properties = std::nullopt);
    // The list player stops when the column shows neither list nor dashboard.
    void stopPlaybackOffList();
    NoteMenu::State menuState(const Note &note) const;

    HomeViewModel &m_home;
    RootDependencies m_deps;
    RouteRegistry *m_routes = nullptr;
    std::unique_ptr<SidebarModel> m_sidebar;
    std::unique_ptr<NoteRowsModel> m_rows;
    std::unique_ptr<TrashUndoTimer> m_toastTimer;
    QList<NoteRoute> m_path;
    std::optional<QUuid> m_reopenAfterUndoID;
    std::optional<QUuid> m_toastNoteID;
    QPointer<Note> m_permanentDeleteNote;
    bool m_confirmEmptyTrash = false;
    bool m_appeared = false;
    QString m_sheet;
    std::unique_ptr<QObject> m_sheetModel;
    bool m_isScrollingList = false;
    bool m_dropTargeted = false;
    std::unique_ptr<NoteAudioPlayer> m_listPlayer;
    std::optional<QUuid> m_playingNoteID;
    std::unique_ptr<QNetworkAccessManager> m_ownNetwork;
    std::unique_ptr<AttachmentDownloader> m_downloader;
    std::unique_ptr<AttachmentPreviewModel> m_attachmentPreview;
    std::optional<QString> m_attachmentError;
};
