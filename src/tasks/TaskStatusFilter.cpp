/*
 * Gives each status filter its fixed identifier, its translated title and its test on a task's
 * completion flag. The identifiers stay the same in every language, while title() follows the
 * translations.
 */
#include "tasks/TaskStatusFilter.h"

#include "services/L10n.h"

QString TaskStatusFilter::rawValue(Value value) {
    switch (value) {
    case Open:
        return QStringLiteral("Open Tasks");
    case All:
        return QStringLiteral("All Tasks");
    case Completed:
        break;
    }
    return QStringLiteral("Completed");
}

QString TaskStatusFilter::title(Value value) {
    switch (value) {
    case Open:
        return L10n::text(QStringLiteral("mac.tasks.filter.openTasks"), QStringLiteral("Open Tasks"));
    case All:
        return L10n::text(QStringLiteral("tasks.listTitle"));
    case Completed:
        break;
    }
    return L10n::text(QStringLiteral("mac.tasks.completed"), QStringLiteral("Completed"));
}

bool TaskStatusFilter::matches(Value value, std::optional<bool> isCompleted) {
    const bool completed = isCompleted.value_or(false);
    // All leaves the switch and accepts the task whatever its flag. An absent flag has become
    // false above, so Open accepts it and Completed does not.
    switch (value) {
    case Open:
        return !completed;
    case Completed:
        return completed;
    case All:
        break;
    }
    return true;
}
