#pragma once

#include <QRect>
#include <QString>

// A screen as the overlays place themselves on it. Linux screens have no
// camera housing: the primary screen carries a virtual one at its top centre.
struct DictationScreen {
    QString name;
    QRect frame;
    bool hasCameraHousing = false;

    friend bool operator==(const DictationScreen &, const DictationScreen &) = default;
};
