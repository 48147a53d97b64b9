#pragma once

#include "platform/audio/AudioCaptureStream.h"

#include <QElapsedTimer>
#include <QString>
#include <QTimer>
#include <memory>
#include <optional>
#include <vector>

class RecordingEngine;

// A stand-in for the microphone, for trying dictation on a machine without
// one: it plays a sound in a loop, at the pace of real time, into whatever
// records from it. The sound is a WAV file (PCM 16-bit or 32-bit float, any
// rate and channel count) or, without a file, a built-in tone that rises and
// falls like speech. Chunks arrive on the main thread from a timer.
//
// Only a developer's run uses it: CORVANE_SIMULATED_DICTATION names the WAV
// file, or holds "tone" for the built-in sound.
class SimulatedDictationCapture : public AudioCaptureStream {
public:
    static constexpr const char *kEnvironment = "CORVANE_SIMULATED_DICTATION";
    static constexpr int kTickMs = 20;

    // The sound this run asked for: a file path, or an empty text for the
    // built-in tone; none in a normal run.
    static std::optional<QString> configured();
    // Dictation's recorder engine over this input, writing AAC to `path`.
    static std::unique_ptr<RecordingEngine> makeRecorder(const QString &sound, const QString &path);

    // `sound`: a WAV file, or empty for the built-in tone.
    explicit SimulatedDictationCapture(QString sound);
    ~SimulatedDictationCapture() override;

    // The sound as mono samples at `rate`. Throws AudioError when the file
    // cannot be read or is not a PCM WAV file.
    static std::vector<float> load(const QString &sound, int rate);

    void setCallbacks(Callbacks callbacks) override;
    QCoro::Task<void> start(Request request) override;
    QCoro::Task<void> stop() override;
    QCoro::Task<void> moveMicrophone(std::string microphoneId) override;

private:
    void deliver();

    QString m_sound;
    Callbacks m_callbacks;
    std::vector<float> m_samples;
    int m_rate = 48000;
    long long m_delivered = 0;
    QElapsedTimer m_clock;
    QTimer m_timer;
};
