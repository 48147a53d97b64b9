/*
 * Backs the page that shows and edits one note: it works out what the page may offer, holds the
 * typed title and text, and runs the header, menu, player keys, side pane, craft and delete flows.
 * Setup waits until both the home model and the note are known; appear() then reports and loads
 * the page, and leave() saves drafts and stops playback. Signals of the note, the home model and
 * the helpers are funnelled into changed(), which also raises layoutChanged() for the width
 * arrangement. Edits go to the draft keeper at once and are sent on after a pause in typing or
 * when a field loses focus. Slow work runs in coroutines that are mostly started and not awaited,
 * so those that touch the page after a wait first check that it still exists.
 */
#include "note/NoteScreenModel.h"

#include "home/AudioImportService.h"
#include "home/HomeViewModel.h"
#include "library/Craft.h"
#include "library/Note.h"
#include "library/wire/RegenerateType.h"
#include "note/NoteAudioPlayer.h"
#include "note/NoteDetailViewModel.h"
#include "note/NoteToolsViewModel.h"
#include "platform/async/LifetimeGuard.h"
#include "platform/async/Sleeper.h"
#include "platform/core/ShownText.h"
#include "platform/defaults/Defaults.h"
#include "platform/defaults/JsonFileDefaults.h"
#include "platform/store/StoreObjectWatcher.h"
#include "services/AnalyticsManager.h"
#include "services/ConfigService.h"
#include "services/L10n.h"
#include "study/StudyCraft.h"

#include <QLocale>
#include <QMetaMethod>
#include <QMetaProperty>
#include <cmath>

namespace {

// Built on first use and kept for the whole run. Pages made without explicit dependencies copy it
// in their constructor, so replacing it affects pages created afterwards and leaves existing ones
// as they are.
NoteScreenDependencies &screenDefaultDependencies() {
    static NoteScreenDependencies deps;
    return deps;
}

bool screenHasText(const std::optional<QString> &value) {
    return value && !value->isEmpty();
}

bool isBlank(const QString &text) {
    return text.trimmed().isEmpty();
}

// How long typing must pause before a draft is handed on; see debouncedSave.
constexpr std::chrono::milliseconds draftSaveDelay{700};
// With the attempt count below, waiting for a regenerated craft sleeps at most 8 × 3 s = 24 s,
// plus the time the refreshes take.
constexpr std::chrono::seconds craftPollInterval{3};
constexpr int craftPollAttempts = 8;
constexpr double seekStep = 15.0;

} // namespace

// Nothing is set up yet here: setHome and setRoot supply the inputs, and componentComplete then
// calls setUp.
NoteScreenModel::NoteScreenModel(QObject *parent) : QObject(parent), m_deps(screenDefaultDependencies()) {
    // Which header items show, and whether the pane is open, both feed arrangement(), so a change
    // of the page must also count as a change of the layout.
    connect(this, &NoteScreenModel::changed, this, &NoteScreenModel::layoutChanged);
}

NoteScreenModel::NoteScreenModel(HomeViewModel *home, Note *note, NoteScreenDependencies dependencies,
                                 QObject *parent)
    : QObject(parent), m_deps(std::move(dependencies)), m_home(home), m_note(note) {
    connect(this, &NoteScreenModel::changed, this, &NoteScreenModel::layoutChanged);
    setUp();
}

// The watch goes first, so that none of its callbacks, which capture this object, can run while
// the rest is torn down. The remaining steps apply to a page that was set up but not left; before
// setup there is no keeper or player to wind down, and after leave() the work is done already.
NoteScreenModel::~NoteScreenModel() {
    m_watch.reset();
    if (m_ready && !m_left) {
        // Gone without leave(): what was typed is still handed on.
        m_debounce.cancel();
        m_load.cancel();
        m_copyFeedback.cancel();
        if (m_keeper && m_keeper->draft(m_noteID)) {
            m_keeper->saveSoon(m_noteID);
        }
        if (m_player) {
            m_player->unload();
        }
    }
}

void NoteScreenModel::setDefaultDependencies(NoteScreenDependencies dependencies) {
    screenDefaultDependencies() = std::move(dependencies);
}

void NoteScreenModel::componentComplete() {
    setUp();
}

// The home model is fixed once setup has run, because the connections and the draft keeper are
// tied to it; later calls are ignored.
void NoteScreenModel::setHome(HomeViewModel *home) {
    if (m_ready || m_home == home) {
        return;
    }
    m_home = home;
    Q_EMIT inputsChanged();
    // What the page offers (readable, its tabs) is known once both the home
    // and the note are: the first layout must see it, not wait for setUp.
    Q_EMIT changed();
}

// The root is the object whose currentNote property names the note to show. Its backFrom and
// requestTrashFromDetail methods are connected later, in setUp.
void NoteScreenModel::setRoot(QObject *root) {
    // A page shows one note for its whole life; another note gets a new page.
    if (m_ready || m_root == root) {
        return;
    }
    m_root = root;
    // Taken now, as a bound note would be, so that the page's first bindings already see it.
    m_note = root ? qobject_cast<Note *>(root->property("currentNote").value<QObject *>()) : nullptr;
    Q_EMIT inputsChanged();
    Q_EMIT changed();
}

// Holds the pane to open once the details have loaded: loadNote reads it after its wait and acts
// on "askAI" and "crafts", ignoring other values.
void NoteScreenModel::setOpenInspectorOnAppear(const QString &inspector) {
    if (m_openInspectorOnAppear != inspector) {
        m_openInspectorOnAppear = inspector;
        Q_EMIT inputsChanged();
    }
}

