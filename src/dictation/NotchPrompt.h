#pragma once

#include "dictation/NotchGlow.h"

#include <QSizeF>
#include <QVariant>
#include <optional>

// The notch form of a prompt card. A view is whatever the overlay loads for
// it (a QML component URL, or a QObject the card binds to).
struct NotchPrompt {
    struct Peek {
        QSizeF size;
        QVariant view;
    };

    QSizeF size;
    QVariant view;
    // The compact preview shown briefly before the card expands.
    std::optional<Peek> peek;
    NotchGlow glow;
};
