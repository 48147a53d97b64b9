/*
 * Turns the home model's state into a flat list of sidebar rows and the sync footer's text, symbol
 * and spinner. buildRows makes the whole list afresh, and rebuild compares it with the rows held
 * to choose between a model reset and updates in place. The selected state is not stored in a row:
 * data reads it from the home model when asked. The footer getters also compute on each read, so
 * footerChanged just tells listeners to read them again.
 */
#include "main_window/MacSidebarModel.h"

#include "app/services/L10n.h"
#include "app/services/LanguageManager.h"
#include "home/MacHomeDashboard.h"
#include "home/MacHomeViewModel.h"
#include "library/NoteTask.h"
#include "platform/async/Clock.h"

// The first rows are built directly, before the signals are connected, which gives rebuild a list
// to compare with from its first call.
MacSidebarModel::MacSidebarModel(MacHomeViewModel &home, QObject *connectivity, Clock &clock, QTimeZone zone,
                                 AskAISwitch askAI, QObject *parent)
    : QAbstractListModel(parent), m_home(home), m_connectivity(connectivity), m_clock(clock),
      m_zone(std::move(zone)), m_askAI(std::move(askAI)) {
    m_rows = buildRows();
    for (auto signal : {&MacHomeViewModel::selectionChanged, &MacHomeViewModel::tagsChanged}) {
        connect(&m_home, signal, this, &MacSidebarModel::rebuild);
    }
    // The new list may hold other task objects, so the per-task connections are renewed as well as
    // the rows.
    connect(&m_home, &MacHomeViewModel::tasksChanged, this, [this] {
        watchTasks();
        rebuild();
    });
    watchTasks();
    for (auto signal : {&MacHomeViewModel::isRefreshingChanged, &MacHomeViewModel::recordingsUploadingChanged,
                        &MacHomeViewModel::recordingsWaitingChanged, &MacHomeViewModel::syncErrorChanged,
                        &MacHomeViewModel::lastSyncedChanged, &MacHomeViewModel::derivedChanged}) {
        connect(&m_home, signal, this, &MacSidebarModel::footerChanged);
    }
    if (m_connectivity) {
        // The monitor is a plain QObject here, so the connection is made by signature text and
        // resolved at run time; its class needs a signal spelled isOnlineChanged(bool).
        connect(m_connectivity, SIGNAL(isOnlineChanged(bool)), this, SIGNAL(footerChanged()));
    }
    // The rows keep their titles: a language change builds them again.
    connect(&LanguageManager::shared(), &LanguageManager::retranslate, this, [this] {
        rebuild();
        Q_EMIT footerChanged();
    });
}

// Builds the list top to bottom in display order. Without tags and with the Ask AI row shown there
// are 11 rows, two of them headers; three tags add a header and three rows, which makes 15.
QList<MacSidebarModel::Row> MacSidebarModel::buildRows() const {
    using Kind = MacHomeDestination::Kind;
    QList<Row> rows;
    const auto row = [&](const QString &title, const char *symbol, MacHomeDestination destination,
                         int badge = 0) {
        rows.append(Row{false, title, QString::fromLatin1(symbol), destination, badge});
    };
    // Headers carry a default destination as filler, which is why data excludes them before
    // comparing destinations for the selected role.
    const auto header = [&](const QString &title) {
        rows.append(Row{true, title, QString(), MacHomeDestination(), 0});
    };
    row(L10n::text(QStringLiteral("mac.home.sidebar.home"), QStringLiteral("Home")), "house", Kind::home);
    const std::optional<QString> askAI = m_askAI ? m_askAI() : std::nullopt;
    // Hides the row for the text "false" in any letter case; no switch function, no value or
    // another text such as "0" leaves it shown.
    if (!askAI || askAI->toLower() != QLatin1String("false")) {
        row(L10n::text(QStringLiteral("home.askAi.button")), "sparkles", Kind::askAI);
    }
    row(L10n::text(QStringLiteral("home.filter.starred")), "star", Kind::pinned);
    // The badge is counted against the clock's time at this build, so it stays as it is until the
    // next rebuild.
    row(L10n::text(QStringLiteral("noteDetails.tabs.tasks")), "checkmark.circle", Kind::tasks,
        MacHomeDashboard::dueTodayCount(m_home.tasks(), m_clock.now(), m_zone));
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
            row(tag.name, "tag", MacHomeDestination::tag(tag.name));
        }
    }
    // An untitled header sets the trash apart, and it takes up a row index like a titled one.
    header(QString());
    row(L10n::text(QStringLiteral("trash.title")), "trash", Kind::trash);
    return rows;
}

