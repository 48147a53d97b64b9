#pragma once

#include "account/UserDetailsData.h"
#include "backend/TagItem.h"
#include "home/HomeDestination.h"
#include "home/HomeLibraryStoring.h"
#include "library/wire/RegenerateType.h"
#include "platform/async/CancelToken.h"
#include "services/AnalyticsEvent.h"

#include <QCoroTask>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QTimeZone>
#include <QUuid>
#include <QVariant>
#include <QtQml/qqmlregistration.h>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

class Clock;
class Craft;
class CraftRepositoryProtocol;
class Defaults;
class AudioImporting;
class NoteUnlocking;
class SessionStoring;
class UploadClaims;
class NetworkServiceProtocol;
class Note;
class NoteDetailsRepositoryProtocol;
class NoteRepositoryProtocol;
class NoteAttachment;
class NoteTask;
class Sleeper;
class SyncRepositoryProtocol;
class TagRepositoryProtocol;
class TaskRepositoryProtocol;
class UserRepositoryProtocol;

// The collaborators of a home model; each one left empty takes the app's
// default (the shared backend client, the standard defaults, the system
// clock and the PAM unlocker). Given ones must outlive the model.
struct HomeDependencies {
    AudioImporting *audioImporter = nullptr;
    NoteUnlocking *noteUnlocker = nullptr;
    SyncRepositoryProtocol *syncRepository = nullptr;
    NoteRepositoryProtocol *noteRepository = nullptr;
    NoteDetailsRepositoryProtocol *detailsRepository = nullptr;
    TaskRepositoryProtocol *taskRepository = nullptr;
    TagRepositoryProtocol *tagRepository = nullptr;
    CraftRepositoryProtocol *craftRepository = nullptr;
    UserRepositoryProtocol *userRepository = nullptr;
    // The client of the trash, restore and deletion requests.
    NetworkServiceProtocol *api = nullptr;
    SessionStoring *session = nullptr;
    Defaults *defaults = nullptr;
    std::function<bool()> tagsEnabled;
    Clock *clock = nullptr;
    Sleeper *sleeper = nullptr;
    std::optional<QTimeZone> timeZone; // the system's when absent
    std::function<void(const AnalyticsEvent &)> track;
    // Where audio files live (the application data directory when empty).
    QString dataDirectory;
};

