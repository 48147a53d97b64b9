/*
 * Turns task snapshots into notification plans, given the moment to plan from. Each item is
 * filtered, given its texts and then made a repeating plan, a one-shot or nothing; the survivors
 * are sorted and capped. The signature condenses a plan into one string, so that two plans can be
 * compared through stored text alone.
 */
#include "tasks/TaskReminderRules.h"

#include "tasks/TaskRepeatTitle.h"

#include <QStringList>
#include <algorithm>

namespace {

QString componentText(const std::optional<int> &value) {
    return value ? QString::number(*value) : QStringLiteral("-");
}

} // namespace

QString TaskReminderRules::idText(const QUuid &id) {
    return id.toString(QUuid::WithoutBraces).toUpper();
}

std::optional<DateComponents::Fields> TaskReminderRules::repeatComponents(const QString &repeatRate) {
    using F = DateComponents;
    const QString rate = capitalizedWords(repeatRate);
    if (rate == QLatin1String("Daily")) {
        return F::Hour | F::Minute;
    }
    if (rate == QLatin1String("Weekly")) {
        return F::Weekday | F::Hour | F::Minute;
    }
    if (rate == QLatin1String("Monthly")) {
        return F::Day | F::Hour | F::Minute;
    }
    if (rate == QLatin1String("Yearly")) {
        return F::Month | F::Day | F::Hour | F::Minute;
    }
    return std::nullopt;
}

QString TaskReminderRules::Plan::signature() const {
    // An absent field becomes "-" so the others keep their positions: a daily reminder at 09:05
    // gives "-:-:-:-:9:5".
    const QStringList componentParts{componentText(components.year), componentText(components.month),
                                     componentText(components.day),  componentText(components.weekday),
                                     componentText(components.hour), componentText(components.minute)};
    const QStringList parts{title, body, componentParts.join(QLatin1Char(':')),
                            repeats ? QStringLiteral("r") : QStringLiteral("o"),
                            noteID ? QString::number(*noteID) : QStringLiteral("-")};
    // Joining with a control character keeps a title and body from running together, so "ab" with
    // "c" differs from "a" with "bc".
    return parts.join(QChar(0x1F));
}

QList<TaskReminderRules::Plan> TaskReminderRules::plans(const QList<Item> &items, const QDateTime &now,
                                                        const QTimeZone &calendar,
                                                        const QString &defaultTitle,
                                                        const QString &defaultBody) {
    QList<Plan> result;
    for (const Item &item : items) {
        if (!item.reminder || item.completed || item.trashed) {
            continue;
        }
        Plan plan;
        // A locked item reveals neither its title nor its details: it gets the fallback title and
        // an empty body.
        if (item.locked) {
            plan.title = defaultTitle;
        } else {
            plan.title = item.title.trimmed().isEmpty() ? defaultTitle : item.title;
        }
        if (item.locked) {
            plan.body = QString();
        } else {
            const QString details = item.details.trimmed();
            plan.body = details.isEmpty() ? defaultBody : details;
        }
        const QDateTime reminder = *item.reminder;
        const auto repeat = repeatComponents(item.repeatRate);
        // A repeat applies only once its first moment has passed. Before that the one-shot branch
        // takes it, because hour and minute alone would match too early: a daily reminder starting
        // Friday, planned on Monday, would already fire by Tuesday.
        if (repeat && reminder <= now) {
            plan.components = DateComponents::of(reminder, calendar, *repeat);
            const auto next = plan.components.nextDate(now, calendar);
            if (!next) {
                continue;
            }
            plan.repeats = true;
            plan.fireDate = *next;
        } else if (reminder > now) {
            using F = DateComponents;
            plan.components =
                DateComponents::of(reminder, calendar, F::Year | F::Month | F::Day | F::Hour | F::Minute);
            plan.repeats = false;
            plan.fireDate = reminder;
        } else {
            continue; // a past one-shot is dropped, never fired late
        }
        plan.identifier = IdentifierPrefix + idText(item.id);
        plan.taskID = item.id;
        plan.noteID = item.noteID;
        result.append(plan);
    }
    std::stable_sort(result.begin(), result.end(),
                     [](const Plan &a, const Plan &b) { return a.fireDate < b.fireDate; });
    // The cut comes after the sort, so with 61 plans the one firing last is left out.
    if (result.size() > kMaxPlans) {
        result.resize(kMaxPlans);
    }
    return result;
}
