/*
 * Tracks the state of four permissions and turns them into rows for a list. Answers from the
 * permission manager arrive asynchronously through refresh() or request(), go into one hash by way
 * of store(), and changed() then makes rows, count and progress text be read again. A permission
 * without an entry in the hash counts as still loading. The manager is held by reference and must
 * outlive this object and its running tasks.
 */
#include "home_dashboard/MacSetupChecklist.h"

#include "app/services/L10n.h"
#include "app/services/MacPermissionManaging.h"

#include <QPointer>
#include <algorithm>

namespace {

struct RowText {
    const char *symbol;
    QString title;
    QString message;
};

// There is no default label, so compilers can warn when a new permission is not handled.
// Accessibility leaves the switch and takes the final return, which also gives every path a value.
RowText rowText(MacPermission permission) {
    switch (permission) {
    case MacPermission::Microphone:
        return {"mic", L10n::text("mac.permissions.microphone", "Microphone"),
                L10n::text("mac.home.setup.microphone.message", "To record meetings and voice notes.")};
    case MacPermission::SystemAudio:
        return {"speaker.wave.2", L10n::text("mac.home.setup.systemAudio.title", "System audio"),
                L10n::text("mac.home.setup.systemAudio.message",
                           "To hear the other people on a call. Corvane never records your screen.")};
    case MacPermission::Notifications:
        return {"app.badge", L10n::text(QStringLiteral("settings.appSettings.notifications")),
                L10n::text("mac.home.setup.notifications.message", "For task reminders and meeting prompts.")};
    case MacPermission::Accessibility:
        break;
    }
    return {"keyboard", L10n::text("mac.permissions.accessibility", "Accessibility"),
            L10n::text("mac.home.setup.accessibility.message", "To type your dictation into other apps.")};
}

// Progress yields an empty string, as a row still being read has no label to show.
QString controlText(MacSetupChecklist::Control control) {
    switch (control) {
    case MacSetupChecklist::Control::Allow:
        return L10n::text("mac.home.setup.allow", "Allow");
    case MacSetupChecklist::Control::Allowed:
        return L10n::text("mac.permissions.status.allowed", "Allowed");
    case MacSetupChecklist::Control::OpenSettings:
        return L10n::text("mac.permissions.status.openSettings", "Open Settings");
    case MacSetupChecklist::Control::Progress:
        break;
    }
    return QString();
}

} // namespace

MacSetupChecklist::MacSetupChecklist(MacPermissionManaging &manager, std::function<void()> registerForRemoteNotifications,
                                     QObject *parent)
    : QObject(parent), m_manager(manager), m_registerForRemoteNotifications(std::move(registerForRemoteNotifications)) {}

const QList<MacPermission> &MacSetupChecklist::permissions() {
    // This order is the order of the rows and of the reads in refresh(), and the list's size is
    // the total in progressText().
    static const QList<MacPermission> all{MacPermission::Microphone, MacPermission::SystemAudio,
                                          MacPermission::Notifications, MacPermission::Accessibility};
    return all;
}

std::optional<MacPermissionStatus> MacSetupChecklist::status(MacPermission permission) const {
    const auto found = m_statuses.constFind(permission);
    // No entry means no answer has been stored yet, which callers must keep apart from
    // NotDetermined, an actual answer.
    return found == m_statuses.cend() ? std::nullopt : std::optional(*found);
}

int MacSetupChecklist::allowedCount() const {
    return int(std::count_if(permissions().cbegin(), permissions().cend(), [this](MacPermission permission) {
        // An empty optional compares unequal to Authorized, so unread permissions are not counted.
        return status(permission) == MacPermissionStatus::Authorized;
    }));
}

