#pragma once

#include "capture/MacCaptureDependencies.h"
#include "capture/MacRecordingEngine.h"

#include <QCoroTask>
#include <QObject>
#include <memory>
#include <optional>
#include <thread>

class AudioCaptureStream;
class MacMeetingAudioSink;

// What both capture engines share: the sink that owns the file, the readings
// the recorder model takes from it, the sleep failure and the engine's
// microphone name and notice. Main-thread object.
class MacSinkEngine : public QObject, public MacRecordingEngine {
    Q_OBJECT
public:
    ~MacSinkEngine() override;

    double currentTime() override;
    bool isRecording() override;
    std::optional<QString> failure() override;
    void updateMeters() override {}
    float averagePower(int channel) override;
    std::optional<QString> microphoneName() const override { return m_microphoneName; }
    std::optional<MacRecordingNotice> notice() const override { return m_notice; }
    MainThreadCompletion fileCompletion() override { return m_fileCompleted; }

protected:
    // Opens the file at `path` through the dependencies; throws AudioError.
    MacSinkEngine(const QString &path, MacCaptureDependencies dependencies, float inputGain, QObject *parent);

    // From now on the machine going to sleep fails the recording.
    void armSleepFailure();
    void disarmSleepFailure();
    // Ends the capture and completes the file on a worker thread: completing
    // a long recording takes longer than the main thread may stall. The
    // engine's destructor waits for it.
    void finishFile();
    static QCoro::Task<void> stopDetached(std::shared_ptr<AudioCaptureStream> stream);
    static QString text(const char *key, const char *english);

    MacCaptureDependencies m_dependencies;
    std::shared_ptr<MacMeetingAudioSink> m_sink;
    std::optional<QString> m_microphoneName;
    std::optional<MacRecordingNotice> m_notice;

private:
    QMetaObject::Connection m_sleepConnection;
    MainThreadCompletion m_fileCompleted;
    std::thread m_fileFinisher;
};
