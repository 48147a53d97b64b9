#pragma once

#include "platform/notifications/DateComponents.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QTimeZone>
#include <QUuid>
#include <optional>

// Which tasks remind, when, and with which text. Pure functions: the caller
// passes the current moment, the user's time zone and the fallback texts.
class TaskReminderRules {
public:
    TaskReminderRules() = delete;

    static inline const QString IdentifierPrefix = QStringLiteral("task-reminder.");
    static constexpr int kMaxPlans = 60;

    // One task as the rules see it.
    struct Item {
        QUuid id;
        QString title;
        QString details;
        std::optional<QDateTime> reminder;
        QString repeatRate; // "Daily", "Weekly", "Monthly", "Yearly" in any letter case repeat
        bool completed = false;
        bool trashed = false; // the note is in the trash, or the task has no note
        bool locked = false;
        std::optional<qint64> noteID;
    };

    // One notification to schedule.
    struct Plan {
        QString identifier; // "task-reminder." + the upper-case task id
        QUuid taskID;
        QString title;
        QString body;
        DateComponents components; // the fields the trigger matches
        bool repeats = false;
        QDateTime fireDate; // the next moment it fires (ordering and the cap only)
        std::optional<qint64> noteID;

        // Changes whenever title, body, components, repeat flag or note id change.
        QString signature() const;

        friend bool operator==(const Plan &, const Plan &) = default;
    };

    // The plans of `items`, earliest fireDate first (stable), at most kMaxPlans.
    static QList<Plan> plans(const QList<Item> &items, const QDateTime &now, const QTimeZone &calendar,
                             const QString &defaultTitle, const QString &defaultBody);

    // The fields a repeating reminder of `repeatRate` matches; nothing when it does not repeat.
    static std::optional<DateComponents::Fields> repeatComponents(const QString &repeatRate);

    // The upper-case canonical text of a task id (36 characters).
    static QString idText(const QUuid &id);
};
