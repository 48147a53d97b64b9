/*
 * Drives the main window: it turns the home model's state, the stack of open notes and the current
 * sheet into routes, texts and flags for the view, and passes the view's requests on to the home
 * model. The state kept here is announced through changed(), after which the view reads the
 * derived values again. The note stack is replaced only through setPath(), which also keeps the
 * undo toast in step. Work that waits runs in coroutines that hold a guarded pointer to this model
 * and test it before going on; the plain request methods start them and drop the task.
 */
#include "main_window/RootViewModel.h"

#include "main_window/MainWindowRoutes.h"

#include "home/HomeViewModel.h"
#include "home/UploadProgressTracker.h"
#include "library/Note.h"
#include "library/NoteAttachment.h"
#include "main_window/AttachmentPreviewModel.h"
#include "main_window/DestinationScreen.h"
#include "main_window/MainWindowRoutes.h"
#include "main_window/NoteRowsModel.h"
#include "main_window/RouteRegistry.h"
#include "main_window/SidebarModel.h"
#include "main_window/TrashUndoTimer.h"
#include "note/AttachmentDownloadError.h"
#include "note/MediaPlayback.h"
#include "note/NoteAudioPlayer.h"
#include "note/NoteDraftKeeper.h"
#include "note/NoteShareModel.h"
#include "platform/async/Clock.h"
#include "platform/async/Sleeper.h"
#include "platform/core/AppError.h"
#include "platform/core/AppNotices.h"
#include "platform/core/Paths.h"
#include "services/AnalyticsManager.h"
#include "services/ConfigService.h"
#include "services/Connectivity.h"
#include "services/L10n.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMimeDatabase>
#include <QNetworkAccessManager>

namespace {
using Kind = HomeDestination::Kind;

// No selection counts as the home destination.
Kind kindOf(const HomeViewModel &home) {
    return home.selection() ? home.selection()->kind() : Kind::home;
}

// Gives no value both when there is no cached config and when the config has no such switch, so a
// caller treats the two alike.
std::optional<QString> cachedAskAISwitch() {
    const std::optional<ConfigList> config = ConfigService::shared().cachedConfig();
    return config ? config->askAiEnabled : std::nullopt;
}
} // namespace

// Fills in shared instances for absent dependencies, then builds the child models, then connects
// the home model's signals, so that a slot finds the members it uses in place. Recording the first
// screen and starting the home model are left to appeared().
RootViewModel::RootViewModel(HomeViewModel &home, RootDependencies dependencies, QObject *parent)
    : QObject(parent), m_home(home), m_deps(std::move(dependencies)) {
    if (!m_deps.connectivity) {
        m_deps.connectivity = &Connectivity::shared();
    }
    m_routes = m_deps.routes ? m_deps.routes : &RouteRegistry::shared();
    Clock &clock = m_deps.clock ? *m_deps.clock : SystemClock::shared();
    Sleeper &sleeper = m_deps.sleeper ? *m_deps.sleeper : SystemSleeper::shared();
    if (!m_deps.screen) {
        m_deps.screen = [](const QString &name, const std::optional<QVariantMap> &properties) {
            AnalyticsManager::shared().screen(name, properties);
        };
    }
    // The account's kept drafts: what an earlier run or session could not
    // send goes out now that the library is open. Made before the sidebar,
    // whose footer counts them.
    NoteDraftKeeper::of(m_home, NoteDraftKeeperDependencies{nullptr, &sleeper, m_deps.connectivity});
    m_sidebar = std::make_unique<SidebarModel>(m_home, m_deps.connectivity, clock,
                                               m_deps.timeZone.value_or(QTimeZone::systemTimeZone()),
                                               m_deps.askAISwitch ? m_deps.askAISwitch : &cachedAskAISwitch);
    NoteRowsModel::Inputs rowInputs;
    rowInputs.connectivity = m_deps.connectivity;
    rowInputs.uploads = m_deps.uploads;
    rowInputs.clock = &clock;
    rowInputs.zone = m_deps.timeZone.value_or(QTimeZone::systemTimeZone());
    m_rows = std::make_unique<NoteRowsModel>(m_home, rowInputs);
    m_listPlayer = m_deps.playback ? std::make_unique<NoteAudioPlayer>(*m_deps.playback)
                                   : std::make_unique<NoteAudioPlayer>();
    connect(m_listPlayer.get(), &NoteAudioPlayer::isPlayingChanged, this, &RootViewModel::changed);
    QNetworkAccessManager *network = m_deps.network;
    // A manager made here is kept in m_ownNetwork so that it outlives this block; one passed in
    // stays with its owner.
    if (!network) {
        m_ownNetwork = std::make_unique<QNetworkAccessManager>();
        network = m_ownNetwork.get();
    }
    AttachmentDownloadOptions downloads = m_deps.attachmentDownloads;
    if (downloads.folder.isEmpty()) {
        downloads.folder = QDir(Paths::tempDir()).filePath(QStringLiteral("CorvaneAttachments"));
    }
    m_downloader = std::make_unique<AttachmentDownloader>(*network, downloads);
    // Any change may have moved the window off a list, so playback is checked after each one.
    // stopListPlayback() clears m_playingNoteID before it emits changed() again, so the nested
    // check finds no id and emits nothing further.
    connect(this, &RootViewModel::changed, this, &RootViewModel::stopPlaybackOffList);
    m_toastTimer = std::make_unique<TrashUndoTimer>(sleeper);
    connect(m_toastTimer.get(), &TrashUndoTimer::dismissed, this, &RootViewModel::dismissUndo);

    connect(&m_home, &HomeViewModel::selectionChanged, this, &RootViewModel::destinationChanged);
    connect(&m_home, &HomeViewModel::recentlyTrashedChanged, this, &RootViewModel::updateToast);
    // The callback runs only when the session has become expired, while changed() goes out either
    // way because recordEnabled() reads the same flag.
    connect(&m_home, &HomeViewModel::sessionExpiredChanged, this, [this] {
        if (m_home.sessionExpired() && m_deps.endExpiredSession) {
            m_deps.endExpiredSession();
        }
        Q_EMIT changed();
    });
    // These feed the derived getters and need no handling of their own, so they are simply passed
    // on as changed(). Selection, trash and session changes have further work to do and are
    // connected separately above.
    for (auto signal :
         {&HomeViewModel::hasLoadedChanged, &HomeViewModel::loadErrorChanged,
          &HomeViewModel::syncErrorChanged, &HomeViewModel::actionErrorChanged,
          &HomeViewModel::isRefreshingChanged, &HomeViewModel::isMutatingChanged,
          &HomeViewModel::derivedChanged, &HomeViewModel::searchTextChanged, &HomeViewModel::notesChanged}) {
        connect(&m_home, signal, this, &RootViewModel::changed);
    }
    AppNotices &notices = m_deps.notices ? *m_deps.notices : AppNotices::instance();
    notices.observe(AppNotices::OpenTrashRequested, this, [this](const QVariantMap &) {
        openTrashRequested();
    });
    connect(m_routes, &RouteRegistry::changed, this, &RootViewModel::changed);
    connect(m_deps.connectivity, SIGNAL(isOnlineChanged(bool)), this, SLOT(onlineChanged(bool)));
}

