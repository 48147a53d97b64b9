/*
 * Turns the home model's state into a flat list of sidebar rows and a short sync status for the
 * footer. Signals follow two paths: changes of selection, tags or tasks run rebuild(), while
 * refresh, upload, draft, connectivity and service retry changes only emit footerChanged(). A
 * language change takes both. rebuild() compares a fresh list from buildRows() with m_rows, the
 * copy data() serves. The sync texts and symbols are not stored but worked out from the current
 * state at each call.
 */
#include "main_window/SidebarModel.h"

#include "backend/ServiceRetryStatus.h"
#include "home/HomeDashboard.h"
#include "home/HomeViewModel.h"
#include "library/NoteTask.h"
#include "note/NoteDraftKeeper.h"
#include "platform/async/Clock.h"
#include "platform/core/ShownText.h"
#include "services/L10n.h"
#include "services/LanguageManager.h"

SidebarModel::SidebarModel(HomeViewModel &home, QObject *connectivity, Clock &clock, QTimeZone zone,
                           AskAISwitch askAI, QObject *parent)
    : QAbstractListModel(parent), m_home(home), m_drafts(NoteDraftKeeper::of(home)),
      m_connectivity(connectivity), m_clock(clock), m_zone(std::move(zone)), m_askAI(std::move(askAI)) {
    // Filled directly instead of through rebuild(): no view can be attached yet, so there is
    // nobody to notify.
    m_rows = buildRows();
    for (auto signal : {&HomeViewModel::selectionChanged, &HomeViewModel::tagsChanged}) {
        connect(&m_home, signal, this, &SidebarModel::rebuild);
    }
    // A new task list means new objects to listen to, so the watches are renewed along with the
    // rows; otherwise completing a newly loaded task would leave the badge stale.
    connect(&m_home, &HomeViewModel::tasksChanged, this, [this] {
        watchTasks();
        rebuild();
    });
    watchTasks();
    for (auto signal : {&HomeViewModel::isRefreshingChanged, &HomeViewModel::recordingsUploadingChanged,
                        &HomeViewModel::recordingsWaitingChanged, &HomeViewModel::syncErrorChanged,
                        &HomeViewModel::lastSyncedChanged, &HomeViewModel::derivedChanged}) {
        connect(&m_home, signal, this, &SidebarModel::footerChanged);
    }
    if (m_connectivity) {
        // The monitor is known only as a QObject, hence the string-based connect. Its signature is
        // matched at run time, so renaming the signal would still compile but break the link.
        connect(m_connectivity, SIGNAL(isOnlineChanged(bool)), this, SIGNAL(footerChanged()));
    }
    // Edits on their way or kept for later, and requests waiting out a busy service.
    connect(&m_drafts, &NoteDraftKeeper::draftChanged, this, &SidebarModel::footerChanged);
    connect(&ServiceRetryStatus::shared(), &ServiceRetryStatus::isSlowChanged, this,
            &SidebarModel::footerChanged);
    // The rows keep their titles: a language change builds them again.
    connect(&LanguageManager::shared(), &LanguageManager::retranslate, this, [this] {
        rebuild();
        Q_EMIT footerChanged();
    });
}

