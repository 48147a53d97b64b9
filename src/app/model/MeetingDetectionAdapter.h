#pragma once

#include "app/model/MeetingDetectionProtocol.h"

#include <memory>

class DictationSessionProtocol;
class MeetingDetection;
class MeetingPromptHost;
class RecordingSessionProtocol;
class RunningApplications;
class MicrophoneUseSource;

// The meetings area's detection as the app model drives it, owning the
// sources it watches and the prompt slot it shows its cards in. Main thread only.
class MeetingDetectionAdapter : public MeetingDetectionProtocol {
public:
    // What the detection points into; destroyed after it.
    struct Sources {
        std::unique_ptr<MicrophoneUseSource> microphoneUse;
        std::unique_ptr<RunningApplications> applications;
        std::unique_ptr<MeetingPromptHost> promptHost;
    };

    MeetingDetectionAdapter(Sources sources, std::unique_ptr<MeetingDetection> detection);
    ~MeetingDetectionAdapter() override;

    // Over the sound server's microphone users, the running applications,
    // the system clock and sleeper; recordings start through `recording` and
    // prompts show in the prompt slot of `dictation`. Null unless both are
    // the desktop's sessions (the adapters of the capture and dictation areas).
    static std::unique_ptr<MeetingDetectionAdapter> makeForDesktop(RecordingSessionProtocol *recording,
                                                                   DictationSessionProtocol *dictation);

    MeetingDetection &detection() const { return *m_detection; }
    // Where the detection shows its prompts.
    MeetingPromptHost *promptHost() const { return m_sources.promptHost.get(); }

    void setStartRecording(std::function<void()> startRecording) override;
    bool isAvailable() const override;
    void setAvailable(bool available) override;
    void updateMonitoring() override;
    std::optional<QString> liveMeetingName() const override;
    void recordLiveMeeting() override;
    QMetaObject::Connection observeChanges(const QObject *context, std::function<void()> onChange) override;

private:
    Sources m_sources;
    std::unique_ptr<MeetingDetection> m_detection;
};
