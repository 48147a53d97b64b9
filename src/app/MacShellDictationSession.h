#pragma once

// What the shell needs of the dictation session.
class MacShellDictationSession {
public:
    virtual ~MacShellDictationSession() = default;

    // A dictation is arming, recording or being processed.
    virtual bool isBusy() const = 0;
    // A recorded file still waits for its transcription.
    virtual bool hasPendingRecording() const = 0;
    // Drops any dictation in progress.
    virtual void cancel() = 0;
};
