/*
 * Holds the state behind the main window: it reads pages of the local library into published
 * fields, merges server changes into that library, and sends edits to the backend before storing
 * them locally. Those edits pass through performMutation, which admits one at a time, rolls back
 * on failure and reloads the lists; refresh and performMutation keep each other out through
 * m_isRefreshing and m_isMutating. Coroutines check a LifetimeGuard, and often a QPointer, after a
 * wait, as the model or a note may be gone by then. The model belongs to the account read at
 * construction; another sign-in cancels m_lifetime, which nothing here renews.
 */
#include "home/HomeViewModel.h"

#include "account/DefaultsSessionStore.h"
#include "account/UserRepository.h"
#include "backend/APIError.h"
#include "backend/APIService.h"
#include "backend/NetworkError.h"
#include "backend/RecordingRepository.h"
#include "backend/TagRepository.h"
#include "home/AccountAudioFiles.h"
#include "home/AudioImportService.h"
#include "home/HomeDataError.h"
#include "home/SystemNoteUnlocker.h"
#include "home/TrashCountdown.h"
#include "home/UploadProgressTracker.h"
#include "home/UsableServerID.h"
#include "library/Note.h"
#include "library/NoteDetailsRepository.h"
#include "library/NoteDetailsRepositoryProtocol.h"
#include "library/NoteRepository.h"
#include "library/NoteTask.h"
#include "library/TaskRepository.h"
#include "library/wire/CreateNoteRequest.h"
#include "library/wire/DeleteNoteRequest.h"
#include "library/wire/RestoreNoteRequest.h"
#include "platform/async/Clock.h"
#include "platform/async/LifetimeGuard.h"
#include "platform/async/Sleeper.h"
#include "platform/core/AppNotices.h"
#include "platform/defaults/JsonFileDefaults.h"
#include "platform/json/Json.h"
#include "platform/json/Rfc3339.h"
#include "services/AnalyticsManager.h"
#include "services/ConfigService.h"
#include "services/L10n.h"
#include "study/CraftRepository.h"
#include "sync/SyncRepository.h"

#include <QJsonDocument>

// The collaborators the model made itself because none was given.
struct HomeViewModel::Owned {
    std::unique_ptr<DefaultsSessionStore> session;
    // Declared before audioImporter, which is built from it: members are destroyed in reverse
    // order, so the importer goes first. Both stay null when the caller brings an importer.
    std::unique_ptr<RecordingRepository> recordings;
    std::unique_ptr<AudioImportService> audioImporter;
    std::unique_ptr<SystemNoteUnlocker> noteUnlocker;
    std::unique_ptr<SyncRepository> syncRepository;
    std::unique_ptr<NoteRepository> noteRepository;
    std::unique_ptr<NoteDetailsRepository> detailsRepository;
    std::unique_ptr<TaskRepository> taskRepository;
    std::unique_ptr<TagRepository> tagRepository;
    std::unique_ptr<CraftRepository> craftRepository;
    std::unique_ptr<UserRepository> userRepository;
};

namespace {

// A token cancelled as soon as either of two others is: a refresh's requests
// end when the refresh is cancelled or when the model goes.
class EitherCancel {
public:
    // The callbacks capture a copy of m_token instead of `this`, and so rely on copies of a
    // CancelToken sharing one cancelled state.
    EitherCancel(CancelToken first, CancelToken second) : m_first(std::move(first)), m_second(std::move(second)) {
        m_firstId = m_first.onCancel([token = m_token] { token.cancel(); });
        m_secondId = m_second.onCancel([token = m_token] { token.cancel(); });
    }
    // The source tokens can outlive this object: m_lifetime lasts as long as the model, while
    // refreshes come and go. Without the removal each refresh would leave a callback behind on it.
    ~EitherCancel() {
        m_first.removeCallback(m_firstId);
        m_second.removeCallback(m_secondId);
    }
    EitherCancel(const EitherCancel &) = delete;
    EitherCancel &operator=(const EitherCancel &) = delete;

    const CancelToken &token() const { return m_token; }

private:
    CancelToken m_token;
    CancelToken m_first;
    CancelToken m_second;
    int m_firstId = 0;
    int m_secondId = 0;
};

// A QList<Note *> does not convert to a QList<QObject *>, although each element does, so a new
// list is built element by element.
template <typename T> QList<QObject *> objects(const QList<T *> &list) {
    QList<QObject *> result;
    result.reserve(list.size());
    for (T *item : list) {
        result.append(item);
    }
    return result;
}

// The value of a notice's "noteId" when it is an integer (text and decimals are not).
std::optional<qint64> integerValue(const QVariant &value) {
    // The stored type decides, not whether a conversion would work: a LongLong 42 gives 42, while
    // the double 42.0, the text "42" and a missing value give nullopt.
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
        return value.toLongLong();
    case QMetaType::ULongLong:
    case QMetaType::ULong: {
        const qulonglong unsignedValue = value.toULongLong();
        // Above 2^63 - 1 the cast would turn negative: 2^63 would become -2^63 and stand for
        // another id.
        if (unsignedValue > qulonglong(std::numeric_limits<qint64>::max())) {
            return std::nullopt;
        }
        return qint64(unsignedValue);
    }
    default:
        return std::nullopt;
    }
}

} // namespace

// The library is held by reference and not owned, so it must outlive the model, as must each
// dependency passed in. What is missing is created into m_owned or taken from a shared instance.
// The notices and signals are connected last, once the members their handlers use are filled in.
HomeViewModel::HomeViewModel(HomeLibraryStoring &library, HomeDependencies dependencies, QObject *parent)
    : QObject(parent), m_library(library), m_owned(std::make_unique<Owned>()) {
    m_clock = dependencies.clock ? dependencies.clock : &SystemClock::shared();
    m_sleeper = dependencies.sleeper ? dependencies.sleeper : &SystemSleeper::shared();
    m_timeZone = dependencies.timeZone;
    m_dataDirectory = dependencies.dataDirectory;
    m_defaults = dependencies.defaults ? dependencies.defaults : &JsonFileDefaults::standard();
    m_track = dependencies.track ? dependencies.track : [](const AnalyticsEvent &event) {
        AnalyticsManager::shared().track(event);
    };
    m_tagsEnabled = dependencies.tagsEnabled ? dependencies.tagsEnabled : &HomeViewModel::defaultTagsEnabled;

    Owned &owned = *m_owned;
    if (dependencies.session) {
        m_session = dependencies.session;
    } else {
        // The session made here reads the standard defaults even when the caller gave others for
        // m_defaults. Account values are therefore looked up through sessionDefaults(), which
        // finds the object the session uses.
        owned.session = std::make_unique<DefaultsSessionStore>(JsonFileDefaults::standard());
        m_session = owned.session.get();
    }
    if (dependencies.audioImporter) {
        m_audioImporter = dependencies.audioImporter;
    } else {
        owned.recordings = std::make_unique<RecordingRepository>(
            APIService::shared(), JsonFileDefaults::standard(), SystemClock::shared());
        owned.audioImporter = std::make_unique<AudioImportService>(
            m_library, *owned.recordings, UploadProgressTracker::shared(), *m_clock, m_dataDirectory);
        m_audioImporter = owned.audioImporter.get();
    }
    if (dependencies.noteUnlocker) {
        m_noteUnlocker = dependencies.noteUnlocker;
    } else {
        owned.noteUnlocker = std::make_unique<SystemNoteUnlocker>();
        m_noteUnlocker = owned.noteUnlocker.get();
    }
    // Returns the given collaborator, or builds one into its slot in m_owned and returns a plain
    // pointer to it; `make` runs only in the second case. The cast gives both return statements
    // the same type, which a deduced return type requires.
    const auto pick = [](auto *given, auto &slot, auto make) {
        if (given) {
            return given;
        }
        slot = make();
        return static_cast<decltype(given)>(slot.get());
    };
    m_syncRepository = pick(dependencies.syncRepository, owned.syncRepository,
                            [] { return std::make_unique<SyncRepository>(APIService::shared()); });
    m_noteRepository = pick(dependencies.noteRepository, owned.noteRepository,
                            [] { return std::make_unique<NoteRepository>(); });
    m_detailsRepository = pick(dependencies.detailsRepository, owned.detailsRepository,
                               [] { return std::make_unique<NoteDetailsRepository>(); });
    m_taskRepository = pick(dependencies.taskRepository, owned.taskRepository,
                            [] { return std::make_unique<TaskRepository>(); });
    m_tagRepository = pick(dependencies.tagRepository, owned.tagRepository,
                           [] { return std::make_unique<TagRepository>(APIService::shared()); });
    m_craftRepository = pick(dependencies.craftRepository, owned.craftRepository,
                             [] { return std::make_unique<CraftRepository>(); });
    m_userRepository = pick(dependencies.userRepository, owned.userRepository,
                            [] { return std::make_unique<UserRepository>(APIService::shared()); });

    m_api = dependencies.api ? dependencies.api : &APIService::shared();
    // Read once. accountMatches() compares the session with this value from now on, so a later
    // sign-in never moves the model over to another account.
    m_accountID = m_session->userID();

    // The stored sync date is written here in whole seconds; a text with a
    // fraction counts as no sync date, so the next refresh fetches everything.
    if (const auto stored = sessionDefaults().string(m_session->accountKey(lastSyncDateItem));
        stored && !stored->contains(QLatin1Char('.'))) {
        m_lastSynced = Rfc3339::parse(*stored);
    }
    if (const auto cached = m_defaults->data(userDetailsKey)) {
        try {
            const UserDetailsData details = UserDetailsData::fromJson(Json::parseValue(*cached));
            // The cache has one key for all accounts, so it may hold the profile of whoever was
            // signed in before; the id check keeps that one out.
            if (m_accountID && details.userId == *m_accountID) {
                m_userDetails = details;
            }
        } catch (const std::exception &) {
            // A cache that does not decode is ignored and left in place.
        }
    }

    AppNotices &notices = AppNotices::instance();
    notices.observe(AppNotices::RemoteContentChanged, this,
                    [this](const QVariantMap &) { remoteContentChanged(); });
    notices.observe(AppNotices::RemoteAccountChanged, this,
                    [this](const QVariantMap &) { remoteAccountChanged(); });
    notices.observe(AppNotices::OpenNoteRequested, this, [this](const QVariantMap &info) {
        // A notice whose id is missing or of another type is dropped without a message.
        if (const auto id = integerValue(info.value(QStringLiteral("noteId")))) {
            openNoteRequested(*id);
        }
    });
    connect(m_defaults, &Defaults::changed, this, &HomeViewModel::onDefaultsChanged);
    // The signed-in user may be kept in another defaults object than m_defaults, so both are
    // watched. When they are the same object a second connection would run the handler twice for
    // each change.
    if (&sessionDefaults() != m_defaults) {
        connect(&sessionDefaults(), &Defaults::changed, this, &HomeViewModel::onDefaultsChanged);
    }
}