// Runs its body once, as soon as both home and note are present; a call that comes too early
// returns without a trace and may be repeated. The order matters: defaults are filled in before
// the tab is read from them, and the player, detail and tools models exist before their signals
// are connected.
void NoteScreenModel::setUp() {
    if (m_ready || !m_home || !m_note) {
        return;
    }
    m_ready = true;
    if (QObject *root = m_root.data()) {
        // The root is also the context object of both connections, so they end when it is
        // destroyed and the captured pointer is not used after that. The methods are looked up by
        // name at run time, so renaming them on the root's side gives no compile error here.
        connect(this, &NoteScreenModel::backRequested, root, [root](QObject *note) {
            QMetaObject::invokeMethod(root, "backFrom", Q_ARG(QObject *, note));
        });
        connect(this, &NoteScreenModel::deleteRequested, root, [root](QObject *note) {
            QMetaObject::invokeMethod(root, "requestTrashFromDetail", Q_ARG(QObject *, note));
        });
    }
    // Dependencies left empty get the real services; whatever the caller supplied is kept.
    if (!m_deps.defaults) {
        m_deps.defaults = &JsonFileDefaults::standard();
    }
    if (!m_deps.sleeper) {
        m_deps.sleeper = &SystemSleeper::shared();
    }
    if (!m_deps.askAISwitch) {
        m_deps.askAISwitch = [] {
            const std::optional<ConfigList> config = ConfigService::shared().cachedConfig();
            return config ? config->askAiEnabled : std::nullopt;
        };
    }
    if (!m_deps.screen) {
        m_deps.screen = [](const QString &name, const std::optional<QVariantMap> &properties) {
            AnalyticsManager::shared().screen(name, properties);
        };
    }
    m_noteID = m_note->id();
    // The keeper is looked up through the home model, not created by the page, so an edit handed
    // to it does not depend on this page staying open.
    m_keeper = &NoteDraftKeeper::of(*m_home);
    m_player = m_deps.makePlayer ? m_deps.makePlayer() : std::make_unique<NoteAudioPlayer>();
    m_detail = std::make_unique<NoteDetailViewModel>();
    m_tools =
        m_deps.makeTools ? m_deps.makeTools(m_note) : std::make_unique<NoteToolsViewModel>(m_note.data());

    // The tab is chosen after the audio check, because a stored tab counts only if this kind of
    // note offers it.
    const bool audio = offers().hasAudio;
    m_selectedTab = rememberedTab(m_deps.defaults->string(tabKey(m_noteID)), audio);

    watchNote();
    connect(m_home, &HomeViewModel::unlockedNoteIDChanged, this, &NoteScreenModel::changed);
    connect(m_home, &HomeViewModel::isRefreshingChanged, this, &NoteScreenModel::changed);
    connect(m_home, &HomeViewModel::isMutatingChanged, this, &NoteScreenModel::changed);
    connect(m_home, &HomeViewModel::loadingDetailIDsChanged, this, &NoteScreenModel::changed);
    connect(m_home, &HomeViewModel::regeneratingNoteIDsChanged, this, &NoteScreenModel::changed);
    connect(m_player.get(), &NoteAudioPlayer::durationChanged, this, &NoteScreenModel::changed);
    connect(m_detail.get(), &NoteDetailViewModel::segmentsChanged, this, &NoteScreenModel::changed);
    connect(m_tools.get(), &NoteToolsViewModel::errorMessageChanged, this, &NoteScreenModel::changed);
    // The collapsed state is a stored setting without a note ID in its key, so a change made
    // elsewhere through the same defaults object must redraw this player too. Other keys are
    // ignored.
    connect(m_deps.defaults, &Defaults::changed, this, [this](const QString &key) {
        if (key == playerCollapsedKey) {
            Q_EMIT changed();
        }
    });
    // The keeper reports drafts of any note, so others are filtered out by ID. A field that has
    // the focus is left alone, since replacing its content would disturb typing.
    connect(m_keeper, &NoteDraftKeeper::draftChanged, this, [this](const QUuid &id) {
        if (id != m_noteID) {
            return;
        }
        // Once the backend has taken the edit, the fields without the focus show what it stored.
        if (m_note && !m_keeper->draft(id)) {
            if (!m_titleFocused) {
                setDraftTitle(m_note->title());
            }
            if (!m_textFocused) {
                setDraftText(m_note->text());
            }
        }
        updateDraftNotice();
    });
    // Assigned directly, without the setters, since all the signals are sent together below once
    // the state is complete. Any kept edit replaces these values later, in loadNote.
    m_draftTitle = m_note->title();
    m_draftText = m_note->text();
    m_draftUnsaved = m_keeper->isUnsaved(m_noteID);
    Q_EMIT inputsChanged();
    Q_EMIT changed();
    Q_EMIT draftTitleChanged();
    Q_EMIT draftTextReplaced();
    Q_EMIT draftNoticeChanged();
}

// Subscribes to the note in two ways: any change redraws the page, and four particular changes do
// extra work. The callbacks capture this page, so the watch must not outlive it; the destructor
// drops it first.
void NoteScreenModel::watchNote() {
    // Heard through the store, so that the note keeps nothing of the page.
    m_watch = std::make_unique<StoreObjectWatcher>(m_note.data());
    // Any change of the note redraws the page.
    m_watch->onAny([this] { Q_EMIT changed(); });
    m_watch->on(&Note::transcriptionJsonChanged, [this] {
        if (m_note) {
            m_detail->loadTranscript(m_note->transcriptionJson());
        }
    });
    // Its processing ended while it was shown: what only the details carry
    // (the transcript) is fetched now.
    m_watch->on(&Note::processingStatusChanged, [this] {
        // Before appear() nothing is fetched here, because loadNote asks for the details itself. A
        // missing status differs from the processing status and so also counts as ended.
        if (m_note && m_home && m_appeared && !m_left &&
            m_note->processingStatus() != std::optional<QString>(AudioImportService::processingStatus)) {
            auto details = m_home->loadDetails(m_note);
            Q_UNUSED(details);
        }
    });
    // A stored change reaches a field the user is not typing in and has no kept edit for.
    m_watch->on(&Note::titleChanged, [this] {
        // Two things hold back the stored title: the focus, and a kept draft in which the title
        // was edited. A draft that changed just the text does not block it.
        const auto kept = m_keeper->draft(m_noteID);
        if (m_note && !m_titleFocused && !(kept && kept->titleEdited)) {
            setDraftTitle(m_note->title());
        }
    });
    m_watch->on(&Note::textChanged, [this] {
        const auto kept = m_keeper->draft(m_noteID);
        if (m_note && !m_textFocused && !(kept && kept->textEdited)) {
            setDraftText(m_note->text());
        }
    });
}

// ---- rules -------------------------------------------------------------------------

NoteScreenModel::Offers NoteScreenModel::offersFor(const Note &note,
                                                   const std::optional<QUuid> &unlockedNoteID,
                                                   const std::optional<QString> &askAISwitch) {
    // Works from its arguments alone, so the rules can be applied to any note without a page. Any
    // one of three signs marks a note as audio: a positive length, a local path or a server
    // address. A locked note is readable while its own ID is the unlocked one; with no unlocked ID
    // the comparison is false. Text editability leaves the lock out, which is why textEditable()
    // tests both.
    Offers offers;
    offers.hasAudio =
        note.audioLength() > 0 || screenHasText(note.localAudioPath()) || screenHasText(note.serverAudioUrl());
    offers.isReadable = !note.isLocked().value_or(false) || unlockedNoteID == std::optional<QUuid>(note.id());
    offers.isTextEditable = !offers.hasAudio && !note.isTrashed().value_or(false);
    offers.isAskAIEnabled = askAIEnabled(askAISwitch);
    return offers;
}

bool NoteScreenModel::askAIEnabled(const std::optional<QString> &askAISwitch) {
    // Anything but "false", in any letter case, leaves the feature on: no value gives true,
    // "False" gives false, and "0" gives true.
    return !askAISwitch || askAISwitch->toLower() != QStringLiteral("false");
}

