/*
 * Keeps a list of scheduled notifications with UTC fire dates, mirrors it to a JSON file and hands
 * the requests to the presenter as they fall due. add() works out a fire date, saves the list and
 * calls arm(), which starts a waitForNext() coroutine for the earliest entry; when that wakes,
 * fireDue() takes out what is due, saves, presents and arms again. A change to m_pending therefore
 * has to be followed by store() and arm(), or the file and the running wait go stale. Shown
 * one-shot calendar requests go into a second list, which add() consults before scheduling.
 */
#include "platform/notifications/LocalNotificationCenter.h"

#include "platform/async/LifetimeGuard.h"
#include "platform/core/AppError.h"
#include "platform/core/Log.h"
#include "platform/core/Paths.h"
#include "platform/core/PrivateFiles.h"
#include "platform/json/Json.h"
#include "platform/json/Rfc3339.h"
#include "platform/notifications/NotificationError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSaveFile>
#include <algorithm>

namespace {

const QString kTag = QStringLiteral("Notifications");
// How long a shown one-shot is remembered: far longer than the minute in
// which it could fire again.
constexpr qint64 kDeliveredMemorySeconds = 24 * 60 * 60;

// Picks out the requests that firstFireDate() lets fire late within their minute. They could match
// again right after being shown, so m_delivered tracks just these.
bool isOneShotCalendar(const NotificationRequest &request) {
    return request.trigger.kind == NotificationTrigger::Kind::Calendar && !request.trigger.repeats;
}

void warn(const QString &text) {
    Log::tagged(QStringLiteral("⚠️"), kTag, text);
}

} // namespace

LocalNotificationCenter::LocalNotificationCenter(NotificationPresenter &presenter, Clock &clock,
                                                 Sleeper &sleeper, QString storePath,
                                                 std::optional<QTimeZone> zone, QObject *parent)
    : NotificationCenter(parent), m_presenter(presenter), m_clock(clock), m_sleeper(sleeper),
      m_storePath(std::move(storePath)), m_zone(std::move(zone)) {
    connect(&m_presenter, &NotificationPresenter::responded, this, &NotificationCenter::responded);
    // Both lists are filled before arm() looks for the earliest date; armed first, it would find
    // an empty list and start no wait.
    load();
    loadDelivered();
    arm();
}

LocalNotificationCenter::~LocalNotificationCenter() {
    // Ends the sleep waitForNext() may still be in; its LifetimeGuard covers a coroutine that
    // resumes after this object is gone.
    m_wait.cancel();
}

QString LocalNotificationCenter::defaultStorePath() {
    return Paths::productDataDir() + QStringLiteral("/Notifications/pending.json");
}

// Without a pinned zone the system's is looked up on each call, so a changed system zone counts
// from the next date computed.
QTimeZone LocalNotificationCenter::zone() const {
    return m_zone.value_or(QTimeZone::systemTimeZone());
}

QDateTime LocalNotificationCenter::nextFireDate(const QString &identifier) const {
    for (const Pending &pending : m_pending) {
        if (pending.request.identifier == identifier) {
            return pending.fireDate;
        }
    }
    return {};
}

// Asks the presenter anew on each call; no answer is cached here.
QCoro::Task<bool> LocalNotificationCenter::isAuthorized() {
    auto available = m_presenter.isAvailable();
    const bool result = co_await std::move(available);
    co_return result;
}

// Returns copies, so later changes to m_pending do not reach the caller. The fire dates are left
// out; nextFireDate() gives them.
QCoro::Task<QList<NotificationRequest>> LocalNotificationCenter::pendingRequests() {
    QList<NotificationRequest> requests;
    requests.reserve(m_pending.size());
    for (const Pending &pending : m_pending) {
        requests.append(pending.request);
    }
    co_return requests;
}

void LocalNotificationCenter::removePendingRequests(const QStringList &identifiers) {
    const auto removed = m_pending.removeIf(
        [&identifiers](const Pending &pending) { return identifiers.contains(pending.request.identifier); });
    // The removed entry may have been the one the current wait was set for, so the wait is set up
    // again. With nothing removed, both the file and the wait are still right.
    if (removed > 0) {
        store();
        arm();
    }
}