// Pending requests and the search delay hold copies of these tokens and learn here that their
// result is no longer wanted.
HomeViewModel::~HomeViewModel() {
    m_lifetime.cancel();
    m_search.cancel();
}

// Gives the defaults that hold the session's account values. A session of another type offers no
// such object, and m_defaults stands in. The sync date has to be read and written through here, or
// the two would miss each other.
Defaults &HomeViewModel::sessionDefaults() const {
    if (auto *store = dynamic_cast<DefaultsSessionStore *>(m_session)) {
        return store->defaults();
    }
    return *m_defaults;
}

// Without a given zone the system's is asked for at each call rather than remembered.
QTimeZone HomeViewModel::zone() const {
    return m_timeZone.value_or(QTimeZone::systemTimeZone());
}

// Two absent ids are equal as well: a model made while signed out matches until someone signs in.
bool HomeViewModel::accountMatches() const {
    return m_session->userID() == m_accountID;
}

// The caller's token knows nothing of a changed account or a model being destroyed, so m_lifetime
// is asked too.
bool HomeViewModel::isCancelled(const CancelToken &cancel) const {
    return cancel.isCancelled() || m_lifetime.isCancelled();
}

// Runs for a change of any key, so it compares accounts first. Signing back in to the first
// account does not revive the model, because m_lifetime stays cancelled.
void HomeViewModel::onDefaultsChanged(const QString &) {
    // Another account signed in: everything this model holds stops.
    if (!accountMatches() && !m_lifetime.isCancelled()) {
        m_lifetime.cancel();
        m_search.cancel();
    }
}

// Tags are on unless the cached config says otherwise: "False" is lowered to "false" and turns
// them off, while "0", a missing value or a missing config leaves them on.
bool HomeViewModel::defaultTagsEnabled() {
    const auto config = ConfigService::shared().cachedConfig();
    if (!config || !config->tagsEnabled) {
        return true;
    }
    return config->tagsEnabled->toLower() != QStringLiteral("false");
}

// ---- published state ------------------------------------------------------

void HomeViewModel::setSelection(const std::optional<HomeDestination> &selection) {
    if (m_selection == selection) {
        return;
    }
    m_selection = selection;
    Q_EMIT selectionChanged();
    Q_EMIT derivedChanged();
    // The note may not belong to the new list, so it is deselected before the reload, which starts
    // again at one page. Callers that want a note shown in the new destination must select it
    // after this call.
    setSelectedNote(nullptr);
    reloadFromLibrary(false, true);
}

// The name counts only for the tag kind and is ignored for the others.
void HomeViewModel::selectDestination(HomeDestination::Kind kind, const QString &tagName) {
    setSelection(kind == HomeDestination::Kind::tag ? HomeDestination::tag(tagName) : HomeDestination(kind));
}

HomeDestination::Kind HomeViewModel::selectionKind() const {
    return m_selection.value_or(HomeDestination::Kind::home).kind();
}

QString HomeViewModel::selectionTagName() const {
    return m_selection ? m_selection->tagName() : QString();
}

void HomeViewModel::setSearchText(const QString &text) {
    if (m_searchText == text) {
        return;
    }
    m_searchText = text;
    Q_EMIT searchTextChanged();
    Q_EMIT derivedChanged();
    // Only the last change within the debounce interval runs the search.
    m_search.cancel();
    // A new token is needed because a cancelled one stays cancelled, and the wait already running
    // keeps its own copy. Typing "a", "ab", "abc" in quick succession starts three waits; the
    // first two end as cancelled and only "abc" reaches runSearch.
    m_search = CancelToken();
    debounceSearch(text, m_search);
}

// The parameters are values because the coroutine goes on after setSearchText has returned;
// references could dangle after the first suspension.
QCoro::Task<void> HomeViewModel::debounceSearch(QString text, CancelToken cancel) {
    LifetimeGuard alive(this);
    Sleeper &sleeper = *m_sleeper;
    try {
        auto waiting = sleeper.sleep(searchDebounce, cancel);
        co_await std::move(waiting);
    } catch (const CancelledError &) {
        co_return;
    }
    // The sleep may have ended normally just before the next key press cancelled the token, so the
    // token is checked once more.
    if (!alive || cancel.isCancelled()) {
        co_return;
    }
    runSearch(text);
}

void HomeViewModel::runSearch(const QString &text) {
    setSelectedNote(nullptr);
    reloadFromLibrary(false, true);
    // Blank text reloads the list but is not counted as a search. The event gets a length and not
    // the text: " abc " counts as 3.
    const QString trimmed = text.trimmed();
    if (!trimmed.isEmpty()) {
        m_track(AnalyticsEvent::noteSearched(trimmed.size()));
    }
}

// Without the reset the reload asks for at least as many notes as are listed now, so a change from
// elsewhere does not cut a longer list back to one page.
void HomeViewModel::remoteContentChanged() {
    reloadFromLibrary(false, false);
}

void HomeViewModel::remoteAccountChanged() {
    heldRefreshUserDetails();
}

// The notice handler cannot wait, so this coroutine does it in its place and remoteAccountChanged
// drops the returned task.
QCoro::Task<void> HomeViewModel::heldRefreshUserDetails() {
    LifetimeGuard alive(this);
    auto refreshing = refreshUserDetails();
    co_await std::move(refreshing);
    Q_UNUSED(alive);
}

Note *HomeViewModel::selectedNote() const {
    return m_selectedNote.data();
}

void HomeViewModel::setSelectedNote(Note *note) {
    if (m_selectedNote.data() == note) {
        return;
    }
    m_selectedNote = note;
    Q_EMIT selectedNoteChanged();
}

Note *HomeViewModel::recentlyTrashed() const {
    return m_recentlyTrashed.data();
}

