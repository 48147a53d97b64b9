#pragma once

#include "capture/AudioPlayer.h"
#include "capture/RecordingEngine.h"
#include "capture/RecordingMode.h"
#include "capture/RecordingNotice.h"
#include "platform/async/CancelToken.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QUuid>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class AnalyticsEvent;
class AnalyticsManager;
class MeetingConsentQuestion;
class Sleeper;

// The model of one recording: its phase, temporary file, running duration,
// level meter, review playback and the messages for the user. It drives one
// engine at a time; which engine a mode gets comes from the factories it is
// built with, so the recording session and dictation share it.
//
// While recording or paused (and in review while playing) it samples the
// engine every 0.08 s: duration, level, the engine's notices and failures, and
// the duration limit. Starts await twice (the permission, the meeting engine);
// everything after an await is checked against the start's attempt token, so
// a start overtaken by a discard or an interruption only undoes what it made.
// Main thread only.
class MicrophoneRecorder : public QObject {
    Q_OBJECT
    Q_PROPERTY(RecordingModes::Mode mode READ mode NOTIFY modeChanged)
    Q_PROPERTY(Phase phase READ phase NOTIFY phaseChanged)
    Q_PROPERTY(QString fileURL READ filePath NOTIFY fileURLChanged)
    Q_PROPERTY(bool hasRecording READ hasRecording NOTIFY fileURLChanged)
    Q_PROPERTY(double duration READ duration NOTIFY durationChanged)
    Q_PROPERTY(QList<float> levels READ levels NOTIFY levelsChanged)
    Q_PROPERTY(bool isPlaying READ isPlaying NOTIFY isPlayingChanged)
    Q_PROPERTY(double playbackTime READ playbackTime WRITE setPlaybackTime NOTIFY playbackTimeChanged)
    Q_PROPERTY(QString error READ errorText NOTIFY errorChanged)
    Q_PROPERTY(QString microphoneName READ microphoneNameText NOTIFY microphoneNameChanged)
    Q_PROPERTY(QString notice READ noticeText NOTIFY noticeChanged)
    Q_PROPERTY(QString sourceDescription READ sourceDescription NOTIFY sourceDescriptionChanged)
    Q_PROPERTY(MeetingConsentQuestion *meetingConsent READ meetingConsent CONSTANT)
    Q_PROPERTY(bool isFinishingFile READ isFinishingFile NOTIFY isFinishingFileChanged)
public:
    enum class Phase {
        Ready,
        RequestingPermission,
        Recording,
        Paused,
        Review,
    };
    Q_ENUM(Phase)

    static constexpr int levelCount = 70;
    static constexpr std::chrono::milliseconds sampleInterval{80};

    using EngineFactory = std::function<std::unique_ptr<RecordingEngine>(const QString &path)>;
    using MeetingEngineFactory = std::function<QCoro::Task<std::unique_ptr<RecordingEngine>>(QString path)>;

    // What the recorder works with. Empty callbacks take the defaults noted.
    struct Collaborators {
        // Asks for the microphone; default: the system permission manager.
        std::function<QCoro::Task<bool>()> requestPermission;
        // Engine for voice notes (and dictation); required.
        EngineFactory makeRecorder;
        // Engine for meetings, started; default: startMeetingRecorder.
        MeetingEngineFactory makeMeetingRecorder;
        // Asks before every meeting recording; default: the recorder's meetingConsent question.
        std::function<QCoro::Task<bool>()> confirmMeeting;
        // The recording limit in seconds, absent for none; default: no limit.
        std::function<std::optional<double>()> maximumDuration;
        // Tells the user about an event while recording (title, body); default: nothing.
        std::function<void(const QString &, const QString &)> alert;
        // The review player; default: the media module's file player.
        AudioPlayer::Factory makePlayer;
        // A new file path for the mode's raw value; default: RecordingFiles::newRecordingPath.
        std::function<QString(const QString &prefix)> makeFilePath;
        // The sampling timer's sleeps; default: the system sleeper.
        Sleeper *sleeper = nullptr;
        // Default: AnalyticsManager::shared().
        AnalyticsManager *analytics = nullptr;
    };

    explicit MicrophoneRecorder(Collaborators collaborators, QObject *parent = nullptr);
    ~MicrophoneRecorder() override;

    // The collaborators of the recording session: voice-note and meeting
    // engines, the configured limit and desktop notifications.
    static Collaborators recordingSessionCollaborators();
    static QCoro::Task<bool> requestMicrophonePermission();
    static std::unique_ptr<RecordingEngine> makeVoiceNoteRecorder(const QString &path);
    // Dictation's engine: the plain 44.1 kHz microphone recorder.
    static std::unique_ptr<RecordingEngine> makeAudioRecorder(const QString &path);
    static QCoro::Task<std::unique_ptr<RecordingEngine>> startMeetingRecorder(QString path);
    // The remote configuration's limit in minutes as seconds; none below 1 minute.
    static std::optional<double> configuredMaximumDuration();
    static void alertWithNotification(const QString &title, const QString &body);

