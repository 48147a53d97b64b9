#pragma once

#include "capture/MicrophoneRecorder.h"
#include "dictation/DictationRecorder.h"

// Dictation's recorder: the capture area's microphone recorder on the plain
// 44.1 kHz engine, stopping itself after 120 seconds. Main thread only.
class MicrophoneDictationRecorder : public DictationRecorder {
    Q_OBJECT
public:
    static constexpr double maximumSeconds = 120;

    // Over the system's microphone engine and permission.
    explicit MicrophoneDictationRecorder(QObject *parent = nullptr);
    // Over other collaborators (tests); the engine factory is required, the
    // limit is always set here.
    explicit MicrophoneDictationRecorder(MicrophoneRecorder::Collaborators collaborators,
                                         QObject *parent = nullptr);

    MicrophoneRecorder &recorder() const { return *m_recorder; }

    Phase phase() const override;
    std::optional<QUrl> fileURL() const override;
    double duration() const override;
    std::optional<QString> error() const override;
    QList<float> levels() const override;
    QCoro::Task<void> start() override;
    void stop() override;
    void stopPlayback() override;
    void discard() override;

private:
    MicrophoneRecorder *m_recorder;
};
