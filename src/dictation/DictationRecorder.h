#pragma once

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>
#include <functional>
#include <optional>

// The recorder model as the dictation session drives it: one recording at a
// time into a temporary file that stays until it is discarded. The recording
// session's recorder model is plugged in behind it. Main thread only.
class DictationRecorder : public QObject {
    Q_OBJECT
public:
    enum class Phase { ready, requestingPermission, recording, paused, review };
    Q_ENUM(Phase)

    using QObject::QObject;

    virtual Phase phase() const = 0;
    // The recording file, from the moment the engine records until discard().
    virtual std::optional<QUrl> fileURL() const = 0;
    // Seconds recorded (in review: the file's length).
    virtual double duration() const = 0;
    // The message of the last problem (start, permission, interruption).
    virtual std::optional<QString> error() const = 0;
    // Level history, 0 to 1, oldest first.
    virtual QList<float> levels() const = 0;

    // From ready: asks for the microphone and starts recording; the outcome
    // is read from phase(), error() and fileURL().
    virtual QCoro::Task<void> start() = 0;
    // From recording or paused: ends the capture and keeps the file (review).
    virtual void stop() = 0;
    virtual void stopPlayback() = 0;
    // From any phase: deletes the file and returns to ready.
    virtual void discard() = 0;

    // Called after the recorder stopped itself at its duration limit.
    std::function<void()> onDurationLimit;

Q_SIGNALS:
    // Any observable change (levels and duration included).
    void changed();
    void phaseChanged(DictationRecorder::Phase phase);
};
