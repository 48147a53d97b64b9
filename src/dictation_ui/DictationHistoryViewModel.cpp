/*
 * Connects the dictation session to the history page. A change in the session's history or
 * settings, or in the search text, runs update(), which filters the history into the row model and
 * then emits one changed() signal for the page's other properties. Those properties are worked out
 * on each read from the session, the rows and the search, so they need no storing. User actions go
 * the other way, into the session. Deleting takes two steps: requestDelete() holds an entry until
 * confirmDelete() or cancelDelete().
 */
#include "dictation_ui/DictationHistoryViewModel.h"

#include "dictation/DictationSession.h"
#include "dictation/DictationShortcut.h"
#include "dictation_ui/DictationHistoryListModel.h"
#include "dictation_ui/DictationHistoryTexts.h"
#include "services/L10n.h"

#include <QClipboard>
#include <QGuiApplication>

namespace {

// Built on first use. The constructor without dependencies copies from here, so
// setDefaultDependencies() must run before such a model is made and does not affect those that
// already exist.
DictationHistoryDependencies &defaultDependencies() {
    static DictationHistoryDependencies deps;
    return deps;
}

QString historyText(const char *key, const char *english) {
    return L10n::text(key, english);
}

} // namespace

void DictationHistoryViewModel::setDefaultDependencies(DictationHistoryDependencies deps) {
    defaultDependencies() = std::move(deps);
}

DictationHistoryViewModel::DictationHistoryViewModel(QObject *parent)
    : DictationHistoryViewModel(defaultDependencies(), parent) {}

DictationHistoryViewModel::DictationHistoryViewModel(DictationHistoryDependencies deps, QObject *parent)
    : QObject(parent), m_deps(std::move(deps)), m_locale(m_deps.locale),
      m_rows(new DictationHistoryListModel(this)) {
    // Only copyText gets a fallback, so copy() can call it untested; the session and openSettings
    // may be absent and are tested where they are used.
    if (!m_deps.copyText) {
        m_deps.copyText = [](const QString &value) {
            QGuiApplication::clipboard()->clear();
            QGuiApplication::clipboard()->setText(value);
        };
    }
    // Asked for once, here: a model made without a session stays without one, shows an empty
    // history and ignores the actions that need it.
    m_session = m_deps.session ? m_deps.session() : nullptr;
    if (m_session) {
        connect(m_session, &DictationSession::historyChanged, this, &DictationHistoryViewModel::update);
        connect(m_session, &DictationSession::settingsChanged, this, &DictationHistoryViewModel::update);
    }
    // Fills the rows at once, without waiting for the first signal from the session.
    update();
}

DictationHistoryViewModel::~DictationHistoryViewModel() = default;

QVariantMap DictationHistoryViewModel::texts() const {
    return {
        {QStringLiteral("title"), historyText("mac.dictation.history.title", "Dictations")},
        {QStringLiteral("subtitle"), historyText("mac.dictation.history.subtitle", "Speak anywhere. Find your words here.")},
        {QStringLiteral("settings"), L10n::text(QStringLiteral("settings.title"))},
        {QStringLiteral("searchPlaceholder"), historyText("mac.dictation.history.searchPlaceholder", "Search dictations")},
        {QStringLiteral("searchAccessibility"),
         historyText("mac.dictation.history.searchAccessibility", "Search saved dictations")},
        {QStringLiteral("clearSearch"), historyText("mac.dictation.history.clearSearch", "Clear search")},
        {QStringLiteral("refreshHelp"), historyText("mac.dictation.history.refreshHelp", "Check for new dictations")},
        {QStringLiteral("loading"), historyText("mac.dictation.history.loading", "Loading dictations\u2026")},
        {QStringLiteral("formatted"), historyText("mac.dictation.history.formatted", "Formatted")},
        {QStringLiteral("deleteDictation"), historyText("mac.dictation.history.deleteDictation", "Delete dictation")},
        {QStringLiteral("deleteTitle"), historyText("mac.dictation.history.delete.title", "Delete this dictation?")},
        {QStringLiteral("deleteMessage"),
         historyText("mac.dictation.history.delete.message",
              "This deletes the dictation from your Corvane account. This action cannot be undone.")},
        {QStringLiteral("cancel"), L10n::text(QStringLiteral("common.cancel"))},
        {QStringLiteral("delete"), L10n::text(QStringLiteral("common.delete"))},
        {QStringLiteral("enable"), historyText("mac.dictation.settings.enable", "Enable dictation")},
    };
}

void DictationHistoryViewModel::setSearch(const QString &search) {
    // Setting the same text again neither filters the rows anew nor emits a signal.
    if (m_search == search) {
        return;
    }
    m_search = search;
    update();
}

void DictationHistoryViewModel::update() {
    const QList<DictationEntry> history = m_session ? m_session->history() : QList<DictationEntry>();
    // Without a fixed locale the display locale is asked for on each update, so the dates follow
    // it from the next update on.
    const QLocale locale = m_locale.value_or(L10n::displayLocale());
    m_rows->setEntries(DictationHistoryTexts::filtered(history, m_search, locale), locale);
    m_rows->setCopied(m_copied);
    // Comes after the rows are set, because area() and countText() read the row count when the
    // page reacts.
    Q_EMIT changed();
}

DictationHistoryViewModel::Area DictationHistoryViewModel::area() const {
    // Tests the whole history, not the filtered rows: a refresh leaves a list that is already
    // there in view, and a search without matches shows Empty even while refreshing.
    if (m_session && m_session->refreshing() && m_session->history().isEmpty()) {
        return Area::Loading;
    }
    return m_rows->rowCount() > 0 ? Area::List : Area::Empty;
}