void HomeViewModel::setNotes(const QList<Note *> &notes) {
    // The lists are compared by pointer. notesChanged thus means that notes came, went or moved,
    // not that the content of one was edited.
    if (m_notes != notes) {
        m_notes = notes;
        Q_EMIT notesChanged();
    }
}

void HomeViewModel::setPinnedNotes(const QList<Note *> &notes) {
    if (m_pinnedNotes != notes) {
        m_pinnedNotes = notes;
        Q_EMIT pinnedNotesChanged();
        // starredPreview() is cut from this list, so the derived values change with it.
        Q_EMIT derivedChanged();
    }
}

void HomeViewModel::setTasks(const QList<NoteTask *> &tasks) {
    if (m_tasks != tasks) {
        m_tasks = tasks;
        Q_EMIT tasksChanged();
    }
}

void HomeViewModel::setTags(const QList<TagItem> &tags) {
    if (m_tags != tags) {
        m_tags = tags;
        Q_EMIT tagsChanged();
    }
}

void HomeViewModel::setUnlockedNoteID(const std::optional<QUuid> &id) {
    if (m_unlockedNoteID != id) {
        m_unlockedNoteID = id;
        Q_EMIT unlockedNoteIDChanged();
    }
}

// Each use defines a setter that stores the value before it signals, and does neither when nothing
// changed. The last argument says whether values computed from the field must be announced as
// well: it is true for the inputs of showsWelcome() and for the profile, from which firstName()
// and greeting() are made.
#define CORVANE_HOME_SETTER(Setter, Type, member, signal, derived)                                           \
    void HomeViewModel::Setter(Type value) {                                                                 \
        if (member != value) {                                                                               \
            member = value;                                                                                  \
            Q_EMIT signal();                                                                                 \
            if (derived) {                                                                                   \
                Q_EMIT derivedChanged();                                                                     \
            }                                                                                                \
        }                                                                                                    \
    }

CORVANE_HOME_SETTER(setHasLoaded, bool, m_hasLoaded, hasLoadedChanged, true)
CORVANE_HOME_SETTER(setCanLoadMore, bool, m_canLoadMore, canLoadMoreChanged, false)
CORVANE_HOME_SETTER(setTotalCount, qint64, m_totalCount, totalCountChanged, true)
CORVANE_HOME_SETTER(setSyncError, const std::optional<QString> &, m_syncError, syncErrorChanged, false)
CORVANE_HOME_SETTER(setLoadError, const std::optional<QString> &, m_loadError, loadErrorChanged, true)
CORVANE_HOME_SETTER(setActionError, const std::optional<QString> &, m_actionError, actionErrorChanged, false)
CORVANE_HOME_SETTER(setUserDetails, const std::optional<UserDetailsData> &, m_userDetails, userDetailsChanged,
                    true)
CORVANE_HOME_SETTER(setRecordingsWaiting, int, m_recordingsWaiting, recordingsWaitingChanged, false)
CORVANE_HOME_SETTER(setRecordingsUploading, int, m_recordingsUploading, recordingsUploadingChanged, false)
CORVANE_HOME_SETTER(setLastSynced, const std::optional<QDateTime> &, m_lastSynced, lastSyncedChanged, true)

#undef CORVANE_HOME_SETTER

void HomeViewModel::setIsRefreshing(bool value) {
    if (m_isRefreshing == value) {
        return;
    }
    // Taken before the flag changes, so that announceIdle can compare both states and signal only
    // a real transition.
    const bool wasIdle = isIdle();
    m_isRefreshing = value;
    Q_EMIT isRefreshingChanged();
    Q_EMIT derivedChanged();
    announceIdle(wasIdle);
}

void HomeViewModel::setIsMutating(bool value) {
    if (m_isMutating == value) {
        return;
    }
    const bool wasIdle = isIdle();
    m_isMutating = value;
    Q_EMIT isMutatingChanged();
    announceIdle(wasIdle);
}

void HomeViewModel::announceIdle(bool wasIdle) {
    if (wasIdle == isIdle()) {
        return;
    }
    // What was refused for being busy may be sent again now: the reason no longer holds.
    if (isIdle() &&
        (m_refusal == Refusal::refreshing || m_refusal == Refusal::uploading || m_refusal == Refusal::busy)) {
        // An expired session or another account is not cured by work coming to an end, so those
        // two reasons stay.
        setRefusal(Refusal::none);
    }
    Q_EMIT idleChanged();
}

void HomeViewModel::setRefusal(Refusal reason) {
    if (m_refusal != reason) {
        m_refusal = reason;
        Q_EMIT refusalChanged();
    }
}

// refusalChanged stays silent when the same reason comes twice, whereas refused is emitted at each
// attempt, so a repeated click still gets an answer.
void HomeViewModel::refuse(Refusal reason) {
    setRefusal(reason);
    Q_EMIT refused(reason);
}

// m_uploadRunning only picks the reason while m_isMutating is set; on its own it does not make the
// model busy.
std::optional<HomeViewModel::Refusal> HomeViewModel::busyRefusal() const {
    if (m_isRefreshing) {
        return Refusal::refreshing;
    }
    if (m_isMutating) {
        return m_uploadRunning ? Refusal::uploading : Refusal::busy;
    }
    return std::nullopt;
}

QString HomeViewModel::refusalMessage() const {
    return refusalText(m_refusal);
}

QString HomeViewModel::refusalText(Refusal refusal) {
    switch (refusal) {
    case Refusal::none:
        return QString();
    case Refusal::refreshing:
        return L10n::text(QStringLiteral("mac.home.refusal.refreshing"),
                          QStringLiteral("Wait for the refresh to finish."));
    case Refusal::uploading:
        return L10n::text(QStringLiteral("mac.home.refusal.uploading"),
                          QStringLiteral("Wait for the upload to finish."));
    case Refusal::busy:
        return L10n::text(QStringLiteral("mac.home.refusal.busy"),
                          QStringLiteral("Wait for the current change to finish."));
    case Refusal::sessionExpired:
        return L10n::text(QStringLiteral("mac.home.error.sessionExpired"),
                          QStringLiteral("Your session has expired. Sign in again to sync changes."));
    case Refusal::otherAccount:
        return L10n::text(QStringLiteral("mac.home.refusal.otherAccount"),
                          QStringLiteral("Changes need this library’s account to be signed in."));
    }
    return QString();
}

void HomeViewModel::setRecentlyTrashed(Note *note) {
    if (m_recentlyTrashed.data() != note) {
        m_recentlyTrashed = note;
        Q_EMIT recentlyTrashedChanged();
    }
}

// The flag is only ever raised here, and its signal goes out once. While it is up, performMutation
// and refresh decline to start.
void HomeViewModel::setSessionExpired() {
    if (!m_sessionExpired) {
        m_sessionExpired = true;
        Q_EMIT sessionExpiredChanged();
    }
}

void HomeViewModel::setPendingAskAIPrompt(const std::optional<QString> &prompt) {
    if (m_pendingAskAIPrompt != prompt) {
        m_pendingAskAIPrompt = prompt;
        Q_EMIT pendingAskAIPromptChanged();
    }
}

void HomeViewModel::setPendingAskAIPromptText(const QString &prompt) {
    // Empty text stands for no prompt, as a plain string cannot be absent.
    setPendingAskAIPrompt(prompt.isEmpty() ? std::nullopt : std::optional<QString>(prompt));
}

void HomeViewModel::clearActionError() {
    setActionError(std::nullopt);
}

// ---- guard and messages ---------------------------------------------------

QCoro::Task<bool> HomeViewModel::performMutation(Work work) {
    // The checks and the raising of m_isMutating happen without a suspension between them, so two
    // calls cannot both get through. Their order decides the reason given: being busy comes before
    // an expired session, and that before another account.
    if (const auto busy = busyRefusal()) {
        refuse(*busy);
        co_return false;
    }
    if (m_sessionExpired) {
        refuse(Refusal::sessionExpired);
        co_return false;
    }
    if (!accountMatches()) {
        refuse(Refusal::otherAccount);
        co_return false;
    }
    setRefusal(Refusal::none);
    setIsMutating(true);
    setActionError(std::nullopt);
    LifetimeGuard alive(this);
    std::exception_ptr failure;
    try {
        // `work` is a parameter and lives in this coroutine's frame, so whatever it captured stays
        // alive until the task it returned has finished.
        auto running = work();
        co_await std::move(running);
    } catch (...) {
        // The error is kept rather than handled here, because the guard has to be asked first:
        // with the model gone, neither the library nor a setter may be touched.
        failure = std::current_exception();
    }
    if (!alive) {
        co_return false;
    }
    if (failure) {
        // Drops what the work left pending, such as a note marked as trashed whose save failed.
        // Otherwise the next save() would write it.
        m_library.rollback();
        messageForError(failure, false);
    }
    setIsMutating(false);
    // Runs after a failure as well, so the lists agree with the store as the rollback left it.
    reloadFromLibrary(false, false);
    co_return !failure;
}