QList<NoteDetailTab::Value> NoteScreenModel::availableTabs(bool hasAudio) {
    using T = NoteDetailTab;
    // The order is what the user sees and what selectTabAt counts by. An audio note has a
    // transcript tab, placed after the summary, where a written note has its note tab first.
    if (hasAudio) {
        return {T::summary, T::transcript, T::crafts, T::tasks, T::attachments};
    }
    return {T::note, T::summary, T::crafts, T::tasks, T::attachments};
}

NoteDetailTab::Value NoteScreenModel::defaultTab(bool hasAudio) {
    return hasAudio ? NoteDetailTab::summary : NoteDetailTab::note;
}

// Falls back to the default tab when nothing is stored, when the stored name is unknown, or when
// it doesn't fit this kind of note. For example, a stored transcript tab on a note without audio
// gives the note tab.
NoteDetailTab::Value NoteScreenModel::rememberedTab(const std::optional<QString> &stored, bool hasAudio) {
    if (stored) {
        const auto tab = NoteDetailTab::fromRawValue(*stored);
        if (tab && availableTabs(hasAudio).contains(*tab)) {
            return *tab;
        }
    }
    return defaultTab(hasAudio);
}

QString NoteScreenModel::tabKey(const QUuid &noteID) {
    // The ID is written without braces and in upper case. This text is the key under which earlier
    // choices are stored, so another spelling would no longer find them.
    return QStringLiteral("mac.note.detail.tab.") + noteID.toString(QUuid::WithoutBraces).toUpper();
}

// Builds the menu for the note's present state. A locked note that isn't readable, trashed or
// waiting for upload gets unlock, a divider and moveToTrash. A readable trashed note gets the copy
// and regenerate entries, then restore and deletePermanently, without any lock entry.
// runMenuAction builds the same list again to decide what may run, so a condition changed here
// changes both.
QList<NoteScreenModel::MenuEntry> NoteScreenModel::menuFor(const Note &note, MenuState state) {
    const auto text = [](const char *key) {
        return L10n::text(QString::fromLatin1(key));
    };
    const auto action = [](QString name, QString title, const char *symbol, bool enabled = true,
                           bool destructive = false) {
        return MenuEntry{QStringLiteral("action"), std::move(name), std::move(title), QString::fromLatin1(symbol),
                         enabled, destructive};
    };
    const MenuEntry divider{QStringLiteral("divider"), {}, {}, {}, true, false};
    const bool trashed = note.isTrashed().value_or(false);
    const bool locked = note.isLocked().value_or(false);

    QList<MenuEntry> entries;
    // What the note says stays behind the lock until the owner authenticates.
    if (state.readable) {
        entries << action(QStringLiteral("copyText"), text("noteDetails.menu.copyText"), "doc.on.doc") << divider
                << action(QStringLiteral("regenerateTitle"), text("noteDetails.menu.regenerateTitle"), "text.cursor")
                << action(QStringLiteral("regenerateSummary"), text("noteDetails.menu.regenerateSummary"),
                          "text.quote")
                << divider;
    }
    if (!trashed) {
        if (!locked) {
            // While the home model is busy the lock entry stays visible but disabled, so the menu
            // keeps its shape; runMenuAction refuses disabled entries.
            entries << action(QStringLiteral("toggleLock"), text("noteDetails.menu.lock"), "lock", !state.busy);
        } else if (state.readable) {
            entries << action(QStringLiteral("toggleLock"), text("noteDetails.menu.unlock"), "lock.open",
                              !state.busy);
        } else {
            // Not unlocked in this run: authenticating opens the note.
            entries << action(QStringLiteral("unlock"), text("noteDetails.menu.unlock"), "lock.open");
        }
        entries << divider;
    }
    if (note.needsAudioUpload()) {
        entries << action(QStringLiteral("retryUpload"), text("noteDetails.uploadFailed.retryButton"),
                          "arrow.clockwise");
    }
    if (trashed) {
        entries << action(QStringLiteral("restore"), L10n::text("mac.common.restore", "Restore"),
                          "arrow.uturn.backward")
                << action(QStringLiteral("deletePermanently"),
                          L10n::text("mac.trash.deletePermanentlyEllipsis", "Delete Permanently…"), "trash", true,
                          true);
    } else {
        entries << action(QStringLiteral("moveToTrash"), text("noteDetails.menu.moveToTrash"), "trash", true, true);
    }
    return entries;
}

// Joins title, summary and text with a blank line between them and skips empty parts, so title "A"
// without a summary and with text "B" gives A, a blank line, then B. Parts made of spaces alone
// are kept.
QString NoteScreenModel::copyText(const Note &note) {
    QStringList parts;
    for (const QString &part : {note.title(), note.summary(), note.text()}) {
        if (!part.isEmpty()) {
            parts << part;
        }
    }
    return parts.join(QStringLiteral("\n\n"));
}

// ---- state -------------------------------------------------------------------------

NoteScreenModel::Offers NoteScreenModel::offers() const {
    // Before both inputs are present the page gets a default Offers value.
    if (!m_note || !m_home) {
        return {};
    }
    return offersFor(*m_note, m_home->unlockedNoteID(), m_deps.askAISwitch ? m_deps.askAISwitch() : std::nullopt);
}

bool NoteScreenModel::isTrashed() const {
    return m_note && m_note->isTrashed().value_or(false);
}

QVariantList NoteScreenModel::tabs() const {
    QVariantList list;
    if (!m_note) {
        return list;
    }
    const QList<NoteDetailTab::Value> offered = availableTabs(hasAudio());
    // The shortcut in the help text counts from 1 while selectTabAt takes positions from 0:
    // crafts, at index 2 of an audio note, is shown as Ctrl+3.
    for (int i = 0; i < offered.size(); ++i) {
        const NoteDetailTab::Value tab = offered.at(i);
        int count = 0;
        if (tab == NoteDetailTab::crafts && m_note->crafts()) {
            count = int(m_note->crafts()->size());
        } else if (tab == NoteDetailTab::tasks && m_note->tasks()) {
            count = int(m_note->tasks()->size());
        } else if (tab == NoteDetailTab::attachments && m_note->attachments()) {
            count = int(m_note->attachments()->size());
        }
        const QString title = NoteDetailTab::title(tab);
        list << QVariantMap{
            {QStringLiteral("tab"), int(tab)},
            {QStringLiteral("name"), NoteDetailTab::rawValue(tab)},
            {QStringLiteral("title"), title},
            {QStringLiteral("symbol"), NoteDetailTab::symbol(tab)},
            {QStringLiteral("count"), count},
            {QStringLiteral("countText"), count > 0 ? QString::number(count) : QString()},
            {QStringLiteral("selected"), tab == m_selectedTab},
            {QStringLiteral("help"),
             L10n::formatWithDefault(QStringLiteral("mac.noteDetails.tabHelp"),
                                     QStringLiteral("%@ (Ctrl+%lld)"), title, qint64(i + 1))},
        };
    }
    return list;
}

