#pragma once

#include "capture/SinkEngine.h"
#include "platform/audio/AudioInputDevice.h"

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <memory>
#include <optional>

class AudioCaptureStream;

// The engine for meetings: the system's audio output (the default output's
// monitor) together with the chosen microphone, mixed at half gain each into
// one 48 kHz mono AAC file. When the microphone goes away or the capture stops
// by itself it restarts on the best remaining microphone and leaves a notice;
// it gives up with a failure text when none is left, the restart fails, or more
// than three restarts were needed within 120 s. Main-thread object.
class MeetingRecorder : public SinkEngine {
    Q_OBJECT
public:
    static constexpr int maximumRestarts = 3;
    static constexpr int restartWindowSeconds = 120;

    // Opens the file at `path`; throws AudioError. Nothing is captured yet.
    MeetingRecorder(const QString &path, CaptureDependencies dependencies, QObject *parent = nullptr);
    ~MeetingRecorder() override;

    // Chooses the microphone and starts the capture (no segment yet).
    // Throws CaptureStartError or AudioError.
    QCoro::Task<void> start();
    // Restarts the capture after the loss of a device (both absent: the
    // capture stopped while its microphone was still there).
    QCoro::Task<void> recover(std::optional<QString> lostName, std::optional<QString> lostId);
    // A capture stream stopped by itself.
    void streamStopped(quint64 streamId);

    bool record() override;
    void pause() override;
    void stop() override;

    bool isSwitching() const { return m_isSwitching; }

private:
    struct RunningStream {
        quint64 id = 0;
        std::shared_ptr<AudioCaptureStream> stream;
    };

    QCoro::Task<void> startStream(AudioInputDevice device);
    void inputLost(const QString &id);
    void decideRecovery(quint64 streamId);

    std::optional<RunningStream> m_stream;
    std::optional<AudioInputDevice> m_microphone;
    bool m_isPausedByUser = false;
    bool m_isSwitching = false;
    bool m_isStopped = false;
    QList<QDateTime> m_recoveries;
    quint64 m_nextStreamId = 1;
};
