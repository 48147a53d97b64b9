#pragma once

#include "capture/MacCaptureDependencies.h"
#include "capture/MacRecordingEngine.h"
#include "platform/audio/AudioInputDevice.h"

#include <QCoroTask>
#include <QObject>
#include <memory>
#include <optional>

class AudioCaptureStream;
class MacMeetingAudioSink;

// The engine for voice notes: the chosen microphone alone, at full gain, into
// the same 48 kHz mono AAC file as meetings. The capture connects at the first
// record(); pausing only closes the segment (the microphone stays open). When
// the microphone goes away the capture moves to the best remaining one in
// place: the segment stays open and the gap is written as silence.
// Main-thread object.
class MacVoiceNoteRecorder : public QObject, public MacRecordingEngine {
    Q_OBJECT
public:
    // Opens the file at `path`; throws AudioError.
    MacVoiceNoteRecorder(const QString &path, MacCaptureDependencies dependencies, QObject *parent = nullptr);
    ~MacVoiceNoteRecorder() override;

    // Chooses the microphone; throws MacCaptureStartError. Nothing starts yet.
    void configure();
    // Makes `device` the microphone of the capture.
    void attach(const AudioInputDevice &device);
    void deviceDisconnected(const QString &id, const QString &name);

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

    // The capture was asked to run (the first record() happened).
    bool isRunning() const { return m_running; }

private:
    QCoro::Task<void> startCapture(std::shared_ptr<AudioCaptureStream> stream, std::string microphoneId);
    QCoro::Task<void> switchTo(AudioInputDevice replacement, QString lostName);
    static QCoro::Task<void> stopDetached(std::shared_ptr<AudioCaptureStream> stream);

    MacCaptureDependencies m_dependencies;
    std::shared_ptr<MacMeetingAudioSink> m_sink;
    std::shared_ptr<AudioCaptureStream> m_stream;
    std::optional<AudioInputDevice> m_input;
    QMetaObject::Connection m_sleepConnection;
    bool m_running = false;
    bool m_stopped = false;
    std::optional<QString> m_microphoneName;
    std::optional<MacRecordingNotice> m_notice;
};
