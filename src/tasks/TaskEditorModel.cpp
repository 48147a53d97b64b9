/*
 * Holds the draft of a new or existing task while its sheet is open and hands it to m_deps.save.
 * The constructor copies the task's values, and the setters change only that copy. Date or time
 * text that does not parse is kept beside the last valid reminder and blocks saving while the
 * reminder is on. save() starts saving(), which settles the notification permission if there is a
 * reminder, awaits the save, and then asks to be closed or raises m_saveFailed. The coroutines
 * check a guarded pointer after waiting, because the sheet can be destroyed meanwhile.
 */
#include "tasks/TaskEditorModel.h"

#include "library/NoteTask.h"
#include "services/L10n.h"
#include "tasks/TaskRepeatTitle.h"

#include <QPointer>

namespace {

const QString editorDateFormat = QStringLiteral("yyyy-MM-dd");
const QString editorTimeFormat = QStringLiteral("HH:mm");

// Reminders are set to the minute: the seconds of the moment the sheet opened
// (or of a stored time) never reach the backend.
QDateTime wholeMinute(const QDateTime &time) {
    // An invalid time is passed through, which lets setReminder() recognise and refuse it.
    if (!time.isValid()) {
        return time;
    }
    QDateTime whole = time;
    // Seconds and milliseconds become zero while date and zone stay: 14:07:42 turns into 14:07:00.
    whole.setTime(QTime(time.time().hour(), time.time().minute()));
    return whole;
}

} // namespace

// A null task means a new one; the pointer is not kept.
TaskEditorModel::TaskEditorModel(const NoteTask *task, const QDateTime &now, Dependencies deps,
                                 QObject *parent)
    : QObject(parent), m_deps(std::move(deps)), m_editing(task != nullptr) {
    const QDateTime anHourAhead = wholeMinute(now.addSecs(3600));
    if (task) {
        m_title = task->title();
        m_details = task->taskDescription();
        m_hasReminder = task->reminderTime().has_value();
        // Without a stored reminder the default is an hour ahead, so switching the reminder on
        // starts from a sensible time: opened at 14:07:42, it offers 15:07.
        m_reminder = wholeMinute(task->reminderTime().value_or(anHourAhead));
        // repeatIndex() looks for an exact match among the known rates, so the stored spelling is
        // brought to their capitalised form.
        m_repeatRate = capitalizedWords(task->repeatRate());
    } else {
        m_reminder = anHourAhead;
        m_repeatRate = QStringLiteral("None");
    }
}

QString TaskEditorModel::sheetTitle() const {
    return L10n::text(m_editing ? QStringLiteral("tasks.editTitle") : QStringLiteral("tasks.createTitle"));
}

QString TaskEditorModel::confirmTitle() const {
    return m_editing ? L10n::text(QStringLiteral("common.save")) : L10n::text("mac.common.create", "Create");
}

void TaskEditorModel::setTitle(const QString &title) {
    if (m_title != title) {
        m_title = title;
        Q_EMIT changed();
    }
}

void TaskEditorModel::setDetails(const QString &details) {
    if (m_details != details) {
        m_details = details;
        Q_EMIT changed();
    }
}

// Switching off keeps m_reminder, so switching on again brings the same time back. Switching on
// also checks the notification permission, after changed() has already updated the sheet.
void TaskEditorModel::setHasReminder(bool on) {
    if (m_hasReminder == on) {
        return;
    }
    m_hasReminder = on;
    Q_EMIT changed();
    if (on) {
        refreshNotificationState();
    }
}

// Compares after the seconds are dropped, so going from 14:07:10 to 14:07:50 is no change.
void TaskEditorModel::setReminder(const QDateTime &time) {
    const QDateTime reminder = wholeMinute(time);
    if (reminder.isValid() && m_reminder != reminder) {
        m_reminder = reminder;
        Q_EMIT changed();
    }
}

// Shows unfinished text exactly as typed, otherwise the reminder's day in the editor's zone.
QString TaskEditorModel::reminderDateText() const {
    return m_typedDate.value_or(m_reminder.toTimeZone(m_deps.zone).date().toString(editorDateFormat));
}