// Rethrows the stored exception to sort it by type. An expired session wins over any other cause,
// even if it was noticed earlier and this error is of another kind. Then come being offline, the
// text of a HomeDataError, and a general text for a refresh or a change.
void HomeViewModel::messageForError(const std::exception_ptr &error, bool fromRefresh) {
    enum class Source { other, offline, homeData };
    Source source = Source::other;
    QString homeDataText;
    try {
        std::rethrow_exception(error);
    } catch (const APIError &apiError) {
        if (apiError.kind() == APIError::Kind::unauthorized) {
            setSessionExpired();
        }
    } catch (const NetworkError &) {
        source = Source::offline;
    } catch (const HomeDataError &dataError) {
        source = Source::homeData;
        homeDataText = dataError.localizedDescription();
    } catch (...) {
    }

    QString message;
    if (m_sessionExpired) {
        message = L10n::text(QStringLiteral("mac.home.error.sessionExpired"),
                             QStringLiteral("Your session has expired. Sign in again to sync changes."));
    } else if (source == Source::offline) {
        message = L10n::text(QStringLiteral("mac.home.error.offline"),
                             QStringLiteral("Can’t connect right now. Saved notes are available on this computer. "
                                            "Check your connection and retry."));
    } else if (source == Source::homeData) {
        message = homeDataText;
    } else if (fromRefresh) {
        message =
            L10n::text(QStringLiteral("mac.home.error.refreshFailed"),
                       QStringLiteral("Notes couldn’t be refreshed. Your saved notes are still available. "
                                      "Try again."));
    } else {
        message =
            L10n::text(QStringLiteral("mac.home.error.saveFailed"),
                       QStringLiteral("The change couldn’t be saved. Try again. If it persists, refresh "
                                      "your notes."));
    }
    // Two separate fields, so that a failed refresh does not replace the message of a failed edit.
    if (fromRefresh) {
        setSyncError(message);
    } else {
        setActionError(message);
    }
}

// ---- lists ----------------------------------------------------------------

NoteLibraryQuery HomeViewModel::libraryQuery() const {
    NoteLibraryQuery query = m_selection ? m_selection->query() : NoteLibraryQuery();
    if (m_selection && (m_selection->kind() == HomeDestination::Kind::home ||
                        m_selection->kind() == HomeDestination::Kind::notes ||
                        m_selection->kind() == HomeDestination::Kind::tasks ||
                        m_selection->kind() == HomeDestination::Kind::askAI ||
                        m_selection->kind() == HomeDestination::Kind::dictations)) {
        query = NoteLibraryQuery();
    }
    // Goes in last, because a query assigned afterwards would lose it. The text is passed on as
    // typed, untrimmed.
    query.search = m_searchText;
    return query;
}

// Picks how many notes to list, fills the published fields and never throws. If pageSize were 50
// and 80 notes were listed, loadMore would ask for 130, reset for 50 and neither for 80; with 20
// listed, neither would ask for 50. loadMore wins when both are set.
void HomeViewModel::reloadFromLibrary(bool loadMore, bool reset) {
    const NoteLibraryQuery query = libraryQuery();
    const qint64 listed = m_notes.size();
    qint64 limit = 0;
    if (loadMore) {
        limit = listed + pageSize;
    } else if (reset) {
        limit = pageSize;
    } else {
        limit = std::max<qint64>(listed, pageSize);
    }
    try {
        // One note more than wanted is requested, and its presence tells that more exist. With a
        // limit of 50, 51 returned notes allow loading more and the last is cut off below; 50
        // returned notes do not.
        const HomeLibraryPage page = m_library.loadLibrary(query, limit + 1);
        QList<Note *> waiting;
        try {
            waiting = m_library.notesAwaitingUpload();
        } catch (...) {
            // Failing to find the waiting recordings only sets both counters to zero; the notes
            // are still shown.
            waiting.clear();
        }
        const int uploading = int(std::count_if(waiting.begin(), waiting.end(), [](const Note *note) {
            return note->isUploading().value_or(false);
        }));
        setRecordingsUploading(uploading);
        // `waiting` includes the recordings being uploaded, so they are subtracted and none is
        // counted twice: five found with two uploading gives three waiting.
        setRecordingsWaiting(int(waiting.size()) - uploading);
        setCanLoadMore(page.notes.size() > limit);
        // Set only while setNotes runs, so a handler of notesChanged can tell a list begun anew
        // from one that grew or was reread.
        m_listingAnew = reset;
        setNotes(page.notes.mid(0, limit));
        m_listingAnew = false;
        setPinnedNotes(page.pinnedNotes);
        setTotalCount(page.totalCount);
        setTasks(page.tasks);
        // A trashed note may stay selected only while the trash itself is shown; anywhere else it
        // has just left the list.
        if (Note *selected = selectedNote();
            selected && selected->isTrashed().value_or(false) &&
            !(m_selection && m_selection->kind() == HomeDestination::Kind::trash)) {
            setSelectedNote(nullptr);
        }
        setLoadError(std::nullopt);
    } catch (...) {
        // When loadLibrary throws, none of the setters above has run, so the earlier lists stay
        // visible beside the error.
        setLoadError(L10n::text(QStringLiteral("mac.home.error.loadLocal"),
                                QStringLiteral("Your notes couldn’t be read from this computer. Try again.")));
    }
    // Also set after a failure, as the first attempt is over then too. showsWelcome() looks at
    // m_loadError separately, so an unreadable library does not pass for an empty one.
    setHasLoaded(true);
}

// ---- refresh --------------------------------------------------------------

std::optional<HomeViewModel::Refusal> HomeViewModel::refreshRefusal() const {
    // A refresh already running is not reported here: requestRefresh and refresh test
    // m_isRefreshing themselves before they ask.
    if (m_isMutating) {
        return busyRefusal();
    }
    if (!accountMatches()) {
        return Refusal::otherAccount;
    }
    if (m_sessionExpired) {
        return Refusal::sessionExpired;
    }
    return std::nullopt;
}

void HomeViewModel::requestRefresh() {
    // A refresh that runs already brings everything the request asks for: it
    // goes on, and the request adds nothing.
    if (m_isRefreshing) {
        return;
    }
    if (const auto refused = refreshRefusal()) {
        refuse(*refused);
        return;
    }
    // Each request gets its own token, since one cancelled earlier would end the new refresh at
    // its first check.
    m_heldRefresh = CancelToken();
    refresh(m_heldRefresh);
}

