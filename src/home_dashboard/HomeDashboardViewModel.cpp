/*
 * Feeds the dashboard page from the root model and its home model. Signals from those models, from
 * the shown notes and tasks, and from an hourly time check lead to update, which rebuilds the rows
 * of the three lists and lets each DashboardRows work out what differs. After that it watches the
 * properties of the objects now shown, so the row lists must be filled before watchShown runs.
 * User actions go the other way, to the root or home model, after checks for a missing root and,
 * for some, an expired session.
 */
#include "home_dashboard/HomeDashboardViewModel.h"

#include "home/HomeDashboard.h"
#include "home/HomeViewModel.h"
#include "home/UploadProgressTracker.h"
#include "home_dashboard/DashboardRowText.h"
#include "home_dashboard/HomeCaptureActions.h"
#include "home_dashboard/HomeDashboardEnvironment.h"
#include "library/Note.h"
#include "library/NoteTask.h"
#include "main_window/NoteRowStatus.h"
#include "main_window/RootViewModel.h"
#include "note/NoteAudioPlayer.h"
#include "platform/async/Clock.h"
#include "platform/async/Sleeper.h"
#include "platform/core/AppError.h"
#include "platform/core/ShownText.h"
#include "services/L10n.h"

#include <QMetaMethod>
#include <QMetaProperty>
#include <chrono>