// Names the view to show. An editable note gets the editor even when it is empty; the empty view
// is for notes that can't be edited here.
QString NoteScreenModel::noteTabState() const {
    if (isTextEditable()) {
        return QStringLiteral("editor");
    }
    return m_note && isBlank(m_note->text()) ? QStringLiteral("empty") : QStringLiteral("readOnly");
}

// Existing content wins over loading, so a summary already at hand stays visible while the details
// are fetched again.
QString NoteScreenModel::summaryTabState() const {
    if (m_note && !isBlank(m_note->summary())) {
        return QStringLiteral("content");
    }
    return isLoadingDetails() ? QStringLiteral("loading") : QStringLiteral("empty");
}

// Tries the sources from richest to poorest: timed segments, then the note's plain text, and after
// that the loading or empty view.
QString NoteScreenModel::transcriptTabState() const {
    if (m_detail && m_detail->segmentCount() > 0) {
        return QStringLiteral("content");
    }
    if (m_note && !isBlank(m_note->text())) {
        return QStringLiteral("body");
    }
    return isLoadingDetails() ? QStringLiteral("loading") : QStringLiteral("empty");
}

// Extra space below the content while the player shows, so the value must follow the player's
// state: 132 collapsed, 148 expanded, 64 without a player.
int NoteScreenModel::contentBottomPadding() const {
    if (showsPlayer()) {
        return isPlayerCollapsed() ? 132 : 148;
    }
    return 64;
}

QString NoteScreenModel::breadcrumb() const {
    if (m_home && m_note && m_home->tagsEnabled() && m_note->tagName()) {
        return ShownText::title(*m_note->tagName());
    }
    return L10n::text(QStringLiteral("noteDetails.tabs.note"));
}

QString NoteScreenModel::title() const {
    return m_note ? ShownText::title(m_note->title()) : QString();
}

bool NoteScreenModel::showsLockMark() const {
    return m_note && m_note->isLocked().value_or(false);
}

bool NoteScreenModel::isLoadingDetails() const {
    return m_home && m_note && m_home->isLoadingDetails(m_note);
}

bool NoteScreenModel::isRegenerating() const {
    return m_home && m_note && m_home->isRegenerating(m_note);
}

bool NoteScreenModel::isPinned() const {
    return m_note && m_note->isPinned();
}

QString NoteScreenModel::starHelp() const {
    return L10n::text(isPinned() ? QStringLiteral("noteDetails.menu.unpin") : QStringLiteral("noteDetails.menu.pin"));
}

bool NoteScreenModel::starEnabled() const {
    return m_home && m_home->isIdle();
}

// The list menuFor builds, turned into maps for the view. Not idle is passed as busy, which
// disables the lock toggle.
QVariantList NoteScreenModel::menuEntries() const {
    QVariantList list;
    if (!m_note || !m_home) {
        return list;
    }
    for (const MenuEntry &entry : menuFor(*m_note, {isReadable(), !m_home->isIdle()})) {
        list << QVariantMap{{QStringLiteral("kind"), entry.kind},       {QStringLiteral("action"), entry.action},
                            {QStringLiteral("text"), entry.text},       {QStringLiteral("symbol"), entry.symbol},
                            {QStringLiteral("enabled"), entry.enabled}, {QStringLiteral("destructive"), entry.destructive}};
    }
    return list;
}

// Asks the keeper directly; m_draftUnsaved serves just to tell when the answer changed.
QString NoteScreenModel::draftNotice() const {
    if (!m_keeper || !m_keeper->isUnsaved(m_noteID)) {
        return {};
    }
    return L10n::text(QStringLiteral("mac.noteDetails.draft.unsaved"),
                      QStringLiteral("Your changes aren’t saved yet. They’re kept on this computer and sent again "
                                     "when the connection is back."));
}

QString NoteScreenModel::dateText() const {
    if (!m_note) {
        return {};
    }
    // The stored time is converted to the injected time zone, or to the system's if none was
    // given, before date and time are split; otherwise the day could be wrong near midnight.
    const QDateTime local = m_note->timestamp().toTimeZone(m_deps.timeZone.value_or(QTimeZone::systemTimeZone()));
    const QLocale locale = L10n::displayLocale();
    return locale.toString(local.date(), QLocale::ShortFormat) + QStringLiteral(", ") +
           locale.toString(local.time(), QLocale::ShortFormat);
}

QString NoteScreenModel::durationText() const {
    return hasAudio() && m_note ? m_note->formattedDuration() : QString();
}

QString NoteScreenModel::bodyHeading() const {
    return L10n::text(hasAudio() ? QStringLiteral("noteDetails.tabs.transcript")
                                 : QStringLiteral("noteDetails.tabs.note"))
        .toUpper();
}

QString NoteScreenModel::noteText() const {
    return m_note ? m_note->text() : QString();
}

bool NoteScreenModel::showsTagMenu() const {
    return m_home && m_home->tagsEnabled();
}

// The loaded player's own duration comes first. Until it has one, the length stored with the note
// stands in, and a stored value that is negative, infinite or not a number becomes 0.
double NoteScreenModel::playerDuration() const {
    if (m_player && m_player->duration() > 0) {
        return m_player->duration();
    }
    const double stored = m_note ? m_note->audioLength() : 0;
    return std::isfinite(stored) && stored > 0 ? stored : 0;
}

bool NoteScreenModel::isPlayerCollapsed() const {
    return m_deps.defaults && m_deps.defaults->boolValue(playerCollapsedKey);
}

// The stored setting is the state itself; the page keeps no copy, and writing an unchanged value
// is skipped.
void NoteScreenModel::setPlayerCollapsed(bool collapsed) {
    if (m_deps.defaults && collapsed != isPlayerCollapsed()) {
        m_deps.defaults->set(playerCollapsedKey, collapsed);
        Q_EMIT changed();
    }
}

void NoteScreenModel::setShowingShare(bool showing) {
    if (m_showingShare != showing) {
        m_showingShare = showing;
        Q_EMIT changed();
    }
}

QObject *NoteScreenModel::selectedCraftObject() const {
    return m_selectedCraft.data();
}

QString NoteScreenModel::toolsError() const {
    return m_tools ? m_tools->errorMessage() : QString();
}

