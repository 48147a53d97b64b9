#pragma once

#include "meetings/MeetingApp.h"
#include "meetings/MeetingPrompt.h"
#include "meetings/MeetingPromptActions.h"
#include "platform/async/CancelToken.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QUuid>
#include <chrono>
#include <optional>

class MeetingCountdown;
class MeetingPromptHost;
class RecordingSession;
class Sleeper;

// Puts the meeting prompts in the overlay host and times them: at most one
// meeting prompt at a time (a detected meeting with a 20 s countdown, or an
// ended meeting with a 120 s one), and short notch-only flash cards on top.
// Countdowns tick every 250 ms and hold while the pointer rests on an overlay;
// the detected one also holds while the notch peeks, the ended one whenever
// its prompt is not the one the host shows. When a flash card goes, the
// meeting prompt underneath comes back with its countdown. Main thread only.
class MeetingPromptController : public QObject {
    Q_OBJECT
public:
    using DetectedActions = MeetingDetectedActions;
    using EndedActions = MeetingEndedActions;

    struct Content {
        enum class Kind { detected, ended };
        Kind kind;
        MeetingApp meeting;
        bool operator==(const Content &) const = default;
    };

    static constexpr double detectedSeconds = 20.0;
    static constexpr double endedSeconds = 120.0;
    static constexpr std::chrono::milliseconds tickInterval{250};
    static constexpr std::chrono::milliseconds flashDuration{2500};

    MeetingPromptController(MeetingPromptHost &host, Sleeper &sleeper, QObject *parent = nullptr);
    ~MeetingPromptController() override;

    // Which meeting prompt is up.
    const std::optional<Content> &content() const { return m_content; }
    const std::optional<QUuid> &promptID() const { return m_promptID; }
    // The countdown of the meeting prompt that is up.
    MeetingCountdown *countdown() const { return m_countdown; }

    void showDetected(const MeetingApp &meeting, DetectedActions actions);
    void showEnded(const MeetingApp &meeting, RecordingSession *recording, EndedActions actions);
    // Takes the meeting prompt down and stops its countdown; a flash card stays.
    void dismiss();
    void flashSaved(MeetingPrompt::Glow glow);
    void flashRecordingStarted(RecordingSession *recording, MeetingPrompt::Glow glow);

private:
    void present(Content content, MeetingPrompt prompt);
    void flash(MeetingPrompt prompt);
    QCoro::Task<void> runDetectedCountdown(CancelToken cancel, MeetingApp meeting,
                                           QPointer<MeetingCountdown> countdown, DetectedActions actions);
    QCoro::Task<void> runEndedCountdown(CancelToken cancel, MeetingApp meeting, std::optional<QUuid> id,
                                        QPointer<MeetingCountdown> countdown, EndedActions actions);
    QCoro::Task<void> runFlash(CancelToken cancel, QUuid id);
    // Sleeps one tick; false when cancelled or the controller is gone.
    QCoro::Task<bool> nextTick(CancelToken cancel, std::chrono::milliseconds duration);
    MeetingCountdown *newCountdown();
    // A meeting prompt of `card` with a new countdown.
    MeetingPrompt meetingPrompt(MeetingPrompt::Card card, const MeetingApp &meeting);

    MeetingPromptHost &m_host;
    Sleeper &m_sleeper;
    std::optional<Content> m_content;
    std::optional<QUuid> m_promptID;
    // The meeting prompt last handed to the host, to bring back after a flash.
    std::optional<MeetingPrompt> m_prompt;
    QPointer<MeetingCountdown> m_countdown;
    CancelToken m_hideTask;
    CancelToken m_flashTask;
};