std::optional<QDateTime> LocalNotificationCenter::firstFireDate(const NotificationRequest &request,
                                                                const QDateTime &now) const {
    const NotificationTrigger &trigger = request.trigger;
    switch (trigger.kind) {
    case NotificationTrigger::Kind::Interval:
        return now.addSecs(trigger.interval.count());
    case NotificationTrigger::Kind::Calendar: {
        if (trigger.repeats) {
            // nextDate() looks strictly after `now`: a daily 09:00 request added at 09:00:30 first
            // fires tomorrow.
            return trigger.components.nextDate(now, zone());
        }
        // A one-shot whose minute is the current one still fires (at once).
        const auto match = trigger.components.nextDate(now.addSecs(-60), zone());
        // Looking from a minute back finds the current minute too. At 09:00:30 the search starts
        // at 08:59:30 and finds 09:00:00, which the max below lifts to 09:00:30. At 09:01:00 it
        // starts at 09:00:00, which no longer counts as after itself, so a request for that date
        // alone finds nothing.
        if (!match) {
            return std::nullopt;
        }
        return std::max(*match, now);
    }
    case NotificationTrigger::Kind::Immediate:
        break;
    }
    return now;
}

QCoro::Task<void> LocalNotificationCenter::add(NotificationRequest request) {
    if (request.identifier.isEmpty()) {
        throw NotificationError(NotificationError::Kind::InvalidInput, QStringLiteral("empty identifier"));
    }
    if (request.trigger.kind == NotificationTrigger::Kind::Interval &&
        request.trigger.interval.count() <= 0) {
        throw NotificationError(NotificationError::Kind::InvalidInput, QStringLiteral("interval"));
    }
    // Immediate requests are shown without entering m_pending, so they are neither saved nor
    // waited for.
    if (request.trigger.kind == NotificationTrigger::Kind::Immediate) {
        present(request);
        co_return;
    }
    const auto fireDate = firstFireDate(request, m_clock.now().toUTC());
    // Thrown before the list is touched: a pending request with the same identifier stays as it
    // was.
    if (!fireDate) {
        throw NotificationError(NotificationError::Kind::NeverFires, request.identifier);
    }
    if (wasDelivered(request)) {
        // Shown already for this very moment: it replaces a pending one and is done.
        const QString &identifier = request.identifier;
        if (m_pending.removeIf([&identifier](const Pending &p) { return p.request.identifier == identifier; }) >
            0) {
            store();
            arm();
        }
        co_return;
    }
    // Kept for the rollback below: if the file can't be written, the caller gets an error and the
    // list in memory matches the state before the call. The running wait still fits that list, so
    // the failure path does not arm again.
    const QList<Pending> before = m_pending;
    m_pending.removeIf([&request](const Pending &p) { return p.request.identifier == request.identifier; });
    // `request` is moved from here on, so the checks and the removal that read it have to come
    // first.
    m_pending.append(Pending{std::move(request), fireDate->toUTC()});
    if (!store()) {
        m_pending = before;
        throw NotificationError(NotificationError::Kind::NotStored);
    }
    arm();
}

// Held in memory only and looked up when a notification is shown, so new categories also apply to
// requests already pending.
void LocalNotificationCenter::setCategories(const QList<NotificationCategory> &categories) {
    m_categories = categories;
}

void LocalNotificationCenter::load() {
    QFile file(m_storePath);
    if (!file.exists()) {
        return;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        warn(QStringLiteral("Pending notifications couldn’t be read"));
        return;
    }
    const QDateTime now = m_clock.now().toUTC();
    bool changed = false;
    try {
        const QJsonArray entries = Json::parseArray(file.readAll());
        for (const QJsonValue &value : entries) {
            const QJsonObject entry = Json::as<QJsonObject>(value, QStringLiteral("entry"));
            Pending pending{
                NotificationRequest::fromJson(Json::required<QJsonObject>(entry, QStringLiteral("request"))),
                Json::required<QDateTime>(entry, QStringLiteral("fireDate")).toUTC()};
            if (pending.fireDate <= now) {
                // Due while the app was not running: not shown late.
                changed = true;
                const NotificationTrigger &trigger = pending.request.trigger;
                // Only a repeating calendar request has a later moment to move to; an overdue
                // one-shot or interval request is dropped.
                if (trigger.kind != NotificationTrigger::Kind::Calendar || !trigger.repeats) {
                    continue;
                }
                // Searching from `now` skips the missed occurrences: a daily request last due
                // three days ago moves straight to its next time.
                const auto next = trigger.components.nextDate(now, zone());
                if (!next) {
                    continue;
                }
                pending.fireDate = next->toUTC();
            }
            m_pending.append(pending);
        }
    } catch (const JsonError &error) {
        warn(QStringLiteral("Pending notifications are damaged and were dropped: ") +
             error.localizedDescription());
        // One bad entry discards the whole list, including those already read, and the file is
        // then rewritten as an empty array so the same damage is not met at the next start.
        m_pending.clear();
        changed = true;
    }
    if (changed) {
        store();
    }
}