// Coming back online asks for a refresh at once. changed() goes out in both directions, since
// banner() reads the network state.
void RootViewModel::onlineChanged(bool online) {
    if (online) {
        m_home.requestRefresh();
    }
    Q_EMIT changed();
}

// Unloading may make the player report a change, which is passed on as changed(). With the check
// disconnected first, that signal cannot start another unload from inside the destructor.
RootViewModel::~RootViewModel() {
    disconnect(this, &RootViewModel::changed, this, &RootViewModel::stopPlaybackOffList);
    m_listPlayer->unload();
}

// ---- derived ------------------------------------------------------------------

QString RootViewModel::detailRoute() const {
    using Routes = MainWindowRoutes;
    // The order of the tests is the rule. Dictations and Ask AI show whatever the library's state
    // is; next an open note covers loading and load errors, so a failed load does not take the
    // note off the screen; Tasks, the dashboard and the list come only once the library has loaded
    // without an error.
    const Kind kind = kindOf(m_home);
    if (kind == Kind::dictations) {
        return Routes::dictations;
    }
    if (kind == Kind::askAI) {
        return Routes::askAI;
    }
    if (!m_path.isEmpty()) {
        return Routes::note;
    }
    if (!m_home.hasLoaded()) {
        return Routes::loading;
    }
    if (m_home.loadError()) {
        return Routes::loadError;
    }
    if (kind == Kind::tasks) {
        return Routes::tasks;
    }
    if (m_home.showsDashboard()) {
        return m_home.showsWelcome() ? Routes::welcome : Routes::homeDashboard;
    }
    return Routes::noteList;
}

QUrl RootViewModel::detailComponent() const {
    return m_routes->component(detailRoute());
}

QString RootViewModel::detailRouteName() const {
    return RouteRegistry::displayName(detailRoute());
}

bool RootViewModel::showsRouteEmptyState() const {
    // The placeholder is for a route that is not among the column views and has no component
    // registered either.
    return !MainWindowRoutes::columnViews().contains(detailRoute()) && detailComponent().isEmpty();
}

QString RootViewModel::title() const {
    if (!m_path.isEmpty()) {
        return L10n::text(QStringLiteral("noteDetails.tabs.note"));
    }
    return m_home.destinationTitle();
}

QObject *RootViewModel::currentNote() const {
    return m_path.isEmpty() ? nullptr : m_path.last().note.data();
}

QString RootViewModel::currentNoteID() const {
    // Empty once the note object on top is gone, although the route still holds its id, so that
    // this agrees with currentNote().
    return m_path.isEmpty() || !m_path.last().note ? QString() : m_path.last().noteID.toString(QUuid::WithoutBraces);
}

QString RootViewModel::currentInspector() const {
    if (m_path.isEmpty() || !m_path.last().inspector) {
        return QString();
    }
    return inspectorRawValue(*m_path.last().inspector);
}

bool RootViewModel::showsSearch() const {
    const Kind kind = kindOf(m_home);
    return kind != Kind::dictations && kind != Kind::askAI;
}

QString RootViewModel::searchPrompt() const {
    if (kindOf(m_home) == Kind::tasks) {
        return L10n::text(QStringLiteral("mac.home.search.tasks"), QStringLiteral("Search tasks"));
    }
    return L10n::text(QStringLiteral("mac.home.search.notes"), QStringLiteral("Search notes"));
}

QString RootViewModel::banner() const {
    // Being offline wins over a sync error, so only one banner shows at a time.
    if (!m_deps.connectivity->property("isOnline").toBool()) {
        return QStringLiteral("offline");
    }
    return m_home.syncError() ? QStringLiteral("syncError") : QString();
}

bool RootViewModel::retryEnabled() const {
    return !m_home.isRefreshing() && !m_home.isMutating();
}

bool RootViewModel::recordEnabled() const {
    return !m_home.sessionExpired();
}

QString RootViewModel::emptyTitle() const {
    // A search takes over the title, message and symbol of the empty state alike: a search without
    // hits in an empty Trash says that nothing matched, not that the Trash is empty. The three
    // getters have to keep the same order of tests to fit together.
    if (!m_home.searchText().isEmpty()) {
        return L10n::text(QStringLiteral("mac.home.empty.search.title"), QStringLiteral("No matching notes"));
    }
    switch (kindOf(m_home)) {
    case Kind::audio:
        return L10n::text(QStringLiteral("mac.home.empty.audio.title"), QStringLiteral("No audio notes yet"));
    case Kind::text:
        return L10n::text(QStringLiteral("mac.home.empty.text.title"), QStringLiteral("No text notes yet"));
    case Kind::pinned:
        return L10n::text(QStringLiteral("home.empty.starred.title"));
    case Kind::trash:
        return L10n::text(QStringLiteral("mac.home.empty.trash.title"), QStringLiteral("Trash is empty"));
    case Kind::tag:
        return L10n::formatWithDefault(QStringLiteral("mac.home.empty.tag.title"),
                                       QStringLiteral("No notes tagged “%@”"), m_home.selectionTagName());
    default:
        return L10n::text(QStringLiteral("mac.home.empty.default.title"), QStringLiteral("No notes here yet"));
    }
}

