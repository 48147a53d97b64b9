#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <optional>

// The two presentations of a transcript on the note screen.
class TranscriptMode {
    Q_GADGET
public:
    enum Value { Timeline, Continuous };
    Q_ENUM(Value)

    static QList<Value> allCases() { return {Timeline, Continuous}; }
    // "Timeline", "Continuous".
    static QString rawValue(Value mode);
    static std::optional<Value> fromRawValue(const QString &raw);
    // The localised title from the shared tables.
    static QString title(Value mode);
};
