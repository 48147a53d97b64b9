#pragma once

#include "capture/CaptureDependencies.h"
#include "capture/RecordingEngine.h"

#include <QCoroTask>
#include <QObject>
#include <memory>
#include <optional>
#include <thread>

class AudioCaptureStream;
class MeetingAudioSink;

// What both capture engines share: the sink that owns the file, the readings
// the recorder model takes from it, the sleep failure and the engine's
// microphone name and notice. Main-thread object.
class SinkEngine : public QObject, public RecordingEngine {
    Q_OBJECT
public:
    ~SinkEngine() override;

    double currentTime() override;
    bool isRecording() override;
    std::optional<QString> failure() override;
    void updateMeters() override {}
    float averagePower(int channel) override;
    std::optional<QString> microphoneName() const override { return m_microphoneName; }
    std::optional<RecordingNotice> notice() const override { return m_notice; }
    MainThreadCompletion fileCompletion() override { return m_fileCompleted; }

protected:
    // Opens the file at `path` through the dependencies; throws AudioError.
    SinkEngine(const QString &path, CaptureDependencies dependencies, float inputGain, QObject *parent);

    // From now on the machine going to sleep fails the recording.
    void armSleepFailure();
    void disarmSleepFailure();
    // Ends the capture and completes the file on a worker thread: completing
    // a long recording takes longer than the main thread may stall. The
    // engine's destructor waits for it.
    void finishFile();
    static QCoro::Task<void> stopDetached(std::shared_ptr<AudioCaptureStream> stream);
    static QString text(const char *key, const char *english);

    CaptureDependencies m_dependencies;
    std::shared_ptr<MeetingAudioSink> m_sink;
    std::optional<QString> m_microphoneName;
    std::optional<RecordingNotice> m_notice;

private:
    QMetaObject::Connection m_sleepConnection;
    MainThreadCompletion m_fileCompleted;
    std::thread m_fileFinisher;
};