QString RootViewModel::emptyMessage() const {
    if (!m_home.searchText().isEmpty()) {
        return L10n::text(QStringLiteral("mac.home.empty.search.message"),
                          QStringLiteral("Try another title or choose a different section."));
    }
    switch (kindOf(m_home)) {
    case Kind::audio:
        return L10n::text(QStringLiteral("mac.home.empty.audio.message"),
                          QStringLiteral("Record a thought or import audio to get started."));
    case Kind::text:
        return L10n::text(QStringLiteral("mac.home.empty.text.message"),
                          QStringLiteral("Create a text note to get started."));
    case Kind::pinned:
        return L10n::text(QStringLiteral("home.empty.starred.subtitle"));
    case Kind::trash:
        return L10n::text(QStringLiteral("mac.home.empty.trash.message"),
                          QStringLiteral("Notes moved to Trash will appear here."));
    case Kind::tag:
        return L10n::text(QStringLiteral("mac.home.empty.tag.message"),
                          QStringLiteral("Assign this tag to a note and it will appear here."));
    default:
        return L10n::text(QStringLiteral("mac.home.empty.default.message"),
                          QStringLiteral("Record an idea, write a note, or import audio to get started."));
    }
}

QString RootViewModel::emptySymbol() const {
    if (!m_home.searchText().isEmpty()) {
        return QStringLiteral("magnifyingglass");
    }
    switch (kindOf(m_home)) {
    case Kind::audio:
        return QStringLiteral("waveform");
    case Kind::text:
        return QStringLiteral("doc.text");
    case Kind::pinned:
        return QStringLiteral("star");
    case Kind::trash:
        return QStringLiteral("trash");
    case Kind::tag:
        return QStringLiteral("tag");
    default:
        return QStringLiteral("note.text");
    }
}

bool RootViewModel::toastVisible() const {
    // An open note hides the toast without ending the offer; updateToast() applies the same
    // condition to the timer.
    return m_home.recentlyTrashed() != nullptr && m_path.isEmpty();
}

QString RootViewModel::toastNoteID() const {
    return m_toastNoteID ? m_toastNoteID->toString(QUuid::WithoutBraces) : QString();
}

bool RootViewModel::toastHovering() const {
    return m_toastTimer->isHovering();
}

void RootViewModel::setToastHovering(bool hovering) {
    // The timer holds the hover state, and this passes on only a real flip, so repeated hover
    // events neither reach the timer nor redraw the window.
    if (hovering != m_toastTimer->isHovering()) {
        m_toastTimer->setHovering(hovering);
        Q_EMIT changed();
    }
}

bool RootViewModel::actionErrorVisible() const {
    return m_home.actionError().has_value();
}

QUrl RootViewModel::sheetComponent() const {
    return m_sheet.isEmpty() ? QUrl() : m_routes->component(m_sheet);
}

QString RootViewModel::sheetName() const {
    return m_sheet.isEmpty() ? QString() : RouteRegistry::displayName(m_sheet);
}

QVariantMap RootViewModel::texts() const {
    // Two lookups: `mac` hands over an English text along with the key, read as UTF-8 because of
    // its curly quotes and ellipses, while `shared` passes the key alone.
    const auto mac = [](const char *key, const char *english) {
        return L10n::text(QString::fromLatin1(key), QString::fromUtf8(english));
    };
    const auto shared = [](const char *key) {
        return L10n::text(QString::fromLatin1(key));
    };
    return {
        {QStringLiteral("productName"), L10n::text(QStringLiteral("Corvane"), QStringLiteral("Corvane"))},
        {QStringLiteral("record"), mac("mac.home.record", "Record")},
        {QStringLiteral("back"), mac("mac.common.back", "Back")},
        {QStringLiteral("offline"),
         mac("mac.offline.banner",
             "You’re offline. Recordings are saved on this computer and upload when you’re back online.")},
        {QStringLiteral("retry"), shared("common.retry")},
        {QStringLiteral("loading"), mac("mac.home.loadingNotes", "Loading your notes…")},
        {QStringLiteral("loadFailed"), mac("mac.home.loadFailed.title", "Unable to load notes")},
        {QStringLiteral("tryAgain"), mac("mac.home.tryAgain", "Try again")},
        {QStringLiteral("trashMoved"), mac("mac.trash.moved", "Moved to Trash")},
        {QStringLiteral("undo"), mac("mac.common.undo", "Undo")},
        {QStringLiteral("actionFailed"), mac("mac.home.actionFailed.title", "Unable to complete action")},
        {QStringLiteral("ok"), shared("common.ok")},
        {QStringLiteral("cancel"), shared("common.cancel")},
        {QStringLiteral("deleteTitle"), mac("mac.trash.delete.title", "Delete this note permanently?")},
        {QStringLiteral("deleteMessage"),
         mac("mac.trash.delete.message",
             "It’s deleted from your account on all your devices. This can’t be undone.")},
        {QStringLiteral("deletePermanently"), shared("trash.limit.deletePermanently")},
        {QStringLiteral("emptyTrashTitle"), mac("mac.trash.empty.title", "Empty Trash?")},
        {QStringLiteral("emptyTrashConfirm"), mac("mac.trash.empty.confirm", "Empty Trash")},
        {QStringLiteral("emptyTrashMessage"),
         mac("mac.trash.empty.message",
             "All notes in Trash are deleted from your account on all your devices. This can’t be undone.")},
        {QStringLiteral("notYetAvailable"), mac("mac.route.notYetAvailable", "This screen isn’t available yet.")},
        {QStringLiteral("close"), mac("mac.common.close", "Close")},
        {QStringLiteral("newNote"), mac("mac.home.newNote", "New note")},
        {QStringLiteral("importAudio"), mac("mac.home.importAudio", "Import audio")},
        {QStringLiteral("loadMore"), mac("mac.home.loadMoreNotes", "Load more notes")},
        {QStringLiteral("dropHint"), mac("mac.home.dropAudio.import", "Drop audio anywhere in this window to import")},
        {QStringLiteral("emptyTrashEllipsis"), mac("mac.trash.emptyEllipsis", "Empty Trash…")},
        {QStringLiteral("trashWarning"), shared("trash.autoDeleteWarning")},
        {QStringLiteral("savingChange"), mac("mac.home.savingChange", "Saving change")},
        {QStringLiteral("moreActions"), mac("mac.common.moreActions", "More actions")},
        {QStringLiteral("restore"), mac("mac.common.restore", "Restore")},
        {QStringLiteral("deletePermanentlyEllipsis"), mac("mac.trash.deletePermanentlyEllipsis", "Delete Permanently…")},
        {QStringLiteral("regenerating"), mac("mac.noteDetails.regenerating", "Regenerating note")},
        {QStringLiteral("attachmentOpenFailed"), mac("mac.home.attachment.openFailed", "Unable to open attachment")},
        {QStringLiteral("noteList"), mac("mac.home.noteList", "Notes")},
    };
}