namespace {

using Kind = HomeDestination::Kind;
namespace Text = DashboardRowText;

// The longest nap between two looks at the clock, so a suspended machine or
// a changed zone shows the new day within a minute.
constexpr std::chrono::milliseconds longestNap{60'000};

QString noteKey(const Note &note) {
    return note.id().toString(QUuid::WithoutBraces);
}

} // namespace

// The names given to each list are the roles that QML can read. A value that an update function
// stores under a name missing here does not reach the delegates through data().
HomeDashboardViewModel::HomeDashboardViewModel(QObject *parent)
    : QObject(parent), m_environment(HomeDashboardEnvironment::shared()),
      m_recent(new DashboardRows(
          {"key",         "kind",           "first",        "title",       "note",     "preview",
           "dateText",    "durationText",   "symbol",       "playable",    "playing",  "locked",
           "pinned",      "selected",       "regenerating", "divider",     "playHelp", "playName",
           "uploadState", "uploadFraction", "uploadText",   "uploadSymbol"},
          this)),
      m_starred(new DashboardRows({"key", "note", "title", "symbol", "meta", "locked"}, this)),
      m_due(new DashboardRows({"key", "task", "title", "dueText", "overdue", "completeName"}, this)) {
    // Set before the watch starts, because the watch compares each new hour with it.
    m_shownHour = currentHour();
    // The coroutine runs at once up to its first sleep. Dropping the returned task does not stop
    // it; it ends through m_watch, which the destructor cancels.
    auto watching = watchTime(m_watch);
    Q_UNUSED(watching);
}

HomeDashboardViewModel::~HomeDashboardViewModel() {
    m_watch.cancel();
}

void HomeDashboardViewModel::setRoot(RootViewModel *root) {
    if (root == m_root) {
        return;
    }
    // Has to happen while m_root is still the old root, since home() reads the model through it.
    if (HomeViewModel *old = home()) {
        disconnect(old, nullptr, this, nullptr);
    }
    for (const QMetaObject::Connection &connection : std::as_const(m_statusConnections)) {
        disconnect(connection);
    }
    m_statusConnections.clear();
    m_root = root;
    if (root) {
        // An upload's progress and the network change only the upload lines:
        // the recent rows are made again and only the rows that differ redraw.
        m_statusConnections.append(connect(&root->uploads(), &UploadProgressTracker::changed, this,
                                           &HomeDashboardViewModel::updateRecent));
        // The window's list player: the row it plays shows pause.
        m_statusConnections.append(connect(&root->listAudioPlayer(), &NoteAudioPlayer::isPlayingChanged, this,
                                           &HomeDashboardViewModel::updateRecent));
        // Connectivity is handed over as a plain QObject, so its signal is connected by name at
        // run time. This needs updateRecent to stay a slot with exactly that name.
        if (QObject *connectivity = root->connectivity()) {
            m_statusConnections.append(
                connect(connectivity, SIGNAL(isOnlineChanged(bool)), this, SLOT(updateRecent())));
        }
    }
    // Any of these signals rebuilds all three lists, whichever list the change concerns.
    if (HomeViewModel *model = home()) {
        for (auto signal :
             {&HomeViewModel::notesChanged, &HomeViewModel::pinnedNotesChanged, &HomeViewModel::tasksChanged,
              &HomeViewModel::selectedNoteChanged, &HomeViewModel::unlockedNoteIDChanged,
              &HomeViewModel::isRefreshingChanged, &HomeViewModel::isMutatingChanged,
              &HomeViewModel::sessionExpiredChanged, &HomeViewModel::derivedChanged,
              &HomeViewModel::regeneratingNoteIDsChanged, &HomeViewModel::userDetailsChanged}) {
            connect(model, signal, this, &HomeDashboardViewModel::update);
        }
    }
    // Also runs when the root was set to null, which empties the lists.
    update();
    Q_EMIT rootChanged();
}

HomeViewModel *HomeDashboardViewModel::home() const {
    return m_root ? m_root->home() : nullptr;
}

// ---- derived ------------------------------------------------------------------

QString HomeDashboardViewModel::greeting() const {
    return home() ? home()->greeting() : QString();
}

QString HomeDashboardViewModel::dateText() const {
    const QLocale locale = m_environment.locale();
    const QDate day = m_environment.clock().now().toTimeZone(m_environment.timeZone()).date();
    const QString weekday = locale.dayName(day.dayOfWeek(), QLocale::LongFormat);
    const QString month = locale.monthName(day.month(), QLocale::LongFormat);
    const QString number = QString::number(day.day());
    // The short date pattern only decides the order. A locale with "M/d/yy" gives "Saturday, March
    // 14", one with "dd/MM/yyyy" gives "Saturday 14 March".
    const QString pattern = locale.dateFormat(QLocale::ShortFormat);
    const bool dayBeforeMonth = pattern.indexOf(u'd') >= 0 && pattern.indexOf(u'd') < pattern.indexOf(u'M');
    return dayBeforeMonth ? weekday + u' ' + number + u' ' + month : weekday + QStringLiteral(", ") + month + u' ' + number;
}

bool HomeDashboardViewModel::showsAskBox() const {
    const std::optional<ConfigList> config = m_environment.config();
    if (!config) {
        return false;
    }
    // The two switches treat a missing value differently: the general one blocks only when it says
    // "false", while the home one below must say "true". Both are compared without regard to case.
    if (config->askAiEnabled && config->askAiEnabled->toLower() == QLatin1String("false")) {
        return false;
    }
    return config->homeAskAiEnabled && config->homeAskAiEnabled->toLower() == QLatin1String("true");
}

bool HomeDashboardViewModel::sessionExpired() const {
    return home() && home()->sessionExpired();
}

// While this is true, toggleTask ignores requests, so a task is not toggled in the middle of a
// refresh or another change.
bool HomeDashboardViewModel::dueBusy() const {
    return home() && (home()->isRefreshing() || home()->isMutating());
}

QVariantMap HomeDashboardViewModel::texts() const {
    const auto mac = [](const char *key, const char *english) {
        return L10n::text(key, english);
    };
    return {
        {QStringLiteral("askPlaceholder"), mac("mac.askAI.composer.placeholder", "Ask anything about your notes…")},
        {QStringLiteral("chipActionItems"), mac("mac.home.askAI.chip.actionItems", "What are my open action items?")},
        {QStringLiteral("chipLatestNote"), mac("mac.home.askAI.chip.latestNote", "Summarize my latest note")},
        {QStringLiteral("recent"), mac("mac.home.recent", "Recent")},
        {QStringLiteral("allNotes"), mac("mac.home.allNotesLink", "All notes  →")},
        {QStringLiteral("starred"), L10n::text(QStringLiteral("home.filter.starred"))},
        {QStringLiteral("seeAll"), mac("mac.home.seeAll", "See all  →")},
        {QStringLiteral("dueSoon"), mac("mac.home.dueSoon", "Due soon")},
        {QStringLiteral("allTasks"), mac("mac.home.allTasks", "All tasks  →")},
        {QStringLiteral("dropAudio"), mac("mac.home.dropAudio.anywhere", "or drop audio anywhere")},
        {QStringLiteral("moreActions"), mac("mac.common.moreActions", "More actions")},
        {QStringLiteral("regenerating"), mac("mac.noteDetails.regenerating", "Regenerating note")},
    };
}

QVariantList HomeDashboardViewModel::captureButtons() const {
    const auto button = [](const char *key, const char *titleKey, const char *english, const char *symbol,
                           bool prominent) {
        return QVariantMap{{QStringLiteral("key"), QString::fromLatin1(key)},
                           {QStringLiteral("title"), L10n::text(titleKey, english)},
                           {QStringLiteral("symbol"), QString::fromLatin1(symbol)},
                           {QStringLiteral("prominent"), prominent}};
    };
    // The keys must match those HomeCaptureActions::perform compares with, because capture passes
    // them on unchanged and an unknown key does nothing there.
    return {button("meeting", "mac.home.recordMeeting", "Record meeting", "person.2", true),
            button("voiceNote", "mac.home.voiceNote", "Voice note", "mic", false),
            button("newNote", "mac.home.newNote", "New note", "square.and.pencil", false),
            button("importAudio", "mac.home.importAudio", "Import audio", "square.and.arrow.down", false)};
}

// Expects the widths in order of preference, usually widest first. With 600, 400 and 200 and 450
// available the result is 1. With 100 available nothing fits and the last index, 2, is returned;
// an empty list gives 0.
int HomeDashboardViewModel::firstFitting(const QList<qreal> &widths, qreal available) {
    for (int i = 0; i < widths.size(); ++i) {
        if (widths.at(i) <= available) {
            return i;
        }
    }
    return std::max(0, int(widths.size()) - 1);
}

int HomeDashboardViewModel::fitting(const QVariantList &widths, qreal available) const {
    QList<qreal> values;
    for (const QVariant &width : widths) {
        values.append(width.toReal());
    }
    return firstFitting(values, available);
}

// ---- lists --------------------------------------------------------------------

void HomeDashboardViewModel::update() {
    updateRecent();
    updateStarred();
    updateDue();
    QList<QObject *> shown;
    for (DashboardRows *rows : {m_recent, m_starred}) {
        for (int i = 0; i < rows->count(); ++i) {
            // Day titles carry a null note and are skipped here.
            if (auto *note = rows->value(i, QStringLiteral("note")).value<QObject *>()) {
                shown.append(note);
            }
        }
    }
    for (int i = 0; i < m_due->count(); ++i) {
        auto *task = qobject_cast<NoteTask *>(m_due->value(i, QStringLiteral("task")).value<QObject *>());
        if (task) {
            shown.append(task);
            // The note's lock decides whether the task's title is shown, so a change in the note
            // has to refresh the task row too.
            if (task->note()) {
                shown.append(task->note());
            }
        }
    }
    watchShown(shown);
    Q_EMIT changed();
}

// Replaces the watched set as a whole: the old connections go first, so objects that left the
// lists no longer trigger updates.
void HomeDashboardViewModel::watchShown(const QList<QObject *> &shown) {
    for (const QMetaObject::Connection &connection : std::as_const(m_fieldConnections)) {
        disconnect(connection);
    }
    m_fieldConnections.clear();
    const int slot = metaObject()->indexOfSlot("shownFieldChanged()");
    for (QObject *object : shown) {
        const QMetaObject *meta = object->metaObject();
        // Starts at the properties the object's own class declares, leaving out inherited ones
        // such as objectName.
        for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i) {
            const QMetaProperty property = meta->property(i);
            if (property.hasNotifySignal()) {
                // A note can be in both the recent and the starred list, and several properties
                // can share one notify signal. The unique flag keeps such repeats from calling the
                // slot more than once per change.
                m_fieldConnections.append(QMetaObject::connect(object, property.notifySignalIndex(), this, slot,
                                                               Qt::UniqueConnection));
            }
        }
    }
}