// Maps a state to what the row offers: nothing read gives Progress, not asked gives Allow, granted
// gives Allowed. Denied leaves the switch for OpenSettings, since asking again is not an option
// then.
MacSetupChecklist::Control MacSetupChecklist::control(std::optional<MacPermissionStatus> status) {
    if (!status) {
        return Control::Progress;
    }
    switch (*status) {
    case MacPermissionStatus::NotDetermined:
        return Control::Allow;
    case MacPermissionStatus::Authorized:
        return Control::Allowed;
    case MacPermissionStatus::Denied:
        break;
    }
    return Control::OpenSettings;
}

// Built anew on each call from the current states, so a caller holding an older list has to fetch
// it again after changed().
QVariantList MacSetupChecklist::rows() const {
    QVariantList rows;
    for (const MacPermission permission : permissions()) {
        const RowText text = rowText(permission);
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

QString MacSetupChecklist::title() const {
    return L10n::text("mac.home.setup.title", "Get set up");
}

QString MacSetupChecklist::progressText() const {
    // With the microphone authorized, notifications denied and the other two unread, this reads "1
    // of 4 allowed".
    return L10n::formatWithDefault(QStringLiteral("mac.home.setup.progress"), QStringLiteral("%1$d of %2$d allowed"),
                                   allowedCount(), int(permissions().size()));
}

// Signals even when the stored value is the same as before, so each answer makes the bound
// properties update.
void MacSetupChecklist::store(MacPermission permission, MacPermissionStatus status) {
    m_statuses.insert(permission, status);
    Q_EMIT changed();
}

QCoro::Task<void> MacSetupChecklist::refresh() {
    // The checklist may be deleted while a read is suspended; the guarded pointer turns null then
    // and is tested before any member is used again.
    QPointer<MacSetupChecklist> self(this);
    MacPermissionManaging &manager = m_manager;
    // The list is static, so the loop stays valid across suspensions. Each read starts only after
    // the previous answer, so a slow one holds back those behind it.
    for (const MacPermission permission : permissions()) {
        auto reading = manager.status(permission);
        const MacPermissionStatus answer = co_await std::move(reading);
        if (!self) {
            co_return;
        }
        self->store(permission, answer);
    }
}

QCoro::Task<void> MacSetupChecklist::request(MacPermission permission) {
    QPointer<MacSetupChecklist> self(this);
    MacPermissionManaging &manager = m_manager;
    // Asks the manager afresh instead of using the stored state, which may be out of date if the
    // user changed the setting elsewhere.
    auto reading = manager.status(permission);
    const MacPermissionStatus current = co_await std::move(reading);
    if (!self) {
        co_return;
    }
    if (current != MacPermissionStatus::NotDetermined) {
        // Asked before: only System Settings can change it now; the refresh on
        // coming back shows the result.
        manager.openSettings(permission);
        co_return;
    }
    auto asking = manager.request(permission);
    const MacPermissionStatus answer = co_await std::move(asking);
    // Checked again because the user's answer can take any length of time, and the checklist may
    // be gone by then.
    if (!self) {
        co_return;
    }
    self->store(permission, answer);
    // Registration follows only a grant made through this request; notifications found already
    // authorized return earlier. The callback is optional, and calling an empty std::function
    // would throw.
    if (permission == MacPermission::Notifications && answer == MacPermissionStatus::Authorized &&
        self->m_registerForRemoteNotifications) {
        self->m_registerForRemoteNotifications();
    }
}

void MacSetupChecklist::requestRefresh() {
    // A QCoro task starts at once and runs on after its handle is dropped, so the caller need not
    // wait for the reads.
    auto refreshing = refresh();
    Q_UNUSED(refreshing);
}

void MacSetupChecklist::requestPermission(int permission) {
    // The number comes in as a plain int, so it is checked before the cast. Accessibility is taken
    // as the highest value: a permission numbered above it would be ignored here.
    if (permission < 0 || permission > int(MacPermission::Accessibility)) {
        return;
    }
    auto requesting = request(static_cast<MacPermission>(permission));
    Q_UNUSED(requesting);
}