// ---- the note list ---------------------------------------------------------------

QString RootViewModel::listTitle() const {
    if (!m_home.searchText().isEmpty()) {
        return L10n::text("mac.home.searchResults", "Search results");
    }
    return m_home.destinationTitle();
}

bool RootViewModel::showsTrashHeader() const {
    // A search inside the Trash shows as plain results. The header goes, and showsEmptyTrash()
    // with it, so emptying the whole Trash is not offered above a filtered list.
    return kindOf(m_home) == Kind::trash && m_home.searchText().isEmpty();
}

bool RootViewModel::showsEmptyTrash() const {
    return showsTrashHeader() && !m_home.notes().isEmpty();
}

bool RootViewModel::listActionsEnabled() const {
    return !m_home.isRefreshing() && !m_home.isMutating();
}

bool RootViewModel::showsLoadMore() const {
    return !m_home.notes().isEmpty() && m_home.canLoadMore();
}

bool RootViewModel::showsEmptyAction() const {
    const Kind kind = kindOf(m_home);
    return m_home.searchText().isEmpty() && kind != Kind::pinned && kind != Kind::trash && kind != Kind::tag;
}

bool RootViewModel::showsListEmptyState() const {
    return m_home.notes().isEmpty();
}

bool RootViewModel::isSaving() const {
    return m_home.isMutating();
}

QString RootViewModel::playingNoteIDText() const {
    return m_playingNoteID ? m_playingNoteID->toString(QUuid::WithoutBraces) : QString();
}

QObject *RootViewModel::attachmentPreview() const {
    return m_attachmentPreview.get();
}

QString RootViewModel::noteShareText(const Note &note) {
    return NoteShareModel::shareText(note);
}

void RootViewModel::loadMoreNotes() {
    if (listActionsEnabled()) {
        m_home.reloadFromLibrary(true, false);
    }
}

void RootViewModel::scrollPhaseChanged(bool scrolling) {
    if (m_isScrollingList != scrolling) {
        m_isScrollingList = scrolling;
        Q_EMIT changed();
    }
}

void RootViewModel::restoreNote(QObject *note) {
    if (listActionsEnabled()) {
        m_home.requestRestore(note);
    }
}

UploadProgressTracker &RootViewModel::uploads() const {
    return m_deps.uploads ? *m_deps.uploads : UploadProgressTracker::shared();
}

void RootViewModel::retryUpload(QObject *note) {
    m_home.requestRetryUpload(note);
}

NoteMenu::State RootViewModel::menuState(const Note &note) const {
    // A snapshot of what the menu depends on besides the note itself. noteMenu() and
    // runNoteAction() both build their entries from it, so what is shown and what is accepted
    // follow the same rules.
    NoteMenu::State state;
    state.busy = !listActionsEnabled();
    state.unlockedNoteID = m_home.unlockedNoteID();
    state.tags = m_home.tags();
    state.tagsEnabled = m_home.tagsEnabled();
    state.regenerating = m_home.isRegenerating(&note);
    return state;
}

QVariantList RootViewModel::noteMenu(QObject *object) const {
    auto *note = qobject_cast<Note *>(object);
    return note ? NoteMenu::toVariant(NoteMenu::entries(*note, menuState(*note))) : QVariantList();
}