// Gathers a burst of changes into one update: if a sync sets five fields of a note, the first
// queues the update and the other four return early. Queuing also keeps watchShown from replacing
// connections while one of their signals is still being delivered. With this object as context,
// the call is dropped if the object is destroyed first.
void HomeDashboardViewModel::shownFieldChanged() {
    if (m_updateQueued) {
        return;
    }
    m_updateQueued = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared before the update, so a change signalled while it runs queues another round
            // instead of being lost.
            m_updateQueued = false;
            update();
        },
        Qt::QueuedConnection);
}

// Builds the recent list as one flat sequence in which each day's title row is followed by its
// notes. It also runs on its own for upload, playback and network changes, without the other two
// lists.
void HomeDashboardViewModel::updateRecent() {
    QList<QVariantMap> rows;
    HomeViewModel *model = home();
    if (!model) {
        m_recent->update(rows);
        return;
    }
    const QTimeZone zone = m_environment.timeZone();
    const QLocale locale = m_environment.locale();
    const std::optional<QUuid> unlocked = model->unlockedNoteID();
    const Note *selected = model->selectedNote();
    // Online when no network monitor is at hand, as in the note list.
    const bool online = !m_root->connectivity() || m_root->connectivity()->property("isOnline").toBool();
    const QList<HomeDashboard::RecentGroup> groups =
        HomeDashboard::recentGroups(model->notes(), m_environment.clock().now(), zone);
    for (const HomeDashboard::RecentGroup &group : groups) {
        // A day's title: every role present, so the shared delegate binds no undefined value.
        QVariantMap header{{QStringLiteral("note"), QVariant::fromValue<QObject *>(nullptr)}};
        for (const char *role :
             {"preview", "dateText", "durationText", "symbol", "playHelp", "playName", "uploadText", "uploadSymbol"}) {
            header.insert(QString::fromLatin1(role), QString());
        }
        for (const char *role : {"playable", "playing", "locked", "pinned", "selected", "regenerating", "divider"}) {
            header.insert(QString::fromLatin1(role), false);
        }
        header.insert(QStringLiteral("uploadState"), NoteRowStatus::kindName(NoteRowStatus::Kind::none));
        // The role stays a number, and -1 lies outside the 0 to 1 of real progress, so it can mean
        // that there is no bar. Note rows below use the same value.
        header.insert(QStringLiteral("uploadFraction"), -1.0);
        // Stays the same for a day across updates, so the title row keeps its delegate, and the
        // prefix keeps it apart from the note ids used as keys below.
        header.insert(QStringLiteral("key"), QStringLiteral("day-%1").arg(int(group.day)));
        header.insert(QStringLiteral("kind"), QStringLiteral("header"));
        // True only for the title at the very top, as later titles find rows already in the list.
        header.insert(QStringLiteral("first"), rows.isEmpty());
        header.insert(QStringLiteral("title"), HomeDashboard::title(group.day).toUpper());
        rows.append(header);
        for (int position = 0; position < group.notes.size(); ++position) {
            Note &note = *group.notes.at(position);
            const bool locked = Text::isLocked(note, unlocked);
            const bool audio = Text::noteHasAudio(note);
            const bool playing = m_root->isPlayingInList(&note);
            const NoteRowStatus status = NoteRowStatus::of(note, online, m_root->uploads());
            // The order of the tests sets the priority: a lock hides the other states, a note
            // without audio gets the document symbol, and only then does playback choose between
            // pause and play.
            const QString symbol = locked ? QStringLiteral("lock")
                                          : (!audio ? QStringLiteral("doc.text")
                                                    : (playing ? QStringLiteral("pause.fill")
                                                               : QStringLiteral("play.fill")));
            rows.append({
                {QStringLiteral("key"), noteKey(note)},
                {QStringLiteral("kind"), QStringLiteral("note")},
                {QStringLiteral("first"), false},
                {QStringLiteral("note"), QVariant::fromValue<QObject *>(&note)},
                {QStringLiteral("title"), locked ? Text::lockedTitle() : ShownText::title(note.title())},
                {QStringLiteral("preview"), locked ? Text::lockedSubtitle() : Text::notePreviewText(note)},
                {QStringLiteral("dateText"), Text::activityDateText(note, group.day, zone, locale)},
                {QStringLiteral("durationText"), Text::noteDurationText(note, locale)},
                {QStringLiteral("symbol"), symbol},
                {QStringLiteral("playable"), !locked && audio},
                {QStringLiteral("playing"), playing},
                {QStringLiteral("locked"), locked},
                {QStringLiteral("pinned"), note.isPinned()},
                {QStringLiteral("selected"), selected && selected->id() == note.id()},
                {QStringLiteral("regenerating"), model->isRegenerating(&note)},
                {QStringLiteral("divider"), position > 0},
                {QStringLiteral("playHelp"), playing ? L10n::text("mac.home.row.pauseAudio", "Pause audio")
                                                     : L10n::text("mac.home.row.playAudio", "Play audio")},
                {QStringLiteral("playName"),
                 playing
                     ? L10n::formatWithDefault(QStringLiteral("mac.home.row.pauseNote"),
                                               QStringLiteral("Pause %@"), ShownText::title(note.title()))
                     : L10n::formatWithDefault(QStringLiteral("mac.home.row.playNote"),
                                               QStringLiteral("Play %@"), ShownText::title(note.title()))},
                {QStringLiteral("uploadState"), NoteRowStatus::kindName(status.kind)},
                {QStringLiteral("uploadFraction"), status.showsBar() ? *status.fraction : -1.0},
                {QStringLiteral("uploadText"), status.text},
                {QStringLiteral("uploadSymbol"), status.symbol},
            });
        }
    }
    m_recent->update(rows);
}