bool DictationHistoryViewModel::busy() const {
    // Having no session counts as busy, and refresh() and loadMore() rely on that: they use
    // m_session after this test alone.
    return !m_session || m_session->refreshing() || m_session->deletingHistory();
}

QString DictationHistoryViewModel::refreshText() const {
    return m_session && m_session->refreshing() ? historyText("mac.dictation.history.refreshing", "Refreshing\u2026")
                                                : historyText("mac.dictation.history.refresh", "Refresh");
}

bool DictationHistoryViewModel::loadMoreVisible() const {
    return m_session && m_session->hasMoreHistory();
}

QString DictationHistoryViewModel::loadMoreText() const {
    // The same flag drives refreshText(), so both labels change together whichever of the two
    // started the loading.
    return m_session && m_session->refreshing() ? historyText("mac.dictation.history.loadingMore", "Loading\u2026")
                                                : historyText("mac.dictation.history.loadMore", "Load more dictations");
}

QString DictationHistoryViewModel::errorText() const {
    return m_session ? m_session->historyErrorText() : QString();
}

QString DictationHistoryViewModel::sectionTitle() const {
    return searching() ? historyText("mac.dictation.history.searchResults", "Search results")
                       : historyText("mac.dictation.history.recent", "Recent dictations");
}

QString DictationHistoryViewModel::countText() const {
    // Counts the rows left after the search: 3 matches among 40 loaded dictations give the text
    // for 3.
    return DictationHistoryTexts::countText(m_rows->rowCount());
}

QString DictationHistoryViewModel::emptySymbol() const {
    return searching() ? QStringLiteral("magnifyingglass") : QStringLiteral("waveform");
}

QString DictationHistoryViewModel::emptyTitle() const {
    return searching() ? historyText("mac.dictation.history.noMatches.title", "No matching dictations")
                       : historyText("mac.dictation.history.empty.title", "Turn your voice into words");
}

QString DictationHistoryViewModel::emptyMessage() const {
    if (searching()) {
        return historyText("mac.dictation.history.noMatches.message",
                    "Try a different word or app name, or refresh to check for more dictations.");
    }
    return L10n::formatText(historyText("mac.dictation.history.empty.message",
                                 "Place your cursor in any text field, hold %@, and start speaking. Release to "
                                 "insert your words."),
                            {shortcutTitle()});
}

DictationHistoryViewModel::EmptyAction DictationHistoryViewModel::emptyAction() const {
    // The search comes first, so an empty result offers to clear it even while dictation is off.
    if (searching()) {
        return EmptyAction::ClearSearch;
    }
    // Without a session this offers to enable dictation, though enableDictation() then does
    // nothing.
    return m_session && m_session->enabled() ? EmptyAction::HoldHint : EmptyAction::EnableDictation;
}

QString DictationHistoryViewModel::holdHint() const {
    return L10n::formatText(historyText("mac.dictation.history.holdToDictate", "Hold %@ to dictate"), {shortcutTitle()});
}

QString DictationHistoryViewModel::shortcutTitle() const {
    // Falls back to the Fn key when there is no session to name one.
    return DictationShortcut::title(m_session ? m_session->shortcutKey() : DictationShortcut::Key::Fn);
}

void DictationHistoryViewModel::appeared() {
    if (m_session) {
        m_session->refreshHistory();
    }
}

void DictationHistoryViewModel::refresh() {
    if (!busy()) {
        m_session->loadHistory(false);
    }
}

void DictationHistoryViewModel::loadMore() {
    if (!busy() && loadMoreVisible()) {
        m_session->loadHistory(true);
    }
}

void DictationHistoryViewModel::clearSearch() {
    // Goes through setSearch() so that the rows are filtered again.
    setSearch(QString());
}

void DictationHistoryViewModel::copy(int row) {
    // The row number comes from outside and may no longer exist; entryAt() then gives null and
    // nothing is copied.
    const DictationEntry *entry = m_rows->entryAt(row);
    if (!entry) {
        return;
    }
    m_deps.copyText(entry->text);
    // Remembered by id, not by row, so the mark stays with its entry when rows are inserted above
    // it.
    m_copied = entry->id;
    m_rows->setCopied(m_copied);
    Q_EMIT changed();
}

void DictationHistoryViewModel::requestDelete(int row) {
    const DictationEntry *entry = m_rows->entryAt(row);
    if (!entry || busy()) {
        return;
    }
    // Keeps a copy of the entry, since the rows may change while the question is open: if a new
    // dictation arrives on top, the entry at row 2 moves to row 3, and a stored row number would
    // delete its neighbour.
    m_deleting = *entry;
    Q_EMIT changed();
}

void DictationHistoryViewModel::cancelDelete() {
    // With no deletion pending there is nothing to close, so no signal is sent.
    if (m_deleting) {
        m_deleting.reset();
        Q_EMIT changed();
    }
}

void DictationHistoryViewModel::confirmDelete() {
    // Taken out before the session is called, so if the session reports a change during that call,
    // the page no longer finds a pending deletion. A second confirmation finds nothing to delete.
    const std::optional<DictationEntry> entry = std::exchange(m_deleting, std::nullopt);
    if (entry && m_session) {
        m_session->deleteHistoryEntry(*entry);
    }
    // Sent even if nothing was deleted, because the pending entry has been cleared either way.
    Q_EMIT changed();
}

void DictationHistoryViewModel::enableDictation() {
    if (m_session) {
        m_session->setEnabled(true);
    }
}

void DictationHistoryViewModel::openSettings() {
    if (m_deps.openSettings) {
        m_deps.openSettings();
    }
}
