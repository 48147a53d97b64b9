/*
 * Gives each date filter a fixed English identifier and a localized title. In both switches Custom
 * leaves by break, so the closing return serves it and also a value outside the enum.
 */
#include "tasks/TaskDateFilter.h"

#include "services/L10n.h"

QString TaskDateFilter::rawValue(Value value) {
    // There is no default label, so compilers that warn about unhandled enum values can point to a
    // filter added later without a name here.
    switch (value) {
    case All:
        return QStringLiteral("All");
    case Today:
        return QStringLiteral("Today");
    case NextSevenDays:
        return QStringLiteral("Next 7 Days");
    case Overdue:
        return QStringLiteral("Overdue");
    case NoDate:
        return QStringLiteral("No Date");
    case Custom:
        break;
    }
    return QStringLiteral("Custom");
}

QString TaskDateFilter::title(Value value) {
    switch (value) {
    case All:
        return L10n::text(QStringLiteral("home.filter.all"));
    case Today:
        return L10n::text(QStringLiteral("date.today"));
    case NextSevenDays:
        return L10n::text(QStringLiteral("mac.tasks.filter.next7Days"), QStringLiteral("Next 7 Days"));
    case Overdue:
        return L10n::text(QStringLiteral("mac.tasks.overdue"), QStringLiteral("Overdue"));
    case NoDate:
        return L10n::text(QStringLiteral("mac.tasks.noDate"), QStringLiteral("No Date"));
    case Custom:
        break;
    }
    return L10n::text(QStringLiteral("mac.tasks.filter.custom"), QStringLiteral("Custom"));
}