QCoro::Task<void> HomeViewModel::refresh(CancelToken cancel) {
    // Returns without giving a reason, unlike requestRefresh, because start() also comes here
    // without the user having asked.
    if (m_isRefreshing || refreshRefusal()) {
        co_return;
    }
    setIsRefreshing(true);
    setSyncError(std::nullopt);
    LifetimeGuard alive(this);
    SyncRepositoryProtocol &pages = *m_syncRepository;

    // Taken before the first request. A note changed on the server while the pages are being
    // fetched is then later than this date and comes with the next refresh; a date taken at the
    // end could skip it.
    const QDateTime startTime = m_clock->now();
    const std::optional<QString> lastSyncDate =
        sessionDefaults().string(m_session->accountKey(lastSyncDateItem));

    // A page on its way (or waiting out a busy service) is dropped with the model.
    const EitherCancel requests(cancel, m_lifetime);
    bool cancelled = false;
    std::exception_ptr failure;
    try {
        qint64 page = 1;
        while (true) {
            // Checked before each request and again after each answer, so a page that arrives
            // after the cancellation is not written to the library.
            if (isCancelled(cancel)) {
                cancelled = true;
                break;
            }
            auto fetching = pages.fetchNotes(page, refreshPageSize, lastSyncDate,
                                             RequestContext::cancellable(requests.token()));
            const FetchNotesResponse response = co_await std::move(fetching);
            // Leaves without lowering m_isRefreshing, as the object holding the flag no longer
            // exists.
            if (!alive) {
                co_return;
            }
            if (isCancelled(cancel)) {
                cancelled = true;
                break;
            }
            if (!response.success) {
                throw APIError(APIError::Kind::serverError);
            }
            const MetaDTO &meta = response.data.meta;
            // Checked before the page is applied, so an answer for another page or with negative
            // counts stores nothing. A total of zero pages is valid and ends the loop after the
            // first request.
            if (meta.totalCount < 0 || meta.totalPages < 0 || meta.currentPage != page) {
                throw APIError(APIError::Kind::decodingError);
            }
            // The library belongs to the model's account, so nothing is written once somebody else
            // is signed in.
            if (!accountMatches()) {
                cancelled = true;
                break;
            }
            // Saves page by page: what arrived before a failure stays in the library. The sync
            // date does not move in that case, and the next refresh fetches those notes again.
            m_library.upsertServerNotes(response.data.items);
            const qint64 next = page + 1;
            // With three pages in total, next is 2 after the first and the loop goes on; after the
            // third it is 4, and 3 < 4 ends it.
            if (meta.totalPages < next) {
                break;
            }
            page = next;
        }
    } catch (const CancelledError &) {
        cancelled = true;
    } catch (...) {
        failure = std::current_exception();
    }
    if (!alive) {
        co_return;
    }
    // The cancellation or a new sign-in may have come after the last check in the loop. It must
    // still prevent the date from being written, since the key is asked of the current session.
    if (!failure && !cancelled && (isCancelled(cancel) || !accountMatches())) {
        cancelled = true;
    }
    if (cancelled) {
        // A cancelled refresh ends quietly: no message, no new date, and neither tags nor profile
        // are fetched.
        setIsRefreshing(false);
        co_return;
    }
    if (failure) {
        messageForError(failure, true);
    } else {
        // Written only once the last page is stored. After a failure the old date remains, so the
        // next refresh covers the same span again.
        sessionDefaults().set(m_session->accountKey(lastSyncDateItem), Rfc3339::format(startTime));
        setLastSynced(startTime);
    }

    // Follows a failed refresh too, so pages saved before the error are shown. The refreshing flag
    // stays up until tags and profile have been dealt with, and edits are refused until then.
    auto finishing = refreshTail();
    co_await std::move(finishing);
    if (!alive) {
        co_return;
    }
    setIsRefreshing(false);
}

QCoro::Task<void> HomeViewModel::refreshTail() {
    LifetimeGuard alive(this);
    // The notes are shown first, without waiting for the two requests below.
    reloadFromLibrary(false, false);
    if (m_tagsEnabled()) {
        try {
            // Tied to m_lifetime and not to the token of the refresh: from here on only the end of
            // the model or a changed account stops the requests.
            auto fetching = m_tagRepository->fetchTags(RequestContext::cancellable(m_lifetime));
            const QList<TagItem> tags = co_await std::move(fetching);
            if (!alive) {
                co_return;
            }
            setTags(tags);
        } catch (const APIError &error) {
            if (!alive) {
                co_return;
            }
            // Any other failure leaves the earlier tags in place and shows no message.
            if (error.kind() == APIError::Kind::unauthorized) {
                setSessionExpired();
            }
        } catch (...) {
            // The profile request below uses members, so even an ignored error has to check that
            // the model still exists.
            if (!alive) {
                co_return;
            }
        }
    } else {
        // With tags switched off the list is emptied, and a selected tag gives way to home because
        // no entry would stand for it any more.
        setTags({});
        if (m_selection && m_selection->kind() == HomeDestination::Kind::tag) {
            setSelection(HomeDestination(HomeDestination::Kind::home));
        }
    }
    auto profile = refreshUserDetails();
    co_await std::move(profile);
}

QCoro::Task<void> HomeViewModel::refreshUserDetails() {
    LifetimeGuard alive(this);
    try {
        auto fetching = m_userRepository->fetchUserDetails(RequestContext::cancellable(m_lifetime));
        const UserDetailsResponse response = co_await std::move(fetching);
        if (!alive) {
            co_return;
        }
        // An answer without success or without data changes nothing and is not reported.
        if (response.success && response.data) {
            applyUserDetails(*response.data);
        }
    } catch (const APIError &error) {
        if (alive && error.kind() == APIError::Kind::unauthorized) {
            setSessionExpired();
        }
    } catch (...) {
        // No message of its own: the profile stays as it was.
    }
}

// Three ids have to agree: the model's account, the user in the answer and the user signed in now.
// The answer may come after a switch of accounts, and the shared cache would then receive the
// wrong profile.
void HomeViewModel::applyUserDetails(const UserDetailsData &details) {
    const auto current = m_session->userID();
    if (!m_accountID || details.userId != *m_accountID || !current || *current != *m_accountID) {
        return;
    }
    setUserDetails(details);
    // The constructor reads this text back, so the next model can show the profile before any
    // request is made.
    m_defaults->set(userDetailsKey, QJsonDocument(details.toJson()).toJson(QJsonDocument::Compact));
}

// ---- derived texts --------------------------------------------------------

QString HomeViewModel::destinationTitle() const {
    return m_selection.value_or(HomeDestination::Kind::home).title();
}

// A single space is already enough to leave the dashboard, and it does so at once, although the
// search itself waits for the debounce.
bool HomeViewModel::showsDashboard() const {
    return (!m_selection || m_selection->kind() == HomeDestination::Kind::home) && m_searchText.isEmpty();
}

// Skipping empty parts copes with stray spaces: "  Ann  Lee" gives "Ann". value(0) turns a blank
// name into an empty string, where at(0) would be out of range. The saved name serves only while
// there is no profile; a profile with an empty name does not fall back to it.
QString HomeViewModel::firstName() const {
    const QString fullName =
        m_userDetails ? m_userDetails->fullName : m_defaults->string(userNameKey).value_or(QString());
    const QStringList pieces = fullName.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    return pieces.value(0);
}

QString HomeViewModel::greeting() const {
    // Hours 0 to 11 are morning, 12 to 17 afternoon and 18 to 23 evening in the model's zone, so
    // 17:59 is still afternoon and 02:00 already morning.
    const int hour = m_clock->now().toTimeZone(zone()).time().hour();
    const QString name = firstName();
    if (name.isEmpty()) {
        if (hour < 12) {
            return L10n::text("mac.home.greeting.morning", "Good morning");
        }
        return hour < 18 ? L10n::text("mac.home.greeting.afternoon", "Good afternoon")
                         : L10n::text("mac.home.greeting.evening", "Good evening");
    }
    if (hour < 12) {
        return L10n::formatWithDefault(QStringLiteral("mac.home.greeting.morningName"),
                                       QStringLiteral("Good morning, %@"), name);
    }
    return hour < 18 ? L10n::formatWithDefault(QStringLiteral("mac.home.greeting.afternoonName"),
                                               QStringLiteral("Good afternoon, %@"), name)
                     : L10n::formatWithDefault(QStringLiteral("mac.home.greeting.eveningName"),
                                               QStringLiteral("Good evening, %@"), name);
}

QList<Note *> HomeViewModel::starredPreview() const {
    return m_pinnedNotes.mid(0, 3);
}

// Welcomes only when the library is known to be empty: read without error and with no note outside
// the trash. During a first refresh it holds back, as notes may be on their way; after an earlier
// sync it can show while refreshing.
bool HomeViewModel::showsWelcome() const {
    return m_hasLoaded && m_totalCount == 0 && !m_loadError && (!m_isRefreshing || m_lastSynced);
}

// ---- selection ------------------------------------------------------------

QString HomeViewModel::selectedNoteKey() const {
    // The account id is part of the key, so each account remembers its own note: account 7 uses
    // "mac.account.7.selected_note".
    return QStringLiteral("mac.account.") +
           (m_accountID ? QString::number(*m_accountID) : QStringLiteral("none")) +
           QStringLiteral(".selected_note");
}