// The page's fixed wordings in one map, looked up through L10n at each call. The map's keys are a
// contract with whatever reads them by name.
QVariantMap NoteScreenModel::texts() const {
    const auto t = [](const char *key, const char *english = "") {
        return L10n::text(QString::fromUtf8(key), QString::fromUtf8(english));
    };
    return {
        {QStringLiteral("back"), t("mac.noteDetails.back", "Back to notes")},
        {QStringLiteral("locked"), t("noteDetails.locked.title")},
        {QStringLiteral("lockedSubtitle"), t("noteDetails.locked.subtitle")},
        {QStringLiteral("unlock"), t("noteDetails.menu.unlock")},
        {QStringLiteral("loadingDetails"), t("mac.noteDetails.loadingDetails", "Loading note details")},
        {QStringLiteral("aiCrafts"), t("noteDetails.bottomToolbar.aiCrafts")},
        {QStringLiteral("craftsHelp"), t("mac.noteDetails.crafts.help", "Create content from this note")},
        {QStringLiteral("askAI"), t("noteDetails.bottomToolbar.askAi")},
        {QStringLiteral("askAIHelp"), t("mac.noteDetails.askAI.help", "Ask questions about this note")},
        {QStringLiteral("share"), t("noteDetails.menu.shareNote")},
        {QStringLiteral("moreActions"), t("mac.common.moreActions", "More actions")},
        {QStringLiteral("regenerating"), t("mac.noteDetails.regenerating", "Regenerating note")},
        {QStringLiteral("sections"), t("mac.noteDetails.sections", "Note sections")},
        {QStringLiteral("loading"), t("mac.noteDetails.loading", "Loading summary and transcript…")},
        {QStringLiteral("emptyNote"), t("mac.noteDetails.empty.note.title", "No note text")},
        {QStringLiteral("noSummary"), t("noteDetails.state.noSummary")},
        {QStringLiteral("noSummaryMessage"),
         t("mac.noteDetails.empty.summary.message", "A summary will appear when this note finishes processing.")},
        {QStringLiteral("noTranscript"), t("noteDetails.state.noTranscript")},
        {QStringLiteral("noTranscriptMessage"),
         t("mac.noteDetails.empty.transcript.message", "The transcript will appear when audio processing finishes.")},
        {QStringLiteral("titlePlaceholder"), t("noteDetails.placeholder.title")},
        {QStringLiteral("bodyPlaceholder"), t("noteDetails.placeholder.startTyping")},
        {QStringLiteral("separator"), t("·")},
        {QStringLiteral("error"), t("common.error")},
        {QStringLiteral("ok"), t("common.ok")},
        {QStringLiteral("cancel"), t("common.cancel")},
        {QStringLiteral("deleteTitle"), t("mac.trash.delete.title", "Delete this note permanently?")},
        {QStringLiteral("deleteMessage"),
         t("mac.trash.delete.message",
           "It’s deleted from your account on all your devices. This can’t be undone.")},
        {QStringLiteral("deletePermanently"), t("trash.limit.deletePermanently")},
    };
}

// ---- page life ---------------------------------------------------------------------

void NoteScreenModel::appear() {
    // Needs setup to have run and works once per page; a call before that leaves m_appeared unset,
    // so appear() can be called again. The screen report comes first because it needs nothing from
    // loading.
    if (!m_ready || m_appeared) {
        return;
    }
    m_appeared = true;
    m_deps.screen(QStringLiteral("NoteDetails"),
                  QVariantMap{{QStringLiteral("type"), hasAudio() ? QStringLiteral("audio") : QStringLiteral("text")}});
    // A QCoro task starts running at once and carries on after its handle is dropped, so loadNote
    // does its first part before this returns and finishes on its own.
    auto loading = loadNote();
    Q_UNUSED(loading);
}

// Fills the page in two passes: first from what is already known, so something shows at once, and
// again when the details have arrived. The guard and the pointers are taken before the wait, since
// page, note and home model may each disappear during it.
QCoro::Task<void> NoteScreenModel::loadNote() {
    if (!m_ready || !m_note || !m_home) {
        co_return;
    }
    LifetimeGuard alive(this);
    QPointer<Note> note(m_note);
    QPointer<HomeViewModel> home(m_home);
    // The fields start from what the user typed and the backend has not taken yet.
    const auto kept = m_keeper->draft(m_noteID);
    // The choice is made for each field: a draft with an edited title and untouched text shows the
    // kept title beside the note's own text.
    setDraftTitle(kept && kept->titleEdited ? kept->title : note->title());
    setDraftText(kept && kept->textEdited ? kept->text : note->text());
    home->selectNote(note);
    m_player->load(note);
    m_detail->loadTranscript(note->transcriptionJson());
    // An edit left unsaved from earlier is tried again when its note is opened.
    if (kept && m_keeper->isUnsaved(m_noteID)) {
        m_keeper->saveSoon(m_noteID);
    }
    auto details = home->loadDetails(note);
    co_await std::move(details);
    // The page may have been left while the details loaded; going on would load audio into the
    // player that leave() has unloaded.
    if (!alive || !note || !home || m_left) {
        co_return;
    }
    // Transcript and audio are loaded a second time because the fetched details may have changed
    // both.
    m_detail->loadTranscript(note->transcriptionJson());
    m_player->load(note);
    // The wish to open Ask AI is dropped without notice when the feature is switched off.
    if (m_openInspectorOnAppear == QStringLiteral("askAI") && !isAskAIEnabled()) {
        co_return;
    }
    if (m_openInspectorOnAppear == QStringLiteral("askAI") || m_openInspectorOnAppear == QStringLiteral("crafts")) {
        setInspector(m_openInspectorOnAppear);
    }
}

void NoteScreenModel::leave() {
    if (!m_ready || m_left) {
        return;
    }
    // Must come before m_left is set, because saveDraftsNow does nothing on a page that has been
    // left.
    saveDraftsNow();
    // What was typed last is on disk once the page is gone.
    if (m_keeper) {
        m_keeper->flush();
    }
    m_left = true;
    m_load.cancel();
    m_player->unload();
    m_copyFeedback.cancel();
}

// Returns whether the key was used, so the caller can pass on the others. Escape works on a locked
// note too, and closes the open pane before it leaves the page. The playback keys need a readable
// note with audio and an available player.
bool NoteScreenModel::handleKey(PlainKey::Key key) {
    if (!m_ready) {
        return false;
    }
    if (key == PlainKey::Escape) {
        if (!m_activeInspector.isEmpty()) {
            setInspector(QString());
        } else {
            back();
        }
        return true;
    }
    if (!isReadable() || !hasAudio() || !m_player->isAvailable()) {
        return false;
    }
    switch (key) {
    case PlainKey::Space:
        m_player->togglePlayback();
        break;
    case PlainKey::Left:
        m_player->seek(m_player->currentTime() - seekStep);
        break;
    case PlainKey::Right:
        m_player->seek(m_player->currentTime() + seekStep);
        break;
    case PlainKey::Escape:
        break;
    }
    return true;
}

// ---- sections ----------------------------------------------------------------------