// Takes the notes in the order the home model gives them. A locked note keeps its card and its
// date line, while its title is replaced by the placeholder.
void HomeDashboardViewModel::updateStarred() {
    QList<QVariantMap> rows;
    if (HomeViewModel *model = home()) {
        const QTimeZone zone = m_environment.timeZone();
        const QLocale locale = m_environment.locale();
        for (Note *note : model->starredPreview()) {
            const bool locked = Text::isLocked(*note, model->unlockedNoteID());
            const QString symbol = locked ? QStringLiteral("lock")
                                          : (Text::noteHasAudio(*note) ? QStringLiteral("waveform")
                                                                       : QStringLiteral("doc.text"));
            rows.append(
                {{QStringLiteral("key"), noteKey(*note)},
                 {QStringLiteral("note"), QVariant::fromValue<QObject *>(note)},
                 {QStringLiteral("title"), locked ? Text::lockedTitle() : ShownText::title(note->title())},
                 {QStringLiteral("symbol"), symbol},
                 {QStringLiteral("meta"), Text::starredMetaText(*note, zone, locale)},
                 {QStringLiteral("locked"), locked}});
        }
    }
    m_starred->update(rows);
}

void HomeDashboardViewModel::updateDue() {
    QList<QVariantMap> rows;
    if (HomeViewModel *model = home()) {
        const QTimeZone zone = m_environment.timeZone();
        // Read once, so that the choice of tasks and the due text of every row refer to the same
        // moment.
        const QDateTime now = m_environment.clock().now();
        for (NoteTask *task : HomeDashboard::dueSoon(model->tasks(), now, zone)) {
            // A task of a locked note keeps its place and its date, not its words.
            const QString title = Text::isTaskLocked(*task, model->unlockedNoteID())
                                      ? Text::lockedTitle()
                                      : ShownText::title(task->title());
            QString dueText;
            bool overdue = false;
            // A task without a reminder keeps an empty due text and is not marked overdue.
            if (const std::optional<QDateTime> reminder = task->reminderTime()) {
                const HomeDashboard::Due due = HomeDashboard::due(*reminder, now, zone);
                dueText = HomeDashboard::title(due, zone, m_environment.locale());
                overdue = due.kind == HomeDashboard::Due::Kind::overdue;
            }
            // The name of the complete action is built from the title chosen above, so for a
            // locked note it contains the placeholder.
            rows.append({{QStringLiteral("key"), task->id().toString(QUuid::WithoutBraces)},
                         {QStringLiteral("task"), QVariant::fromValue<QObject *>(task)},
                         {QStringLiteral("title"), title},
                         {QStringLiteral("dueText"), dueText},
                         {QStringLiteral("overdue"), overdue},
                         {QStringLiteral("completeName"),
                          L10n::formatWithDefault(QStringLiteral("mac.tasks.markComplete"),
                                                  QStringLiteral("Complete %@"), title)}});
        }
    }
    m_due->update(rows);
}