void HomeViewModel::selectNote(Note *note) {
    if (!note) {
        return;
    }
    const Note *current = selectedNote();
    // An unlock holds for one stay on a note. Choosing the same note again keeps it; going to
    // another forgets it.
    if (!current || current->id() != note->id()) {
        setUnlockedNoteID(std::nullopt);
    }
    setSelectedNote(note);
    // start() reads this id back. Clearing the selection through setSelectedNote does not touch
    // it, so the note chosen last is still remembered.
    m_defaults->set(selectedNoteKey(), note->id().toString(QUuid::WithoutBraces).toUpper());
}

QCoro::Task<bool> HomeViewModel::openNote(Note *note) {
    if (!note) {
        co_return false;
    }
    // Comes before the prompt, because unlockSelectedNote works on the selection. If the prompt is
    // declined, the note stays selected and the result is false.
    selectNote(note);
    if (note->isLocked().value_or(false)) {
        auto unlocking = unlockSelectedNote();
        const bool unlocked = co_await std::move(unlocking);
        co_return unlocked;
    }
    co_return true;
}

QCoro::Task<bool> HomeViewModel::unlockSelectedNote() {
    Note *selected = selectedNote();
    if (!selected) {
        co_return false;
    }
    // While the prompt is open another note can be selected or this one deleted. The id is kept
    // instead of the pointer, and the answer counts only if the same note is still selected.
    const QUuid remembered = selected->id();
    const QString reason =
        L10n::text(QStringLiteral("mac.home.unlock.reason"), QStringLiteral("Unlock this note in Corvane"));
    LifetimeGuard alive(this);
    auto unlocking = m_noteUnlocker->unlock(reason);
    const bool unlocked = co_await std::move(unlocking);
    if (!alive) {
        co_return false;
    }
    const Note *now = selectedNote();
    if (unlocked && now && now->id() == remembered) {
        setUnlockedNoteID(remembered);
        co_return true;
    }
    co_return false;
}

void HomeViewModel::openNoteRequested(qint64 serverNoteID) {
    QList<Note *> notes;
    try {
        notes = m_library.loadLibrary(NoteLibraryQuery(), std::nullopt).notes;
    } catch (...) {
        return;
    }
    for (Note *note : notes) {
        // An empty optional equals no number, so notes without a usable server id are passed over.
        if (UsableServerID::parse(note->serverNoteId()) == serverNoteID) {
            // setSelection runs signal handlers and a reload, so the note is watched meanwhile. It
            // also clears the selected note, which is why selectNote has to follow it.
            QPointer<Note> match(note);
            setSelection(HomeDestination(HomeDestination::Kind::notes));
            if (match) {
                selectNote(match);
            }
            return;
        }
    }
}

void HomeViewModel::select(QObject *note) {
    // The cast gives null for an object of another type, and selectNote ignores null.
    selectNote(qobject_cast<Note *>(note));
}

void HomeViewModel::open(QObject *note) {
    openNote(qobject_cast<Note *>(note));
}

void HomeViewModel::unlockSelected() {
    unlockSelectedNote();
}

// ---- start-up -------------------------------------------------------------

void HomeViewModel::startOnce() {
    start();
}

QCoro::Task<void> HomeViewModel::start() {
    if (m_started) {
        co_return;
    }
    // Raised before anything is awaited, so a second call returns at once even while the first is
    // still refreshing.
    m_started = true;
    // Expired notes go first, so the first listing and its counters are made without them.
    purgeExpiredTrash();
    reloadFromLibrary(false, false);
    if (const auto stored = m_defaults->string(selectedNoteKey())) {
        const QUuid id = QUuid::fromString(*stored);
        if (!id.isNull()) {
            try {
                Note *note = m_library.noteWithID(id);
                if (note && !note->isTrashed().value_or(false)) {
                    // Sets the selection directly, as the key already holds this id. A locked note
                    // comes back selected but not unlocked.
                    setSelectedNote(note);
                }
            } catch (...) {
                // A remembered note that cannot be read is simply not restored.
            }
        }
    }
    auto refreshing = refresh();
    co_await std::move(refreshing);
}

void HomeViewModel::purgeExpiredTrash() {
    NoteLibraryQuery trash;
    trash.trashed = true;
    QList<Note *> notes;
    try {
        notes = m_library.loadLibrary(trash, std::nullopt).notes;
    } catch (...) {
        return;
    }
    const QDateTime cutoff =
        TrashCountdown::daysBefore(m_clock->now(), TrashCountdown::retentionDays, zone());
    for (Note *note : notes) {
        const auto deletedAt = note->deletedAt();
        // Only a note deleted strictly before the cutoff goes. One without a deletion date stays
        // because its age is unknown, and an invalid cutoff keeps them all.
        if (!deletedAt || !cutoff.isValid() || !(*deletedAt < cutoff)) {
            continue;
        }
        try {
            deleteNoteLocally(note);
        } catch (...) {
            // The note stays for the next start; its unsaved deletion is dropped.
            m_library.rollback();
        }
    }
}

void HomeViewModel::deleteNoteLocally(Note *note) {
    // Read first, since the note must not be used after its deletion has been saved.
    const std::optional<QString> audioPath = note->localAudioPath();
    // The selection lets go of the note before it is deleted, so no view is left showing it.
    if (const Note *selected = selectedNote(); selected && selected->id() == note->id()) {
        setSelectedNote(nullptr);
    }
    m_library.deleteNote(note);
    m_library.save();
    // The file goes only after save() has succeeded. If that throws, the note is still stored and
    // keeps its recording.
    if (audioPath) {
        AccountAudioFiles::removeOwnedFile(*audioPath, m_accountID, m_dataDirectory);
    }
}

// ---- note edits -----------------------------------------------------------

bool HomeViewModel::isOpen(const Note *note) const {
    // Null is never open, and an absent lock flag counts as unlocked. Only one id is remembered,
    // so at most one locked note is open at a time.
    return note && (!note->isLocked().value_or(false) || m_unlockedNoteID == note->id());
}

// Expects to run inside performMutation, which turns what is thrown here into a message and rolls
// back. It sends the whole state of the note, not only the changed parts, and touches the local
// note only after the answer.
QCoro::Task<void> HomeViewModel::sendNoteUpdate(Note *target, QString title, QString text, TagChange tag,
                                                std::optional<bool> isPinned, std::optional<bool> isLocked) {
    QPointer<Note> note(target);
    // A null target has no server id either and ends with the same error as a note not yet synced.
    const auto serverID = note ? UsableServerID::parse(note->serverNoteId()) : std::nullopt;
    if (!serverID) {
        throw HomeDataError(HomeDataError::Kind::unsynced);
    }
    UpdateNoteRequest request;
    request.noteId = *serverID;
    request.title = title;
    request.text = text;
    switch (tag.kind) {
    case TagChange::Kind::set:
        request.tagId = tag.tag.id;
        break;
    case TagChange::Kind::clear:
        request.tagId = std::nullopt;
        break;
    case TagChange::Kind::keep:
        // The request has to name the current tag to keep it: an absent id is what the clear case
        // sends.
        request.tagId = note->tagId();
        break;
    }
    // An absent flag means unchanged, so the note's present value is sent.
    request.isPinned = isPinned.value_or(note->isPinned());
    request.isLocked = isLocked.value_or(note->isLocked().value_or(false));

    LifetimeGuard alive(this);
    auto sending = m_detailsRepository->updateNote(request);
    const NoteDTO answer = co_await std::move(sending);
    // Model and note both have to have survived the wait before anything below uses them.
    alive.check();
    if (!note) {
        throw CancelledError();
    }
    note->setTitle(answer.title);
    note->setText(answer.text);
    // The server's value wins, then the one asked for. If the caller asked for true and the answer
    // is silent, the note becomes pinned; if neither says anything, it keeps its state. The lock
    // follows the same rule.
    if (const auto pinned = answer.isPinned ? answer.isPinned : isPinned) {
        note->setIsPinned(*pinned);
    }
    if (const auto locked = answer.isLocked ? answer.isLocked : isLocked) {
        note->setIsLocked(*locked);
    }
    // Id and name come from the requested change and not from the answer; with keep both fields
    // stay as they are.
    if (tag.kind == TagChange::Kind::set) {
        note->setTagId(tag.tag.id);
        note->setTagName(tag.tag.name);
    } else if (tag.kind == TagChange::Kind::clear) {
        note->setTagId(std::nullopt);
        note->setTagName(std::nullopt);
    }
    note->setLastEdited(m_clock->now());
    m_library.save();
}

