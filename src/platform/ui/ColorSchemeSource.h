#pragma once

#include <QObject>
#include <optional>

// The desktop's colour-scheme preference (the freedesktop "color-scheme" setting).
enum class DesktopColorScheme { NoPreference, PreferDark, PreferLight };

// Where the desktop's colour-scheme preference comes from. current() is empty
// while nothing is known (no portal, no answer yet); changed() follows updates.
class ColorSchemeSource : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    virtual std::optional<DesktopColorScheme> current() const = 0;

    // Maps the setting's number (0 none, 1 dark, 2 light); other values mean no preference.
    static DesktopColorScheme fromSetting(uint value);

Q_SIGNALS:
    void changed();
};