// The main window's state over one account's library, and the one place
// where the user's actions on it run. Main thread only. Lists are never
// edited in place: every change of destination, search, content or action
// reads them again from the library store.
class HomeViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Built by the app for the open account library")

    Q_PROPERTY(HomeDestination::Kind selectionKind READ selectionKind NOTIFY selectionChanged)
    Q_PROPERTY(QString selectionTagName READ selectionTagName NOTIFY selectionChanged)
    Q_PROPERTY(bool hasSelection READ hasSelection NOTIFY selectionChanged)
    Q_PROPERTY(QString searchText READ searchText WRITE setSearchText NOTIFY searchTextChanged)
    Q_PROPERTY(QList<QObject *> notes READ noteObjects NOTIFY notesChanged)
    Q_PROPERTY(QList<QObject *> pinnedNotes READ pinnedNoteObjects NOTIFY pinnedNotesChanged)
    Q_PROPERTY(QList<QObject *> tasks READ taskObjects NOTIFY tasksChanged)
    Q_PROPERTY(QVariantList tags READ tagList NOTIFY tagsChanged)
    Q_PROPERTY(QObject *selectedNote READ selectedNoteObject NOTIFY selectedNoteChanged)
    Q_PROPERTY(QString unlockedNoteID READ unlockedNoteIDText NOTIFY unlockedNoteIDChanged)
    Q_PROPERTY(bool hasLoaded READ hasLoaded NOTIFY hasLoadedChanged)
    Q_PROPERTY(bool isRefreshing READ isRefreshing NOTIFY isRefreshingChanged)
    Q_PROPERTY(bool isMutating READ isMutating NOTIFY isMutatingChanged)
    Q_PROPERTY(bool isIdle READ isIdle NOTIFY idleChanged)
    Q_PROPERTY(Refusal refusal READ refusal NOTIFY refusalChanged)
    Q_PROPERTY(QString refusalMessage READ refusalMessage NOTIFY refusalChanged)
    Q_PROPERTY(bool canLoadMore READ canLoadMore NOTIFY canLoadMoreChanged)
    Q_PROPERTY(qint64 totalCount READ totalCount NOTIFY totalCountChanged)
    Q_PROPERTY(QString syncError READ syncErrorText NOTIFY syncErrorChanged)
    Q_PROPERTY(QString loadError READ loadErrorText NOTIFY loadErrorChanged)
    Q_PROPERTY(QString actionError READ actionErrorText NOTIFY actionErrorChanged)
    Q_PROPERTY(QObject *recentlyTrashed READ recentlyTrashedObject NOTIFY recentlyTrashedChanged)
    Q_PROPERTY(bool sessionExpired READ sessionExpired NOTIFY sessionExpiredChanged)
    Q_PROPERTY(QVariantMap userDetails READ userDetailsMap NOTIFY userDetailsChanged)
    Q_PROPERTY(int recordingsWaiting READ recordingsWaiting NOTIFY recordingsWaitingChanged)
    Q_PROPERTY(int recordingsUploading READ recordingsUploading NOTIFY recordingsUploadingChanged)
    Q_PROPERTY(QDateTime lastSynced READ lastSyncedValue NOTIFY lastSyncedChanged)
    Q_PROPERTY(QStringList loadingDetailIDs READ loadingDetailIDList NOTIFY loadingDetailIDsChanged)
    Q_PROPERTY(QStringList regeneratingNoteIDs READ regeneratingNoteIDList NOTIFY regeneratingNoteIDsChanged)
    Q_PROPERTY(QString pendingAskAIPrompt READ pendingAskAIPromptText WRITE setPendingAskAIPromptText NOTIFY
                   pendingAskAIPromptChanged)

    // Derived texts and choices of the root view and the home dashboard.
    Q_PROPERTY(QString destinationTitle READ destinationTitle NOTIFY derivedChanged)
    Q_PROPERTY(bool showsDashboard READ showsDashboard NOTIFY derivedChanged)
    Q_PROPERTY(QString firstName READ firstName NOTIFY derivedChanged)
    Q_PROPERTY(QString greeting READ greeting NOTIFY derivedChanged)
    Q_PROPERTY(QList<QObject *> starredPreview READ starredPreviewObjects NOTIFY derivedChanged)
    Q_PROPERTY(bool showsWelcome READ showsWelcome NOTIFY derivedChanged)