QList<SidebarModel::Row> SidebarModel::buildRows() const {
    using Kind = HomeDestination::Kind;
    QList<Row> rows;
    const auto row = [&](const QString &title, const char *symbol, HomeDestination destination,
                         int badge = 0) {
        rows.append(Row{false, title, QString::fromLatin1(symbol), destination, badge});
    };
    const auto header = [&](const QString &title) {
        rows.append(Row{true, title, QString(), HomeDestination(), 0});
    };
    row(L10n::text(QStringLiteral("mac.home.sidebar.home"), QStringLiteral("Home")), "house", Kind::home);
    // The row is hidden only by the text "false" in any letter case. Without a switch function,
    // without a value, or with some other text such as "0", it stays.
    const std::optional<QString> askAI = m_askAI ? m_askAI() : std::nullopt;
    if (!askAI || askAI->toLower() != QLatin1String("false")) {
        row(L10n::text(QStringLiteral("home.askAi.button")), "sparkles", Kind::askAI);
    }
    row(L10n::text(QStringLiteral("home.filter.starred")), "star", Kind::pinned);
    row(L10n::text(QStringLiteral("noteDetails.tabs.tasks")), "checkmark.circle", Kind::tasks,
        HomeDashboard::dueTodayCount(m_home.tasks(), m_clock.now(), m_zone));
    row(L10n::text(QStringLiteral("mac.home.sidebar.dictations"), QStringLiteral("Dictations")), "waveform",
        Kind::dictations);
    header(L10n::text(QStringLiteral("mac.home.sidebar.notes"), QStringLiteral("Notes")));
    row(L10n::text(QStringLiteral("mac.home.allNotes"), QStringLiteral("All notes")), "doc.on.doc", Kind::notes);
    row(L10n::text(QStringLiteral("mac.home.audioNotes"), QStringLiteral("Audio notes")), "mic", Kind::audio);
    row(L10n::text(QStringLiteral("mac.home.sidebar.textNotes"), QStringLiteral("Text notes")), "doc.text",
        Kind::text);
    // The home model lists tags only while the remote switch allows them.
    const bool tagsOn = !m_home.tags().isEmpty();
    if (tagsOn) {
        header(L10n::text(QStringLiteral("tags.title")));
        for (const TagItem &tag : m_home.tags()) {
            row(tag.name, "tag", HomeDestination::tag(tag.name));
        }
    }
    // A header without a title, used purely to set the trash apart from the group above.
    header(QString());
    row(L10n::text(QStringLiteral("trash.title")), "trash", Kind::trash);
    return rows;
}

// Follows each task's completion and reminder time, which the Tasks badge depends on. The old
// connections go first: a task that stays in the list would otherwise be connected again on every
// call and trigger several rebuilds per change.
void SidebarModel::watchTasks() {
    for (const auto &watch : std::as_const(m_taskWatches)) {
        disconnect(watch);
    }
    m_taskWatches.clear();
    for (NoteTask *task : m_home.tasks()) {
        if (task) {
            m_taskWatches.append(connect(task, &NoteTask::isCompletedChanged, this, &SidebarModel::rebuild));
            m_taskWatches.append(connect(task, &NoteTask::reminderTimeChanged, this, &SidebarModel::rebuild));
        }
    }
}

// Updates in place while the row count is unchanged and resets the model otherwise. With Ask AI
// shown and no tags there are 11 rows; two tags add a header and two rows, making 14, so the model
// resets. Renaming one of those tags keeps 14, and views are only told of changed data.
void SidebarModel::rebuild() {
    QList<Row> rows = buildRows();
    if (rows.size() != m_rows.size()) {
        beginResetModel();
        m_rows = std::move(rows);
        endResetModel();
        return;
    }
    for (int i = 0; i < rows.size(); ++i) {
        // Must be worked out before the old row is overwritten. A changed row is then announced
        // with an empty role list, which Qt takes to mean that all roles may have changed.
        const bool differs = !(rows[i] == m_rows[i]);
        m_rows[i] = rows[i];
        // The selection may move without the row itself changing.
        Q_EMIT dataChanged(index(i), index(i), differs ? QList<int>() : QList<int>{SelectedRole});
    }
}