QString TaskEditorModel::reminderTimeText() const {
    return m_typedTime.value_or(m_reminder.toTimeZone(m_deps.zone).time().toString(editorTimeFormat));
}

// Text that does not parse is remembered and leaves the reminder untouched. A valid date replaces
// only the day: 2025-03-10 14:07 with "2025-03-12" becomes 2025-03-12 14:07 in the editor's zone.
bool TaskEditorModel::setReminderDateText(const QString &text) {
    const QDate date = QDate::fromString(text.trimmed(), editorDateFormat);
    if (!date.isValid()) {
        if (m_typedDate != text) {
            m_typedDate = text;
            Q_EMIT changed();
        }
        return false;
    }
    const bool wasTyped = m_typedDate.has_value();
    m_typedDate.reset();
    const QDateTime local = m_reminder.toTimeZone(m_deps.zone);
    const QDateTime before = m_reminder;
    setReminder(QDateTime(date, local.time(), m_deps.zone));
    // setReminder() stays silent when the moment is the same, for example after "2025-03-" is
    // completed to the old date. The shown text and reminderIncomplete() have changed all the
    // same, so the signal is sent here.
    if (wasTyped && m_reminder == before) {
        Q_EMIT changed();
    }
    return true;
}

// The counterpart for the time: it keeps the local date and replaces hour and minute.
bool TaskEditorModel::setReminderTimeText(const QString &text) {
    const QTime time = QTime::fromString(text.trimmed(), editorTimeFormat);
    if (!time.isValid()) {
        if (m_typedTime != text) {
            m_typedTime = text;
            Q_EMIT changed();
        }
        return false;
    }
    const bool wasTyped = m_typedTime.has_value();
    m_typedTime.reset();
    const QDateTime local = m_reminder.toTimeZone(m_deps.zone);
    const QDateTime before = m_reminder;
    setReminder(QDateTime(local.date(), time, m_deps.zone));
    if (wasTyped && m_reminder == before) {
        Q_EMIT changed();
    }
    return true;
}

// Unfinished text counts only while the reminder is on; switching it off makes saving possible
// again.
bool TaskEditorModel::reminderIncomplete() const {
    return m_hasReminder && (m_typedDate || m_typedTime);
}

// Gives -1 for a rate outside the known list; such a rate is still saved as it stands unless
// another is picked.
int TaskEditorModel::repeatIndex() const {
    return int(taskRepeatRates().indexOf(m_repeatRate));
}

void TaskEditorModel::setRepeatIndex(int index) {
    const QStringList rates = taskRepeatRates();
    if (index < 0 || index >= rates.size() || rates.at(index) == m_repeatRate) {
        return;
    }
    m_repeatRate = rates.at(index);
    Q_EMIT changed();
}

QStringList TaskEditorModel::repeatTitles() const {
    QStringList titles;
    for (const QString &rate : taskRepeatRates()) {
        titles.append(taskRepeatTitle(rate).value_or(rate));
    }
    return titles;
}

// A title of spaces alone is refused, and a running save blocks a second one.
bool TaskEditorModel::canSave() const {
    return !m_isSaving && !m_title.trimmed().isEmpty() && !reminderIncomplete();
}

QVariantMap TaskEditorModel::texts() const {
    return {
        {QStringLiteral("cancel"), L10n::text(QStringLiteral("common.cancel"))},
        {QStringLiteral("titlePlaceholder"), L10n::text(QStringLiteral("tasks.titlePlaceholder"))},
        {QStringLiteral("descriptionPlaceholder"), L10n::text(QStringLiteral("tasks.fieldDescription"))},
        {QStringLiteral("reminder"), L10n::text(QStringLiteral("tasks.fieldReminder"))},
        {QStringLiteral("setReminder"), L10n::text(QStringLiteral("tasks.setReminder"))},
        {QStringLiteral("repeat"), L10n::text(QStringLiteral("tasks.fieldRepeat"))},
        {QStringLiteral("notificationsOff"),
         L10n::text("mac.reminders.notificationsOff",
                    "Notifications are off for Corvane, so this reminder won’t appear.")},
        {QStringLiteral("openSettings"), L10n::text("mac.permissions.status.openSettings", "Open Settings")},
        {QStringLiteral("reminderIncomplete"),
         L10n::text("mac.tasks.reminderIncomplete",
                    "Finish the reminder’s date (YYYY-MM-DD) and time (HH:MM) to save.")},
        {QStringLiteral("saveFailed"),
         L10n::text("mac.tasks.saveFailed",
                    "Couldn’t save the task. Your changes are still here; please try again.")},
    };
}