// Follows the two task properties whose changes must refresh the badge. The old connections are
// dropped first, because a task that stays in the list would otherwise be connected twice and
// rebuild the rows twice for one change.
void MacSidebarModel::watchTasks() {
    for (const auto &watch : std::as_const(m_taskWatches)) {
        disconnect(watch);
    }
    m_taskWatches.clear();
    for (NoteTask *task : m_home.tasks()) {
        if (task) {
            m_taskWatches.append(connect(task, &NoteTask::isCompletedChanged, this, &MacSidebarModel::rebuild));
            m_taskWatches.append(connect(task, &NoteTask::reminderTimeChanged, this, &MacSidebarModel::rebuild));
        }
    }
}

void MacSidebarModel::rebuild() {
    QList<Row> rows = buildRows();
    // A different row count, as when a tag is added, resets the model. With an equal count the
    // rows are replaced in place, so a tag renamed from "Work" to "Job" updates its row without a
    // reset.
    if (rows.size() != m_rows.size()) {
        beginResetModel();
        m_rows = std::move(rows);
        endResetModel();
        return;
    }
    for (int i = 0; i < rows.size(); ++i) {
        const bool differs = !(rows[i] == m_rows[i]);
        m_rows[i] = rows[i];
        // The selection may move without the row itself changing.
        Q_EMIT dataChanged(index(i), index(i), differs ? QList<int>() : QList<int>{SelectedRole});
    }
}

int MacSidebarModel::rowCount(const QModelIndex &parent) const {
    // A flat list has no children, so a valid parent gives zero rows.
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant MacSidebarModel::data(const QModelIndex &index, int role) const {
    if (!index.isValid() || index.row() >= m_rows.size()) {
        return {};
    }
    const Row &row = m_rows[index.row()];
    switch (role) {
    case KindRole:
        return row.header ? QStringLiteral("header") : QStringLiteral("row");
    case Qt::DisplayRole:
    case TitleRole:
        return row.title;
    case SymbolRole:
        return row.symbol;
    // The kind goes out as a number and the tag name under a role of its own; together they fit
    // the arguments of the root model's select.
    case DestinationRole:
        return int(row.destination.kind());
    case TagNameRole:
        return row.destination.tagName();
    case BadgeRole:
        return row.badge;
    case SelectedRole: {
        // Having no selection counts as home, so the home row is then the one marked.
        const MacHomeDestination selected =
            m_home.selection().value_or(MacHomeDestination(MacHomeDestination::Kind::home));
        return !row.header && row.destination == selected;
    }
    default:
        return {};
    }
}

QHash<int, QByteArray> MacSidebarModel::roleNames() const {
    return {{KindRole, "kind"},     {TitleRole, "title"},     {SymbolRole, "symbol"},   {DestinationRole, "destination"},
            {TagNameRole, "tagName"}, {BadgeRole, "badge"}, {SelectedRole, "selected"}};
}

// Having no monitor counts as online. With one, the state is read by property name at each call.
bool MacSidebarModel::isOnline() const {
    return !m_connectivity || m_connectivity->property("isOnline").toBool();
}

// The first matching state wins: offline, refreshing, uploading, failed, never synced, up to date.
// Offline with two recordings waiting gives "Offline · 2 waiting to upload" in the default text;
// with none it says that the notes are saved on this computer.
QString MacSidebarModel::syncText() const {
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
    if (m_home.syncError()) {
        return L10n::text(QStringLiteral("mac.home.sync.failed"), QStringLiteral("Couldn’t refresh"));
    }
    if (!m_home.lastSynced()) {
        return L10n::text(QStringLiteral("mac.home.sync.savedLocally"), QStringLiteral("Saved on this computer"));
    }
    return L10n::text(QStringLiteral("mac.home.sync.upToDate"), QStringLiteral("Notes up to date"));
}

// Refreshing has no symbol of its own, as syncSpinning reports it separately. An upload takes
// precedence over a sync error here, as it does in syncText.
QString MacSidebarModel::syncSymbol() const {
    if (!isOnline()) {
        return QStringLiteral("wifi.slash");
    }
    if (m_home.recordingsUploading() >= 1) {
        return QStringLiteral("icloud.and.arrow.up");
    }
    return m_home.syncError() ? QStringLiteral("icloud.slash") : QStringLiteral("checkmark.icloud");
}

bool MacSidebarModel::syncSpinning() const {
    return isOnline() && m_home.isRefreshing();
}

// "anna" gives "A"; an empty name gives an empty initial.
QString MacSidebarModel::avatarInitial() const {
    const QString name = m_home.firstName();
    return name.isEmpty() ? QString() : name.left(1).toUpper();
}

QString MacSidebarModel::accountName() const {
    return m_home.firstName();
}

QString MacSidebarModel::accountTitle() const {
    return L10n::text(QStringLiteral("mac.home.sidebar.account"), QStringLiteral("Account & Settings"));
}
