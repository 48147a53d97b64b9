/*
 * Holds the main window's state between the home model, which has the notes and the selection, and
 * the views, which are told of changes by one `changed` signal. A new destination empties the note
 * stack, and detailRoute picks the screen from destination, stack and load state. The stack also
 * steers the undo toast, which shows only while no note is open. Work that waits runs in
 * coroutines started by small wrappers, and each coroutine checks after waiting that this object
 * still exists.
 */
#include "main_window/MacRootViewModel.h"

#include "app/services/AnalyticsManager.h"
#include "app/services/ConfigService.h"
#include "app/services/L10n.h"
#include "app/services/MacConnectivity.h"
#include "home/MacHomeViewModel.h"
#include "library/Note.h"
#include "main_window/MacDestinationScreen.h"
#include "main_window/MacNoteRowsModel.h"
#include "main_window/MacRouteRegistry.h"
#include "main_window/MacSidebarModel.h"
#include "main_window/MacTrashUndoTimer.h"
#include "home/MacUploadProgress.h"
#include "library/NoteAttachment.h"
#include "main_window/MacAttachmentPreviewModel.h"
#include "note/MacAttachmentDownloadError.h"
#include "note/MacNoteAudioPlayer.h"
#include "note/MacNoteShareModel.h"
#include "note/MediaPlayback.h"
#include "platform/async/Clock.h"
#include "platform/async/Sleeper.h"
#include "platform/core/AppError.h"
#include "platform/core/AppNotices.h"
#include "platform/core/Paths.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMimeDatabase>
#include <QNetworkAccessManager>

namespace {
using Kind = MacHomeDestination::Kind;

// No selection counts as Kind::home, so the derived values below need no case of their own for it.
Kind kindOf(const MacHomeViewModel &home) {
    return home.selection() ? home.selection()->kind() : Kind::home;
}

// Gives nullopt both when no config is cached and when the cached one leaves the switch unset;
// callers cannot tell these apart.
std::optional<QString> cachedAskAISwitch() {
    const std::optional<ConfigList> config = ConfigService::shared().cachedConfig();
    return config ? config->askAiEnabled : std::nullopt;
}
} // namespace

// A dependency left empty falls back to a shared service or to an object made here. The rows,
// player, downloader and toast timer are built before the home model is connected, because slots
// such as updateToast use them as soon as a signal arrives.
MacRootViewModel::MacRootViewModel(MacHomeViewModel &home, MacRootDependencies dependencies, QObject *parent)
    : QObject(parent), m_home(home), m_deps(std::move(dependencies)) {
    if (!m_deps.connectivity) {
        m_deps.connectivity = &MacConnectivity::shared();
    }
    m_routes = m_deps.routes ? m_deps.routes : &MacRouteRegistry::shared();
    Clock &clock = m_deps.clock ? *m_deps.clock : SystemClock::shared();
    Sleeper &sleeper = m_deps.sleeper ? *m_deps.sleeper : SystemSleeper::shared();
    if (!m_deps.screen) {
        m_deps.screen = [](const QString &name, const std::optional<QVariantMap> &properties) {
            AnalyticsManager::shared().screen(name, properties);
        };
    }
    m_sidebar = std::make_unique<MacSidebarModel>(m_home, m_deps.connectivity, clock,
                                                  m_deps.timeZone.value_or(QTimeZone::systemTimeZone()),
                                                  m_deps.askAISwitch ? m_deps.askAISwitch : &cachedAskAISwitch);
    MacNoteRowsModel::Inputs rowInputs;
    rowInputs.connectivity = m_deps.connectivity;
    rowInputs.uploads = m_deps.uploads;
    rowInputs.clock = &clock;
    rowInputs.zone = m_deps.timeZone.value_or(QTimeZone::systemTimeZone());
    m_rows = std::make_unique<MacNoteRowsModel>(m_home, rowInputs);
    m_listPlayer = m_deps.playback ? std::make_unique<MacNoteAudioPlayer>(*m_deps.playback)
                                   : std::make_unique<MacNoteAudioPlayer>();
    connect(m_listPlayer.get(), &MacNoteAudioPlayer::isPlayingChanged, this, &MacRootViewModel::changed);
    // A network manager made here belongs to m_ownNetwork; one passed in stays the caller's and is
    // only borrowed.
    QNetworkAccessManager *network = m_deps.network;
    if (!network) {
        m_ownNetwork = std::make_unique<QNetworkAccessManager>();
        network = m_ownNetwork.get();
    }
    MacAttachmentDownloadOptions downloads = m_deps.attachmentDownloads;
    if (downloads.folder.isEmpty()) {
        downloads.folder = QDir(Paths::tempDir()).filePath(QStringLiteral("CorvaneAttachments"));
    }
    m_downloader = std::make_unique<MacAttachmentDownloader>(*network, downloads);
    // Hooked to every `changed`, so playback stops however the list screen is left, be it by a new
    // destination, an opened note or a load error.
    connect(this, &MacRootViewModel::changed, this, &MacRootViewModel::stopPlaybackOffList);
    m_toastTimer = std::make_unique<MacTrashUndoTimer>(sleeper);
    connect(m_toastTimer.get(), &MacTrashUndoTimer::dismissed, this, &MacRootViewModel::dismissUndo);

    connect(&m_home, &MacHomeViewModel::selectionChanged, this, &MacRootViewModel::destinationChanged);
    connect(&m_home, &MacHomeViewModel::recentlyTrashedChanged, this, &MacRootViewModel::updateToast);
    // Only the step to an expired session ends it; `changed` goes out in both directions, because
    // recordEnabled depends on this state.
    connect(&m_home, &MacHomeViewModel::sessionExpiredChanged, this, [this] {
        if (m_home.sessionExpired() && m_deps.endExpiredSession) {
            m_deps.endExpiredSession();
        }
        Q_EMIT changed();
    });
    // These signals need no work of their own here. The getters read the home model each time and
    // keep no copy, so passing the signals on as `changed` is enough.
    for (auto signal : {&MacHomeViewModel::hasLoadedChanged, &MacHomeViewModel::loadErrorChanged,
                        &MacHomeViewModel::syncErrorChanged, &MacHomeViewModel::actionErrorChanged,
                        &MacHomeViewModel::isRefreshingChanged, &MacHomeViewModel::isMutatingChanged,
                        &MacHomeViewModel::derivedChanged, &MacHomeViewModel::searchTextChanged,
                        &MacHomeViewModel::notesChanged}) {
        connect(&m_home, signal, this, &MacRootViewModel::changed);
    }
    AppNotices &notices = m_deps.notices ? *m_deps.notices : AppNotices::instance();
    notices.observe(AppNotices::OpenTrashRequested, this, [this](const QVariantMap &) {
        openTrashRequested();
    });
    connect(m_routes, &MacRouteRegistry::changed, this, &MacRootViewModel::changed);
    // Connected by name, so a renamed signal or slot shows up as a warning at run time and not as
    // a compile error; banner() reads isOnline by name in the same way.
    connect(m_deps.connectivity, SIGNAL(isOnlineChanged(bool)), this, SLOT(onlineChanged(bool)));
}

