#pragma once

// The floating recorder window as the recording session drives it; built once
// per session by the recording controls and kept. Main thread only.
class RecordingPanel {
public:
    virtual ~RecordingPanel() = default;

    virtual bool isVisible() const = 0;
    // Positions the window (its saved place, else beside the pointer) without showing it.
    virtual void placePanel() = 0;
    // Shows it above other windows without activating the app.
    virtual void orderFront() = 0;
    virtual void orderOut() = 0;
};
