#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <optional>

// The tasks screen's status filter, in picker order.
class TaskStatusFilter {
    Q_GADGET
public:
    enum Value { Open, All, Completed };
    Q_ENUM(Value)

    static QList<Value> allCases() { return {Open, All, Completed}; }
    // "Open Tasks", "All Tasks", "Completed": identifiers, never shown.
    static QString rawValue(Value value);
    static QString title(Value value);
    // Only true counts as completed; absent counts as open.
    static bool matches(Value value, std::optional<bool> isCompleted);
};
