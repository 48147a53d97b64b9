#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <optional>

// The sections of the note screen, in their fixed order. The raw value is
// what the defaults remember per note.
class NoteDetailTab {
    Q_GADGET
public:
    enum Value { note, summary, transcript, crafts, tasks, attachments };
    Q_ENUM(Value)

    static QString rawValue(Value tab);
    // The section of an exact raw value ("Summary"); none for any other text.
    static std::optional<Value> fromRawValue(const QString &raw);
    static QString title(Value tab);
    static QString symbol(Value tab);
    static QList<Value> all();
};