public:
    // Why the last action was not run. A busy model (refreshing, uploading or
    // saving another change) refuses for a while only: the caller keeps what
    // the user entered and sends it again once the model is idle.
    enum class Refusal { none, refreshing, uploading, busy, sessionExpired, otherAccount };
    Q_ENUM(Refusal)

    static constexpr int pageSize = 30;
    static constexpr int refreshPageSize = 100;
    static constexpr std::chrono::milliseconds searchDebounce{200};
    static inline const QString userDetailsKey = QStringLiteral("user_details_data");
    static inline const QString userNameKey = QStringLiteral("user_name");
    static inline const QString lastSyncDateItem = QStringLiteral("last_sync_date");

    explicit HomeViewModel(HomeLibraryStoring &library, HomeDependencies dependencies = {},
                           QObject *parent = nullptr);
    ~HomeViewModel() override;

    // ---- published state --------------------------------------------------
    std::optional<HomeDestination> selection() const { return m_selection; }
    // Runs the destination change rule when the value differs.
    void setSelection(const std::optional<HomeDestination> &selection);
    Q_INVOKABLE void selectDestination(HomeDestination::Kind kind, const QString &tagName = QString());
    HomeDestination::Kind selectionKind() const;
    QString selectionTagName() const;
    bool hasSelection() const { return m_selection.has_value(); }

    QString searchText() const { return m_searchText; }
    void setSearchText(const QString &text);

    const QList<Note *> &notes() const { return m_notes; }
    const QList<Note *> &pinnedNotes() const { return m_pinnedNotes; }
    const QList<NoteTask *> &tasks() const { return m_tasks; }
    const QList<TagItem> &tags() const { return m_tags; }
    Note *selectedNote() const;
    // A direct assignment: keeps unlockedNoteID and writes nothing.
    void setSelectedNote(Note *note);
    std::optional<QUuid> unlockedNoteID() const { return m_unlockedNoteID; }
    // Locks the unlocked note again (the window left the active state).
    void clearUnlockedNote() { setUnlockedNoteID(std::nullopt); }
    bool hasLoaded() const { return m_hasLoaded; }
    bool isRefreshing() const { return m_isRefreshing; }
    bool isMutating() const { return m_isMutating; }
    // Neither a refresh nor an action runs: a refused action may be sent again.
    bool isIdle() const { return !m_isRefreshing && !m_isMutating; }
    // The reason of the last refusal; none once an action runs or the model is idle again.
    Refusal refusal() const { return m_refusal; }
    // The text a view shows for refusal(); empty for none.
    QString refusalMessage() const;
    static QString refusalText(Refusal refusal);
    bool canLoadMore() const { return m_canLoadMore; }
    qint64 totalCount() const { return m_totalCount; }
    std::optional<QString> syncError() const { return m_syncError; }
    std::optional<QString> loadError() const { return m_loadError; }
    std::optional<QString> actionError() const { return m_actionError; }
    Note *recentlyTrashed() const;
    bool sessionExpired() const { return m_sessionExpired; }
    std::optional<UserDetailsData> userDetails() const { return m_userDetails; }
    int recordingsWaiting() const { return m_recordingsWaiting; }
    int recordingsUploading() const { return m_recordingsUploading; }
    std::optional<QDateTime> lastSynced() const { return m_lastSynced; }
    const QSet<QUuid> &loadingDetailIDs() const { return m_loadingDetailIDs; }
    const QSet<QUuid> &regeneratingNoteIDs() const { return m_regeneratingNoteIDs; }
    std::optional<QString> pendingAskAIPrompt() const { return m_pendingAskAIPrompt; }
    void setPendingAskAIPrompt(const std::optional<QString> &prompt);

    std::optional<qint64> accountID() const { return m_accountID; }
    // The store of the session's per-account values.
    Defaults &sessionDefaults() const;
    // Whether notes may show and take tags (the remote configuration's switch).
    bool tagsEnabled() const { return m_tagsEnabled(); }
    bool started() const { return m_started; }
    HomeLibraryStoring &library() const { return m_library; }

    // ---- guard and messages -----------------------------------------------
    using Work = std::function<QCoro::Task<void>()>;
    // Runs `work` unless a refresh or another action runs, the session has
    // expired or another account is signed in; then reloads. On failure the
    // store is rolled back and one message published. True when the work ran
    // and succeeded.
    QCoro::Task<bool> performMutation(Work work);
    // Publishes the message for `error` in syncError (fromRefresh) or actionError.
    void messageForError(const std::exception_ptr &error, bool fromRefresh);
    Q_INVOKABLE void clearActionError();

    // ---- lists ------------------------------------------------------------
    NoteLibraryQuery libraryQuery() const;
    Q_INVOKABLE void reloadFromLibrary(bool loadMore = false, bool reset = false);
    // While notesChanged is emitted: the notes are the first page of another
    // list (another destination or search), not a change of the shown one.
    bool isListingAnew() const { return m_listingAnew; }
    Q_INVOKABLE void loadMore() { reloadFromLibrary(true, false); }

    // ---- refresh ----------------------------------------------------------
    // Pulls every note changed since the last sync, then the tags and the
    // profile. Never throws; `cancel` (or the model going away, or another
    // account signing in) stops it quietly.
    QCoro::Task<void> refresh(CancelToken cancel = CancelToken());
    QCoro::Task<void> refreshUserDetails();
    void applyUserDetails(const UserDetailsData &details);
    // Starts a refresh held by the model (the refresh button). While one runs
    // the request leaves it running; a busy model refuses with its reason.
    Q_INVOKABLE void requestRefresh();

    // ---- derived texts ----------------------------------------------------
    QString destinationTitle() const;
    bool showsDashboard() const;
    QString firstName() const;
    QString greeting() const;
    QList<Note *> starredPreview() const;
    bool showsWelcome() const;

    // ---- selection --------------------------------------------------------
    void selectNote(Note *note);
    QString selectedNoteKey() const;
    QCoro::Task<bool> openNote(Note *note);
    QCoro::Task<bool> unlockSelectedNote();
    void openNoteRequested(qint64 serverNoteID);
    Q_INVOKABLE void select(QObject *note);
    Q_INVOKABLE void open(QObject *note);
    Q_INVOKABLE void unlockSelected();

    // ---- start-up ---------------------------------------------------------
    // Once per model: purge of the expired trash, reload, restore of the
    // selected note, then a refresh.
    QCoro::Task<void> start();
    void purgeExpiredTrash();
    // Starts start() held by the model (the root view's first appearance).
    Q_INVOKABLE void startOnce();

    // ---- note edits -------------------------------------------------------
    // The tag argument of a note update: keep the note's tag, set one, or clear it.
    struct TagChange {
        enum class Kind { keep, set, clear };
        Kind kind = Kind::keep;
        TagItem tag;
        static TagChange keep() { return {}; }
        static TagChange set(TagItem item) { return {Kind::set, std::move(item)}; }
        static TagChange clear() { return {Kind::clear, {}}; }
    };
    // Sends the full note to the backend and writes its answer onto the note,
    // then saves. Unguarded; HomeDataError::unsynced without a server id.
    QCoro::Task<void> sendNoteUpdate(Note *note, QString title, QString text, TagChange tag,
                                     std::optional<bool> isPinned, std::optional<bool> isLocked);
    // sendNoteUpdate through the guard; true when accepted and saved.
    QCoro::Task<bool> updateNote(Note *note, QString title, QString text, TagChange tag = TagChange::keep(),
                                 std::optional<bool> isPinned = std::nullopt,
                                 std::optional<bool> isLocked = std::nullopt);
    // Stars or unstars an open note.
    QCoro::Task<void> togglePinned(Note *note);
    // Adds a lock, or removes it after a fresh owner authentication from the
    // unlocked note. True when the change was saved.
    QCoro::Task<bool> toggleLock(Note *note);
    // Saves what another model wrote onto a note; on failure rolls back and says so.
    Q_INVOKABLE void saveLocalChanges();
    // A note may be changed: not locked, or the unlocked one.
    bool isOpen(const Note *note) const;
    Q_INVOKABLE void requestTogglePinned(QObject *note);
    Q_INVOKABLE void requestToggleLock(QObject *note);

    // ---- creation -------------------------------------------------------------
    // Creates a text note on the backend, stores the backend's version of it
    // and selects it under All notes. True when created, stored and selected.
    QCoro::Task<bool> createNote(QString title, QString text);

    // ---- trash --------------------------------------------------------------
    // Moves an open note to the trash (locally only without a server id); it
    // becomes the note an undo restores.
    QCoro::Task<void> moveToTrash(Note *note);
    // Restores the last trashed note; the note when it is out of the trash again.
    QCoro::Task<Note *> undoTrash();
    QCoro::Task<bool> restoreNote(Note *note);
    // Deletes a trashed note for good (on the backend first when it has a server id).
    QCoro::Task<bool> deletePermanently(Note *note);
    // Deletes every trashed note for good; false when the trash could not be
    // read, the guard refused, or some notes stayed.
    QCoro::Task<bool> emptyTrash();
    QCoro::Task<void> performPermanentDelete(Note *note);
    Q_INVOKABLE void requestMoveToTrash(QObject *note);
    Q_INVOKABLE void requestUndoTrash();
    // Withdraws the undo offer (the toast ended or a note screen opened).
    Q_INVOKABLE void forgetRecentlyTrashed() { setRecentlyTrashed(nullptr); }
    Q_INVOKABLE void requestRestore(QObject *note);
    Q_INVOKABLE void requestDeletePermanently(QObject *note);
    Q_INVOKABLE void requestEmptyTrash();

    // ---- recordings -----------------------------------------------------------
    // The claims of this model's account on the recordings being uploaded;
    // every model of the account shares them, so no two of them upload one
    // recording at once.
    UploadClaims &uploadClaims() const;
    // The upload-waiting pass: uploads the local recordings still waiting, one
    // after the other, and answers how many it uploaded (0 when refused or
    // when none waits). Stops at a connection failure or when another
    // account signs in; goes on past the backend's refusals. Never throws.
    // Notes left marked uploading by an earlier run are freed first.
    QCoro::Task<int> uploadPendingRecordings();
    // Copies an audio file into a new note (titled `title` when it has more
    // than blanks), selects it under All notes and uploads it. True when the
    // note was made, whatever the upload's outcome.
    QCoro::Task<bool> importAudio(QString path, std::optional<QString> title = std::nullopt);
    // Uploads one note's audio again on the user's request.
    QCoro::Task<void> retryUpload(Note *note);
    Q_INVOKABLE void requestImportAudio(const QString &path);
    Q_INVOKABLE void requestRetryUpload(QObject *note);

    // ---- tasks ----------------------------------------------------------------
    // Completes or reopens a task of an open note (nothing on a locked one).
    QCoro::Task<void> toggleTaskCompletion(NoteTask *task);
    // Completes the stored task `id` (a reminder's action); true when it is completed afterwards.
    QCoro::Task<bool> completeTask(QUuid id);
    // Guarded: sends the completion state, then stores it.
    QCoro::Task<bool> setTaskCompleted(NoteTask *task, bool completed);
    // Unguarded (run through performMutation); throw the backend's and the
    // store's errors, HomeDataError::unsynced without usable server ids.
    // The repeat rate goes to the backend in lower case and is kept as given.
    QCoro::Task<void> createTask(Note *note, QString title, QString description,
                                 std::optional<QDateTime> reminder, QString repeatRate);
    QCoro::Task<void> editTask(NoteTask *task, QString title, QString description,
                               std::optional<QDateTime> reminder, QString repeatRate);
    // Guarded: deletes on the backend, then here; a refusal keeps the task.
    QCoro::Task<bool> deleteTask(NoteTask *task);
    Q_INVOKABLE void requestToggleTask(QObject *task);
    Q_INVOKABLE void requestDeleteTask(QObject *task);

    // ---- attachments, tags and crafts ------------------------------------------
    static inline const QString newTagColor = QStringLiteral("#6C5CE7");
    // Guarded: sends the note's media ids with the attachment added (or
    // without it) and keeps the local records in step. False when nothing
    // changed, a closed (locked) note included. The library takes an added
    // attachment only on success; a refused one stays the caller's.
    QCoro::Task<bool> addAttachment(Note *note, NoteAttachment *attachment);
    QCoro::Task<bool> deleteAttachment(Note *note, NoteAttachment *attachment);
    // Sends the full note with the media ids of `list` (the note's own
    // attachments when absent) and takes the answer's title and text. Saves nothing.
    QCoro::Task<void> sendAttachmentList(Note *note, std::optional<QList<NoteAttachment *>> list);
    // Creates a tag with the trimmed name and adds it to `tags` in name order;
    // nothing for a blank name or a failure (then with its message).
    QCoro::Task<std::optional<TagItem>> createTag(QString name);
    // Guarded: deletes the craft on the backend, then here.
    QCoro::Task<bool> deleteCraft(Craft *craft);

    // ---- regeneration ---------------------------------------------------------
    static constexpr std::chrono::seconds regenerationPollInterval{3};
    static constexpr int regenerationAttempts = 8;
    // Asks the backend to write the note's title or summary again, then
    // refreshes every three seconds until the text changes to a non-empty one
    // or eight attempts passed. False when refused, failed or cancelled
    // (with the message); runs beside other actions without the guard.
    QCoro::Task<bool> regenerate(Note *note, RegenerateType kind, CancelToken cancel = CancelToken());
    bool isRegenerating(const Note *note) const;
    Q_INVOKABLE void requestRegenerateTitle(QObject *note);
    Q_INVOKABLE void requestRegenerateSummary(QObject *note);

    // ---- details ----------------------------------------------------------------
    // Fetches the details of a synced note whose summary is blank, or whose
    // audio has no transcript yet, and writes them onto it. Silent when nothing
    // is missing or a load of the note runs; a failure leaves the note as it
    // was and publishes its message.
    QCoro::Task<void> loadDetails(Note *note);
    bool isLoadingDetails(const Note *note) const;
    Q_INVOKABLE void requestDetails(QObject *note);

    // ---- shared with the library actions ------------------------------------
    // Deletes the note on this device only: store row (with its children) and
    // its recording inside the account's audio folder. Throws the save's error.
    void deleteNoteLocally(Note *note);
    // The tags rule of the remote configuration.
    static bool defaultTagsEnabled();

