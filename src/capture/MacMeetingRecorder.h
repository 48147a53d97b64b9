#pragma once

#include "capture/MacCaptureDependencies.h"
#include "capture/MacRecordingEngine.h"
#include "platform/audio/AudioInputDevice.h"

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <memory>
#include <optional>

class AudioCaptureStream;
class MacMeetingAudioSink;

// The engine for meetings: the system's audio output (the default output's
// monitor) together with the chosen microphone, mixed at half gain each into
// one 48 kHz mono AAC file. When the microphone goes away or the capture stops
// by itself it restarts on the best remaining microphone and leaves a notice;
// it gives up with a failure text when none is left, the restart fails, or more
// than three restarts were needed within 120 s. Main-thread object.
class MacMeetingRecorder : public QObject, public MacRecordingEngine {
    Q_OBJECT
public:
    static constexpr int maximumRestarts = 3;
    static constexpr int restartWindowSeconds = 120;

    // Opens the file at `path`; throws AudioError. Nothing is captured yet.
    MacMeetingRecorder(const QString &path, MacCaptureDependencies dependencies, QObject *parent = nullptr);
    ~MacMeetingRecorder() override;

    // Chooses the microphone and starts the capture (no segment yet).
    // Throws MacCaptureStartError or AudioError.
    QCoro::Task<void> start();
    // Restarts the capture after the loss of a device (both absent: the
    // capture stopped while its microphone was still there).
    QCoro::Task<void> recover(std::optional<QString> lostName, std::optional<QString> lostId);
    // A capture stream stopped by itself.
    void streamStopped(quint64 streamId);

    double currentTime() override;
    bool isRecording() override;
    std::optional<QString> failure() override;
    bool record() override;
    void pause() override;
    void stop() override;
    void updateMeters() override {}
    float averagePower(int channel) override;
    std::optional<QString> microphoneName() const override { return m_microphoneName; }
    std::optional<MacRecordingNotice> notice() const override { return m_notice; }

    bool isSwitching() const { return m_isSwitching; }

private:
    struct RunningStream {
        quint64 id = 0;
        std::shared_ptr<AudioCaptureStream> stream;
    };

    QCoro::Task<void> startStream(AudioInputDevice device);
    void inputLost(const QString &id);
    void decideRecovery(quint64 streamId);
    static QCoro::Task<void> stopDetached(std::shared_ptr<AudioCaptureStream> stream);

    MacCaptureDependencies m_dependencies;
    std::shared_ptr<MacMeetingAudioSink> m_sink;
    std::optional<RunningStream> m_stream;
    std::optional<AudioInputDevice> m_microphone;
    QMetaObject::Connection m_sleepConnection;
    bool m_isPausedByUser = false;
    bool m_isSwitching = false;
    bool m_isStopped = false;
    QList<QDateTime> m_recoveries;
    std::optional<QString> m_microphoneName;
    std::optional<MacRecordingNotice> m_notice;
    quint64 m_nextStreamId = 1;
};
