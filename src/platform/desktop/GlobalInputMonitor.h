#pragma once

#include "platform/desktop/InputEvent.h"

#include <functional>

// Listen-only view of every key and button press in the login session. Events
// reach the handler on the main thread; nothing is ever changed or swallowed.
class GlobalInputMonitor {
public:
    using Handler = std::function<void(const InputEvent &)>;

    virtual ~GlobalInputMonitor() = default;

    // Starts listening; idempotent. False when the system refuses (no X11
    // session, a missing extension, no connection).
    virtual bool install() = 0;
    // Stops listening and forgets every pressed key. Safe when not installed.
    virtual void stop() = 0;
    virtual bool isInstalled() const = 0;
    // Re-establishes listening after a `TapDisabled` event, in place.
    virtual void reenable() = 0;

    void setHandler(Handler handler) { m_handler = std::move(handler); }

protected:
    void deliver(const InputEvent &event) {
        if (m_handler) {
            m_handler(event);
        }
    }

private:
    Handler m_handler;
};