void NoteScreenModel::selectTab(int tab) {
    // The number comes from outside and may match no tab, so it is checked against the known tabs
    // and then against those this note offers. Anything else is ignored.
    const auto value = NoteDetailTab::Value(tab);
    if (NoteDetailTab::all().contains(value) && availableTabs(hasAudio()).contains(value)) {
        setSelectedTab(value);
    }
}

void NoteScreenModel::selectTabAt(int position) {
    const auto offered = availableTabs(hasAudio());
    if (position >= 0 && position < offered.size()) {
        setSelectedTab(offered.at(position));
    }
}

void NoteScreenModel::setSelectedTab(NoteDetailTab::Value tab) {
    if (tab == m_selectedTab) {
        return;
    }
    m_selectedTab = tab;
    // Stored under this note's own key, so setUp can bring the tab back the next time the note is
    // opened.
    m_deps.defaults->set(tabKey(m_noteID), NoteDetailTab::rawValue(tab));
    Q_EMIT changed();
}

void NoteScreenModel::unlock() {
    auto unlocking = unlockNote();
    Q_UNUSED(unlocking);
}

QCoro::Task<bool> NoteScreenModel::unlockNote() {
    if (!m_ready || !m_note || !m_home) {
        co_return false;
    }
    // The unlock call works on the home model's selected note, so this note has to be selected
    // first. The page itself learns of success through unlockedNoteIDChanged.
    m_home->selectNote(m_note);
    auto unlocking = m_home->unlockSelectedNote();
    const bool unlocked = co_await std::move(unlocking);
    co_return unlocked;
}

// ---- editing -----------------------------------------------------------------------

void NoteScreenModel::setDraftTitle(const QString &title) {
    if (m_draftTitle != title) {
        m_draftTitle = title;
        Q_EMIT draftTitleChanged();
    }
}

void NoteScreenModel::setDraftText(const QString &text) {
    // For replacements from outside the editor. editText sets m_draftText itself, because this
    // signal would put the text back into an editor that is being typed in.
    if (m_draftText != text) {
        m_draftText = text;
        Q_EMIT draftTextReplaced();
    }
}

void NoteScreenModel::updateDraftNotice() {
    // The last announced state is remembered, so a run of draft changes that leaves the answer the
    // same sends no signal.
    const bool unsaved = m_keeper && m_keeper->isUnsaved(m_noteID);
    if (m_draftUnsaved != unsaved) {
        m_draftUnsaved = unsaved;
        Q_EMIT draftNoticeChanged();
    }
}

// Allowed for audio notes too, unlike the text: just the lock and the trash stand in the way. The
// AI switch has no bearing here, so none is looked up.
bool NoteScreenModel::titleEditable() const {
    if (!m_note || !m_home) {
        return false;
    }
    const Offers now = offersFor(*m_note, m_home->unlockedNoteID(), std::nullopt);
    return now.isReadable && !m_note->isTrashed().value_or(false);
}

bool NoteScreenModel::textEditable() const {
    if (!m_note || !m_home) {
        return false;
    }
    const Offers now = offersFor(*m_note, m_home->unlockedNoteID(), std::nullopt);
    return now.isReadable && now.isTextEditable;
}

void NoteScreenModel::editTitle(const QString &title) {
    // The test for an unchanged title also stops an echo: a field that reports back the value it
    // was just given ends here and makes no draft.
    if (!m_ready || !m_keeper || m_left || title == m_draftTitle || !titleEditable()) {
        return;
    }
    setDraftTitle(title);
    // Just the field that was typed in is passed on, so editing the title does not mark the text
    // as edited, and the other way round in editText.
    m_keeper->edit(m_note, title, std::nullopt, true);
    scheduleDraftSave();
}

void NoteScreenModel::editText(const QString &text) {
    if (!m_ready || !m_keeper || m_left || text == m_draftText || !textEditable()) {
        return;
    }
    // The editor shows it already (see draftTextReplaced).
    m_draftText = text;
    m_keeper->edit(m_note, std::nullopt, text, true);
    scheduleDraftSave();
}

void NoteScreenModel::setTitleFocused(bool focused) {
    if (m_titleFocused == focused) {
        return;
    }
    m_titleFocused = focused;
    // Losing the focus saves at once and does not wait for the typing pause. While the flag is
    // set, stored changes are kept out of the field.
    if (!focused) {
        saveDraftsNow();
    }
}

void NoteScreenModel::setTextFocused(bool focused) {
    if (m_textFocused == focused) {
        return;
    }
    m_textFocused = focused;
    if (!focused) {
        saveDraftsNow();
    }
}

void NoteScreenModel::scheduleDraftSave() {
    // One wait per edit, none cancelled: a cancelled wait costs more than
    // one that ends and finds a later edit.
    auto saving = debouncedSave(++m_edits, m_debounce);
    Q_UNUSED(saving);
}

// Sleeps, then saves if its edit is still the latest. With edits 5, 6 and 7 typed quickly, waits 5
// and 6 end, find m_edits at 7 and stop; wait 7 saves once for all three. The token is taken by
// value because saveDraftsNow replaces the member while waits are pending.
QCoro::Task<void> NoteScreenModel::debouncedSave(quint64 edit, CancelToken cancel) {
    LifetimeGuard alive(this);
    try {
        auto sleeping = m_deps.sleeper->sleep(draftSaveDelay, cancel);
        co_await std::move(sleeping);
    } catch (...) {
        // A cancelled sleep ends here; the test below decides.
    }
    if (!alive || cancel.isCancelled() || edit != m_edits || !m_keeper) {
        co_return;
    }
    m_keeper->saveSoon(m_noteID);
}

void NoteScreenModel::saveDraftsNow() {
    if (!m_ready || m_left || !m_keeper) {
        return;
    }
    // Pending waits are called off, as their work is done here. A fresh token is needed
    // afterwards: with the cancelled one, each later debounced save would stop at its check.
    m_debounce.cancel();
    m_debounce = CancelToken();
    if (m_keeper->draft(m_noteID)) {
        m_keeper->saveSoon(m_noteID);
    }
}

// ---- copy feedback -----------------------------------------------------------------

void NoteScreenModel::showCopied(const QString &itemID) {
    if (!m_ready || m_left) {
        return;
    }
    // Only the reset of the latest copy may clear the look.
    m_copyFeedback.cancel();
    // The new wait needs a token of its own, since the old one stays cancelled. Copying A and then
    // B before A's wait ends leaves B marked for its full time.
    m_copyFeedback = CancelToken();
    setCopiedItemID(itemID);
    auto resetting = resetCopyFeedback(m_copyFeedback);
    Q_UNUSED(resetting);
}

