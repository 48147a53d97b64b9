/*
 * Backs the status choice of the tasks list with a fixed identifier, a localized title and the
 * test that lets a task through. In every switch the last case leaves by break, so the closing
 * return serves it and also a value outside the enum.
 */
#include "tasks/MacTaskStatusFilter.h"

#include "app/services/L10n.h"

QString MacTaskStatusFilter::rawValue(Value value) {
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

QString MacTaskStatusFilter::title(Value value) {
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

bool MacTaskStatusFilter::matches(Value value, std::optional<bool> isCompleted) {
    // A task without a completion flag counts as open: it passes Open and All, but not Completed.
    const bool completed = isCompleted.value_or(false);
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
