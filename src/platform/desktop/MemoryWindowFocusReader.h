/*
 * Serves a settable window and counts the queries. activate() stores the window before notifying,
 * so a handler that calls activeWindow() gets the new one.
 */
#pragma once

#include "platform/desktop/WindowFocusReader.h"

// In-memory focus: tests set `current` and call activate().
class MemoryWindowFocusReader : public WindowFocusReader {
public:
    std::optional<ActiveWindow> activeWindow() override {
        ++reads;
        return current;
    }
    void activate(std::optional<ActiveWindow> window) {
        current = std::move(window);
        notifyActivation();
    }

    std::optional<ActiveWindow> current;
    int reads = 0;
};