QCoro::Task<bool> HomeViewModel::updateNote(Note *note, QString title, QString text, TagChange tag,
                                            std::optional<bool> isPinned, std::optional<bool> isLocked) {
    QPointer<Note> target(note);
    // This lambda is no coroutine: it hands its captures to sendNoteUpdate, which copies them into
    // its own parameters. If the note is gone, null is passed on.
    auto guarded = performMutation([this, target, title, text, tag, isPinned, isLocked]() {
        return sendNoteUpdate(target.data(), title, text, tag, isPinned, isLocked);
    });
    const bool done = co_await std::move(guarded);
    co_return done;
}

QCoro::Task<void> HomeViewModel::togglePinned(Note *note) {
    if (!note) {
        co_return;
    }
    const QString title = note->title();
    const QString text = note->text();
    const bool pinned = note->isPinned();
    // A locked note that has not been unlocked is left as it is, without a message.
    if (!isOpen(note)) {
        co_return;
    }
    auto updating = updateNote(note, title, text, TagChange::keep(), !pinned, std::nullopt);
    co_await std::move(updating);
}

QCoro::Task<bool> HomeViewModel::toggleLock(Note *target) {
    QPointer<Note> note(target);
    if (!note) {
        co_return false;
    }
    const bool wasLocked = note->isLocked().value_or(false);
    LifetimeGuard alive(this);
    // Only taking a lock off needs authentication; putting one on does not.
    if (wasLocked) {
        const QString reason = L10n::text(QStringLiteral("mac.home.unlock.removeReason"),
                                          QStringLiteral("Remove the lock from this note"));
        auto unlocking = m_noteUnlocker->unlock(reason);
        const bool unlocked = co_await std::move(unlocking);
        if (!alive) {
            co_return false;
        }
        if (!unlocked) {
            setActionError(
                L10n::text(QStringLiteral("mac.home.error.stillLocked"),
                           QStringLiteral("The note remains locked. Authenticate to remove its lock.")));
            co_return false;
        }
    }
    // The note may have been deleted during the prompt. A locked one must also be the note
    // recorded in m_unlockedNoteID, which the prompt above does not set.
    if (!note || !isOpen(note)) {
        co_return false;
    }
    const QUuid id = note->id();
    auto updating =
        updateNote(note, note->title(), note->text(), TagChange::keep(), std::nullopt, !wasLocked);
    const bool done = co_await std::move(updating);
    if (!alive || !done) {
        co_return false;
    }
    // After locking the id is dropped, so the note closes at once and needs a new unlock. After
    // removing the lock the note stays recorded as unlocked.
    setUnlockedNoteID(wasLocked ? std::optional<QUuid>(id) : std::nullopt);
    co_return true;
}

// Writes what is already pending without any request, and so asks neither for the session nor
// whether the model is busy. After a failed save the lists are not reread.
void HomeViewModel::saveLocalChanges() {
    try {
        m_library.save();
    } catch (...) {
        m_library.rollback();
        setActionError(L10n::text(QStringLiteral("mac.home.error.saveLocal"),
                                  QStringLiteral("The change couldn’t be saved on this computer.")));
        return;
    }
    reloadFromLibrary(false, false);
}

// The task and its result are dropped here, as in the other request methods; a refusal or failure
// reaches the views through the published fields.
void HomeViewModel::requestTogglePinned(QObject *note) {
    togglePinned(qobject_cast<Note *>(note));
}

void HomeViewModel::requestToggleLock(QObject *note) {
    toggleLock(qobject_cast<Note *>(note));
}

// ---- creation -----------------------------------------------------------------

QCoro::Task<bool> HomeViewModel::createNote(QString title, QString text) {
    auto guarded = performMutation([this, title, text]() -> QCoro::Task<void> {
        // The inner lambda is the coroutine and captures nothing: its arguments are copied into
        // its frame. A coroutine lambda with captures would read them from the lambda object,
        // which may be gone after a suspension.
        return [](HomeViewModel *self, QString noteTitle, QString noteText) -> QCoro::Task<void> {
            LifetimeGuard alive(self);
            CreateNoteRequest request;
            request.title = noteTitle;
            request.text = noteText;
            request.isPinned = false;
            request.isLocked = false;
            auto creating = self->m_noteRepository->createNote(request);
            const NoteDTO answer = co_await std::move(creating);
            alive.check();

            // A reconciliation in another store context (one runs on every
            // activation) may have stored the backend's copy of this note while
            // the request ran. That copy is the created note: it is selected
            // as it is, as a second row for one server id cannot be saved.
            const QString serverID = QString::number(answer.id);
            if (Note *stored = self->m_library.noteWithServerID(serverID)) {
                QPointer<Note> adopted(stored);
                self->setSelection(HomeDestination(HomeDestination::Kind::notes));
                if (adopted) {
                    self->selectNote(adopted);
                }
                co_return;
            }

            // Title and text come from the answer and not from the arguments, so what the server
            // made of them is kept. The local id is new; the server id alone links the note to its
            // copy in the backend.
            auto *note = new Note;
            const QDateTime now = self->m_clock->now();
            note->setId(QUuid::createUuid());
            note->setTitle(answer.title);
            note->setTimestamp(now);
            note->setLastEdited(now);
            note->setServerNoteId(serverID);
            note->setSummary(answer.summary.value_or(QString()));
            note->setText(answer.text);
            note->setAudioLength(0);
            note->setIsPinned(false);
            note->setIsLocked(false);
            note->setIsTrashed(false);
            note->setIsUploading(false);
            note->setIsUploadFailed(false);
            note->setIsPublished(false);
            note->setViewOnce(false);
            note->setIsPasswordProtected(false);
            note->setTasks(QList<NoteTask *>());
            note->setCrafts(QList<Craft *>());
            note->setAttachments(QList<NoteAttachment *>());
            self->m_library.insertNote(note);
            self->m_library.save();
            // Reached only when the save succeeded. If it throws, performMutation rolls the
            // insertion back and the selection has not moved.
            self->setSelection(HomeDestination(HomeDestination::Kind::notes));
            self->selectNote(note);
        }(this, title, text);
    });
    const bool done = co_await std::move(guarded);
    co_return done;
}

// ---- trash ------------------------------------------------------------------

QCoro::Task<void> HomeViewModel::sendTrashRequest(QString method, QString path, QJsonObject body) {
    LifetimeGuard alive(this);
    const QByteArray verb = method.toLatin1();
    // The decoder hands the payload through unread, as only the success flag matters here.
    auto sending = m_api->send<APIResponse<QJsonValue>>(
        path, verb, body, APIResponse<QJsonValue>::decoder([](const QJsonValue &value) { return value; }));
    const APIResponse<QJsonValue> answer = co_await std::move(sending);
    alive.check();
    if (!answer.success) {
        throw APIError(APIError::Kind::serverError);
    }
    m_defaults->set(QStringLiteral("last_sync_date"), Rfc3339::formatWithMilliseconds(m_clock->now()));
}

QCoro::Task<void> HomeViewModel::moveToTrash(Note *target) {
    QPointer<Note> note(target);
    // A locked note has to be unlocked before it can be moved to the trash.
    if (!note || !isOpen(note)) {
        co_return;
    }
    LifetimeGuard alive(this);
    auto guarded = performMutation([this, note]() -> QCoro::Task<void> {
        return [](HomeViewModel *self, QPointer<Note> trashed) -> QCoro::Task<void> {
            if (!trashed) {
                throw CancelledError();
            }
            // With a server id the backend has to agree first, so a refused request leaves the
            // local note untouched. A note without one is only marked here.
            if (const auto serverID = UsableServerID::parse(trashed->serverNoteId())) {
                DeleteNoteRequest body;
                body.noteId = *serverID;
                // Asks for the move to the trash; performPermanentDelete sends 2 to the same path.
                body.deleteType = 1;
                auto sending =
                    self->sendTrashRequest(QStringLiteral("DELETE"), QStringLiteral("notes"), body.toJson());
                co_await std::move(sending);
                if (!trashed) {
                    throw CancelledError();
                }
            }
            trashed->setIsTrashed(true);
            trashed->setDeletedAt(self->m_clock->now());
            self->m_library.save();
        }(this, note);
    });
    const bool done = co_await std::move(guarded);
    // Offered for undo only after the move was saved.
    if (alive && done && note) {
        setRecentlyTrashed(note);
    }
}

