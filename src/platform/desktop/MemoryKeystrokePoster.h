#pragma once

#include "platform/desktop/KeystrokePoster.h"

#include <QList>
#include <functional>

// Records the keystrokes instead of posting them.
class MemoryKeystrokePoster : public KeystrokePoster {
public:
    struct Stroke {
        Key key;
        bool down;
        friend bool operator==(const Stroke &, const Stroke &) = default;
    };

    bool hasAccess() override { return access; }
    bool prepare() override { return preparable; }
    void post(Key key, bool down) override;

    bool access = true;
    bool preparable = true;
    QList<Stroke> strokes;
    // Runs after each recorded stroke (tests use it to act mid-sequence).
    std::function<void(const Stroke &)> afterPost;
};