void RootViewModel::runNoteAction(QObject *object, const QString &action, qint64 tagID) {
    auto *note = qobject_cast<Note *>(object);
    if (!note) {
        return;
    }
    // Only what the note's menu offers right now, and only while it is enabled.
    const QList<NoteMenu::Entry> entries = NoteMenu::entries(*note, menuState(*note));
    // A lambda cannot name itself, so it is handed in as `self` to walk the submenus. A disabled
    // entry is skipped together with its items, so a tag inside a disabled submenu is not offered.
    // The tag action matches only with its id; for other actions tagID is ignored.
    const auto offered = [&](const QList<NoteMenu::Entry> &list, const auto &self) -> bool {
        for (const NoteMenu::Entry &entry : list) {
            if (!entry.enabled) {
                continue;
            }
            if (entry.kind == NoteMenu::Entry::Kind::submenu && self(entry.items, self)) {
                return true;
            }
            if (entry.kind == NoteMenu::Entry::Kind::action && entry.action == action &&
                (action != QLatin1String("tag") || entry.tagID == tagID)) {
                return true;
            }
        }
        return false;
    };
    if (!offered(entries, offered)) {
        return;
    }
    if (action == QLatin1String("retryUpload")) {
        m_home.requestRetryUpload(note);
    } else if (action == QLatin1String("togglePinned")) {
        m_home.requestTogglePinned(note);
    } else if (action == QLatin1String("toggleLock")) {
        m_home.requestToggleLock(note);
    } else if (action == QLatin1String("regenerateTitle")) {
        m_home.requestRegenerateTitle(note);
    } else if (action == QLatin1String("regenerateSummary")) {
        m_home.requestRegenerateSummary(note);
    } else if (action == QLatin1String("aiCrafts")) {
        open(note, inspectorRawValue(NoteInspector::crafts));
    } else if (action == QLatin1String("unlock")) {
        open(note);
    } else if (action == QLatin1String("tagNone") || action == QLatin1String("tag")) {
        // For "tagNone" the loop matches nothing and the empty value goes to assignTag(), which
        // takes it as clearing the note's tag.
        std::optional<TagItem> tag;
        for (const TagItem &item : m_home.tags()) {
            if (action == QLatin1String("tag") && item.id == tagID) {
                tag = item;
            }
        }
        // A QCoro task starts running when it is called and goes on after its handle is dropped,
        // so the result is simply not waited for. The other request methods rely on the same.
        auto assigning = assignTag(note, tag);
        Q_UNUSED(assigning);
    } else if (action == QLatin1String("copyText")) {
        copyNoteText(*note);
    } else if (action == QLatin1String("share")) {
        // The encoding keeps characters such as "&" and line breaks from being read as part of the
        // address itself: "a & b" becomes "a%20%26%20b".
        const QUrl mail(QStringLiteral("mailto:?body=") +
                        QString::fromLatin1(QUrl::toPercentEncoding(noteShareText(*note))));
        if (m_deps.openUrl) {
            m_deps.openUrl(mail);
        } else {
            QDesktopServices::openUrl(mail);
        }
    } else if (action == QLatin1String("moveToTrash")) {
        m_home.requestMoveToTrash(note);
    } else if (action == QLatin1String("restore")) {
        m_home.requestRestore(note);
    } else if (action == QLatin1String("deletePermanently")) {
        // This only raises the question; the deletion itself waits for confirmPermanentDelete().
        askPermanentDelete(note);
    }
}

void RootViewModel::copyNoteText(const Note &note) {
    const QString text = noteShareText(note);
    if (m_deps.copyText) {
        m_deps.copyText(text);
    } else if (QClipboard *clipboard = QGuiApplication::clipboard()) {
        clipboard->clear();
        clipboard->setText(text);
    }
}

// Changes the tag alone: updateNote() takes title, text and tag change together, so the note's
// present title and text are handed back as they are. Gives false without trying when isOpen()
// refuses the note, when a refresh or another change is running, or when the session has expired.
QCoro::Task<bool> RootViewModel::assignTag(Note *note, std::optional<TagItem> tag) {
    QPointer<RootViewModel> self(this);
    if (!note || !m_home.isOpen(note)) {
        co_return false;
    }
    if (m_home.isRefreshing() || m_home.isMutating() || m_home.sessionExpired()) {
        co_return false;
    }
    const QString title = note->title();
    const QString text = note->text();
    auto change = tag ? HomeViewModel::TagChange::set(*tag) : HomeViewModel::TagChange::clear();
    auto updating = m_home.updateNote(note, title, text, change);
    const bool changed = co_await std::move(updating);
    // The model may have been destroyed during the wait, so members are reached only through the
    // guard from here on. The list is read again whether or not the update went through.
    if (!self) {
        co_return false;
    }
    self->m_home.reloadFromLibrary(false, false);
    co_return changed;
}

bool RootViewModel::isPlayingInList(QObject *object) const {
    auto *note = qobject_cast<Note *>(object);
    // While no note is loaded for the list the optional is empty and compares unequal to any id,
    // so no card shows as playing.
    return note && m_playingNoteID == note->id() && m_listPlayer->isPlaying();
}

void RootViewModel::toggleListPlayback(QObject *object) {
    auto *note = qobject_cast<Note *>(object);
    if (!note) {
        return;
    }
    // A different note is loaded first, and its id is kept only if the player then has something
    // to play. If not, the id is empty, the test below fails and nothing is toggled. For the note
    // already loaded, a second call goes straight to the toggle and so pauses or resumes it.
    if (m_playingNoteID != note->id()) {
        m_listPlayer->load(note);
        m_playingNoteID = m_listPlayer->isAvailable() ? std::optional<QUuid>(note->id()) : std::nullopt;
    }
    if (m_playingNoteID == note->id()) {
        m_listPlayer->togglePlayback();
    }
    Q_EMIT changed();
}

void RootViewModel::stopListPlayback() {
    m_listPlayer->unload();
    // The id is cleared before changed() goes out, so a view reading it then finds no playing
    // note. With no id set there is nothing new to tell.
    if (m_playingNoteID) {
        m_playingNoteID.reset();
        Q_EMIT changed();
    }
}

void RootViewModel::stopPlaybackOffList() {
    // This runs after every changed(), so the common case with nothing loaded returns before the
    // route is worked out.
    if (!m_playingNoteID && !m_listPlayer->isAvailable()) {
        return;
    }
    const QString route = detailRoute();
    // Playback started from a card goes on only under these three routes. Opening a note, choosing
    // Tasks or running into a load error stops it.
    if (route != MainWindowRoutes::noteList && route != MainWindowRoutes::homeDashboard &&
        route != MainWindowRoutes::welcome) {
        stopListPlayback();
    }
}

// ---- attachments ----------------------------------------------------------------------

QCoro::Task<void> RootViewModel::openAttachment(NoteAttachment *attachment) {
    QPointer<RootViewModel> self(this);
    if (!attachment) {
        co_return;
    }
    // What is needed after the download is copied now, because the attachment may be gone by then.
    // A note that is absent gives a null id, for which no row is redrawn.
    const QUuid id = attachment->id();
    const QUuid noteID = attachment->note() ? attachment->note()->id() : QUuid();
    const QString fileName = attachment->fileName();
    // Asked before the fetch, so that an attachment already on disk opens without its card
    // flashing a loading state.
    const bool downloads = !m_downloader->localCopy(*attachment).has_value();
    if (downloads) {
        m_rows->setAttachmentLoading(noteID, id, true);
    }
    std::optional<QString> path;
    std::optional<QString> failure;
    try {
        auto fetching = m_downloader->fetch(*attachment);
        path = co_await std::move(fetching);
    } catch (const CancelledError &) {
        co_return;
    } catch (const AttachmentDownloadError &error) {
        // An unusable address gets a wording of its own; other download errors bring their own
        // description.
        failure = error.kind() == AttachmentDownloadError::Kind::invalidUrl
                      ? L10n::text("mac.home.attachment.urlUnavailable", "The attachment URL is unavailable.")
                      : error.localizedDescription();
    } catch (const AppError &error) {
        failure = error.localizedDescription();
    }
    if (!self) {
        co_return;
    }
    if (downloads) {
        self->m_rows->setAttachmentLoading(noteID, id, false);
    }
    // A failure sets the error and leaves a preview that is already open as it was; a success
    // replaces that preview.
    if (failure) {
        self->m_attachmentError = failure;
    } else if (path) {
        if (self->m_attachmentPreview) {
            self->m_attachmentPreview.release()->deleteLater();
        }
        self->m_attachmentPreview =
            std::make_unique<AttachmentPreviewModel>(*path, fileName, self->m_deps.revealFile);
    }
    Q_EMIT self->changed();
}

