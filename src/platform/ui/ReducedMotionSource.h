#pragma once

#include <QObject>
#include <QVariant>
#include <optional>

// What the desktop's settings say about motion, read from the freedesktop
// settings portal's keys: the freedesktop "reduced-motion" (1 asks for less),
// GNOME's "enable-animations" (false) and KDE's "AnimationDurationFactor" (0).
struct MotionSettings {
    std::optional<QVariant> reducedMotion;
    std::optional<QVariant> enableAnimations;
    std::optional<QVariant> animationDurationFactor;

    // True when any setting known asks for less motion; empty when none is known.
    std::optional<bool> reduce() const;
};

// Where the desktop's reduced-motion preference comes from. reduceMotion() is
// empty while nothing is known (no portal, no answer yet); changed() follows updates.
class ReducedMotionSource : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    virtual std::optional<bool> reduceMotion() const = 0;

Q_SIGNALS:
    void changed();
};