// ---- time -----------------------------------------------------------------------

QDateTime HomeDashboardViewModel::currentHour() const {
    // Cuts the local time down to the hour, for example 14:37 to 14:00. The date is part of the
    // result, so a new day differs even at the same hour.
    const QDateTime local = m_environment.clock().now().toTimeZone(m_environment.timeZone());
    return QDateTime(local.date(), QTime(local.time().hour(), 0), m_environment.timeZone());
}

// Sleeps in short steps and updates the page once the local hour differs from the one last shown.
// The token is a parameter and lives in the coroutine itself, so it can still be asked after the
// view model is gone.
QCoro::Task<void> HomeDashboardViewModel::watchTime(CancelToken cancel) {
    QPointer<HomeDashboardViewModel> self(this);
    // Fetched once, so this loop keeps using the same ticker for as long as it runs.
    Sleeper &ticker = m_environment.ticker();
    while (!cancel.isCancelled()) {
        // At 14:59:30 the nap is 30 seconds, ending on the hour; at 14:37 the 23 minutes are cut
        // to 60 seconds. The lower limit of one second prevents a run of near-zero sleeps just
        // before the hour.
        const qint64 untilNextHour = self->m_environment.clock().now().msecsTo(self->currentHour().addSecs(3600));
        const auto nap = std::clamp(std::chrono::milliseconds(untilNextHour), std::chrono::milliseconds(1000),
                                    longestNap);
        try {
            auto sleeping = ticker.sleep(nap, cancel);
            co_await std::move(sleeping);
        } catch (const CancelledError &) {
            co_return;
        }
        // The view model may have been destroyed during the sleep, so this test has to come before
        // any use of self, including the one at the top of the next round.
        if (!self || cancel.isCancelled()) {
            co_return;
        }
        const QDateTime hour = self->currentHour();
        // Most wake-ups end here without work, since the nap is at most a minute and the lists are
        // rebuilt only for a new hour.
        if (hour != self->m_shownHour) {
            self->m_shownHour = hour;
            self->update();
        }
    }
}