void RootViewModel::requestOpenAttachment(QObject *attachment) {
    // An object of another type casts to null, which openAttachment() ignores.
    auto opening = openAttachment(qobject_cast<NoteAttachment *>(attachment));
    Q_UNUSED(opening);
}

void RootViewModel::showAttachmentPreview(const QString &path, const QString &title) {
    if (path.isEmpty()) {
        return;
    }
    if (m_attachmentPreview) {
        m_attachmentPreview.release()->deleteLater();
    }
    m_attachmentPreview = std::make_unique<AttachmentPreviewModel>(path, title, m_deps.revealFile);
    Q_EMIT changed();
}

void RootViewModel::closeAttachmentPreview() {
    if (m_attachmentPreview) {
        // The closing preview may still read it until the event loop runs.
        m_attachmentPreview.release()->deleteLater();
        Q_EMIT changed();
    }
}

void RootViewModel::dismissAttachmentError() {
    if (m_attachmentError) {
        m_attachmentError.reset();
        Q_EMIT changed();
    }
}

// ---- dropped files ----------------------------------------------------------------------

bool RootViewModel::isAudio(const QUrl &url) {
    // Judged by name alone, without opening the file. The suffix is compared in lower case, so
    // "Memo.M4A" passes; names outside this list are looked up in the MIME database below.
    // Containers such as mp4 and webm are listed here because that database commonly types them as
    // video.
    static const QStringList suffixes{QStringLiteral("m4a"),  QStringLiteral("mp3"),  QStringLiteral("wav"),
                                      QStringLiteral("aac"),  QStringLiteral("flac"), QStringLiteral("ogg"),
                                      QStringLiteral("oga"),  QStringLiteral("opus"), QStringLiteral("aif"),
                                      QStringLiteral("aiff"), QStringLiteral("caf"),  QStringLiteral("webm"),
                                      QStringLiteral("mp4")};
    if (!url.isValid() || url.path().isEmpty()) {
        return false;
    }
    const QString name = url.fileName();
    if (suffixes.contains(QFileInfo(name).suffix().toLower())) {
        return true;
    }
    // MatchExtension keeps the lookup to the name, so it also works for a URL with no file on this
    // computer behind it.
    const QMimeType type = QMimeDatabase().mimeTypeForFile(name, QMimeDatabase::MatchExtension);
    return type.name().startsWith(QLatin1String("audio/"));
}

std::optional<QUrl> RootViewModel::droppedAudio(const QList<QUrl> &urls) {
    // The first audio URL wins and the others are left out, so dropping three recordings at once
    // imports one.
    for (const QUrl &url : urls) {
        if (isAudio(url)) {
            return url;
        }
    }
    return std::nullopt;
}

bool RootViewModel::acceptsAudioDrop() const {
    const QString route = detailRoute();
    return route != QLatin1String("note") && route != QLatin1String("askAI") &&
           route != QLatin1String("dictations");
}

bool RootViewModel::dragEntered(const QList<QUrl> &urls) {
    // Recomputed for each drag that enters, so one without audio, or over a screen that takes
    // none, also clears a highlight still set. The return value tells the view whether to take the
    // drag.
    const bool audio = acceptsAudioDrop() && droppedAudio(urls).has_value();
    if (m_dropTargeted != audio) {
        m_dropTargeted = audio;
        Q_EMIT changed();
    }
    return audio;
}

void RootViewModel::dragExited() {
    if (m_dropTargeted) {
        m_dropTargeted = false;
        Q_EMIT changed();
    }
}

bool RootViewModel::dropFiles(const QList<QUrl> &urls) {
    // A drop ends the drag without a leave event, so the highlight is taken down here, whether or
    // not the files are accepted.
    dragExited();
    const std::optional<QUrl> audio = acceptsAudioDrop() ? droppedAudio(urls) : std::nullopt;
    if (!audio) {
        return false;
    }
    // An item that is not a file on this computer is taken and left alone.
    if (audio->isLocalFile() && QFileInfo(audio->toLocalFile()).isFile()) {
        present(QStringLiteral("audioImport"), QStringLiteral("UploadAudio"),
                {{QStringLiteral("path"), audio->toLocalFile()}});
    }
    return true;
}

// ---- the window ---------------------------------------------------------------

void RootViewModel::appeared() {
    // Only the first appearance counts, so showing the window again neither empties the note stack
    // nor records the screen a second time.
    if (m_appeared) {
        return;
    }
    m_appeared = true;
    // No selection change has announced the starting destination, so its screen is recorded by a
    // direct call, before the home model starts.
    destinationChanged();
    m_home.startOnce();
}

void RootViewModel::windowActiveChanged(bool active) {
    if (active) {
        m_home.requestRefresh();
    } else if (!QGuiApplication::modalWindow()) {
        // Leaving the window locks an unlocked note again, but not for the
        // app's own dialogs (export, attachments, import, print): they are
        // modal, and the user stays with the note.
        m_home.clearUnlockedNote();
    }
}