QCoro::Task<Note *> HomeViewModel::undoTrash() {
    QPointer<Note> note(recentlyTrashed());
    if (!note) {
        co_return nullptr;
    }
    // Cleared before the restore begins, so a second undo finds nothing to do. A restore that
    // fails is not offered again.
    setRecentlyTrashed(nullptr);
    LifetimeGuard alive(this);
    auto restoring = restoreNote(note);
    co_await std::move(restoring);
    // The flag of the note decides, not the result of restoreNote: after a refused or failed
    // restore it is still trashed, and the caller gets null.
    if (!alive || !note || note->isTrashed().value_or(false)) {
        co_return nullptr;
    }
    co_return note.data();
}

QCoro::Task<bool> HomeViewModel::restoreNote(Note *target) {
    QPointer<Note> note(target);
    if (!note) {
        co_return false;
    }
    auto guarded = performMutation([this, note]() -> QCoro::Task<void> {
        return [](HomeViewModel *self, QPointer<Note> restored) -> QCoro::Task<void> {
            if (!restored) {
                throw CancelledError();
            }
            // As with the move to the trash, the backend comes first, and a note without a server
            // id is restored without a request.
            if (const auto serverID = UsableServerID::parse(restored->serverNoteId())) {
                RestoreNoteRequest body;
                body.noteId = *serverID;
                body.restoreFromTrash = true;
                auto sending = self->sendTrashRequest(QStringLiteral("PUT"), QStringLiteral("notes/update"),
                                                      body.toJson());
                co_await std::move(sending);
                if (!restored) {
                    throw CancelledError();
                }
            }
            restored->setIsTrashed(false);
            restored->setDeletedAt(std::nullopt);
            self->m_library.save();
            // The note leaves the trash list, so it is deselected. This follows the save, so a
            // failed restore keeps the selection and is not tracked.
            self->setSelectedNote(nullptr);
            self->m_track(AnalyticsEvent::plain(AnalyticsEvent::Kind::NoteRestored));
        }(this, note);
    });
    const bool done = co_await std::move(guarded);
    co_return done;
}

// Does not check that it is allowed to run: deletePermanently and emptyTrash call it inside
// performMutation. The backend deletes first, so after a failed request the local note and its
// recording are still there.
QCoro::Task<void> HomeViewModel::performPermanentDelete(Note *target) {
    QPointer<Note> note(target);
    LifetimeGuard alive(this);
    if (!note) {
        throw CancelledError();
    }
    if (const auto serverID = UsableServerID::parse(note->serverNoteId())) {
        DeleteNoteRequest body;
        body.noteId = *serverID;
        body.deleteType = 2;
        auto sending = sendTrashRequest(QStringLiteral("DELETE"), QStringLiteral("notes"), body.toJson());
        co_await std::move(sending);
        alive.check();
        if (!note) {
            throw CancelledError();
        }
    }
    deleteNoteLocally(note);
    m_track(AnalyticsEvent::plain(AnalyticsEvent::Kind::NotePermanentlyDeleted));
}

QCoro::Task<bool> HomeViewModel::deletePermanently(Note *target) {
    QPointer<Note> note(target);
    // Only a note already in the trash can be deleted for good.
    if (!note || !note->isTrashed().value_or(false)) {
        co_return false;
    }
    auto guarded = performMutation([this, note]() { return performPermanentDelete(note.data()); });
    const bool done = co_await std::move(guarded);
    co_return done;
}

QCoro::Task<bool> HomeViewModel::emptyTrash() {
    NoteLibraryQuery trash;
    trash.trashed = true;
    // Each deletion may wait for the network, and notes further down the list can vanish
    // meanwhile. A null entry then makes performPermanentDelete throw and counts as a failure.
    QList<QPointer<Note>> notes;
    try {
        for (Note *note : m_library.loadLibrary(trash, std::nullopt).notes) {
            notes.append(note);
        }
    } catch (...) {
        // Not being able to read the trash is not an emptied trash.
        setLoadError(L10n::text(QStringLiteral("mac.home.error.loadLocal"),
                                QStringLiteral("Your notes couldn’t be read from this computer. Try again.")));
        co_return false;
    }
    if (notes.isEmpty()) {
        // Nothing to delete counts as emptied, even while the model is busy, since performMutation
        // is not asked.
        co_return true;
    }
    // Shared between this coroutine and the one doing the work, so the count can still be read
    // after that one has finished.
    auto failures = std::make_shared<int>(0);
    LifetimeGuard alive(this);
    auto guarded = performMutation([this, notes, failures]() -> QCoro::Task<void> {
        return [](HomeViewModel *self, QList<QPointer<Note>> trashed,
                  std::shared_ptr<int> failed) -> QCoro::Task<void> {
            LifetimeGuard selfAlive(self);
            // One note after another, and a failure does not stop the rest: if the second of three
            // fails, the first and third are deleted, the count is 1 and the result is false.
            for (const QPointer<Note> &note : trashed) {
                try {
                    auto deleting = self->performPermanentDelete(note.data());
                    co_await std::move(deleting);
                } catch (...) {
                    // Leaves the loop when the model is gone, before the library is used.
                    selfAlive.check();
                    ++*failed;
                    // A deletion that could not be saved must not wait for a later save.
                    self->m_library.rollback();
                }
            }
        }(this, notes, failures);
    });
    const bool ran = co_await std::move(guarded);
    if (!alive || !ran) {
        co_return false;
    }
    // The errors were caught inside, so `ran` is true even if every deletion failed, and the count
    // has to be checked apart. The message is set only now because performMutation clears the
    // action error when it starts.
    if (*failures > 0) {
        setActionError(L10n::text(
            QStringLiteral("mac.trash.empty.partial"),
            QStringLiteral("Some notes couldn’t be deleted. Check your connection and try again.")));
        co_return false;
    }
    co_return true;
}

void HomeViewModel::requestMoveToTrash(QObject *note) {
    moveToTrash(qobject_cast<Note *>(note));
}

void HomeViewModel::requestUndoTrash() {
    undoTrash();
}

void HomeViewModel::requestRestore(QObject *note) {
    restoreNote(qobject_cast<Note *>(note));
}

void HomeViewModel::requestDeletePermanently(QObject *note) {
    deletePermanently(qobject_cast<Note *>(note));
}

void HomeViewModel::requestEmptyTrash() {
    emptyTrash();
}

// ---- QML views of the fields --------------------------------------------------

QList<QObject *> HomeViewModel::noteObjects() const {
    return objects(m_notes);
}

QList<QObject *> HomeViewModel::pinnedNoteObjects() const {
    return objects(m_pinnedNotes);
}

QList<QObject *> HomeViewModel::taskObjects() const {
    return objects(m_tasks);
}

QList<QObject *> HomeViewModel::starredPreviewObjects() const {
    return objects(starredPreview());
}

// Views read a tag as a plain map with the fields of its JSON form.
QVariantList HomeViewModel::tagList() const {
    QVariantList list;
    for (const TagItem &tag : m_tags) {
        list.append(tag.toJson().toVariantMap());
    }
    return list;
}

QObject *HomeViewModel::selectedNoteObject() const {
    return selectedNote();
}

QObject *HomeViewModel::recentlyTrashedObject() const {
    return recentlyTrashed();
}

// Empty text means that no note is unlocked.
QString HomeViewModel::unlockedNoteIDText() const {
    return m_unlockedNoteID ? m_unlockedNoteID->toString(QUuid::WithoutBraces).toUpper() : QString();
}

QVariantMap HomeViewModel::userDetailsMap() const {
    return m_userDetails ? m_userDetails->toJson().toVariantMap() : QVariantMap();
}

// The ids have the same upper-case form without braces as unlockedNoteIDText(), so the texts can
// be compared directly.
QStringList HomeViewModel::loadingDetailIDList() const {
    QStringList list;
    for (const QUuid &id : m_loadingDetailIDs) {
        list.append(id.toString(QUuid::WithoutBraces).toUpper());
    }
    return list;
}

QStringList HomeViewModel::regeneratingNoteIDList() const {
    QStringList list;
    for (const QUuid &id : m_regeneratingNoteIDs) {
        list.append(id.toString(QUuid::WithoutBraces).toUpper());
    }
    return list;
}
