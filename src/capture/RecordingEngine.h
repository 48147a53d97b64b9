#pragma once

#include "capture/RecordingNotice.h"
#include "platform/audio/MainThreadCompletion.h"

#include <QString>
#include <optional>

// What the recorder model drives: one engine per recording. Main thread only.
class RecordingEngine {
public:
    virtual ~RecordingEngine() = default;

    // Seconds recorded so far, paused time excluded.
    virtual double currentTime() = 0;
    // True while audio is being written; false while paused and after the
    // engine stopped by itself.
    virtual bool isRecording() = 0;
    // Why the engine stopped by itself; absent while all is well.
    virtual std::optional<QString> failure() = 0;
    // Starts or resumes writing; false when that is impossible.
    virtual bool record() = 0;
    // Stops writing; the file stays open.
    virtual void pause() = 0;
    // Ends the capture and starts completing the file; called once, also on a
    // half-started engine.
    virtual void stop() = 0;
    // Resolves once the file stop() started to complete is complete (and
    // failure() tells how that went). Engines that complete the file inside
    // stop() answer a resolved one.
    virtual MainThreadCompletion fileCompletion() {
        MainThreadCompletion done;
        done.complete();
        return done;
    }
    // Refreshes the level read next.
    virtual void updateMeters() = 0;
    // Level of the last interval in dB full scale (0 = full scale, −100 = silence).
    virtual float averagePower(int channel) = 0;
    virtual std::optional<QString> microphoneName() const = 0;
    virtual std::optional<RecordingNotice> notice() const = 0;
};
