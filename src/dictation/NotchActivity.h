#pragma once

#include <QVariant>
#include <functional>

// Foreign content shown in the notch while it lasts (the row of a running
// recording). `fallback` runs once when the notch can no longer show it, so
// its owner shows the content elsewhere.
struct NotchActivity {
    QVariant view;
    std::function<void()> fallback;
};
