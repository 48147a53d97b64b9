#pragma once

#include "meetings/MacMeetingApp.h"
#include "meetings/MacMeetingPrompt.h"
#include "meetings/MacMeetingPromptActions.h"
#include "platform/async/CancelToken.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QUuid>
#include <chrono>
#include <optional>

class MacMeetingCountdown;
class MacMeetingPromptHost;
class MacRecordingSession;
class Sleeper;

// Puts the meeting prompts in the overlay host and times them: at most one
// meeting prompt at a time (a detected meeting with a 20 s countdown, or an
// ended meeting with a 120 s one), and short notch-only flash cards on top.
// Countdowns tick every 250 ms and hold while the pointer rests on an overlay;
// the detected one also holds while the notch peeks, the ended one whenever
// its prompt is not the one the host shows. When a flash card goes, the
// meeting prompt underneath comes back with its countdown. Main thread only.
class MacMeetingPromptController : public QObject {
    Q_OBJECT
public:
    using DetectedActions = MacMeetingDetectedActions;
    using EndedActions = MacMeetingEndedActions;

    struct Content {
        enum class Kind { detected, ended };
        Kind kind;
        MacMeetingApp meeting;
        bool operator==(const Content &) const = default;
    };

    static constexpr double detectedSeconds = 20.0;
    static constexpr double endedSeconds = 120.0;
    static constexpr std::chrono::milliseconds tickInterval{250};
    static constexpr std::chrono::milliseconds flashDuration{2500};

    MacMeetingPromptController(MacMeetingPromptHost &host, Sleeper &sleeper, QObject *parent = nullptr);
    ~MacMeetingPromptController() override;

    // Which meeting prompt is up.
    const std::optional<Content> &content() const { return m_content; }
    const std::optional<QUuid> &promptID() const { return m_promptID; }
    // The countdown of the meeting prompt that is up.
    MacMeetingCountdown *countdown() const { return m_countdown; }

    void showDetected(const MacMeetingApp &meeting, DetectedActions actions);
    void showEnded(const MacMeetingApp &meeting, MacRecordingSession *recording, EndedActions actions);
    // Takes the meeting prompt down and stops its countdown; a flash card stays.
    void dismiss();
    void flashSaved(MacMeetingPrompt::Glow glow);
    void flashRecordingStarted(MacRecordingSession *recording, MacMeetingPrompt::Glow glow);

private:
    void present(Content content, MacMeetingPrompt prompt);
    void flash(MacMeetingPrompt prompt);
    QCoro::Task<void> runDetectedCountdown(CancelToken cancel, MacMeetingApp meeting,
                                           QPointer<MacMeetingCountdown> countdown, DetectedActions actions);
    QCoro::Task<void> runEndedCountdown(CancelToken cancel, MacMeetingApp meeting, std::optional<QUuid> id,
                                        QPointer<MacMeetingCountdown> countdown, EndedActions actions);
    QCoro::Task<void> runFlash(CancelToken cancel, QUuid id);
    // Sleeps one tick; false when cancelled or the controller is gone.
    QCoro::Task<bool> nextTick(CancelToken cancel, std::chrono::milliseconds duration);
    MacMeetingCountdown *newCountdown();
    // A meeting prompt of `card` with a new countdown.
    MacMeetingPrompt meetingPrompt(MacMeetingPrompt::Card card, const MacMeetingApp &meeting);

    MacMeetingPromptHost &m_host;
    Sleeper &m_sleeper;
    std::optional<Content> m_content;
    std::optional<QUuid> m_promptID;
    // The meeting prompt last handed to the host, to bring back after a flash.
    std::optional<MacMeetingPrompt> m_prompt;
    QPointer<MacMeetingCountdown> m_countdown;
    CancelToken m_hideTask;
    CancelToken m_flashTask;
};