Q_SIGNALS:
    void selectionChanged();
    void searchTextChanged();
    void notesChanged();
    void pinnedNotesChanged();
    void tasksChanged();
    void tagsChanged();
    void selectedNoteChanged();
    void unlockedNoteIDChanged();
    void hasLoadedChanged();
    void isRefreshingChanged();
    void isMutatingChanged();
    void idleChanged();
    void refusalChanged();
    // Each refused action, with its reason (also for the same reason twice).
    void refused(HomeViewModel::Refusal reason);
    void canLoadMoreChanged();
    void totalCountChanged();
    void syncErrorChanged();
    void loadErrorChanged();
    void actionErrorChanged();
    void recentlyTrashedChanged();
    void sessionExpiredChanged();
    void userDetailsChanged();
    void recordingsWaitingChanged();
    void recordingsUploadingChanged();
    void lastSyncedChanged();
    void loadingDetailIDsChanged();
    void regeneratingNoteIDsChanged();
    void pendingAskAIPromptChanged();
    void derivedChanged();

private:
    // Setters of the published fields: compare, then emit.
    void setNotes(const QList<Note *> &notes);
    void setPinnedNotes(const QList<Note *> &notes);
    void setTasks(const QList<NoteTask *> &tasks);
    void setTags(const QList<TagItem> &tags);
    void setUnlockedNoteID(const std::optional<QUuid> &id);
    void setHasLoaded(bool value);
    void setIsRefreshing(bool value);
    void setIsMutating(bool value);
    // Publishes `reason` as the refusal of the action being refused.
    void refuse(Refusal reason);
    void setRefusal(Refusal reason);
    // The reason a running refresh or action gives to refuse another one.
    std::optional<Refusal> busyRefusal() const;
    // Why a refresh may not start besides a running one (the refresh's own order).
    std::optional<Refusal> refreshRefusal() const;
    void announceIdle(bool wasIdle);
    void setCanLoadMore(bool value);
    void setTotalCount(qint64 value);
    void setSyncError(const std::optional<QString> &message);
    void setLoadError(const std::optional<QString> &message);
    void setActionError(const std::optional<QString> &message);
    void setRecentlyTrashed(Note *note);
    void setSessionExpired();
    void setUserDetails(const std::optional<UserDetailsData> &details);
    void setRecordingsWaiting(int value);
    void setRecordingsUploading(int value);
    void setLastSynced(const std::optional<QDateTime> &value);