QCoro::Task<void> NoteScreenModel::resetCopyFeedback(CancelToken cancel) {
    LifetimeGuard alive(this);
    try {
        auto sleeping = m_deps.sleeper->sleep(copyFeedbackDuration, cancel);
        co_await std::move(sleeping);
    } catch (...) {
        // A cancelled sleep ends here; the test below decides.
    }
    // The guard is tested first, because the members can't be touched once the page is gone.
    if (!alive || cancel.isCancelled()) {
        co_return;
    }
    setCopiedItemID(QString());
}

void NoteScreenModel::setCopiedItemID(const QString &itemID) {
    if (m_copiedItemID != itemID) {
        m_copiedItemID = itemID;
        Q_EMIT copyFeedbackChanged();
    }
}

// ---- header ------------------------------------------------------------------------

void NoteScreenModel::back() {
    // Sends the note along, so the receiver knows which page is being left even if it shows
    // another by then.
    Q_EMIT backRequested(m_note.data());
}

void NoteScreenModel::togglePinned() {
    if (m_home && m_note && starEnabled()) {
        auto toggling = m_home->togglePinned(m_note);
        Q_UNUSED(toggling);
    }
}

// One name holds the state of all panes, so opening one replaces another; an empty name means that
// none is open.
void NoteScreenModel::setInspector(const QString &inspector) {
    if (m_activeInspector != inspector) {
        m_activeInspector = inspector;
        Q_EMIT changed();
    }
}

void NoteScreenModel::toggleCraftsPane() {
    if (isReadable()) {
        setInspector(m_activeInspector == QStringLiteral("crafts") ? QString() : QStringLiteral("crafts"));
    }
}

// Unlike the toggle, this leaves an open crafts pane open.
void NoteScreenModel::openCraftsPane() {
    if (isReadable()) {
        setInspector(QStringLiteral("crafts"));
    }
}

void NoteScreenModel::toggleAskAIInspector() {
    if (isReadable() && isAskAIEnabled()) {
        setInspector(m_activeInspector == QStringLiteral("askAI") ? QString() : QStringLiteral("askAI"));
    }
}

void NoteScreenModel::closeInspector() {
    setInspector(QString());
}

void NoteScreenModel::toggleShare() {
    if (isReadable()) {
        setShowingShare(!m_showingShare);
    }
}

void NoteScreenModel::runMenuAction(const QString &action) {
    if (!m_ready || !m_note || !m_home) {
        return;
    }
    // Only what the menu offers for the note as it is now runs.
    bool offered = false;
    // The menu on screen may have been built before the note was locked, trashed or became busy,
    // so the request is checked against a new one.
    for (const MenuEntry &entry : menuFor(*m_note, {isReadable(), !m_home->isIdle()})) {
        offered = offered || (entry.action == action && entry.enabled);
    }
    // While the note is being regenerated no menu action runs, copying included.
    if (!offered || (isRegenerating())) {
        return;
    }
    if (action == QStringLiteral("copyText")) {
        const QString text = copyText(*m_note);
        m_tools->copyToClipboard(text);
        Q_EMIT copied(text);
    } else if (action == QStringLiteral("regenerateTitle") || action == QStringLiteral("regenerateSummary")) {
        auto regenerating = m_home->regenerate(
            m_note, action == QStringLiteral("regenerateTitle") ? RegenerateType::title : RegenerateType::summary);
        Q_UNUSED(regenerating);
    } else if (action == QStringLiteral("toggleLock")) {
        auto toggling = m_home->toggleLock(m_note);
        Q_UNUSED(toggling);
    } else if (action == QStringLiteral("unlock")) {
        unlock();
    } else if (action == QStringLiteral("retryUpload")) {
        auto retrying = m_home->retryUpload(m_note);
        Q_UNUSED(retrying);
    } else if (action == QStringLiteral("restore")) {
        auto restoring = restore();
        Q_UNUSED(restoring);
    } else if (action == QStringLiteral("deletePermanently")) {
        // Deleting for good is split in two: this just raises the question, and confirmDelete
        // starts the work.
        m_confirmPermanentDelete = true;
        Q_EMIT changed();
    } else if (action == QStringLiteral("moveToTrash")) {
        Q_EMIT deleteRequested(m_note.data());
    }
}

QCoro::Task<void> NoteScreenModel::restore() {
    QPointer<NoteScreenModel> self(this);
    QPointer<Note> note(m_note);
    QPointer<HomeViewModel> home(m_home);
    auto restoring = home->restoreNote(note);
    co_await std::move(restoring);
    // Back from this note's page, whatever page the window shows by now.
    if (self && note) {
        Q_EMIT self->backRequested(note.data());
    }
}

QCoro::Task<void> NoteScreenModel::deletePermanently() {
    QPointer<NoteScreenModel> self(this);
    QPointer<Note> note(m_note);
    QPointer<HomeViewModel> home(m_home);
    if (!home || !note) {
        co_return;
    }
    auto deleting = home->deletePermanently(note);
    const bool deleted = co_await std::move(deleting);
    // A failed deletion leaves the page open. The note object may have vanished with the deletion,
    // so the signal can carry null here, whereas restore() requires the note to remain.
    if (deleted && self) {
        Q_EMIT self->backRequested(note.data());
    }
}

// ---- presentations -----------------------------------------------------------------

void NoteScreenModel::openCraft(QObject *craft) {
    auto *opened = qobject_cast<Craft *>(craft);
    // Opening the craft that is already selected sends no signal, and neither does an object that
    // isn't a Craft.
    if (opened && isReadable() && m_selectedCraft != opened) {
        m_selectedCraft = opened;
        Q_EMIT changed();
    }
}

void NoteScreenModel::openStudyCraft(QObject *craft) {
    auto *opened = qobject_cast<Craft *>(craft);
    if (!opened || !isReadable()) {
        return;
    }
    // Crafts without a study kind use the ordinary craft view.
    if (!StudyCraft::studyKind(*opened)) {
        openCraft(craft);
        return;
    }
    // The previous sheet goes first, so the page holds one sheet at a time.
    closeStudySheet();
    const QPointer<NoteScreenModel> page(this);
    const QPointer<Craft> studied(opened);
    StudyCraftSheetModel::Dependencies deps;
    // These callbacks hold guarded pointers, so a call after the page or the craft is gone does
    // nothing. They pass them by value to static coroutines: the parameters are copied into the
    // coroutine's own frame, while a lambda's captures would end with the lambda.
    deps.onRegenerate = [page, studied] { return regenerateIfAlive(page, studied); };
    deps.onDelete = [page, studied] { return removeIfAlive(page, studied); };
    m_studySheet =
        new StudyCraftSheetModel(opened, m_note ? m_note->title() : QString(), std::move(deps), this);
    Q_EMIT studySheetChanged();
}

