#pragma once

#include <QList>
#include <QObject>
#include <QString>

// The tasks screen's date filter chips, in display order.
class TaskDateFilter {
    Q_GADGET
public:
    enum Value { All, Today, NextSevenDays, Overdue, NoDate, Custom };
    Q_ENUM(Value)

    static QList<Value> allCases() { return {All, Today, NextSevenDays, Overdue, NoDate, Custom}; }
    // "All", "Today", "Next 7 Days", "Overdue", "No Date", "Custom": identifiers, never shown.
    static QString rawValue(Value value);
    static QString title(Value value);
};