private:
    struct Owned;

    bool accountMatches() const;
    bool isCancelled(const CancelToken &cancel) const;
    // The search rule: a debounced change of the search text.
    void runSearch(const QString &text);
    QCoro::Task<void> debounceSearch(QString text, CancelToken cancel);
    // The content rule and the account rule of the app notices.
    void remoteContentChanged();
    void remoteAccountChanged();
    QCoro::Task<void> heldRefreshUserDetails();
    QCoro::Task<void> refreshTail();
    // Sends a trash, restore or deletion request; serverError unless it succeeded.
    QCoro::Task<void> sendTrashRequest(QString method, QString path, QJsonObject body);
    void onDefaultsChanged(const QString &key);
    // One upload under the account's claim on the note. The note is read
    // again from the store first, so one that another context has uploaded,
    // trashed or deleted meanwhile is left alone, as is one an upload
    // elsewhere holds.
    struct UploadOutcome {
        bool ran = false;
        std::exception_ptr failure;
        QPointer<Note> note;
    };
    QCoro::Task<UploadOutcome> uploadHeld(QUuid id);
    // One upload for an import or a retry: skipped while the note uploads
    // elsewhere; records "audio_uploaded" on success.
    QCoro::Task<void> uploadNoteAudio(Note *note);
    // Frees notes marked uploading that no upload of this process holds.
    void releaseInterruptedUploads(const QList<Note *> &candidates);
    QCoro::Task<void> sendTaskCompletion(QPointer<NoteTask> task, bool completed);
    QCoro::Task<void> performTaskDeletion(QPointer<NoteTask> task);
    QCoro::Task<void> performAttachmentAdd(QPointer<Note> note, QPointer<NoteAttachment> attachment);
    QCoro::Task<void> performAttachmentDeletion(QPointer<Note> note, QPointer<NoteAttachment> attachment);
    QCoro::Task<void> performCraftDeletion(QPointer<Craft> craft);
    void setRegenerating(const QUuid &id, bool running);
    void setLoadingDetails(const QUuid &id, bool running);
    QTimeZone zone() const;

    QList<QObject *> noteObjects() const;
    QList<QObject *> pinnedNoteObjects() const;
    QList<QObject *> taskObjects() const;
    QList<QObject *> starredPreviewObjects() const;
    QVariantList tagList() const;
    QObject *selectedNoteObject() const;
    QObject *recentlyTrashedObject() const;
    QString unlockedNoteIDText() const;
    QString syncErrorText() const { return m_syncError.value_or(QString()); }
    QString loadErrorText() const { return m_loadError.value_or(QString()); }
    QString actionErrorText() const { return m_actionError.value_or(QString()); }
    QVariantMap userDetailsMap() const;
    QDateTime lastSyncedValue() const { return m_lastSynced.value_or(QDateTime()); }
    QStringList loadingDetailIDList() const;
    QStringList regeneratingNoteIDList() const;
    QString pendingAskAIPromptText() const { return m_pendingAskAIPrompt.value_or(QString()); }
    void setPendingAskAIPromptText(const QString &prompt);

    HomeLibraryStoring &m_library;
    std::unique_ptr<Owned> m_owned;
    AudioImporting *m_audioImporter = nullptr;
    NoteUnlocking *m_noteUnlocker = nullptr;
    SyncRepositoryProtocol *m_syncRepository = nullptr;
    NoteRepositoryProtocol *m_noteRepository = nullptr;
    NoteDetailsRepositoryProtocol *m_detailsRepository = nullptr;
    TaskRepositoryProtocol *m_taskRepository = nullptr;
    TagRepositoryProtocol *m_tagRepository = nullptr;
    CraftRepositoryProtocol *m_craftRepository = nullptr;
    UserRepositoryProtocol *m_userRepository = nullptr;
    NetworkServiceProtocol *m_api = nullptr;
    SessionStoring *m_session = nullptr;
    Defaults *m_defaults = nullptr;
    std::function<bool()> m_tagsEnabled;
    Clock *m_clock = nullptr;
    Sleeper *m_sleeper = nullptr;
    std::optional<QTimeZone> m_timeZone;
    std::function<void(const AnalyticsEvent &)> m_track;
    QString m_dataDirectory;
    std::optional<qint64> m_accountID;

    std::optional<HomeDestination> m_selection = HomeDestination(HomeDestination::Kind::home);
    QString m_searchText;
    QList<Note *> m_notes;
    QList<Note *> m_pinnedNotes;
    QList<NoteTask *> m_tasks;
    QList<TagItem> m_tags;
    QPointer<Note> m_selectedNote;
    std::optional<QUuid> m_unlockedNoteID;
    bool m_hasLoaded = false;
    bool m_listingAnew = false; // see isListingAnew()
    bool m_isRefreshing = false;
    bool m_isMutating = false;
    bool m_uploadRunning = false;
    Refusal m_refusal = Refusal::none;
    bool m_canLoadMore = false;
    qint64 m_totalCount = 0;
    std::optional<QString> m_syncError;
    std::optional<QString> m_loadError;
    std::optional<QString> m_actionError;
    QPointer<Note> m_recentlyTrashed;
    bool m_sessionExpired = false;
    std::optional<UserDetailsData> m_userDetails;
    int m_recordingsWaiting = 0;
    int m_recordingsUploading = 0;
    std::optional<QDateTime> m_lastSynced;

    QSet<QUuid> m_loadingDetailIDs;
    QSet<QUuid> m_regeneratingNoteIDs;
    std::optional<QString> m_pendingAskAIPrompt;
    bool m_started = false;

    // Work the model holds: cancelled when it goes away or another account signs in.
    CancelToken m_lifetime;
    CancelToken m_search;
    CancelToken m_heldRefresh;
};
