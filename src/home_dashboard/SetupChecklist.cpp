/*
 * Collects permission states from a manager and presents them as a checklist. requestRefresh() and
 * requestPermission() start coroutines that wait for the manager, and their answers meet in
 * store(), which records them and emits changed(). Rows, count and progress text are computed from
 * the recorded states whenever they are read, so they need no syncing of their own. The coroutines
 * allow for the checklist being deleted while they wait, but the manager has to stay alive.
 */
#include "home_dashboard/SetupChecklist.h"

#include "services/L10n.h"
#include "services/PermissionManaging.h"

#include <QPointer>
#include <algorithm>

namespace {

struct RowText {
    // Points to a string literal, so it needs no freeing. rows() converts it as Latin-1, so symbol
    // names have to stay within that set.
    const char *symbol;
    QString title;
    QString message;
};

// Accessibility breaks out to the last return, which doubles as the result for a value outside the
// enum.
RowText rowText(Permission permission) {
    switch (permission) {
    case Permission::Microphone:
        return {"mic", L10n::text("mac.permissions.microphone", "Microphone"),
                L10n::text("mac.home.setup.microphone.message", "To record meetings and voice notes.")};
    case Permission::SystemAudio:
        return {"speaker.wave.2", L10n::text("mac.home.setup.systemAudio.title", "System audio"),
                L10n::text("mac.home.setup.systemAudio.message",
                           "To hear the other people on a call. Corvane never records your screen.")};
    case Permission::Notifications:
        return {"app.badge", L10n::text(QStringLiteral("settings.appSettings.notifications")),
                L10n::text("mac.home.setup.notifications.message", "For task reminders and meeting prompts.")};
    case Permission::Accessibility:
        break;
    }
    return {"keyboard", L10n::text("mac.permissions.accessibility", "Accessibility"),
            L10n::text("mac.home.setup.accessibility.message", "To type your dictation into other apps.")};
}

QString controlText(SetupChecklist::Control control) {
    switch (control) {
    case SetupChecklist::Control::Allow:
        return L10n::text("mac.home.setup.allow", "Allow");
    case SetupChecklist::Control::Allowed:
        return L10n::text("mac.permissions.status.allowed", "Allowed");
    case SetupChecklist::Control::OpenSettings:
        return L10n::text("mac.permissions.status.openSettings", "Open Settings");
    case SetupChecklist::Control::Progress:
        // The row still gets a controlText entry, only an empty one, so readers of the map find
        // the same keys in each state.
        break;
    }
    return QString();
}

} // namespace

// The callback may be left empty; request() tests it before calling. The manager is kept as a
// reference, not owned.
SetupChecklist::SetupChecklist(PermissionManaging &manager,
                               std::function<void()> registerForRemoteNotifications, QObject *parent)
    : QObject(parent), m_manager(manager),
      m_registerForRemoteNotifications(std::move(registerForRemoteNotifications)) {}

const QList<Permission> &SetupChecklist::permissions() {
    // Built once and shared by all instances. A permission added to the enum appears in the
    // checklist only when it is listed here too, and it then needs a case in rowText().
    static const QList<Permission> all{Permission::Microphone, Permission::SystemAudio,
                                       Permission::Notifications, Permission::Accessibility};
    return all;
}

std::optional<PermissionStatus> SetupChecklist::status(Permission permission) const {
    const auto found = m_statuses.constFind(permission);
    // Returns a copy of the state, so later inserts into the hash cannot affect what the caller
    // holds.
    return found == m_statuses.cend() ? std::nullopt : std::optional(*found);
}

int SetupChecklist::allowedCount() const {
    // Counts over the fixed list, not the hash, so the result always lies between 0 and the list's
    // size.
    return int(std::count_if(permissions().cbegin(), permissions().cend(), [this](Permission permission) {
        return status(permission) == PermissionStatus::Authorized;
    }));
}

