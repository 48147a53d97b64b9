#pragma once

#include "meetings/MeetingApp.h"
#include "meetings/MeetingDetector.h"
#include "platform/async/CancelToken.h"

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <functional>
#include <optional>

class AnalyticsManager;
class Clock;
class Defaults;
class MeetingPromptController;
class MeetingPromptHost;
class MicrophoneActivityMonitor;
class RecordingSession;
class RunningApplications;
class MicrophoneUseSource;
class Sleeper;

// Meeting detection: while the user allows it and a library is open, watches
// who uses the microphone, matches the users against the call applications
// and browser meetings once a second and at every change, debounces them into
// detected and ended meetings, offers to record a detected meeting and, when
// the last call of a meeting recording ends, to finish and save it (saving on
// its own when the offer runs out). Its decisions are written to the console
// under "MeetingDetection". Main thread only.
class MeetingDetection : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool enabled READ enabled WRITE setEnabled NOTIFY enabledChanged)
    Q_PROPERTY(QVariantList ignoredApps READ ignoredAppsList NOTIFY ignoredAppsChanged)
    Q_PROPERTY(bool isSnoozed READ isSnoozed NOTIFY snoozedUntilChanged)
    Q_PROPERTY(QDateTime snoozedUntil READ snoozedUntilValue NOTIFY snoozedUntilChanged)
    Q_PROPERTY(bool hasLiveMeeting READ hasLiveMeeting NOTIFY liveMeetingChanged)
    Q_PROPERTY(QString liveMeetingName READ liveMeetingName NOTIFY liveMeetingChanged)
public:
    struct IgnoredApp {
        QString key;  // the meeting's key: the call application's or the browser's
        QString name; // the browser's name for a browser meeting, else the meeting's name
        bool operator==(const IgnoredApp &) const = default;
    };

    struct Dependencies {
        RecordingSession *recording = nullptr;
        // The dictation session's prompt slot.
        MeetingPromptHost *promptHost = nullptr;
        Defaults *defaults = nullptr;
        MicrophoneUseSource *microphoneUse = nullptr;
        RunningApplications *applications = nullptr;
        const Clock *clock = nullptr;
        Sleeper *sleeper = nullptr;
        AnalyticsManager *analytics = nullptr;
        // This process: its own recordings and dictation never count.
        qint32 ownPid = 0;
    };

    static inline const QString enabledKey = QStringLiteral("mac.meetingDetection.enabled");
    static inline const QString ignoredAppsKey = QStringLiteral("mac.meetingDetection.ignoredApps");
    static inline const QString snoozedUntilKey = QStringLiteral("mac.meetingDetection.snoozedUntil");
    static constexpr std::chrono::milliseconds evaluationInterval{1000};
    static constexpr int snoozeSeconds = 3600;

    explicit MeetingDetection(Dependencies dependencies, QObject *parent = nullptr);
    ~MeetingDetection() override;

    bool enabled() const { return m_enabled; }
    // Stores the switch and starts or stops watching (also when unchanged).
    void setEnabled(bool enabled);
    const QList<IgnoredApp> &ignoredApps() const { return m_ignoredApps; }
    QVariantList ignoredAppsList() const;
    const std::optional<QDateTime> &snoozedUntil() const { return m_snoozedUntil; }
    QDateTime snoozedUntilValue() const { return m_snoozedUntil.value_or(QDateTime()); }
    bool isSnoozed() const;
    // The settings pane's Resume: forgets the snooze.
    Q_INVOKABLE void resumeFromSnooze();
    // The meeting that can be recorded right now: the first active one by key,
    // none while the recording session is busy.
    const std::optional<MeetingApp> &liveMeeting() const { return m_liveMeeting; }
    bool hasLiveMeeting() const { return m_liveMeeting.has_value(); }
    QString liveMeetingName() const { return m_liveMeeting ? m_liveMeeting->name : QString(); }
    bool available() const { return m_available; }
    // Set by the app model after each route change when it differs.
    void setAvailable(bool available);
    bool isMonitoring() const;

    MeetingPromptController &prompt() const { return *m_prompt; }
    MicrophoneActivityMonitor &monitor() const { return *m_monitor; }
    const MeetingDetector &detector() const { return m_detector; }

    // Starts a meeting recording in the open library; installed by the app model.
    std::function<void()> startRecording = [] {
    };
    // Brings the app forward with its settings window; installed by the app model.
    std::function<void()> openSettingsWindow = [] {
    };

    void updateMonitoring();
    void evaluate();
    void handle(const MeetingDetector::Event &event);
    Q_INVOKABLE void snooze();
    void ignore(const MeetingApp &meeting);
    Q_INVOKABLE void stopIgnoring(const QString &key);
    // The status-area menu's entry: records the live meeting as the detected
    // prompt's start would (its prompt goes away); nothing when none is live.
    void recordLiveMeeting();

Q_SIGNALS:
    void enabledChanged();
    void ignoredAppsChanged();
    void snoozedUntilChanged();
    void liveMeetingChanged();
    // Any of the above.
    void changed();

private:
    void detected(const MeetingApp &meeting);
    void ended(const MeetingApp &meeting);
    void recordingChanged();
    void persistIgnoredApps();
    void track(const QString &prompt, const QString &action, const MeetingApp &meeting);
    using Action = void (MeetingDetection::*)(const MeetingApp &);
    std::function<void()> action(const MeetingApp &meeting, Action run);
    void startAction(const MeetingApp &meeting);
    void dismissAction(const MeetingApp &meeting);
    void detectedTimeoutAction(const MeetingApp &meeting);
    void snoozeAction(const MeetingApp &meeting);
    void ignoreAction(const MeetingApp &meeting);
    void openSettingsAction(const MeetingApp &meeting);
    void finishAction(const MeetingApp &meeting);
    void keepAction(const MeetingApp &meeting);
    void endedTimeoutAction(const MeetingApp &meeting);
    QCoro::Task<void> finishAndSave();
    QCoro::Task<void> autoSave();
    QCoro::Task<void> tick(CancelToken cancel);
    void setLiveMeeting(std::optional<MeetingApp> meeting);

    Dependencies m_deps;
    MicrophoneActivityMonitor *m_monitor = nullptr;
    MeetingPromptController *m_prompt = nullptr;
    MeetingDetector m_detector;
    bool m_enabled = true;
    QList<IgnoredApp> m_ignoredApps;
    std::optional<QDateTime> m_snoozedUntil;
    std::optional<MeetingApp> m_liveMeeting;
    bool m_available = false;
    std::optional<CancelToken> m_ticker;
    QList<MeetingApp> m_lastLoggedMeetings;
};
