#pragma once

#include "capture/MacMicrophoneRecorder.h"
#include "dictation/MacDictationRecorder.h"

// Dictation's recorder: the capture area's microphone recorder on the plain
// 44.1 kHz engine, stopping itself after 120 seconds. Main thread only.
class MacMicrophoneDictationRecorder : public MacDictationRecorder {
    Q_OBJECT
public:
    static constexpr double maximumSeconds = 120;

    // Over the system's microphone engine and permission.
    explicit MacMicrophoneDictationRecorder(QObject *parent = nullptr);
    // Over other collaborators (tests); the engine factory is required, the
    // limit is always set here.
    explicit MacMicrophoneDictationRecorder(MacMicrophoneRecorder::Collaborators collaborators,
                                            QObject *parent = nullptr);

    MacMicrophoneRecorder &recorder() const { return *m_recorder; }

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
    MacMicrophoneRecorder *m_recorder;
};