// Coming back online fetches what was missed meanwhile. Going offline emits only `changed`, which
// brings up the offline banner.
void MacRootViewModel::onlineChanged(bool online) {
    if (online) {
        m_home.requestRefresh();
    }
    Q_EMIT changed();
}

MacRootViewModel::~MacRootViewModel() {
    // Unloading the player can raise isPlayingChanged and through it `changed`. Cutting this
    // connection first keeps stopPlaybackOffList from running on an object that is being torn
    // down.
    disconnect(this, &MacRootViewModel::changed, this, &MacRootViewModel::stopPlaybackOffList);
    m_listPlayer->unload();
}

// ---- derived ------------------------------------------------------------------

QString MacRootViewModel::detailRoute() const {
    // The order of the checks is the rule. Dictations and Ask AI win even over an open note, and
    // an open note wins over loading and errors, so a failed load does not close it. Tasks and the
    // dashboard come last: Kind::tasks with a load error gives "loadError", not "tasks".
    const Kind kind = kindOf(m_home);
    if (kind == Kind::dictations) {
        return QStringLiteral("dictations");
    }
    if (kind == Kind::askAI) {
        return QStringLiteral("askAI");
    }
    if (!m_path.isEmpty()) {
        return QStringLiteral("note");
    }
    if (!m_home.hasLoaded()) {
        return QStringLiteral("loading");
    }
    if (m_home.loadError()) {
        return QStringLiteral("loadError");
    }
    if (kind == Kind::tasks) {
        return QStringLiteral("tasks");
    }
    if (m_home.showsDashboard()) {
        return m_home.showsWelcome() ? QStringLiteral("welcome") : QStringLiteral("homeDashboard");
    }
    return QStringLiteral("noteList");
}

QUrl MacRootViewModel::detailComponent() const {
    return m_routes->component(detailRoute());
}

QString MacRootViewModel::detailRouteName() const {
    return MacRouteRegistry::displayName(detailRoute());
}

// True for a route that has no registered component, except loading, loadError and noteList, which
// give false whether or not one is registered.
bool MacRootViewModel::showsRouteEmptyState() const {
    const QString route = detailRoute();
    if (route == QLatin1String("loading") || route == QLatin1String("loadError")) {
        return false;
    }
    return detailComponent().isEmpty() && route != QLatin1String("noteList");
}

QString MacRootViewModel::title() const {
    if (!m_path.isEmpty()) {
        return L10n::text(QStringLiteral("noteDetails.tabs.note"));
    }
    return m_home.destinationTitle();
}

// The stack entry only guards its note, so this gives null once the note is deleted, even while
// the entry is still on the stack.
QObject *MacRootViewModel::currentNote() const {
    return m_path.isEmpty() ? nullptr : m_path.last().note.data();
}

