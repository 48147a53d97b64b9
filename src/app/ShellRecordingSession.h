#pragma once

// What the shell needs of the recording session: the quit guard, the
// menu-bar symbol and the update busy rule read it; the guard may show the
// recorder panel and discard the recording.
class ShellRecordingSession {
public:
    virtual ~ShellRecordingSession() = default;

    // A recording is being prepared, runs, is paused or waits for review.
    virtual bool isBusy() const = 0;
    // A finished recording is being saved.
    virtual bool isSaving() const = 0;
    // Audio is being captured right now.
    virtual bool isCapturing() const = 0;
    // Brings the recorder panel to the front.
    virtual void showPanel() = 0;
    // Stops the recorder and drops the recording.
    virtual void discard() = 0;
};
