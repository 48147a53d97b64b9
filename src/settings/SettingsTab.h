#pragma once

#include <QObject>
#include <QString>
#include <optional>

// The tabs of the settings window, in the order they appear.
class SettingsTab {
    Q_GADGET
public:
    enum Value { General, Dictation, Intelligence, Account, Support };
    Q_ENUM(Value)

    static QList<Value> allCases() { return {General, Dictation, Intelligence, Account, Support}; }
    // "General", "Dictation", "AI Preferences", "Account", "Support".
    static QString rawValue(Value tab);
    // Exactly one of the raw values (case-sensitive); nothing for any other text.
    static std::optional<Value> fromRawValue(const QString &raw);
    static QString title(Value tab);
    static QString symbol(Value tab);
};