void TaskEditorModel::appeared() {
    checkNotificationsOnAppear();
}

// Only reads the permission; unlike refreshNotificationState(), it does not prompt when a sheet
// with a reminder opens.
QCoro::Task<void> TaskEditorModel::checkNotificationsOnAppear() {
    if (!m_hasReminder || !m_deps.permissions) {
        co_return;
    }
    QPointer<TaskEditorModel> self(this);
    QCoro::Task<PermissionStatus> reading = m_deps.permissions->status(Permission::Notifications);
    const PermissionStatus status = co_await std::move(reading);
    if (!self) {
        co_return;
    }
    m_notificationsOff = status == PermissionStatus::Denied;
    Q_EMIT changed();
}

// Runs when the reminder is switched on and again before saving. The user is asked only while the
// permission is undetermined; otherwise the known status just sets or clears the warning.
QCoro::Task<void> TaskEditorModel::refreshNotificationState() {
    if (!m_deps.permissions) {
        co_return;
    }
    QPointer<TaskEditorModel> self(this);
    PermissionManaging *permissions = m_deps.permissions;
    QCoro::Task<PermissionStatus> reading = permissions->status(Permission::Notifications);
    const PermissionStatus status = co_await std::move(reading);
    if (!self) {
        co_return;
    }
    if (status != PermissionStatus::NotDetermined) {
        m_notificationsOff = status == PermissionStatus::Denied;
        Q_EMIT changed();
        co_return;
    }
    QCoro::Task<PermissionStatus> asking = permissions->request(Permission::Notifications);
    const PermissionStatus answer = co_await std::move(asking);
    if (!self) {
        co_return;
    }
    if (answer == PermissionStatus::Authorized) {
        if (m_deps.reschedule) {
            m_deps.reschedule();
        }
        m_notificationsOff = false;
    } else {
        // Only a clear denial raises the warning.
        m_notificationsOff = answer == PermissionStatus::Denied;
    }
    Q_EMIT changed();
}

void TaskEditorModel::save() {
    if (canSave()) {
        saving();
    }
}

QCoro::Task<void> TaskEditorModel::saving() {
    QPointer<TaskEditorModel> self(this);
    // Set before the first await, so canSave() already refuses another save() while this one
    // waits.
    m_isSaving = true;
    m_saveFailed = false;
    Q_EMIT changed();
    if (m_hasReminder) {
        QCoro::Task<void> checking = refreshNotificationState();
        // Waits for an answer to the permission prompt first. A denial does not stop the save; it
        // only sets the warning.
        co_await std::move(checking);
        if (!self) {
            co_return;
        }
    }
    // Stays false when no save function was given, which then counts as a failed save.
    bool saved = false;
    if (m_deps.save) {
        // The values are taken now: a save still running when the sheet closes completes with them.
        QCoro::Task<bool> handing =
            m_deps.save(m_title.trimmed(), m_details,
                        m_hasReminder ? std::optional<QDateTime>(m_reminder) : std::nullopt, m_repeatRate);
        saved = co_await std::move(handing);
    }
    if (!self) {
        co_return;
    }
    if (saved) {
        if (m_deps.reschedule) {
            m_deps.reschedule();
        }
        // The receiver must not delete this object directly, because the lines below still write
        // to it; deleteLater() is fine.
        Q_EMIT closeRequested();
    } else {
        // The sheet stays open with the draft intact, so the user can try again.
        m_saveFailed = true;
    }
    m_isSaving = false;
    Q_EMIT changed();
}

void TaskEditorModel::close() {
    Q_EMIT closeRequested();
}

void TaskEditorModel::openNotificationSettings() {
    if (m_deps.permissions) {
        m_deps.permissions->openSettings(Permission::Notifications);
    }
}
