#pragma once

#include "platform/desktop/AccessibilityReader.h"

#include <QString>
#include <optional>

// The keyboard focus at one moment: the active window's application, the
// window, and (when accessibility is on) the focused element with its
// selection and whether it is a password field.
struct DictationFocusSnapshot {
    qint32 pid = 0; // 0 when the window does not name its process
    std::optional<QString> appName;
    std::optional<quint32> window;
    std::optional<AccessibleRef> element;
    std::optional<TextSelection> selection;
    bool secure = false;
    // Identity of the application (desktop-file id, else WM_CLASS instance) and
    // its WM_CLASS class, read with the window.
    QString appIdentity;
    QString wmClass;
    // The application's icon as its desktop entry names it (theme name or file).
    QString iconName;

    // How `current` differs from this snapshot; none when it is the same place.
    std::optional<QString> changeReason(const DictationFocusSnapshot &current) const;
};
