#pragma once

// What the shell needs of the dictation session.
class ShellDictationSession {
public:
    virtual ~ShellDictationSession() = default;

    // A dictation is arming, recording or being processed.
    virtual bool isBusy() const = 0;
    // A recorded file still waits for its transcription.
    virtual bool hasPendingRecording() const = 0;
    // Drops any dictation in progress.
    virtual void cancel() = 0;
    // Someone is signed in: dictation can be switched on only then.
    virtual bool hasAccount() const = 0;
    // The user's switches; the session stores them.
    virtual bool isEnabled() const = 0;
    virtual void setEnabled(bool enabled) = 0;
    virtual bool showsIdlePill() const = 0;
    virtual void setShowIdlePill(bool show) = 0;
};
