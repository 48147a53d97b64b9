#pragma once

#include <QCoroTask>

// What the sound server offers.
struct AudioSourceState {
    bool serverAnswered = false;          // a PulseAudio or PipeWire server answered
    bool hasInputSource = false;          // a capture source that is not a monitor exists
    bool hasDefaultOutputMonitor = false; // the default output's monitor source exists
};

// What the display session allows for synthetic input and window reading.
struct DisplayAccess {
    bool wayland = false; // a Wayland session: other applications are off limits
    bool x11 = false;     // an X11 display could be opened
    bool xtest = false;   // and it offers the XTEST extension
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
