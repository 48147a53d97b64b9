#pragma once

#include "dictation/DictationDoubleTapState.h"
#include "platform/desktop/InputEvent.h"

#include <QString>
#include <functional>
#include <optional>

class GlobalInputMonitor;

// The global dictation key: turns the session-wide key and button presses of
// a listen-only monitor into the dictation callbacks. Main thread.
//
// On X11 the "Fn / Globe" choice is the right Ctrl key and "Right Option" is
// the right Alt (AltGr) key; their stored raw values stay the same.
class DictationShortcut {
public:
    enum class Key { Fn, RightOption };

    static QString rawValue(Key key);
    static std::optional<Key> keyFromRawValue(const QString &raw);
    static QString title(Key key);

    explicit DictationShortcut(GlobalInputMonitor &monitor);
    ~DictationShortcut();
    DictationShortcut(const DictationShortcut &) = delete;
    DictationShortcut &operator=(const DictationShortcut &) = delete;

    // Starts listening; idempotent; false when the system refuses.
    bool install();
    // Stops listening and forgets the held and double-tap states (no callbacks).
    void stop();
    bool isInstalled() const;

    // The work for one event of the monitor.
    void handle(const InputEvent &event);

    Key key = Key::Fn;
    std::function<void(bool)> onHold;
    std::function<void()> onDoubleTapFn;
    std::function<void()> onCancel;
    std::function<void()> onInteraction;
    std::function<void()> onUnavailable;

    bool doubleTapFnEnabled() const { return m_doubleTapFnEnabled; }
    // Assigning (any value) also empties the double-tap detector.
    void setDoubleTapFnEnabled(bool enabled);

    const DictationDoubleTapState &doubleTap() const { return m_doubleTap; }
    DictationHoldState state() const { return m_state; }
    DictationHoldState fnState() const { return m_fnState; }

private:
    GlobalInputMonitor &m_monitor;
    bool m_doubleTapFnEnabled = true;
    DictationDoubleTapState m_doubleTap;
    DictationHoldState m_state;
    DictationHoldState m_fnState;
};