QString MacRootViewModel::currentInspector() const {
    if (m_path.isEmpty() || !m_path.last().inspector) {
        return QString();
    }
    return inspectorRawValue(*m_path.last().inspector);
}

bool MacRootViewModel::showsSearch() const {
    const Kind kind = kindOf(m_home);
    return kind != Kind::dictations && kind != Kind::askAI;
}

QString MacRootViewModel::searchPrompt() const {
    if (kindOf(m_home) == Kind::tasks) {
        return L10n::text(QStringLiteral("mac.home.search.tasks"), QStringLiteral("Search tasks"));
    }
    return L10n::text(QStringLiteral("mac.home.search.notes"), QStringLiteral("Search notes"));
}

QString MacRootViewModel::banner() const {
    // Being offline hides a sync error: when both hold, the result is "offline". An empty string
    // means no banner.
    if (!m_deps.connectivity->property("isOnline").toBool()) {
        return QStringLiteral("offline");
    }
    return m_home.syncError() ? QStringLiteral("syncError") : QString();
}

bool MacRootViewModel::retryEnabled() const {
    return !m_home.isRefreshing() && !m_home.isMutating();
}

bool MacRootViewModel::recordEnabled() const {
    return !m_home.sessionExpired();
}

// This method, emptyMessage and emptySymbol branch alike: a search text comes first, then the kind
// of destination. A new case belongs in all three, or the empty screen mixes the title of one
// state with the message or symbol of another.
QString MacRootViewModel::emptyTitle() const {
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
        // The tag's name fills the %@, so with the English default a tag called Work reads: No
        // notes tagged “Work”.
        return L10n::formatWithDefault(QStringLiteral("mac.home.empty.tag.title"),
                                       QStringLiteral("No notes tagged “%@”"), m_home.selectionTagName());
    default:
        return L10n::text(QStringLiteral("mac.home.empty.default.title"), QStringLiteral("No notes here yet"));
    }
}