void RootViewModel::select(int kind, const QString &tagName) {
    // Only a tag destination carries a name. For the other kinds tagName plays no part in the
    // comparison below.
    const HomeDestination chosen = static_cast<Kind>(kind) == Kind::tag
                                       ? HomeDestination::tag(tagName)
                                       : HomeDestination(static_cast<Kind>(kind));
    // The destination shown already: choosing it again leaves an open note for its list.
    if (m_home.selection() == chosen) {
        setPath({});
        return;
    }
    m_home.selectDestination(static_cast<Kind>(kind), tagName);
}

void RootViewModel::openTrashRequested() {
    m_home.setSelection(HomeDestination(Kind::trash));
}

void RootViewModel::destinationChanged() {
    // The open notes belong to the destination being left, so the stack is emptied first.
    // setPath() emits changed() only if there was something to empty, which is why it is emitted
    // again at the end.
    setPath({});
    const DestinationScreen screen = DestinationScreen::of(m_home.selection());
    recordScreen(screen.name, screen.filter ? std::optional<QVariantMap>(QVariantMap{
                                                  {QStringLiteral("filter"), *screen.filter}})
                                            : std::nullopt);
    Q_EMIT changed();
}

void RootViewModel::recordScreen(const QString &name, const std::optional<QVariantMap> &properties) {
    if (m_deps.screen) {
        m_deps.screen(name, properties);
    }
}

// ---- the note stack ----------------------------------------------------------------

void RootViewModel::setPath(QList<NoteRoute> path) {
    // Tops are compared by note id, so reopening the same note with another inspector does not
    // count as a new screen. Going from note A to an empty stack keeps the undo offer, which lets
    // a note trashed from its own page still be brought back; going from A to B withdraws it.
    const std::optional<QUuid> oldTop = m_path.isEmpty() ? std::nullopt : std::optional(m_path.last().noteID);
    const bool same = path == m_path;
    m_path = std::move(path);
    const std::optional<QUuid> newTop = m_path.isEmpty() ? std::nullopt : std::optional(m_path.last().noteID);
    if (newTop && newTop != oldTop) {
        // A note screen came on top: the undo offer is withdrawn.
        m_home.forgetRecentlyTrashed();
    }
    // Reads m_path, so it has to come after the assignment. It emits changed() itself if the toast
    // changes.
    updateToast();
    if (!same) {
        Q_EMIT changed();
    }
}

QCoro::Task<void> RootViewModel::openNote(Note *note, std::optional<NoteInspector> inspector) {
    QPointer<RootViewModel> self(this);
    // Both the model and the note may be destroyed during the wait, so both are guarded. If the
    // home model answers false the stack stays as it is; otherwise the note becomes the whole
    // stack instead of being put on top of it.
    QPointer<Note> held(note);
    if (!note) {
        co_return;
    }
    auto opening = m_home.openNote(note);
    const bool opened = co_await std::move(opening);
    if (!self || !held || !opened) {
        co_return;
    }
    self->setPath({NoteRoute::to(held, inspector)});
}

void RootViewModel::open(QObject *note, const QString &inspector) {
    auto opening = openNote(qobject_cast<Note *>(note), inspectorFromRawValue(inspector));
    Q_UNUSED(opening);
}

void RootViewModel::back() {
    if (!m_path.isEmpty()) {
        QList<NoteRoute> path = m_path;
        path.removeLast();
        setPath(std::move(path));
    }
}

void RootViewModel::backFrom(QObject *object) {
    auto *note = qobject_cast<Note *>(object);
    if (!note) {
        return;
    }
    const QUuid id = note->id();
    QList<NoteRoute> path = m_path;
    // Takes the note out wherever it sits in the stack, not only at the top, so a page that closes
    // late removes itself and not the one shown since. From [A, B], closing A leaves [B].
    path.removeIf([&](const NoteRoute &route) { return route.noteID == id; });
    if (path.size() != m_path.size()) {
        setPath(std::move(path));
    }
}

void RootViewModel::listEndReached() {
    if (m_home.canLoadMore() && !m_home.notes().isEmpty()) {
        m_home.loadMore();
    }
}

void RootViewModel::openSource(QObject *object) {
    auto *note = qobject_cast<Note *>(object);
    if (!note) {
        return;
    }
    // Replaces the top instead of adding to it, so back() does not return to the note the source
    // was opened from: [A, B] becomes [A, S]. With an empty stack the source is simply opened.
    QList<NoteRoute> path = m_path;
    if (path.isEmpty()) {
        path.append(NoteRoute::to(note));
    } else {
        path.last() = NoteRoute::to(note);
    }
    setPath(std::move(path));
}

QCoro::Task<void> RootViewModel::trashFromDetail(Note *note) {
    QPointer<RootViewModel> self(this);
    QPointer<Note> held(note);
    if (!note) {
        co_return;
    }
    auto trashing = m_home.moveToTrash(note);
    co_await std::move(trashing);
    // Judged by the note's own state and not by a result of the call: unless the note is really
    // marked as trashed, its page stays open.
    if (!self || !held || !held->isTrashed().value_or(false)) {
        co_return;
    }
    const QUuid id = held->id();
    // Remembered for undoTrash(), which then opens the page again. The page closes only if this
    // note is still on top, as the user may have moved on during the wait.
    self->m_reopenAfterUndoID = id;
    if (!self->m_path.isEmpty() && self->m_path.last().noteID == id) {
        self->back();
    }
}

void RootViewModel::requestTrashFromDetail(QObject *note) {
    auto trashing = trashFromDetail(qobject_cast<Note *>(note));
    Q_UNUSED(trashing);
}

// ---- the toast ----------------------------------------------------------------------

void RootViewModel::updateToast() {
    // The toast belongs to the last trashed note and shows only while no note is open. The timer
    // starts only when the shown id changes, so further calls for the same note do not prolong the
    // offer. Two empty values also count as unchanged.
    Note *trashed = m_home.recentlyTrashed();
    const std::optional<QUuid> shown =
        trashed && m_path.isEmpty() ? std::optional<QUuid>(trashed->id()) : std::nullopt;
    if (shown == m_toastNoteID) {
        return;
    }
    m_toastNoteID = shown;
    if (shown) {
        m_toastTimer->start(*shown);
    } else {
        m_toastTimer->stop();
    }
    Q_EMIT changed();
}