// Static and free of side effects, so the choice depends on the given state alone. An empty
// optional must be handled first, as the switch dereferences it.
SetupChecklist::Control SetupChecklist::control(std::optional<PermissionStatus> status) {
    if (!status) {
        return Control::Progress;
    }
    switch (*status) {
    case PermissionStatus::NotDetermined:
        return Control::Allow;
    case PermissionStatus::Authorized:
        return Control::Allowed;
    case PermissionStatus::Denied:
        break;
    }
    return Control::OpenSettings;
}

QVariantList SetupChecklist::rows() const {
    QVariantList rows;
    for (const Permission permission : permissions()) {
        const RowText text = rowText(permission);
        // One value feeds both the number and the label below, so the two cannot disagree within a
        // row.
        const Control shown = control(status(permission));
        rows.append(QVariantMap{
            {QStringLiteral("permission"), int(permission)},
            {QStringLiteral("key"), permissionRawValue(permission)},
            {QStringLiteral("symbol"), QString::fromLatin1(text.symbol)},
            {QStringLiteral("title"), text.title},
            {QStringLiteral("message"), text.message},
            {QStringLiteral("control"), int(shown)},
            {QStringLiteral("controlText"), controlText(shown)},
        });
    }
    return rows;
}

QString SetupChecklist::title() const {
    return L10n::text("mac.home.setup.title", "Get set up");
}

QString SetupChecklist::progressText() const {
    // Two authorized permissions give "2 of 4 allowed" whether the others are denied, not asked or
    // still unread.
    return L10n::formatWithDefault(QStringLiteral("mac.home.setup.progress"), QStringLiteral("%1$d of %2$d allowed"),
                                   allowedCount(), int(permissions().size()));
}

// The one place where states are written, so no change to the hash goes without its signal.
void SetupChecklist::store(Permission permission, PermissionStatus status) {
    m_statuses.insert(permission, status);
    Q_EMIT changed();
}

QCoro::Task<void> SetupChecklist::refresh() {
    // Becomes null if the checklist is destroyed during a wait. After each co_await it is tested
    // first, since touching a member of a deleted object would be undefined behaviour.
    QPointer<SetupChecklist> self(this);
    PermissionManaging &manager = m_manager;
    for (const Permission permission : permissions()) {
        auto reading = manager.status(permission);
        const PermissionStatus answer = co_await std::move(reading);
        if (!self) {
            co_return;
        }
        // Stored one at a time, so after the first answer one row has its control while the others
        // without a state still show progress.
        self->store(permission, answer);
    }
}

QCoro::Task<void> SetupChecklist::request(Permission permission) {
    QPointer<SetupChecklist> self(this);
    PermissionManaging &manager = m_manager;
    // The live state decides, not the recorded one: a row may still say Allow after the grant was
    // changed in System Settings.
    auto reading = manager.status(permission);
    const PermissionStatus current = co_await std::move(reading);
    if (!self) {
        co_return;
    }
    if (current != PermissionStatus::NotDetermined) {
        // Asked before: only System Settings can change it now; the refresh on
        // coming back shows the result.
        manager.openSettings(permission);
        co_return;
    }
    auto asking = manager.request(permission);
    const PermissionStatus answer = co_await std::move(asking);
    // A second test, as the first says nothing about what happened during this longer wait.
    if (!self) {
        co_return;
    }
    self->store(permission, answer);
    // Remote notifications are of use only once notifications are granted, so the callback waits
    // for that exact answer and is skipped for other permissions.
    if (permission == Permission::Notifications && answer == PermissionStatus::Authorized &&
        self->m_registerForRemoteNotifications) {
        self->m_registerForRemoteNotifications();
    }
}

void SetupChecklist::requestRefresh() {
    // Dropping the handle does not cancel the work: a QCoro task runs eagerly up to its first real
    // wait and continues from there by itself.
    auto refreshing = refresh();
    Q_UNUSED(refreshing);
}

void SetupChecklist::requestPermission(int permission) {
    // Rejects numbers outside the enum before the cast, so a wrong value from QML does nothing.
    // The check relies on Accessibility having the largest value.
    if (permission < 0 || permission > int(Permission::Accessibility)) {
        return;
    }
    auto requesting = request(static_cast<Permission>(permission));
    Q_UNUSED(requesting);
}