QString MacRootViewModel::emptyMessage() const {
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

QString MacRootViewModel::emptySymbol() const {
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

// Has to match the condition in updateToast, which runs the countdown; otherwise a toast could
// show with no timer to end it.
bool MacRootViewModel::toastVisible() const {
    return m_home.recentlyTrashed() != nullptr && m_path.isEmpty();
}

QString MacRootViewModel::toastNoteID() const {
    return m_toastNoteID ? m_toastNoteID->toString(QUuid::WithoutBraces) : QString();
}

bool MacRootViewModel::toastHovering() const {
    return m_toastTimer->isHovering();
}

void MacRootViewModel::setToastHovering(bool hovering) {
    // Ignoring an unchanged value keeps a view that writes back what it has just read from looping
    // through `changed`.
    if (hovering != m_toastTimer->isHovering()) {
        m_toastTimer->setHovering(hovering);
        Q_EMIT changed();
    }
}

bool MacRootViewModel::actionErrorVisible() const {
    return m_home.actionError().has_value();
}

QUrl MacRootViewModel::sheetComponent() const {
    return m_sheet.isEmpty() ? QUrl() : m_routes->component(m_sheet);
}

QString MacRootViewModel::sheetName() const {
    return m_sheet.isEmpty() ? QString() : MacRouteRegistry::displayName(m_sheet);
}

QVariantMap MacRootViewModel::texts() const {
    // The keys are plain ASCII, but the English texts hold characters such as ’ and …, which
    // fromLatin1 would garble; hence fromUtf8 for them.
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

QString MacRootViewModel::listTitle() const {
    if (!m_home.searchText().isEmpty()) {
        return L10n::text("mac.home.searchResults", "Search results");
    }
    return m_home.destinationTitle();
}

bool MacRootViewModel::showsTrashHeader() const {
    return kindOf(m_home) == Kind::trash && m_home.searchText().isEmpty();
}

// A search hides this button together with the header: the list then holds only the matches, while
// requestEmptyTrash is called without any filter.
bool MacRootViewModel::showsEmptyTrash() const {
    return showsTrashHeader() && !m_home.notes().isEmpty();
}

// The common gate for loading more, restoring and, through menuState, the note menus: a running
// refresh or change holds them all back.
bool MacRootViewModel::listActionsEnabled() const {
    return !m_home.isRefreshing() && !m_home.isMutating();
}

bool MacRootViewModel::showsLoadMore() const {
    return !m_home.notes().isEmpty() && m_home.canLoadMore();
}

bool MacRootViewModel::showsEmptyAction() const {
    const Kind kind = kindOf(m_home);
    // Pinned, trash and tag lists fill when existing notes are marked or moved, so an offer to
    // create a note would not help there.
    return m_home.searchText().isEmpty() && kind != Kind::pinned && kind != Kind::trash && kind != Kind::tag;
}

bool MacRootViewModel::showsListEmptyState() const {
    return m_home.notes().isEmpty();
}

bool MacRootViewModel::isSaving() const {
    return m_home.isMutating();
}

QString MacRootViewModel::playingNoteIDText() const {
    return m_playingNoteID ? m_playingNoteID->toString(QUuid::WithoutBraces) : QString();
}

QObject *MacRootViewModel::attachmentPreview() const {
    return m_attachmentPreview.get();
}

QString MacRootViewModel::noteShareText(const Note &note) {
    return MacNoteShareModel::shareText(note);
}

void MacRootViewModel::loadMoreNotes() {
    if (listActionsEnabled()) {
        m_home.reloadFromLibrary(true, false);
    }
}

void MacRootViewModel::scrollPhaseChanged(bool scrolling) {
    // Emits only when scrolling starts or stops, so repeated reports of the same phase do not make
    // the views read everything again.
    if (m_isScrollingList != scrolling) {
        m_isScrollingList = scrolling;
        Q_EMIT changed();
    }
}

void MacRootViewModel::restoreNote(QObject *note) {
    if (listActionsEnabled()) {
        m_home.requestRestore(note);
    }
}

MacUploadProgress &MacRootViewModel::uploads() const {
    return m_deps.uploads ? *m_deps.uploads : MacUploadProgress::shared();
}

void MacRootViewModel::retryUpload(QObject *note) {
    m_home.requestRetryUpload(note);
}

// Collects the state afresh on each call. noteMenu and runNoteAction both use it, so the menu on
// show and the check of a chosen action follow the same rules.
MacNoteMenu::State MacRootViewModel::menuState(const Note &note) const {
    MacNoteMenu::State state;
    state.busy = !listActionsEnabled();
    state.unlockedNoteID = m_home.unlockedNoteID();
    state.tags = m_home.tags();
    state.tagsEnabled = m_home.tagsEnabled();
    state.regenerating = m_home.isRegenerating(&note);
    return state;
}

QVariantList MacRootViewModel::noteMenu(QObject *object) const {
    auto *note = qobject_cast<Note *>(object);
    return note ? MacNoteMenu::toVariant(MacNoteMenu::entries(*note, menuState(*note))) : QVariantList();
}

// Builds the menu again when the action arrives, because the note or the busy state may have
// changed while the menu was open. An action that is no longer offered is dropped without a
// message.
void MacRootViewModel::runNoteAction(QObject *object, const QString &action, qint64 tagID) {
    auto *note = qobject_cast<Note *>(object);
    if (!note) {
        return;
    }
    // Only what the note's menu offers right now, and only while it is enabled.
    const QList<MacNoteMenu::Entry> entries = MacNoteMenu::entries(*note, menuState(*note));
    // A lambda cannot name itself in its own body, so it receives itself as `self` to descend into
    // submenus. A disabled submenu is skipped whole, which also rules out the entries inside it.
    const auto offered = [&](const QList<MacNoteMenu::Entry> &list, const auto &self) -> bool {
        for (const MacNoteMenu::Entry &entry : list) {
            if (!entry.enabled) {
                continue;
            }
            if (entry.kind == MacNoteMenu::Entry::Kind::submenu && self(entry.items, self)) {
                return true;
            }
            // Only "tag" compares the id: "tag" with id 5 needs the entry for tag 5, while for
            // "share" the tagID is ignored.
            if (entry.kind == MacNoteMenu::Entry::Kind::action && entry.action == action &&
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
        // Opens the note with its crafts panel; open() turns the text back into the inspector, so
        // both conversions must use the same words.
        open(note, inspectorRawValue(MacNoteInspector::crafts));
    } else if (action == QLatin1String("unlock")) {
        open(note);
    } else if (action == QLatin1String("tagNone") || action == QLatin1String("tag")) {
        // "tagNone" leaves `tag` empty, and assignTag turns an empty tag into a change that clears
        // the note's tag.
        std::optional<TagItem> tag;
        for (const TagItem &item : m_home.tags()) {
            if (action == QLatin1String("tag") && item.id == tagID) {
                tag = item;
            }
        }
        // Nobody waits for the result. A QCoro task starts at once and runs on after its task
        // object is gone, which the other request wrappers here rely on too.
        auto assigning = assignTag(note, tag);
        Q_UNUSED(assigning);
    } else if (action == QLatin1String("copyText")) {
        copyNoteText(*note);
    } else if (action == QLatin1String("share")) {
        // Percent-encoding turns an & in the note into %26, so it cannot end the body and begin
        // another mail field. The encoded bytes are ASCII, so fromLatin1 loses nothing.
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
        // Only asks the question; the deletion waits for confirmPermanentDelete.
        askPermanentDelete(note);
    }
}

void MacRootViewModel::copyNoteText(const Note &note) {
    const QString text = noteShareText(note);
    if (m_deps.copyText) {
        m_deps.copyText(text);
    } else if (QClipboard *clipboard = QGuiApplication::clipboard()) {
        clipboard->clear();
        clipboard->setText(text);
    }
}

QCoro::Task<bool> MacRootViewModel::assignTag(Note *note, std::optional<TagItem> tag) {
    QPointer<MacRootViewModel> self(this);
    if (!note || !m_home.isOpen(note)) {
        co_return false;
    }
    // Checked again here because the method can be called without going through the note menu's
    // check. Nothing is changed and false is returned.
    if (m_home.isRefreshing() || m_home.isMutating() || m_home.sessionExpired()) {
        co_return false;
    }
    // updateNote takes title and text along with the tag, so the current ones are passed back
    // unchanged.
    const QString title = note->title();
    const QString text = note->text();
    auto change = tag ? MacHomeViewModel::TagChange::set(*tag) : MacHomeViewModel::TagChange::clear();
    auto updating = m_home.updateNote(note, title, text, change);
    const bool changed = co_await std::move(updating);
    // This object may have been destroyed during the wait, so `self` is tested before any member
    // is touched and used for all access afterwards.
    if (!self) {
        co_return false;
    }
    // Reloads whether or not the update reported a change, so the list matches the library in
    // either case.
    self->m_home.reloadFromLibrary(false, false);
    co_return changed;
}

bool MacRootViewModel::isPlayingInList(QObject *object) const {
    auto *note = qobject_cast<Note *>(object);
    // The id alone is not enough: it stays set while the note is paused.
    return note && m_playingNoteID == note->id() && m_listPlayer->isPlaying();
}

void MacRootViewModel::toggleListPlayback(QObject *object) {
    auto *note = qobject_cast<Note *>(object);
    if (!note) {
        return;
    }
    // A different note is loaded first. If the player has nothing to play for it, the id becomes
    // empty, the second test fails and nothing starts. The note already loaded skips this step and
    // is just toggled between playing and paused.
    if (m_playingNoteID != note->id()) {
        m_listPlayer->load(note);
        m_playingNoteID = m_listPlayer->isAvailable() ? std::optional<QUuid>(note->id()) : std::nullopt;
    }
    if (m_playingNoteID == note->id()) {
        m_listPlayer->togglePlayback();
    }
    Q_EMIT changed();
}

void MacRootViewModel::stopListPlayback() {
    m_listPlayer->unload();
    // Emitting only when an id was set ends the round trip: `changed` calls stopPlaybackOffList,
    // which may come back here, but the id is empty by then.
    if (m_playingNoteID) {
        m_playingNoteID.reset();
        Q_EMIT changed();
    }
}

void MacRootViewModel::stopPlaybackOffList() {
    if (!m_playingNoteID && !m_listPlayer->isAvailable()) {
        return;
    }
    // Playback may go on over the list, the dashboard and the welcome screen. Opening a note turns
    // the route into "note" and stops it.
    const QString route = detailRoute();
    if (route != QLatin1String("noteList") && route != QLatin1String("homeDashboard") &&
        route != QLatin1String("welcome")) {
        stopListPlayback();
    }
}

// ---- attachments ----------------------------------------------------------------------

QCoro::Task<void> MacRootViewModel::openAttachment(NoteAttachment *attachment) {
    QPointer<MacRootViewModel> self(this);
    if (!attachment) {
        co_return;
    }
    // Copied before the wait, because the attachment or its note may be deleted while the download
    // runs.
    const QUuid id = attachment->id();
    const QUuid noteID = attachment->note() ? attachment->note()->id() : QUuid();
    const QString fileName = attachment->fileName();
    // Remembered from before the fetch: afterwards a local copy would exist, and asking again
    // would leave the loading mark in place.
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
    } catch (const MacAttachmentDownloadError &error) {
        failure = error.kind() == MacAttachmentDownloadError::Kind::invalidUrl
                      ? L10n::text("mac.home.attachment.urlUnavailable", "The attachment URL is unavailable.")
                      : error.localizedDescription();
    } catch (const AppError &error) {
        failure = error.localizedDescription();
    }
    // The download may outlast the window, so this test comes before the rows, the error or the
    // preview are touched.
    if (!self) {
        co_return;
    }
    if (downloads) {
        self->m_rows->setAttachmentLoading(noteID, id, false);
    }
    // A failure sets only the error text and leaves a preview that is already open as it is.
    if (failure) {
        self->m_attachmentError = failure;
    } else if (path) {
        if (self->m_attachmentPreview) {
            // Released before it is replaced, since assigning to the unique_ptr would delete the
            // old model at once while a view may still be bound to it.
            self->m_attachmentPreview.release()->deleteLater();
        }
        self->m_attachmentPreview =
            std::make_unique<MacAttachmentPreviewModel>(*path, fileName, self->m_deps.revealFile);
    }
    Q_EMIT self->changed();
}

void MacRootViewModel::requestOpenAttachment(QObject *attachment) {
    // An object that is not an attachment is cast to null, which openAttachment ignores.
    auto opening = openAttachment(qobject_cast<NoteAttachment *>(attachment));
    Q_UNUSED(opening);
}

void MacRootViewModel::showAttachmentPreview(const QString &path, const QString &title) {
    if (path.isEmpty()) {
        return;
    }
    if (m_attachmentPreview) {
        m_attachmentPreview.release()->deleteLater();
    }
    m_attachmentPreview = std::make_unique<MacAttachmentPreviewModel>(path, title, m_deps.revealFile);
    Q_EMIT changed();
}

void MacRootViewModel::closeAttachmentPreview() {
    if (m_attachmentPreview) {
        // The closing preview may still read it until the event loop runs.
        m_attachmentPreview.release()->deleteLater();
        Q_EMIT changed();
    }
}

void MacRootViewModel::dismissAttachmentError() {
    if (m_attachmentError) {
        m_attachmentError.reset();
        Q_EMIT changed();
    }
}

// ---- dropped files ----------------------------------------------------------------------

bool MacRootViewModel::isAudio(const QUrl &url) {
    // Only the name is examined, so the check works during a drag without opening the file. mp4
    // and webm must be listed, because the MIME types found for those names are video and the
    // second test would refuse them.
    static const QStringList suffixes{QStringLiteral("m4a"),  QStringLiteral("mp3"),  QStringLiteral("wav"),
                                      QStringLiteral("aac"),  QStringLiteral("flac"), QStringLiteral("ogg"),
                                      QStringLiteral("oga"),  QStringLiteral("opus"), QStringLiteral("aif"),
                                      QStringLiteral("aiff"), QStringLiteral("caf"),  QStringLiteral("webm"),
                                      QStringLiteral("mp4")};
    if (!url.isValid() || url.path().isEmpty()) {
        return false;
    }
    const QString name = url.fileName();
    // Only the last suffix counts and its case does not, so Talk.v2.MP3 is accepted.
    if (suffixes.contains(QFileInfo(name).suffix().toLower())) {
        return true;
    }
    const QMimeType type = QMimeDatabase().mimeTypeForFile(name, QMimeDatabase::MatchExtension);
    return type.name().startsWith(QLatin1String("audio/"));
}

// The first audio item wins and the rest are ignored: notes.txt, a.mp3, b.wav gives a.mp3.
std::optional<QUrl> MacRootViewModel::droppedAudio(const QList<QUrl> &urls) {
    for (const QUrl &url : urls) {
        if (isAudio(url)) {
            return url;
        }
    }
    return std::nullopt;
}

// The result tells the caller whether the drag holds audio. Repeated calls for the same drag emit
// nothing more, because only a change of the highlight is announced.
bool MacRootViewModel::dragEntered(const QList<QUrl> &urls) {
    const bool audio = droppedAudio(urls).has_value();
    if (m_dropTargeted != audio) {
        m_dropTargeted = audio;
        Q_EMIT changed();
    }
    return audio;
}

void MacRootViewModel::dragExited() {
    if (m_dropTargeted) {
        m_dropTargeted = false;
        Q_EMIT changed();
    }
}

bool MacRootViewModel::dropFiles(const QList<QUrl> &urls) {
    // Comes first so that the highlight goes away even when the drop is refused.
    dragExited();
    const std::optional<QUrl> audio = droppedAudio(urls);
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

void MacRootViewModel::appeared() {
    // Only the first call counts, so a window shown again neither records the screen twice nor
    // starts the home model again.
    if (m_appeared) {
        return;
    }
    m_appeared = true;
    // Called by hand, because the starting destination would otherwise go unrecorded until the
    // selection first changes.
    destinationChanged();
    m_home.startOnce();
}

void MacRootViewModel::windowActiveChanged(bool active) {
    if (active) {
        m_home.requestRefresh();
    } else {
        // Leaving the window drops the unlocked note, so an unlock does not outlast the time the
        // window is active.
        m_home.clearUnlockedNote();
    }
}

void MacRootViewModel::select(int kind, const QString &tagName) {
    // The number is cast without a range check, so callers must pass the value of a
    // MacHomeDestination::Kind enumerator.
    m_home.selectDestination(static_cast<Kind>(kind), tagName);
}

void MacRootViewModel::openTrashRequested() {
    m_home.setSelection(MacHomeDestination(Kind::trash));
}

void MacRootViewModel::destinationChanged() {
    // The stack is emptied before the screen is recorded and `changed` goes out, so views that
    // read the route get the new destination's screen and not the old note. Emptying it does not
    // withdraw the undo offer.
    setPath({});
    const MacDestinationScreen screen = MacDestinationScreen::of(m_home.selection());
    recordScreen(screen.name, screen.filter ? std::optional<QVariantMap>(QVariantMap{
                                                  {QStringLiteral("filter"), *screen.filter}})
                                            : std::nullopt);
    Q_EMIT changed();
}

void MacRootViewModel::recordScreen(const QString &name, const std::optional<QVariantMap> &properties) {
    if (m_deps.screen) {
        m_deps.screen(name, properties);
    }
}

// ---- the note stack ----------------------------------------------------------------

void MacRootViewModel::setPath(QList<MacNoteRoute> path) {
    const std::optional<QUuid> oldTop = m_path.isEmpty() ? std::nullopt : std::optional(m_path.last().noteID);
    const bool same = path == m_path;
    m_path = std::move(path);
    const std::optional<QUuid> newTop = m_path.isEmpty() ? std::nullopt : std::optional(m_path.last().noteID);
    // Going from [A] to [A, B] withdraws the offer, and so does going back from [A, B] to [A],
    // since another note is then on top. Going from [A] to an empty stack keeps it, so a note
    // trashed from its own screen can still be undone.
    if (newTop && newTop != oldTop) {
        // A note screen came on top: the undo offer is withdrawn.
        m_home.forgetRecentlyTrashed();
    }
    // Runs after the stack is stored and the offer is perhaps withdrawn, because it reads both.
    updateToast();
    if (!same) {
        Q_EMIT changed();
    }
}

QCoro::Task<void> MacRootViewModel::openNote(Note *note, std::optional<MacNoteInspector> inspector) {
    QPointer<MacRootViewModel> self(this);
    QPointer<Note> held(note);
    if (!note) {
        co_return;
    }
    auto opening = m_home.openNote(note);
    const bool opened = co_await std::move(opening);
    // The note or this object may be gone after the wait, or the home model may have declined to
    // open the note; in each case the stack stays as it was.
    if (!self || !held || !opened) {
        co_return;
    }
    // Replaces the whole stack with this one note, so going back leads to the list and not to a
    // note opened earlier.
    self->setPath({MacNoteRoute::to(held, inspector)});
}

void MacRootViewModel::open(QObject *note, const QString &inspector) {
    // Any text other than "crafts" or "askAI", the empty one included, opens the note without a
    // side panel.
    auto opening = openNote(qobject_cast<Note *>(note), inspectorFromRawValue(inspector));
    Q_UNUSED(opening);
}

void MacRootViewModel::back() {
    if (!m_path.isEmpty()) {
        QList<MacNoteRoute> path = m_path;
        path.removeLast();
        setPath(std::move(path));
    }
}

void MacRootViewModel::backFrom(QObject *object) {
    auto *note = qobject_cast<Note *>(object);
    if (!note) {
        return;
    }
    const QUuid id = note->id();
    QList<MacNoteRoute> path = m_path;
    // Removes the note's entries wherever they are, so a screen that closes late does not take
    // away another note that has come on top of it meanwhile.
    path.removeIf([&](const MacNoteRoute &route) { return route.noteID == id; });
    if (path.size() != m_path.size()) {
        setPath(std::move(path));
    }
}

// Needs at least one row, so an empty list that reports its end at once does not start loading.
// Unlike loadMoreNotes, it makes no busy check of its own.
void MacRootViewModel::listEndReached() {
    if (m_home.canLoadMore() && !m_home.notes().isEmpty()) {
        m_home.loadMore();
    }
}

void MacRootViewModel::openSource(QObject *object) {
    auto *note = qobject_cast<Note *>(object);
    if (!note) {
        return;
    }
    QList<MacNoteRoute> path = m_path;
    if (path.isEmpty()) {
        path.append(MacNoteRoute::to(note));
    } else {
        // Swaps the top entry instead of adding one: [A, B] becomes [A, source], so going back
        // leads to A and not to B.
        path.last() = MacNoteRoute::to(note);
    }
    setPath(std::move(path));
}

QCoro::Task<void> MacRootViewModel::trashFromDetail(Note *note) {
    QPointer<MacRootViewModel> self(this);
    QPointer<Note> held(note);
    if (!note) {
        co_return;
    }
    auto trashing = m_home.moveToTrash(note);
    co_await std::move(trashing);
    // The move may have failed, and an unset trashed flag counts as not trashed, so the note's
    // screen stays open unless the note really is in the trash.
    if (!self || !held || !held->isTrashed().value_or(false)) {
        co_return;
    }
    const QUuid id = held->id();
    // Stored before back(), so that undoTrash knows this note was trashed from its own screen and
    // opens it again.
    self->m_reopenAfterUndoID = id;
    // Another note may have been opened during the wait; that one must not be popped.
    if (!self->m_path.isEmpty() && self->m_path.last().noteID == id) {
        self->back();
    }
}

void MacRootViewModel::requestTrashFromDetail(QObject *note) {
    auto trashing = trashFromDetail(qobject_cast<Note *>(note));
    Q_UNUSED(trashing);
}

// ---- the toast ----------------------------------------------------------------------

void MacRootViewModel::updateToast() {
    // Keeps the timer in step with the toast. The same id returns early, so the many calls from
    // setPath do not restart a running countdown; another id starts it anew, and an open note or a
    // withdrawn offer stops it.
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

QCoro::Task<void> MacRootViewModel::undoTrash() {
    QPointer<MacRootViewModel> self(this);
    Note *trashed = m_home.recentlyTrashed();
    // Worked out before the wait, because undoing may clear recentlyTrashed. A note trashed from
    // the list has another id than m_reopenAfterUndoID and is restored without being opened.
    const bool reopen = trashed && m_reopenAfterUndoID == trashed->id();
    auto undoing = m_home.undoTrash();
    Note *restored = co_await std::move(undoing);
    if (!self || !restored || !reopen) {
        co_return;
    }
    self->setPath({MacNoteRoute::to(restored)});
}

void MacRootViewModel::requestUndoTrash() {
    auto undoing = undoTrash();
    Q_UNUSED(undoing);
}

void MacRootViewModel::dismissUndo(const QUuid &noteID) {
    Note *trashed = m_home.recentlyTrashed();
    // A timeout meant for an earlier note must not withdraw the offer for one trashed since, so
    // the ids have to match.
    if (trashed && trashed->id() == noteID) {
        m_home.forgetRecentlyTrashed();
    }
}

// ---- banners, alerts and sheets --------------------------------------------------------

void MacRootViewModel::retry() {
    if (retryEnabled()) {
        m_home.requestRefresh();
    }
}

void MacRootViewModel::tryAgain() {
    m_home.reloadFromLibrary(false, false);
}

void MacRootViewModel::dismissActionError() {
    m_home.clearActionError();
}

void MacRootViewModel::askPermanentDelete(QObject *trashedNote) {
    m_permanentDeleteNote = qobject_cast<Note *>(trashedNote);
    Q_EMIT changed();
}

void MacRootViewModel::deleteFromList(QObject *object) {
    auto *note = qobject_cast<Note *>(object);
    if (!note) {
        return;
    }
    // An unset trashed flag counts as not trashed, so in doubt the note goes to the trash, which
    // can be undone, and not to the question about permanent deletion.
    if (note->isTrashed().value_or(false)) {
        askPermanentDelete(note);
    } else {
        m_home.requestMoveToTrash(note);
    }
}

void MacRootViewModel::confirmPermanentDelete() {
    // The note may be deleted while the question is open; the guarded pointer is then null and
    // confirming only closes the question.
    if (Note *note = m_permanentDeleteNote.data()) {
        m_home.requestDeletePermanently(note);
    }
    m_permanentDeleteNote.clear();
    Q_EMIT changed();
}

void MacRootViewModel::cancelPermanentDelete() {
    m_permanentDeleteNote.clear();
    Q_EMIT changed();
}

void MacRootViewModel::askEmptyTrash() {
    m_confirmEmptyTrash = true;
    Q_EMIT changed();
}

void MacRootViewModel::confirmEmptyTrash() {
    // Cleared before the request, so that signals raised while it starts already find the question
    // closed.
    m_confirmEmptyTrash = false;
    m_home.requestEmptyTrash();
    Q_EMIT changed();
}

void MacRootViewModel::cancelEmptyTrash() {
    m_confirmEmptyTrash = false;
    Q_EMIT changed();
}

// Every sheet change goes through here. An empty `sheet` closes the current one: closeSheet passes
// two empty strings, so the old model is let go in the same way as when one sheet follows another.
void MacRootViewModel::present(const QString &sheet, const QString &screenName, const QVariantMap &arguments) {
    if (!sheet.isEmpty() && sheet == m_sheet) {
        // Already showing: its screen keeps the model it was made with.
        return;
    }
    if (m_sheetModel) {
        // The closing sheet may still read it until the event loop runs.
        m_sheetModel.release()->deleteLater();
    }
    m_sheet = sheet;
    // After the release above the model is null, and it stays null when the sheet is empty or no
    // factory was given.
    if (!sheet.isEmpty() && m_deps.sheetModel) {
        m_sheetModel = m_deps.sheetModel(sheet, arguments);
    }
    // Reached only when the sheet was not already showing, so asking for it twice records one
    // screen. showPhoneApp passes no name and records nothing.
    if (!screenName.isEmpty()) {
        recordScreen(screenName);
    }
    Q_EMIT changed();
}

void MacRootViewModel::newNote() {
    present(QStringLiteral("noteEditor"), QStringLiteral("CreateNote"));
}

void MacRootViewModel::record() {
    if (recordEnabled()) {
        present(QStringLiteral("capture"), QStringLiteral("RecordVoiceNote"));
    }
}

void MacRootViewModel::importAudio() {
    // Without a file chooser the sheet opens at once and has no path argument; with one, it opens
    // only after a file is picked.
    if (!m_deps.chooseAudioFile) {
        present(QStringLiteral("audioImport"), QStringLiteral("UploadAudio"));
        return;
    }
    m_deps.chooseAudioFile([guard = QPointer<MacRootViewModel>(this)](const QString &path) {
        // The chooser may answer after this object is gone, and an empty path means that no file
        // was picked; neither opens a sheet.
        if (guard && !path.isEmpty()) {
            guard->present(QStringLiteral("audioImport"), QStringLiteral("UploadAudio"),
                           {{QStringLiteral("path"), path}});
        }
    });
}

void MacRootViewModel::showPhoneApp() {
    present(QStringLiteral("iPhoneApp"), QString());
}

void MacRootViewModel::closeSheet() {
    present(QString(), QString());
}

void MacRootViewModel::focusSearch() {
    // Dictations and Ask AI show no search field, so there is nothing to focus there.
    if (showsSearch()) {
        Q_EMIT searchFocusRequested();
    }
}