QCoro::Task<void> RootViewModel::undoTrash() {
    QPointer<RootViewModel> self(this);
    // Settled before the undo runs, as that may change which note counts as recently trashed. A
    // note whose id trashFromDetail() stored gets its page back; for others the undo just returns
    // the note to its list.
    Note *trashed = m_home.recentlyTrashed();
    const bool reopen = trashed && m_reopenAfterUndoID == trashed->id();
    auto undoing = m_home.undoTrash();
    Note *restored = co_await std::move(undoing);
    if (!self || !restored || !reopen) {
        co_return;
    }
    self->setPath({NoteRoute::to(restored)});
}

void RootViewModel::requestUndoTrash() {
    auto undoing = undoTrash();
    Q_UNUSED(undoing);
}

void RootViewModel::dismissUndo(const QUuid &noteID) {
    // The ids are compared so that a timeout for one note cannot withdraw the offer for another
    // trashed since.
    Note *trashed = m_home.recentlyTrashed();
    if (trashed && trashed->id() == noteID) {
        m_home.forgetRecentlyTrashed();
    }
}

// ---- banners, alerts and sheets --------------------------------------------------------

void RootViewModel::retry() {
    if (retryEnabled()) {
        m_home.requestRefresh();
    }
}

void RootViewModel::tryAgain() {
    m_home.reloadFromLibrary(false, false);
}

void RootViewModel::dismissActionError() {
    m_home.clearActionError();
}

void RootViewModel::askPermanentDelete(QObject *trashedNote) {
    // Stores the note and lets the view ask; nothing is deleted yet. An object that is not a note
    // leaves the question without a subject.
    m_permanentDeleteNote = qobject_cast<Note *>(trashedNote);
    Q_EMIT changed();
}

void RootViewModel::deleteFromList(QObject *object) {
    auto *note = qobject_cast<Note *>(object);
    if (!note) {
        return;
    }
    // One command with two outcomes: a note already in the Trash is asked about, as its deletion
    // is final, while any other goes to the Trash without a question.
    if (note->isTrashed().value_or(false)) {
        askPermanentDelete(note);
    } else {
        m_home.requestMoveToTrash(note);
    }
}

void RootViewModel::confirmPermanentDelete() {
    // If the note was destroyed while the question was open, the guarded pointer reads as null and
    // the question just closes.
    if (Note *note = m_permanentDeleteNote.data()) {
        m_home.requestDeletePermanently(note);
    }
    m_permanentDeleteNote.clear();
    Q_EMIT changed();
}

void RootViewModel::cancelPermanentDelete() {
    m_permanentDeleteNote.clear();
    Q_EMIT changed();
}

void RootViewModel::askEmptyTrash() {
    m_confirmEmptyTrash = true;
    Q_EMIT changed();
}

void RootViewModel::confirmEmptyTrash() {
    m_confirmEmptyTrash = false;
    m_home.requestEmptyTrash();
    Q_EMIT changed();
}

void RootViewModel::cancelEmptyTrash() {
    m_confirmEmptyTrash = false;
    Q_EMIT changed();
}

void RootViewModel::present(const QString &sheet, const QString &screenName, const QVariantMap &arguments) {
    // An empty name means closing and gets past this test, even with no sheet open.
    if (!sheet.isEmpty() && sheet == m_sheet) {
        // Already showing: its screen keeps the model it was made with.
        return;
    }
    if (m_sheetModel) {
        // The closing sheet may still read it until the event loop runs.
        m_sheetModel.release()->deleteLater();
    }
    m_sheet = sheet;
    // Made after the old model is released and only for a real sheet, so closing leaves
    // m_sheetModel empty. Without a factory the sheet shows with no model.
    if (!sheet.isEmpty() && m_deps.sheetModel) {
        m_sheetModel = m_deps.sheetModel(sheet, arguments);
    }
    if (!screenName.isEmpty()) {
        recordScreen(screenName);
    }
    Q_EMIT changed();
}

void RootViewModel::presentSheet(const QString &route, const QVariantMap &arguments) {
    // A route without a sheet of its own yields an empty name and is ignored here; passed on, it
    // would close the sheet now showing.
    const MainWindowRoutes::Sheet sheet = MainWindowRoutes::sheet(route);
    if (!sheet.name.isEmpty()) {
        present(sheet.name, sheet.screenName, arguments);
    }
}

void RootViewModel::newNote() {
    presentSheet(MainWindowRoutes::noteEditor.name);
}

void RootViewModel::record() {
    if (recordEnabled()) {
        presentSheet(MainWindowRoutes::capture.name);
    }
}

void RootViewModel::importAudio() {
    // Without a file chooser the import sheet opens with no path.
    if (!m_deps.chooseAudioFile) {
        presentSheet(MainWindowRoutes::audioImport.name);
        return;
    }
    // The answer may come after this model is gone, hence the guard inside the callback. An empty
    // path means that no file was chosen, and no sheet opens.
    m_deps.chooseAudioFile([guard = QPointer<RootViewModel>(this)](const QString &path) {
        if (guard && !path.isEmpty()) {
            guard->presentSheet(MainWindowRoutes::audioImport.name, {{QStringLiteral("path"), path}});
        }
    });
}

void RootViewModel::showPhoneApp() {
    presentSheet(MainWindowRoutes::phoneApp.name);
}

void RootViewModel::closeSheet() {
    present(QString(), QString());
}

void RootViewModel::endSheet(const QString &route) {
    // The name has to match, so a sheet that reports its end after another has taken its place
    // does not close the new one.
    if (!route.isEmpty() && route == m_sheet) {
        closeSheet();
    }
}

void RootViewModel::focusSearch() {
    // Dictations falls through both tests, so the request does nothing there.
    if (showsSearch()) {
        Q_EMIT searchFocusRequested();
    } else if (kindOf(m_home) == Kind::askAI) {
        // The Ask AI page searches its chats instead.
        Q_EMIT chatSearchFocusRequested();
    }
}