// ---- actions ----------------------------------------------------------------------

void HomeDashboardViewModel::ask() {
    if (m_root && !sessionExpired()) {
        m_root->select(int(Kind::askAI));
    }
}

void HomeDashboardViewModel::askSuggestion(const QString &question) {
    if (!m_root || sessionExpired()) {
        return;
    }
    // Set before the page is selected, so the question is already in the home model when the
    // switch happens.
    home()->setPendingAskAIPrompt(question);
    m_root->select(int(Kind::askAI));
}

void HomeDashboardViewModel::showAllNotes() {
    // Needs only a root: moving between lists still works with an expired session, unlike asking
    // or capturing.
    if (m_root) {
        m_root->select(int(Kind::notes));
    }
}

void HomeDashboardViewModel::showStarred() {
    if (m_root) {
        m_root->select(int(Kind::pinned));
    }
}

void HomeDashboardViewModel::showTasks() {
    if (m_root) {
        m_root->select(int(Kind::tasks));
    }
}

void HomeDashboardViewModel::openNote(QObject *note) {
    // The cast gives null for a null pointer or another kind of object, so such calls from QML are
    // ignored.
    if (m_root && qobject_cast<Note *>(note)) {
        m_root->open(note);
    }
}

void HomeDashboardViewModel::togglePlayback(QObject *note) {
    if (m_root) {
        m_root->toggleListPlayback(note);
    }
}

void HomeDashboardViewModel::toggleTask(QObject *task) {
    // The row is not changed here; it follows once the home model reports its change.
    if (home() && !dueBusy() && qobject_cast<NoteTask *>(task)) {
        home()->requestToggleTask(task);
    }
}

void HomeDashboardViewModel::capture(const QString &key) {
    // An expired session stops each capture key alike, including those that would only open a
    // sheet or an editor.
    if (!m_root || sessionExpired()) {
        return;
    }
    HomeCaptureActions::perform(*m_root, key);
}