// Writes the whole list each time. QSaveFile replaces the old file only on commit(), so a failed
// write leaves the previous contents in place. add() undoes its change on false; the other callers
// carry on with the list in memory.
bool LocalNotificationCenter::store() const {
    QJsonArray entries;
    for (const Pending &pending : m_pending) {
        entries.append(QJsonObject{
            {QStringLiteral("request"), pending.request.toJson()},
            {QStringLiteral("fireDate"), Rfc3339::formatWithMilliseconds(pending.fireDate)},
        });
    }
    PrivateFiles::makeFolder(QFileInfo(m_storePath).absolutePath());
    QSaveFile file(m_storePath);
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(QJsonDocument(entries).toJson(QJsonDocument::Compact)) < 0 || !file.commit()) {
        warn(QStringLiteral("Pending notifications couldn’t be saved"));
        return false;
    }
    return true;
}

QString LocalNotificationCenter::deliveredPath() const {
    return QFileInfo(m_storePath).absolutePath() + QStringLiteral("/delivered.json");
}

// Compares the identifier and the calendar fields, not title or body: a changed text does not make
// it a new reminder, while 09:05 instead of 09:00 does.
bool LocalNotificationCenter::wasDelivered(const NotificationRequest &request) const {
    if (!isOneShotCalendar(request)) {
        return false;
    }
    return std::any_of(m_delivered.cbegin(), m_delivered.cend(), [&request](const Delivered &delivered) {
        return delivered.identifier == request.identifier &&
               delivered.components == request.trigger.components;
    });
}

void LocalNotificationCenter::rememberDelivered(const QList<Pending> &shown, const QDateTime &now) {
    const auto countBefore = m_delivered.size();
    // Drops entries older than 86,400 seconds, which keeps the list from growing without end. The
    // file is written only if something was dropped or added.
    m_delivered.removeIf([&now](const Delivered &delivered) {
        return delivered.shownAt.secsTo(now) > kDeliveredMemorySeconds;
    });
    bool changed = m_delivered.size() != countBefore;
    for (const Pending &pending : shown) {
        if (isOneShotCalendar(pending.request) && !wasDelivered(pending.request)) {
            m_delivered.append(
                Delivered{pending.request.identifier, pending.request.trigger.components, now});
            changed = true;
        }
    }
    if (changed) {
        storeDelivered();
    }
}

void LocalNotificationCenter::loadDelivered() {
    QFile file(deliveredPath());
    if (!file.exists()) {
        return;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        warn(QStringLiteral("Shown notifications couldn’t be read"));
        return;
    }
    const QDateTime now = m_clock.now().toUTC();
    try {
        const QJsonArray entries = Json::parseArray(file.readAll());
        for (const QJsonValue &value : entries) {
            const QJsonObject entry = Json::as<QJsonObject>(value, QStringLiteral("entry"));
            Delivered delivered{
                Json::required<QString>(entry, QStringLiteral("identifier")),
                DateComponents::fromJson(Json::required<QJsonObject>(entry, QStringLiteral("components"))),
                Json::required<QDateTime>(entry, QStringLiteral("shownAt")).toUTC()};
            // Expired entries are skipped without rewriting the file; they leave it at the next
            // storeDelivered().
            if (delivered.shownAt.secsTo(now) <= kDeliveredMemorySeconds) {
                m_delivered.append(delivered);
            }
        }
    } catch (const JsonError &error) {
        warn(QStringLiteral("Shown notifications are damaged and were dropped: ") +
             error.localizedDescription());
        m_delivered.clear();
    }
}

