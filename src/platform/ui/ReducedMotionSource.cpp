/*
 * Combines up to three desktop settings into one answer about reduced motion.
 */
#include "ReducedMotionSource.h"

std::optional<bool> MotionSettings::reduce() const {
    std::optional<bool> reduce;
    // The first call gives the answer a value, and a later false cannot undo a true:
    // enableAnimations false with a factor of 1 still gives true.
    const auto hold = [&reduce](bool less) {
        reduce = reduce.value_or(false) || less;
    };
    if (reducedMotion) {
        bool ok = false;
        const uint value = reducedMotion->toUInt(&ok);
        hold(ok && value == 1);
    }
    if (enableAnimations && enableAnimations->canConvert<bool>()) {
        hold(!enableAnimations->toBool());
    }
    if (animationDurationFactor) {
        // KDE's factor stretches every animation; 0 turns them off.
        bool ok = false;
        const double factor = animationDurationFactor->toDouble(&ok);
        hold(ok && factor == 0.0);
    }
    return reduce;
}
