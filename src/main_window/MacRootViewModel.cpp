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
#include "platform/async/Clock.h"
#include "platform/async/Sleeper.h"
#include "platform/core/AppNotices.h"

namespace {
using Kind = MacHomeDestination::Kind;

Kind kindOf(const MacHomeViewModel &home) {
    return home.selection() ? home.selection()->kind() : Kind::home;
}

std::optional<QString> cachedAskAISwitch() {
    const std::optional<ConfigList> config = ConfigService::shared().cachedConfig();
    return config ? config->askAiEnabled : std::nullopt;
}
} // namespace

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
    m_rows = std::make_unique<MacNoteRowsModel>(m_home);
    m_toastTimer = std::make_unique<MacTrashUndoTimer>(sleeper);
    connect(m_toastTimer.get(), &MacTrashUndoTimer::dismissed, this, &MacRootViewModel::dismissUndo);

    connect(&m_home, &MacHomeViewModel::selectionChanged, this, &MacRootViewModel::destinationChanged);
    connect(&m_home, &MacHomeViewModel::recentlyTrashedChanged, this, &MacRootViewModel::updateToast);
    connect(&m_home, &MacHomeViewModel::sessionExpiredChanged, this, [this] {
        if (m_home.sessionExpired() && m_deps.endExpiredSession) {
            m_deps.endExpiredSession();
        }
        Q_EMIT changed();
    });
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
    connect(m_deps.connectivity, SIGNAL(isOnlineChanged(bool)), this, SLOT(onlineChanged(bool)));
}

void MacRootViewModel::onlineChanged(bool online) {
    if (online) {
        m_home.requestRefresh();
    }
    Q_EMIT changed();
}

MacRootViewModel::~MacRootViewModel() = default;

// ---- derived ------------------------------------------------------------------

QString MacRootViewModel::detailRoute() const {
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
        return L10n::text(QStringLiteral("home.empty.starred.message"));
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
    };
}

// ---- the window ---------------------------------------------------------------

void MacRootViewModel::appeared() {
    if (m_appeared) {
        return;
    }
    m_appeared = true;
    destinationChanged();
    m_home.startOnce();
}

void MacRootViewModel::windowActiveChanged(bool active) {
    if (active) {
        m_home.requestRefresh();
    } else {
        m_home.clearUnlockedNote();
    }
}

void MacRootViewModel::select(int kind, const QString &tagName) {
    m_home.selectDestination(static_cast<Kind>(kind), tagName);
}

void MacRootViewModel::openTrashRequested() {
    m_home.setSelection(MacHomeDestination(Kind::trash));
}

void MacRootViewModel::destinationChanged() {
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
    if (newTop && newTop != oldTop) {
        // A note screen came on top: the undo offer is withdrawn.
        m_home.forgetRecentlyTrashed();
    }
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
    if (!self || !held || !opened) {
        co_return;
    }
    self->setPath({MacNoteRoute::to(held, inspector)});
}

void MacRootViewModel::open(QObject *note, const QString &inspector) {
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
    if (!self || !held || !held->isTrashed().value_or(false)) {
        co_return;
    }
    const QUuid id = held->id();
    self->m_reopenAfterUndoID = id;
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
    if (note->isTrashed().value_or(false)) {
        askPermanentDelete(note);
    } else {
        m_home.requestMoveToTrash(note);
    }
}

void MacRootViewModel::confirmPermanentDelete() {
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
    m_confirmEmptyTrash = false;
    m_home.requestEmptyTrash();
    Q_EMIT changed();
}

void MacRootViewModel::cancelEmptyTrash() {
    m_confirmEmptyTrash = false;
    Q_EMIT changed();
}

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
    if (!sheet.isEmpty() && m_deps.sheetModel) {
        m_sheetModel = m_deps.sheetModel(sheet, arguments);
    }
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
    if (!m_deps.chooseAudioFile) {
        present(QStringLiteral("audioImport"), QStringLiteral("UploadAudio"));
        return;
    }
    m_deps.chooseAudioFile([guard = QPointer<MacRootViewModel>(this)](const QString &path) {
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
    if (showsSearch()) {
        Q_EMIT searchFocusRequested();
    }
}