    RecordingMode mode() const { return m_mode; }
    Phase phase() const { return m_phase; }
    const std::optional<QString> &fileURL() const { return m_fileURL; }
    QString filePath() const { return m_fileURL.value_or(QString()); }
    double duration() const { return m_duration; }
    const QList<float> &levels() const { return m_levels; }
    bool isPlaying() const { return m_isPlaying; }
    double playbackTime() const { return m_playbackTime; }
    const std::optional<QString> &error() const { return m_error; }
    QString errorText() const { return m_error.value_or(QString()); }
    const std::optional<QString> &microphoneName() const { return m_microphoneName; }
    QString microphoneNameText() const { return m_microphoneName.value_or(QString()); }
    const std::optional<QString> &notice() const { return m_notice; }
    QString noticeText() const { return m_notice.value_or(QString()); }
    MeetingConsentQuestion *meetingConsent() const { return m_meetingConsent; }
    bool hasRecording() const { return m_fileURL.has_value(); }
    bool hasPlayer() const { return m_player != nullptr; }
    bool isSampling() const { return m_timerRunning; }
    // In review while the file is still being completed (no player yet; a
    // save waits for it).
    bool isFinishingFile() const { return m_currentFinishing != nullptr; }
    QString sourceDescription() const;

    // Replaces the default handling of the duration limit (dictation).
    std::function<void()> onDurationLimit;

    // Starts a recording in the current mode; only from Ready. Outcomes are
    // read from phase, error and fileURL.
    QCoro::Task<void> start();
    Q_INVOKABLE void selectMode(RecordingMode mode);
    Q_INVOKABLE void pause();
    Q_INVOKABLE void resume();
    // Ends the capture and enters Review; the review player follows once the
    // engine has completed the file.
    Q_INVOKABLE void stop();
    // Offers a recording left over from an earlier run: only from Ready, it
    // enters Review with that file (completed first when it was cut off) as
    // a stopped recording would. False when not Ready.
    bool reviewRecoveredFile(const QString &path);
    // Abandons a start in progress, ends a running capture into Review, stops playback.
    Q_INVOKABLE void interrupt();
    // Throws the recording away from any phase: back to Ready, file deleted.
    Q_INVOKABLE void discard();
    Q_INVOKABLE void togglePlayback();
    Q_INVOKABLE void stopPlayback();
    // Moves the review position (the capture panel's slider).
    void setPlaybackTime(double seconds);

    // One sample of the engine (run by the timer; public for tests).
    void tick();
    // The engine reported an encoding error; handled on the main thread.
    void engineEncodeErrorOccurred(const RecordingEngine *engine);

    // A level between 0 and 1 for a power in dB full scale.
    static float level(float power);

Q_SIGNALS:
    void modeChanged();
    void phaseChanged(MicrophoneRecorder::Phase phase);
    void fileURLChanged();
    void durationChanged();
    void levelsChanged();
    void isPlayingChanged();
    void playbackTimeChanged();
    void errorChanged();
    void microphoneNameChanged();
    void noticeChanged();
    void sourceDescriptionChanged();
    void isFinishingFileChanged();
    // Any of the above.
    void changed();

private:
    // A stopped engine whose file is still being completed.
    struct FinishingFile {
        std::unique_ptr<RecordingEngine> engine;
        QString path;
        std::optional<QString> failureAtStop;
        bool discarded = false;
    };

    QCoro::Task<void> startAttempt(QUuid attempt);
    void finishFile(std::unique_ptr<RecordingEngine> engine, std::optional<QString> failureAtStop);
    QCoro::Task<void> awaitFile(MainThreadCompletion completion, FinishingFile *finishing);
    void fileDidFinish(FinishingFile *finishing);
    bool isCurrent(const QUuid &attempt) const;
    void startTimer();
    void stopTimer();
    QCoro::Task<void> runTimer(CancelToken cancel);
    void track(const AnalyticsEvent &event);
    void failStart(const QUuid &attempt, const QString &path, const std::optional<QString> &description);

    void setPhase(Phase phase);
    void setFileURL(std::optional<QString> path);
    void setDuration(double duration);
    void setLevels(QList<float> levels);
    void setIsPlaying(bool playing);
    void setPlaybackTimeValue(double seconds);
    void setError(std::optional<QString> error);
    void setMicrophoneName(std::optional<QString> name);
    void setNotice(std::optional<QString> notice);

    Collaborators m_collaborators;
    MeetingConsentQuestion *m_meetingConsent = nullptr;

    RecordingMode m_mode = RecordingMode::VoiceNote;
    Phase m_phase = Phase::Ready;
    std::optional<QString> m_fileURL;
    double m_duration = 0;
    QList<float> m_levels;
    bool m_isPlaying = false;
    double m_playbackTime = 0;
    std::optional<QString> m_error;
    std::optional<QString> m_microphoneName;
    std::optional<QString> m_notice;
    QUuid m_startAttempt;
    std::unique_ptr<RecordingEngine> m_recorder;
    std::unique_ptr<AudioPlayer> m_player;
    CancelToken m_timer;
    bool m_timerRunning = false;
    std::optional<RecordingNotice> m_lastNotice;
    std::vector<std::unique_ptr<FinishingFile>> m_finishing;
    FinishingFile *m_currentFinishing = nullptr;
};