int SidebarModel::rowCount(const QModelIndex &parent) const {
    // The list is flat, so a valid parent, meaning one of the rows, has no children.
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant SidebarModel::data(const QModelIndex &index, int role) const {
    if (!index.isValid() || index.row() >= m_rows.size()) {
        return {};
    }
    const Row &row = m_rows[index.row()];
    switch (role) {
    case KindRole:
        return row.header ? QStringLiteral("header") : QStringLiteral("row");
    case Qt::DisplayRole:
    case TitleRole:
        // The stored title is adapted only for display; TagNameRole hands out the destination's
        // own tag name without this step.
        return ShownText::title(row.title);
    case SymbolRole:
        return row.symbol;
    case DestinationRole:
        return int(row.destination.kind());
    case TagNameRole:
        return row.destination.tagName();
    case BadgeRole:
        return row.badge;
    // No selection counts as home. Headers carry a default destination, so they are excluded
    // explicitly rather than left to the comparison.
    case SelectedRole: {
        const HomeDestination selected =
            m_home.selection().value_or(HomeDestination(HomeDestination::Kind::home));
        return !row.header && row.destination == selected;
    }
    default:
        return {};
    }
}

QHash<int, QByteArray> SidebarModel::roleNames() const {
    return {{KindRole, "kind"},     {TitleRole, "title"},     {SymbolRole, "symbol"},   {DestinationRole, "destination"},
            {TagNameRole, "tagName"}, {BadgeRole, "badge"}, {SelectedRole, "selected"}};
}

bool SidebarModel::isOnline() const {
    // Without a monitor the computer counts as online. A monitor lacking the isOnline property
    // would count as offline, since an invalid QVariant converts to false.
    return !m_connectivity || m_connectivity->property("isOnline").toBool();
}

// The first matching state wins, so the order of the checks is the priority. Offline with three
// recordings waiting gives "Offline · 3 waiting to upload", whatever else is going on. Online with
// two unsent edits during a refresh gives "Refreshing notes…" first, and "2 changes not sent yet"
// once the refresh ends if nothing is uploading or being sent.
QString SidebarModel::syncText() const {
    if (!isOnline()) {
        if (m_home.recordingsWaiting() < 1) {
            return L10n::text(QStringLiteral("mac.home.sync.offline"), QStringLiteral("Offline · saved on this computer"));
        }
        return L10n::formatWithDefault(QStringLiteral("mac.home.sync.offlineWaiting"),
                                       QStringLiteral("Offline · %d waiting to upload"), m_home.recordingsWaiting());
    }
    if (m_home.isRefreshing()) {
        return L10n::text(QStringLiteral("mac.home.sync.refreshing"), QStringLiteral("Refreshing notes…"));
    }
    if (m_home.recordingsUploading() >= 1) {
        return L10n::text(QStringLiteral("mac.home.sync.uploading"), QStringLiteral("Uploading recordings…"));
    }
    if (m_drafts.isSending()) {
        return L10n::text(QStringLiteral("mac.home.sync.savingEdits"), QStringLiteral("Saving changes…"));
    }
    // The count is read once and shared by both branches; zero falls through to the checks below.
    if (const int unsent = m_drafts.unsentCount(); unsent == 1) {
        return L10n::text(QStringLiteral("mac.home.sync.unsentEdit"),
                          QStringLiteral("1 change not sent yet"));
    } else if (unsent > 1) {
        return L10n::formatWithDefault(QStringLiteral("mac.home.sync.unsentEdits"),
                                       QStringLiteral("%d changes not sent yet"), unsent);
    }
    if (ServiceRetryStatus::shared().isSlow()) {
        return L10n::text(QStringLiteral("mac.home.sync.retrying"),
                          QStringLiteral("Waiting for the server…"));
    }
    if (m_home.syncError()) {
        return L10n::text(QStringLiteral("mac.home.sync.failed"), QStringLiteral("Couldn’t refresh"));
    }
    // Reached only when online, idle and without an error, so a missing sync time here means that
    // no sync has been recorded yet.
    if (!m_home.lastSynced()) {
        return L10n::text(QStringLiteral("mac.home.sync.savedLocally"), QStringLiteral("Saved on this computer"));
    }
    return L10n::text(QStringLiteral("mac.home.sync.upToDate"), QStringLiteral("Notes up to date"));
}

// Ranks the states much like syncText(), but a refresh has no symbol of its own: it shows through
// syncSpinning(), while the symbol reflects uploads, unsent edits or the last error. Keep the two
// orders in step when adding a state.
QString SidebarModel::syncSymbol() const {
    if (!isOnline()) {
        return QStringLiteral("wifi.slash");
    }
    if (m_home.recordingsUploading() >= 1 || m_drafts.isSending()) {
        return QStringLiteral("icloud.and.arrow.up");
    }
    if (m_drafts.unsentCount() > 0 || ServiceRetryStatus::shared().isSlow()) {
        return QStringLiteral("icloud");
    }
    return m_home.syncError() ? QStringLiteral("icloud.slash") : QStringLiteral("checkmark.icloud");
}

// Being offline suppresses the spinner even while the refresh flag is still set, matching the
// text, which then reports offline.
bool SidebarModel::syncSpinning() const {
    return isOnline() && m_home.isRefreshing();
}

QString SidebarModel::avatarInitial() const {
    const QString name = m_home.firstName();
    // "maria" gives "M"; an empty name gives an empty string, leaving the fallback to the view.
    return name.isEmpty() ? QString() : name.left(1).toUpper();
}

QString SidebarModel::accountName() const {
    return ShownText::title(m_home.firstName());
}

QString SidebarModel::accountTitle() const {
    return L10n::text(QStringLiteral("mac.home.sidebar.account"), QStringLiteral("Account & Settings"));
}