void NoteScreenModel::closeStudySheet() {
    if (m_studySheet) {
        // Deletion is deferred to the event loop, so a sheet whose own code is still on the stack
        // can finish. The member is cleared before the signal, so listeners already see that there
        // is no sheet.
        m_studySheet->deleteLater();
        m_studySheet = nullptr;
        Q_EMIT studySheetChanged();
    }
}

QCoro::Task<void> NoteScreenModel::regenerateIfAlive(QPointer<NoteScreenModel> page, QPointer<Craft> craft) {
    if (page && craft) {
        auto regenerating = page->regenerateCraftAndWait(craft);
        co_await std::move(regenerating);
    }
}

QCoro::Task<void> NoteScreenModel::removeIfAlive(QPointer<NoteScreenModel> page, QPointer<Craft> craft) {
    if (page && craft) {
        auto removing = page->removeCraft(craft);
        co_await std::move(removing);
    }
}

void NoteScreenModel::closeCraft() {
    if (m_selectedCraft) {
        m_selectedCraft = nullptr;
        Q_EMIT changed();
    }
}

// Starts a regeneration, then refreshes the home model repeatedly until a newer craft shows up or
// the attempts run out. The craft view is closed at the end in either case, and also when the
// regeneration did not start.
QCoro::Task<void> NoteScreenModel::regenerateCraftAndWait(QPointer<Craft> craft) {
    LifetimeGuard alive(this);
    auto regenerating = m_tools->regenerateCraft(craft);
    const bool started = co_await std::move(regenerating);
    if (!alive) {
        co_return;
    }
    for (int attempt = 0; started && craft && attempt < craftPollAttempts; ++attempt) {
        try {
            auto waiting = m_deps.sleeper->sleep(craftPollInterval);
            co_await std::move(waiting);
        } catch (...) {
        }
        // The sleep is one of three points in this coroutine where the page can disappear, so the
        // check is repeated after each of them.
        if (!alive || !m_home) {
            co_return;
        }
        auto refreshing = m_home->refresh();
        co_await std::move(refreshing);
        if (!alive || !craft) {
            break;
        }
        // Both dates are read after the refresh. If the first craft was updated at 10:02 and the
        // regenerated one at 10:00, polling stops; equal dates, or a first craft without a date,
        // mean another round. A craft without an update date is judged by its timestamp.
        const QList<Craft *> newest = m_tools->sortedCrafts();
        const QDateTime latest = newest.isEmpty() ? QDateTime() : newest.first()->updatedAt().value_or(QDateTime());
        const QDateTime regenerated = craft->updatedAt().value_or(craft->timestamp());
        if (latest.isValid() && latest > regenerated) {
            break;
        }
    }
    if (alive) {
        closeCraft();
    }
}

QCoro::Task<void> NoteScreenModel::removeCraft(QPointer<Craft> craft) {
    LifetimeGuard alive(this);
    auto deleting = m_home->deleteCraft(craft);
    co_await std::move(deleting);
    if (alive) {
        closeCraft();
    }
}

void NoteScreenModel::confirmDelete() {
    if (!m_confirmPermanentDelete) {
        return;
    }
    // Cleared before the deletion starts, so a second confirmation finds nothing to confirm and
    // can't start another one.
    m_confirmPermanentDelete = false;
    Q_EMIT changed();
    auto deleting = deletePermanently();
    Q_UNUSED(deleting);
}

void NoteScreenModel::cancelDelete() {
    if (m_confirmPermanentDelete) {
        m_confirmPermanentDelete = false;
        Q_EMIT changed();
    }
}

void NoteScreenModel::dismissToolsError() {
    if (m_tools) {
        // Clearing the message in the tools model is enough: setUp connected its change signal to
        // changed().
        m_tools->setErrorMessage(QString());
    }
}

// ---- widths ----------------------------------------------------------------------

void NoteScreenModel::setPageWidth(qreal width) {
    // qFuzzyCompare measures the difference relative to the values, which fails when one of them
    // is 0. Adding 1 to both avoids that: 0 and 1e-13 differ as they stand but count as equal as 1
    // and 1 + 1e-13.
    if (qFuzzyCompare(width + 1, m_pageWidth + 1)) {
        return;
    }
    m_pageWidth = width;
    // Just the layout is announced, so resizing the window does not make the rest of the page look
    // up its state again.
    emit layoutChanged();
}

void NoteScreenModel::setHeaderWidths(const QVariantMap &widths) {
    // Equal measurements are dropped, so a header that measures itself again after a layout change
    // and finds the same widths causes no further round.
    if (widths == m_headerWidths) {
        return;
    }
    m_headerWidths = widths;
    emit layoutChanged();
}

// Adds up the visible header items and lets NotePaneLayout share out the page. Say the row needs
// 500, the titles 120 and the breadcrumb 80, with the pane open. On a page of 900 the pane gets
// its ideal 350, the column 549, and the titles are hidden as 620 won't fit. On a page of 760 the
// pane shrinks to 300, the column has 459, 41 short, and the breadcrumb is cut to 39.
NotePaneLayout::Arrangement NoteScreenModel::arrangement() const {
    // A name that hasn't been measured yet gives 0, so the arrangement also works before the
    // header has reported its widths.
    const auto width = [this](const char *name) { return m_headerWidths.value(QString::fromLatin1(name)).toReal(); };
    // Left to right, as the header lays them out; the spacer and the title take no width of their own.
    const std::pair<const char *, bool> items[] = {
        {"back", true},           {"breadcrumb", true},          {"chevron", true},
        {"title", true},          {"lock", showsLockMark()},     {"spacer", true},
        {"details", isLoadingDetails()}, {"star", true},         {"crafts", showsCraftsButton()},
        {"askAI", showsAskAIButton()},   {"share", showsShareButton()}, {"menu", true},
        {"regenerating", isRegenerating()},
    };
    QList<qreal> shown;
    for (const auto &[name, visible] : items) {
        if (visible) {
            // Title and spacer count as 0 wide but stay in the list, because the spacing beside
            // them is still needed. With none of the optional items shown there are seven entries,
            // so six spacings of 6 and two insets of 24 make 84 before any width.
            const bool givesWay = qstrcmp(name, "title") == 0 || qstrcmp(name, "spacer") == 0;
            shown.append(givesWay ? 0 : width(name));
        }
    }
    // The button titles are kept out of the row's need and summed apart, since they are the first
    // thing to give way. They are rounded up to whole pixels, as rowNeed does with the items.
    qreal titles = 0;
    if (showsCraftsButton()) {
        titles += std::ceil(std::max<qreal>(0, width("craftsTitle")));
    }
    if (showsAskAIButton()) {
        titles += std::ceil(std::max<qreal>(0, width("askAITitle")));
    }
    return NotePaneLayout::arrange(m_pageWidth, showsInspector(), NotePaneLayout::rowNeed(shown), titles,
                                   width("breadcrumb"));
}
