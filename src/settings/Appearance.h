#pragma once

#include <QObject>
#include <QString>
#include <optional>

class Defaults;

// The app's appearance choice, stored as "system", "light" or "dark" under
// "mac.appearance" (the key the theme reads).
class Appearance {
    Q_GADGET
public:
    enum Value { System, Light, Dark };
    Q_ENUM(Value)

    static QList<Value> allCases() { return {System, Light, Dark}; }
    static QString rawValue(Value appearance);
    // Exactly "system", "light" or "dark"; nothing for any other text.
    static std::optional<Value> fromRawValue(const QString &raw);
    static QString title(Value appearance);
    // The stored choice; System when none or any other text is stored.
    static Value stored(const Defaults &defaults);
    static void store(Defaults &defaults, Value appearance);
};
