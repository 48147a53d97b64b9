#pragma once

#include <QCoroTask>

// What the sound server offers.
struct AudioSourceState {
    bool serverAnswered = false;          // a PulseAudio or PipeWire server answered
    bool hasInputSource = false;          // a capture source that is not a monitor exists
    bool hasDefaultOutputMonitor = false; // the default output's monitor source exists
};

// Which applications the app's own X connection reaches with the hold key
// (XInput 2 raw events) and the pasted text (XTEST).
enum class InputReach {
    none,        // no X server, or it lacks XInput or XTEST
    allApps,     // an X11 session: every application's windows are X11 windows
    x11AppsOnly, // XWayland in a Wayland session: the applications that run under
                 // it (X11 applications); native Wayland applications are out of reach
};

// What the display session allows for synthetic input and window reading.
struct DisplayAccess {
    bool wayland = false;  // a Wayland session (XDG_SESSION_TYPE or WAYLAND_DISPLAY)
    bool x11 = false;      // an X display (DISPLAY) could be opened
    bool xtest = false;    // and it offers the XTEST extension
    bool xinput = false;   // and the XInput extension
    bool xwayland = false; // and it is XWayland (its XWAYLAND extension)

    InputReach inputReach() const {
        if (!x11 || !xinput || !xtest) {
            return InputReach::none;
        }
        return wayland || xwayland ? InputReach::x11AppsOnly : InputReach::allApps;
    }
};

// The desktop settings page to open.
enum class SettingsPane { Sound, Notifications };

// The system facts the app's grants are read from, and the desktop's settings.
class PermissionProbes {
public:
    virtual ~PermissionProbes() = default;
    virtual QCoro::Task<AudioSourceState> audioSources() = 0;
    // True when a notification server answers on the session bus.
    virtual QCoro::Task<bool> notificationServerAnswers() = 0;
    virtual DisplayAccess displayAccess() = 0;
    // Starts the desktop's settings for `pane`; false when none is known.
    virtual bool openSettings(SettingsPane pane) = 0;
};
