#pragma once

#include "capture/SinkEngine.h"
#include "platform/audio/AudioInputDevice.h"

#include <QCoroTask>
#include <QObject>
#include <memory>
#include <optional>

class AudioCaptureStream;

// The engine for voice notes: the chosen microphone alone, at full gain, into
// the same 48 kHz mono AAC file as meetings. The capture connects at the first
// record(); pausing only closes the segment (the microphone stays open). When
// the microphone goes away the capture moves to the best remaining one in
// place: the segment stays open and the gap is written as silence.
// Main-thread object.
class VoiceNoteRecorder : public SinkEngine {
    Q_OBJECT
public:
    // Opens the file at `path`; throws AudioError.
    VoiceNoteRecorder(const QString &path, CaptureDependencies dependencies, QObject *parent = nullptr);
    ~VoiceNoteRecorder() override;

    // Chooses the microphone; throws CaptureStartError. Nothing starts yet.
    void configure();
    // Makes `device` the microphone of the capture.
    void attach(const AudioInputDevice &device);
    void deviceDisconnected(const QString &id, const QString &name);

    bool record() override;
    void pause() override;
    void stop() override;

    // The capture was asked to run (the first record() happened).
    bool isRunning() const { return m_running; }

private:
    QCoro::Task<void> startCapture(std::shared_ptr<AudioCaptureStream> stream, std::string microphoneId);
    QCoro::Task<void> switchTo(AudioInputDevice replacement, QString lostName);

    std::shared_ptr<AudioCaptureStream> m_stream;
    std::optional<AudioInputDevice> m_input;
    bool m_running = false;
    bool m_stopped = false;
};
