#pragma once

#include "services/PermissionManaging.h"

#include <QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QQmlEngine>
#include <QTimeZone>
#include <QVariantList>
#include <QVariantMap>
#include <functional>
#include <optional>

class NoteTask;

// The task editor sheet: a new task or an existing one's title, description,
// optional reminder and repeat rate. It stores nothing itself: `save` hands
// the values to the presenter's save function and closes on success, or
// shows its failure text and keeps every value.
class TaskEditorModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the screen that presents the editor")
    Q_PROPERTY(bool editing READ editing CONSTANT)
    Q_PROPERTY(QString sheetTitle READ sheetTitle CONSTANT)
    Q_PROPERTY(QString confirmTitle READ confirmTitle CONSTANT)
    Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY changed)
    Q_PROPERTY(QString details READ details WRITE setDetails NOTIFY changed)
    Q_PROPERTY(bool hasReminder READ hasReminder WRITE setHasReminder NOTIFY changed)
    Q_PROPERTY(QDateTime reminder READ reminder NOTIFY changed)
    Q_PROPERTY(QString reminderDateText READ reminderDateText NOTIFY changed)
    Q_PROPERTY(QString reminderTimeText READ reminderTimeText NOTIFY changed)
    Q_PROPERTY(QString repeatRate READ repeatRate NOTIFY changed)
    Q_PROPERTY(int repeatIndex READ repeatIndex WRITE setRepeatIndex NOTIFY changed)
    Q_PROPERTY(QStringList repeatTitles READ repeatTitles CONSTANT)
    Q_PROPERTY(bool isSaving READ isSaving NOTIFY changed)
    Q_PROPERTY(bool saveFailed READ saveFailed NOTIFY changed)
    Q_PROPERTY(bool notificationsOff READ notificationsOff NOTIFY changed)
    Q_PROPERTY(bool showsNotificationsWarning READ showsNotificationsWarning NOTIFY changed)
    Q_PROPERTY(bool reminderIncomplete READ reminderIncomplete NOTIFY changed)
    Q_PROPERTY(bool canSave READ canSave NOTIFY changed)
    Q_PROPERTY(QVariantMap texts READ texts CONSTANT)
public:
    using SaveFunction = std::function<QCoro::Task<bool>(
        QString title, QString description, std::optional<QDateTime> reminder, QString repeatRate)>;

    struct Dependencies {
        SaveFunction save;
        // Notification grants; without it no warning is ever shown.
        PermissionManaging *permissions = nullptr;
        // Plans the existing reminders again (after notifications were allowed).
        std::function<void()> reschedule;
        QTimeZone zone = QTimeZone::systemTimeZone();
    };

    // Editing `task` (null: a new task); `now` places a new reminder an hour ahead.
    TaskEditorModel(const NoteTask *task, const QDateTime &now, Dependencies deps, QObject *parent = nullptr);

    bool editing() const { return m_editing; }
    QString sheetTitle() const;
    QString confirmTitle() const;
    QString title() const { return m_title; }
    void setTitle(const QString &title);
    QString details() const { return m_details; }
    void setDetails(const QString &details);
    bool hasReminder() const { return m_hasReminder; }
    // Turning it on checks (and if never asked, asks for) the notification grant.
    void setHasReminder(bool on);
    QDateTime reminder() const { return m_reminder; }
    void setReminder(const QDateTime &reminder);
    // The reminder as "yyyy-MM-dd" and "HH:mm" in the user's time zone, or
    // the text being typed while it is not a date or time yet.
    QString reminderDateText() const;
    QString reminderTimeText() const;
    // Typed text (each keystroke) that reads as a date or time sets the
    // reminder; any other is kept as typed (false) and leaves the reminder
    // as it was, and the sheet says so and refuses to save until it reads.
    Q_INVOKABLE bool setReminderDateText(const QString &text);
    Q_INVOKABLE bool setReminderTimeText(const QString &text);
    // A reminder is on and its date or time is typed only in part.
    bool reminderIncomplete() const;
    QString repeatRate() const { return m_repeatRate; }
    // The offered rate's index; -1 for a stored rate none of them is.
    int repeatIndex() const;
    void setRepeatIndex(int index);
    QStringList repeatTitles() const;
    bool isSaving() const { return m_isSaving; }
    bool saveFailed() const { return m_saveFailed; }
    bool notificationsOff() const { return m_notificationsOff; }
    bool showsNotificationsWarning() const { return m_hasReminder && m_notificationsOff; }
    bool canSave() const;
    QVariantMap texts() const;

    // Shown: reads the notification grant when a reminder is set.
    Q_INVOKABLE void appeared();
    Q_INVOKABLE void save();
    Q_INVOKABLE void close();
    Q_INVOKABLE void openNotificationSettings();

    QCoro::Task<void> checkNotificationsOnAppear();
    QCoro::Task<void> refreshNotificationState();
    QCoro::Task<void> saving();

Q_SIGNALS:
    void changed();
    // The sheet closes (saved, or closed without saving).
    void closeRequested();

private:
    Dependencies m_deps;
    bool m_editing = false;
    QString m_title;
    QString m_details;
    bool m_hasReminder = false;
    QDateTime m_reminder;
    QString m_repeatRate;
    bool m_isSaving = false;
    bool m_saveFailed = false;
    bool m_notificationsOff = false;
    std::optional<QString> m_typedDate; // typed text that is not a date (yet)
    std::optional<QString> m_typedTime;
};