void LocalNotificationCenter::storeDelivered() const {
    QJsonArray entries;
    for (const Delivered &delivered : m_delivered) {
        entries.append(QJsonObject{
            {QStringLiteral("identifier"), delivered.identifier},
            {QStringLiteral("components"), delivered.components.toJson()},
            {QStringLiteral("shownAt"), Rfc3339::formatWithMilliseconds(delivered.shownAt)},
        });
    }
    PrivateFiles::makeFolder(QFileInfo(m_storePath).absolutePath());
    QSaveFile file(deliveredPath());
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(QJsonDocument(entries).toJson(QJsonDocument::Compact)) < 0 || !file.commit()) {
        warn(QStringLiteral("Shown notifications couldn’t be saved"));
    }
}

void LocalNotificationCenter::arm() {
    // Cancelling first keeps a single wait in force. The new token belongs to the next wait alone,
    // while the earlier coroutine holds its own copy of the cancelled one.
    m_wait.cancel();
    m_wait = CancelToken();
    if (m_pending.isEmpty()) {
        return;
    }
    // A QCoro task starts at once and runs on without its Task object, so the handle can be
    // dropped.
    auto task = waitForNext(m_wait);
    Q_UNUSED(task)
}

QCoro::Task<void> LocalNotificationCenter::waitForNext(CancelToken cancel) {
    LifetimeGuard alive(this);
    // Needs a non-empty list, which arm() checks before calling. The iterator is used only before
    // the co_await, because the list may change during the sleep.
    const auto earliest =
        std::min_element(m_pending.cbegin(), m_pending.cend(),
                         [](const auto &a, const auto &b) { return a.fireDate < b.fireDate; });
    const qint64 untilDue = std::max<qint64>(0, m_clock.now().msecsTo(earliest->fireDate));
    // An overdue entry gives a wait of 0, a distant one is cut to 60 seconds. For a request due in
    // 150 seconds the waits are about 60, 60 and 30; after the first two, fireDue() finds nothing
    // due and just arms again.
    const auto wait = std::min(std::chrono::milliseconds(untilDue), kLongestWait);
    try {
        auto sleep = m_sleeper.sleep(wait, cancel);
        co_await std::move(sleep);
    } catch (const CancelledError &) {
        co_return;
    }
    // `alive` is tested before any member is used, since the object may have been destroyed during
    // the sleep. The token is tested too, in case arm() replaced this wait without the sleep
    // throwing.
    if (!alive || cancel.isCancelled()) {
        co_return;
    }
    fireDue();
}

void LocalNotificationCenter::fireDue() {
    const QDateTime now = m_clock.now().toUTC();
    QList<Pending> due;
    QList<Pending> kept;
    for (Pending &pending : m_pending) {
        (pending.fireDate <= now ? due : kept).append(pending);
    }
    // Shows the oldest first after a long gap; equal dates keep their order in the list.
    std::stable_sort(due.begin(), due.end(),
                     [](const auto &a, const auto &b) { return a.fireDate < b.fireDate; });
    for (Pending &pending : due) {
        const NotificationTrigger &trigger = pending.request.trigger;
        if (trigger.kind == NotificationTrigger::Kind::Calendar && trigger.repeats) {
            // Counting on from `now` means that a daily request overdue by three days is shown
            // once, not three times.
            if (const auto next = trigger.components.nextDate(std::max(now, pending.fireDate), zone())) {
                kept.append(Pending{pending.request, next->toUTC()});
            }
        }
    }
    // The new list and the record of shown one-shots are saved before anything is presented, so a
    // restart in between does not show them twice. `due` is a local list, so changes to m_pending
    // while presenting do not disturb the loop.
    m_pending = kept;
    if (!due.isEmpty()) {
        store();
        rememberDelivered(due, now);
    }
    for (const Pending &pending : due) {
        present(pending.request);
    }
    arm();
}

void LocalNotificationCenter::present(const NotificationRequest &request) {
    QList<NotificationAction> actions;
    for (const NotificationCategory &category : m_categories) {
        // A request without a category gets no buttons, as does one whose category is unknown. If
        // several categories share the identifier, the last one wins.
        if (!request.content.categoryIdentifier.isEmpty() &&
            category.identifier == request.content.categoryIdentifier) {
            actions = category.actions;
        }
    }
    m_presenter.present(request, actions);
}
