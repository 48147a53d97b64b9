/*
 * Drives a recording from Ready through RequestingPermission to Recording or Paused, then Review,
 * and back to Ready on discard. start() stamps an attempt id that its coroutine compares after
 * each wait, so a result arriving after a discard or interruption is undone. A timer calls tick(),
 * which polls the engine for notices, failures, levels and the duration limit. stop() passes the
 * engine to finishFile(), which keeps it until its file is complete; fileDidFinish() then opens
 * the player. The setters emit only when a value really changes.
 */
#include "MicrophoneRecorder.h"

#include "capture/AudioPlayer.h"
#include "capture/AudioRecorder.h"
#include "capture/CaptureDependencies.h"
#include "capture/MeetingConsentQuestion.h"
#include "capture/MeetingRecorder.h"
#include "capture/RecoveredRecording.h"
#include "capture/UserNotification.h"
#include "capture/VoiceNoteRecorder.h"
#include "platform/async/LifetimeGuard.h"
#include "platform/async/Sleeper.h"
#include "platform/audio/RecordingFiles.h"
#include "platform/core/AppError.h"
#include "platform/defaults/JsonFileDefaults.h"
#include "platform/media/MediaModule.h"
#include "services/AnalyticsEvent.h"
#include "services/AnalyticsManager.h"
#include "services/ConfigService.h"
#include "services/L10n.h"
#include "services/SystemPermissionManager.h"

#include <QFile>
#include <QPointer>
#include <cmath>

namespace {

using Kind = AnalyticsEvent::Kind;

QString recorderText(const char *key, const char *english) {
    return L10n::text(QString::fromUtf8(key), QString::fromUtf8(english));
}

QString recordingStoppedTitle() {
    return recorderText("mac.recording.alert.recordingStopped", "Recording stopped");
}

QString interruptedText() {
    return recorderText("mac.recording.error.interrupted",
                "Recording was interrupted. Review or export the audio captured so far.");
}

void removeFile(const QString &path) {
    // The path is empty when makeFilePath() threw before a start got one.
    if (!path.isEmpty()) {
        QFile::remove(path);
    }
}

// Full length from the beginning, so the number of levels stays constant while tick() appends new
// ones and drops the oldest.
QList<float> silentLevels() {
    return QList<float>(MicrophoneRecorder::levelCount, 0.0f);
}

} // namespace

// Fills in the collaborators the caller left empty. makeRecorder gets no default here, so the
// caller has to supply it for every mode but Meeting; maximumDuration and alert may stay empty,
// because tick() tests them before each use.
MicrophoneRecorder::MicrophoneRecorder(Collaborators collaborators, QObject *parent)
    : QObject(parent), m_collaborators(std::move(collaborators)),
      m_meetingConsent(new MeetingConsentQuestion(this)), m_levels(silentLevels()),
      m_startAttempt(QUuid::createUuid()) {
    if (!m_collaborators.requestPermission) {
        m_collaborators.requestPermission = &MicrophoneRecorder::requestMicrophonePermission;
    }
    if (!m_collaborators.makeMeetingRecorder) {
        m_collaborators.makeMeetingRecorder = &MicrophoneRecorder::startMeetingRecorder;
    }
    if (!m_collaborators.confirmMeeting) {
        // The question is a child of this object and is deleted after the members, so the captured
        // pointer stays valid as long as the collaborators do.
        m_collaborators.confirmMeeting = [question = m_meetingConsent] {
            return question->ask();
        };
    }
    if (!m_collaborators.makePlayer) {
        m_collaborators.makePlayer = [](const QString &path) {
            return std::unique_ptr<AudioPlayer>(MediaModule::functions().openFilePlayer(path));
        };
    }
    if (!m_collaborators.makeFilePath) {
        m_collaborators.makeFilePath = &RecordingFiles::newRecordingPath;
    }
    if (!m_collaborators.sleeper) {
        m_collaborators.sleeper = &SystemSleeper::shared();
    }
    if (!m_collaborators.analytics) {
        m_collaborators.analytics = &AnalyticsManager::shared();
    }
    // Gives observers that don't care which property moved a single signal to listen to.
    for (auto signal : {&MicrophoneRecorder::modeChanged, &MicrophoneRecorder::fileURLChanged,
                        &MicrophoneRecorder::durationChanged, &MicrophoneRecorder::levelsChanged,
                        &MicrophoneRecorder::isPlayingChanged, &MicrophoneRecorder::playbackTimeChanged,
                        &MicrophoneRecorder::errorChanged, &MicrophoneRecorder::microphoneNameChanged,
                        &MicrophoneRecorder::noticeChanged, &MicrophoneRecorder::isFinishingFileChanged}) {
        connect(this, signal, this, &MicrophoneRecorder::changed);
    }
    // Connected outside the loop because phaseChanged carries an argument, so its pointer type
    // does not fit the list.
    connect(this, &MicrophoneRecorder::phaseChanged, this, &MicrophoneRecorder::changed);
    // sourceDescription() is computed from the mode and the microphone name, so a change of either
    // has to announce it.
    connect(this, &MicrophoneRecorder::modeChanged, this, &MicrophoneRecorder::sourceDescriptionChanged);
    connect(this, &MicrophoneRecorder::microphoneNameChanged, this,
            &MicrophoneRecorder::sourceDescriptionChanged);
}

MicrophoneRecorder::~MicrophoneRecorder() {
    // Cancelled first, so the sampling loop does not go on to poll an engine that is being taken
    // down. The file of a recording still running is not removed here.
    m_timer.cancel();
    if (m_recorder) {
        m_recorder->stop();
    }
    m_recorder.reset();
    // Quitting waits until every file being completed is complete.
    for (auto &finishing : m_finishing) {
        // The engine goes before the file is removed, so a discarded file is not deleted while it
        // is still being completed.
        finishing->engine.reset();
        if (finishing->discarded) {
            removeFile(finishing->path);
        }
    }
}

// Collaborators -------------------------------------------------------------

MicrophoneRecorder::Collaborators MicrophoneRecorder::recordingSessionCollaborators() {
    // Sets just the three entries for which the constructor has no default; the others are filled
    // in there.
    Collaborators collaborators;
    collaborators.makeRecorder = &MicrophoneRecorder::makeVoiceNoteRecorder;
    collaborators.maximumDuration = &MicrophoneRecorder::configuredMaximumDuration;
    collaborators.alert = &MicrophoneRecorder::alertWithNotification;
    return collaborators;
}

QCoro::Task<bool> MicrophoneRecorder::requestMicrophonePermission() {
    SystemPermissionManager manager(JsonFileDefaults::standard());
    QCoro::Task<PermissionStatus> request = manager.request(Permission::Microphone);
    const PermissionStatus status = co_await std::move(request);
    // Any status other than Authorized counts as a refusal.
    co_return status == PermissionStatus::Authorized;
}

std::unique_ptr<RecordingEngine> MicrophoneRecorder::makeVoiceNoteRecorder(const QString &path) {
    auto recorder = std::make_unique<VoiceNoteRecorder>(path, CaptureDependencies::system());
    try {
        recorder->configure();
    } catch (...) {
        // Stopped before the exception travels on to startAttempt(), which then has the file
        // removed.
        recorder->stop();
        throw;
    }
    return recorder;
}

std::unique_ptr<RecordingEngine> MicrophoneRecorder::makeAudioRecorder(const QString &path) {
    return AudioRecorder::open(path);
}

QCoro::Task<std::unique_ptr<RecordingEngine>> MicrophoneRecorder::startMeetingRecorder(QString path) {
    auto recorder = std::make_unique<MeetingRecorder>(path, CaptureDependencies::system());
    // Carries the error past the handler, so the recorder is stopped before it is destroyed and
    // the caller still receives the same exception.
    std::exception_ptr failure;
    try {
        QCoro::Task<void> starting = recorder->start();
        co_await std::move(starting);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        recorder->stop();
        std::rethrow_exception(failure);
    }
    std::unique_ptr<RecordingEngine> engine = std::move(recorder);
    co_return engine;
}

std::optional<double> MicrophoneRecorder::configuredMaximumDuration() {
    const std::optional<qint64> minutes = ConfigService::shared().maxRecordingDuration();
    // An absent value means no limit, and so does anything below one minute. A setting of 90 gives
    // 5400 seconds.
    if (!minutes || *minutes < 1) {
        return std::nullopt;
    }
    return static_cast<double>(*minutes) * 60.0;
}

void MicrophoneRecorder::alertWithNotification(const QString &title, const QString &body) {
    UserNotification::post(title, body);
}

// Reading -------------------------------------------------------------------

QString MicrophoneRecorder::sourceDescription() const {
    // The mode's general label serves until an engine has named its microphone.
    if (!m_microphoneName) {
        return RecordingModes::sourceLabel(m_mode);
    }
    if (m_mode == RecordingMode::Meeting) {
        return L10n::formatWithDefault(QStringLiteral("mac.recording.source.meetingDevice"),
                                       QStringLiteral("%@ + all system audio"), *m_microphoneName);
    }
    return *m_microphoneName;
}

float MicrophoneRecorder::level(float power) {
    if (!std::isfinite(power)) {
        return 0.0f;
    }
    return std::min(std::pow(10.0f, power / 40.0f), 1.0f);
}

// Start ---------------------------------------------------------------------

bool MicrophoneRecorder::isCurrent(const QUuid &attempt) const {
    // The phase alone is not enough: after a discard() and a second start() the phase is
    // RequestingPermission again, and only the id tells the old attempt from the new one.
    return m_phase == Phase::RequestingPermission && m_startAttempt == attempt;
}

QCoro::Task<void> MicrophoneRecorder::start() {
    if (m_phase != Phase::Ready) {
        co_return;
    }
    const QUuid attempt = QUuid::createUuid();
    // The id is in place and the phase has left Ready before the first wait, so a second start()
    // during the questions returns at the guard above.
    m_startAttempt = attempt;
    setPhase(Phase::RequestingPermission);
    setError(std::nullopt);
    QCoro::Task<void> running = startAttempt(attempt);
    co_await std::move(running);
}

// Goes through consent (meetings only), permission, creating the engine and record(). After each
// wait it checks that the object still exists and that the attempt is current. Until the file path
// is made there is nothing to clean up, so the early exits just return; the later ones also stop
// the engine and remove the file.
QCoro::Task<void> MicrophoneRecorder::startAttempt(QUuid attempt) {
    LifetimeGuard alive(this);
    // Copied so that one mode applies to the whole attempt, even if a discard() during a wait lets
    // another mode be selected.
    const RecordingMode mode = m_mode;

    if (mode == RecordingMode::Meeting) {
        bool confirmed = false;
        try {
            QCoro::Task<bool> asking = m_collaborators.confirmMeeting();
            confirmed = co_await std::move(asking);
        } catch (const std::exception &) {
            // A question that fails counts as a no.
            confirmed = false;
        }
        // A discard() or interrupt() has already set the phase, so a late answer must leave it
        // alone.
        if (!alive || !isCurrent(attempt)) {
            co_return;
        }
        if (!confirmed) {
            // Declining is no error: the recorder becomes ready again without a message.
            setPhase(Phase::Ready);
            co_return;
        }
    }

    // A permission check that fails counts as refused: the start must not
    // stay waiting for ever.
    bool granted = false;
    try {
        QCoro::Task<bool> permission = m_collaborators.requestPermission();
        granted = co_await std::move(permission);
    } catch (const std::exception &) {
        granted = false;
    }
    if (!alive || !isCurrent(attempt)) {
        co_return;
    }
    if (!granted) {
        setPhase(Phase::Ready);
        track(AnalyticsEvent::plain(Kind::MicPermissionDenied));
        setError(recorderText("mac.recording.error.microphonePermission",
                      "Allow Corvane to use your microphone in your desktop’s privacy or sound settings."));
        co_return;
    }

    // Declared outside the try block, so each exit below can stop the engine and remove the file.
    QString path;
    std::unique_ptr<RecordingEngine> engine;
    std::optional<QString> failure;
    try {
        path = m_collaborators.makeFilePath(RecordingModes::rawValue(mode));
        if (mode == RecordingMode::Meeting) {
            QCoro::Task<std::unique_ptr<RecordingEngine>> making = m_collaborators.makeMeetingRecorder(path);
            engine = co_await std::move(making);
        } else {
            engine = m_collaborators.makeRecorder(path);
        }
    } catch (const AppError &error) {
        // AppError brings a text meant for the user; other exceptions have only what() to offer.
        failure = error.localizedDescription();
    } catch (const std::exception &error) {
        failure = QString::fromUtf8(error.what());
    }
    // The recorder was destroyed during the wait. Only locals and a free function are used here,
    // because no member may be touched any more.
    if (!alive) {
        if (engine) {
            engine->stop();
        }
        removeFile(path);
        co_return;
    }
    // A null engine without an exception is a failure too, with an empty description.
    if (failure || !engine) {
        failStart(attempt, path, failure.value_or(QString()));
        co_return;
    }
    if (!isCurrent(attempt)) {
        // Discarded, interrupted or restarted meanwhile: undo only what this start made.
        engine->stop();
        removeFile(path);
        co_return;
    }
    if (auto *plain = dynamic_cast<AudioRecorder *>(engine.get())) {
        // The QPointer turns the callback into a no-op once this object is gone. `plain` is passed
        // along as an identity, so an error from an engine that is no longer the current one can
        // be told apart.
        plain->onEncodeError = [self = QPointer<MicrophoneRecorder>(this), plain] {
            if (self) {
                self->engineEncodeErrorOccurred(plain);
            }
        };
    }
    if (!engine->record()) {
        engine->stop();
        // The description is shown for meetings; failStart() words the other modes without it.
        failStart(attempt, path, QStringLiteral("The file couldn’t be saved."));
        co_return;
    }

    // The start has succeeded. Everything that describes the new recording is set before the
    // phase, so a slot on phaseChanged finds it filled in.
    m_recorder = std::move(engine);
    setMicrophoneName(m_recorder->microphoneName());
    setNotice(std::nullopt);
    // Forgotten as well, so the first notice of the new engine is not compared with one from an
    // earlier recording.
    m_lastNotice.reset();
    setFileURL(path);
    setDuration(0);
    setLevels(silentLevels());
    setPhase(Phase::Recording);
    startTimer();
    track(AnalyticsEvent::recordingStarted(RecordingModes::analyticsSource(mode)));
}

void MicrophoneRecorder::failStart(const QUuid &attempt, const QString &path,
                                   const std::optional<QString> &description) {
    // The file goes even when the attempt is out of date, since it belongs to this attempt alone.
    // Phase and error are left untouched in that case, because they may already describe a newer
    // start.
    removeFile(path);
    if (!isCurrent(attempt)) {
        return;
    }
    setPhase(Phase::Ready);
    if (m_mode == RecordingMode::Meeting) {
        setError(L10n::formatWithDefault(
            QStringLiteral("mac.recording.error.meetingStartFailed"),
            QStringLiteral("Meeting recording couldn’t start. Corvane needs your desktop’s sound server to "
                           "hear other apps (audio only). Check your desktop’s sound settings, then try "
                           "again. %@"),
            description.value_or(QString())));
    } else {
        setError(recorderText("mac.recording.error.startFailed",
                      "Recording couldn’t start. Check your microphone and try again."));
    }
}

// Controls ------------------------------------------------------------------

void MicrophoneRecorder::selectMode(RecordingMode mode) {
    // The mode is fixed from the start of an attempt until the recorder is Ready again. Choosing
    // the current mode once more still clears the error.
    if (m_phase != Phase::Ready) {
        return;
    }
    if (m_mode != mode) {
        m_mode = mode;
        Q_EMIT modeChanged();
    }
    setError(std::nullopt);
}

void MicrophoneRecorder::pause() {
    if (m_phase != Phase::Recording || !m_recorder) {
        return;
    }
    setDuration(m_recorder->currentTime());
    m_recorder->pause();
    setPhase(Phase::Paused);
    // Sampling goes on during a pause, because tick() also watches a paused engine for failure.
    startTimer();
    track(AnalyticsEvent::plain(Kind::RecordingPaused));
}

void MicrophoneRecorder::resume() {
    if (m_phase != Phase::Paused || !m_recorder) {
        return;
    }
    // If the engine refuses, the phase stays Paused, from which stop() can still finish the file.
    if (!m_recorder->record()) {
        setError(recorderText("mac.recording.error.resumeFailed",
                      "Couldn’t resume recording. Finish to save the audio captured so far."));
        return;
    }
    setError(std::nullopt);
    setPhase(Phase::Recording);
    startTimer();
    track(AnalyticsEvent::plain(Kind::RecordingResumed));
}

// Ends the capture and moves to Review at once; the player follows later, when the file is
// complete. In phases other than Recording and Paused it does nothing, so interrupt() can call it
// without checking.
void MicrophoneRecorder::stop() {
    if (m_phase != Phase::Recording && m_phase != Phase::Paused) {
        return;
    }
    // The maximum keeps the duration from falling back: with 12.4 s shown and an engine that
    // reports 0, it stays at 12.4.
    setDuration(std::max(m_duration, m_recorder ? m_recorder->currentTime() : 0.0));
    // Changed before the engine is stopped, so a nested stop() from here on returns at the guard.
    setPhase(Phase::Review);
    track(AnalyticsEvent::recordingCompleted(m_duration));

    stopTimer();
    // Moved out first, so tick() no longer finds an engine that is busy completing its file.
    std::unique_ptr<RecordingEngine> engine = std::move(m_recorder);
    // The failure is read before the stop: afterwards the engine is busy
    // completing its file, and what that brings is read once it is done.
    const std::optional<QString> failure = engine ? engine->failure() : std::nullopt;
    if (engine) {
        engine->stop();
    }
    if (failure) {
        setError(failure);
    }
    finishFile(std::move(engine), failure);
}

// Brings a file left by an earlier run into Review. The recovered recording takes the place of an
// engine, so finishFile() and fileDidFinish() handle it as after a normal stop, and the duration
// stays 0 until the player supplies it. Returns false without touching the file unless the phase
// is Ready.
bool MicrophoneRecorder::reviewRecoveredFile(const QString &path) {
    if (m_phase != Phase::Ready) {
        return false;
    }
    m_startAttempt = QUuid::createUuid();
    auto engine = std::make_unique<RecoveredRecording>(path);
    engine->stop();
    setMicrophoneName(std::nullopt);
    setNotice(std::nullopt);
    setFileURL(path);
    setDuration(0);
    setPlaybackTimeValue(0);
    setLevels(silentLevels());
    setPhase(Phase::Review);
    setError(recorderText("mac.recording.notice.recovered",
                  "This recording was cut off when Corvane last closed. Save it or discard it."));
    finishFile(std::move(engine), std::nullopt);
    return true;
}

// The engine completes its file, perhaps on another thread: the review
// player opens it once it is complete. Until then the engine is kept here,
// so that quitting waits for the file.
void MicrophoneRecorder::finishFile(std::unique_ptr<RecordingEngine> engine,
                                    std::optional<QString> failureAtStop) {
    auto finishing = std::make_unique<FinishingFile>();
    finishing->path = m_fileURL.value_or(QString());
    finishing->failureAtStop = std::move(failureAtStop);
    const MainThreadCompletion completion = engine ? engine->fileCompletion() : MainThreadCompletion();
    if (!engine) {
        // With no engine there is nothing to wait for. The completion is marked complete so that
        // fileDidFinish() still runs and opens the player.
        completion.complete();
    }
    finishing->engine = std::move(engine);
    // Names the entry for later lookup. The entry stays where it is on the heap while the list of
    // owning pointers changes around it.
    FinishingFile *current = finishing.get();
    m_finishing.push_back(std::move(finishing));
    // Several files can be completing at once, after discards for example; this marks the one
    // under review.
    m_currentFinishing = current;
    Q_EMIT isFinishingFileChanged();
    awaitFile(completion, current);
}

QCoro::Task<void> MicrophoneRecorder::awaitFile(MainThreadCompletion completion, FinishingFile *finishing) {
    LifetimeGuard alive(this);
    // The recorder may be destroyed during this wait, so the guard is read before the member call.
    co_await completion;
    if (alive) {
        fileDidFinish(finishing);
    }
}

void MicrophoneRecorder::fileDidFinish(FinishingFile *finishing) {
    // The pointer is searched for by value, so an entry that has left the list is not
    // dereferenced.
    const auto found = std::find_if(m_finishing.begin(), m_finishing.end(),
                                    [finishing](const auto &item) { return item.get() == finishing; });
    if (found == m_finishing.end()) {
        return;
    }
    std::unique_ptr<FinishingFile> done = std::move(*found);
    m_finishing.erase(found);
    // Read while the engine still exists. The engine is then released before the file is removed
    // or opened by the player.
    const std::optional<QString> failure = done->engine ? done->engine->failure() : std::nullopt;
    done->engine.reset();
    if (done->discarded) {
        removeFile(done->path);
        return;
    }
    if (m_currentFinishing != finishing) {
        return;
    }
    m_currentFinishing = nullptr;

    if (m_fileURL) {
        try {
            std::unique_ptr<AudioPlayer> player = m_collaborators.makePlayer(*m_fileURL);
            m_player = std::move(player);
            // The length of the finished file replaces the figure counted during the capture.
            setDuration(m_player->duration());
            setPlaybackTimeValue(0);
        } catch (const std::exception &) {
            // A failure shown at the stop explains more than this message, so it is not
            // overwritten.
            if (!done->failureAtStop) {
                setError(recorderText("mac.recording.error.playbackUnavailable",
                              "Playback is unavailable. You can still export or try saving the captured "
                              "audio."));
            }
        }
    }
    // A failure that came up while completing the file (a full disk, say)
    // is news; one the capture already reported was shown at the stop.
    if (failure && failure != done->failureAtStop) {
        setError(failure);
    }
    // Sent last, when player, duration and error are in place for whoever reacts to it.
    Q_EMIT isFinishingFileChanged();
}

void MicrophoneRecorder::interrupt() {
    // Makes a waiting start out of date. In RequestingPermission there is no recording yet, so the
    // phase returns to Ready and stop() does nothing; in Recording or Paused, stop() leads to
    // Review and the captured audio is kept.
    m_startAttempt = QUuid::createUuid();
    if (m_phase == Phase::RequestingPermission) {
        setPhase(Phase::Ready);
    }
    stop();
    stopPlayback();
    stopTimer();
}

// Works in every phase and leaves the recorder Ready with all shown state cleared. The new attempt
// id makes a start that is still waiting stop its own engine and remove its own file. Recorder and
// player are released before the file is removed, so neither is still using it.
void MicrophoneRecorder::discard() {
    m_startAttempt = QUuid::createUuid();
    stopTimer();
    setPhase(Phase::Ready);
    if (m_recorder) {
        m_recorder->stop();
        m_recorder.reset();
    }
    if (m_player) {
        m_player->stop();
        m_player.reset();
    }
    setIsPlaying(false);
    if (m_currentFinishing) {
        // Still being completed: removed once that is done, or it would come back.
        m_currentFinishing->discarded = true;
        m_currentFinishing = nullptr;
        Q_EMIT isFinishingFileChanged();
    } else if (m_fileURL) {
        removeFile(*m_fileURL);
    }
    setFileURL(std::nullopt);
    setMicrophoneName(std::nullopt);
    setNotice(std::nullopt);
    setDuration(0);
    setPlaybackTimeValue(0);
    setLevels(silentLevels());
    setError(std::nullopt);
}

void MicrophoneRecorder::togglePlayback() {
    if (m_phase != Phase::Review || !m_player) {
        return;
    }
    if (m_isPlaying) {
        stopPlayback();
        return;
    }
    // Within 0.05 s of the end, playing begins again from the start: for a 10 s file, a position
    // of 9.97 is past 9.95 and is set to 0.
    if (m_player->currentTime() >= m_player->duration() - 0.05) {
        m_player->setCurrentTime(0);
    }
    if (m_player->play()) {
        setIsPlaying(true);
        // Started only when playing began, since tick() moves the shown position and notices the
        // end.
        startTimer();
    } else {
        setError(recorderText("mac.recording.error.playFailed", "Couldn’t play this recording."));
    }
}

void MicrophoneRecorder::stopPlayback() {
    if (m_player) {
        m_player->pause();
    }
    setIsPlaying(false);
    // In Recording and Paused the same timer samples the engine, so it is stopped only in Review.
    if (m_phase == Phase::Review) {
        stopTimer();
    }
}

// Seeks the player and moves the shown position together. Without a player only the shown position
// changes, and the value is not limited here.
void MicrophoneRecorder::setPlaybackTime(double seconds) {
    if (m_player) {
        m_player->setCurrentTime(seconds);
    }
    setPlaybackTimeValue(seconds);
}

// Sampling ------------------------------------------------------------------

void MicrophoneRecorder::startTimer() {
    // The previous loop is cancelled before a new one gets its own token, so two loops do not tick
    // side by side.
    m_timer.cancel();
    m_timer = CancelToken();
    m_timerRunning = true;
    runTimer(m_timer);
}

// Also reached from inside tick(), through stop(). The loop then finishes the current tick and
// ends at its next check of the token.
void MicrophoneRecorder::stopTimer() {
    m_timer.cancel();
    m_timerRunning = false;
}

QCoro::Task<void> MicrophoneRecorder::runTimer(CancelToken cancel) {
    LifetimeGuard alive(this);
    Sleeper *sleeper = m_collaborators.sleeper;
    while (true) {
        bool cancelled = false;
        try {
            QCoro::Task<void> waiting = sleeper->sleep(sampleInterval, cancel);
            co_await std::move(waiting);
        } catch (const CancelledError &) {
            cancelled = true;
        }
        // Checked after a normal wake-up too, because the token may have been cancelled or the
        // object destroyed by the time the loop resumes.
        if (cancelled || cancel.isCancelled() || !alive) {
            co_return;
        }
        tick();
    }
}

// Takes one sample. Engine notices are handled first, in whatever phase; then the phase decides
// between watching a paused engine, measuring a running one and following playback.
void MicrophoneRecorder::tick() {
    if (m_recorder) {
        const std::optional<RecordingNotice> latest = m_recorder->notice();
        // The engine goes on returning its latest notice, so it is compared with the last one
        // handled; otherwise it would be announced and tracked on every tick.
        if (latest && latest != m_lastNotice) {
            m_lastNotice = latest;
            setNotice(latest->message);
            // Read again because a notice can mean that the engine has moved to another
            // microphone.
            setMicrophoneName(m_recorder->microphoneName());
            track(AnalyticsEvent::plain(Kind::MicrophoneSwitched));
            if (m_collaborators.alert) {
                m_collaborators.alert(recorderText("mac.recording.alert.microphoneChanged", "Microphone changed"),
                                      latest->message);
            }
        }
    }

    // A paused engine is watched for failure alone; duration and levels hold still.
    if (m_phase == Phase::Paused && m_recorder) {
        const std::optional<QString> failure = m_recorder->failure();
        if (failure) {
            stop();
            setError(failure);
            if (m_collaborators.alert) {
                m_collaborators.alert(recordingStoppedTitle(), *failure);
            }
        }
        return;
    }

    if (m_phase == Phase::Recording && m_recorder) {
        if (m_recorder->isRecording()) {
            setDuration(m_recorder->currentTime());
            m_recorder->updateMeters();
            QList<float> levels = m_levels;
            levels.append(level(m_recorder->averagePower(0)));
            // The newest level is at the end, and the oldest ones leave from the front once there
            // are more than levelCount.
            while (levels.size() > levelCount) {
                levels.removeFirst();
            }
            setLevels(std::move(levels));
            // Asked on each tick, so a limit that changes during a recording takes effect on it.
            const std::optional<double> limit =
                m_collaborators.maximumDuration ? m_collaborators.maximumDuration() : std::nullopt;
            if (limit && m_duration >= *limit) {
                // Stopped first, so onDurationLimit runs with the recorder already in Review. When
                // that handler is set, it takes the place of the message and the alert.
                stop();
                if (onDurationLimit) {
                    onDurationLimit();
                } else {
                    setError(recorderText("mac.recording.error.durationLimit",
                                  "The recording duration limit was reached. Your audio is ready to save."));
                    if (m_collaborators.alert) {
                        m_collaborators.alert(recordingStoppedTitle(), m_error.value_or(QString()));
                    }
                }
            }
        } else {
            // The engine stopped by itself. Its failure is read before stop(), which moves
            // m_recorder away; without one, the general interruption text is used.
            const QString message = m_recorder->failure().value_or(interruptedText());
            stop();
            setError(message);
            if (m_collaborators.alert) {
                m_collaborators.alert(recordingStoppedTitle(), message);
            }
        }
        return;
    }

    if (m_phase == Phase::Review && m_player && m_isPlaying) {
        if (!m_player->isPlaying()) {
            // The player has reached its end between two samples, so the position is put at the
            // full duration and not left at the last value sampled.
            setPlaybackTimeValue(m_duration);
            setIsPlaying(false);
            stopTimer();
        } else {
            setPlaybackTimeValue(m_player->currentTime());
        }
    }
}

// Queued and not run in place, so the engine is not stopped from within its own callback. By the
// time the call runs the engine may be gone; its pointer is therefore compared and not
// dereferenced, and an error from an earlier engine is ignored.
void MicrophoneRecorder::engineEncodeErrorOccurred(const RecordingEngine *engine) {
    QMetaObject::invokeMethod(
        this,
        [this, engine] {
            if (m_recorder.get() != engine || (m_phase != Phase::Recording && m_phase != Phase::Paused)) {
                return;
            }
            stop();
            setError(interruptedText());
        },
        Qt::QueuedConnection);
}

void MicrophoneRecorder::track(const AnalyticsEvent &event) {
    m_collaborators.analytics->track(event);
}

// Setters -------------------------------------------------------------------

void MicrophoneRecorder::setPhase(Phase phase) {
    if (m_phase == phase) {
        return;
    }
    // Stored before the signal, as in the setters below, so slots read the new value.
    m_phase = phase;
    Q_EMIT phaseChanged(phase);
}

void MicrophoneRecorder::setFileURL(std::optional<QString> path) {
    if (m_fileURL == path) {
        return;
    }
    m_fileURL = std::move(path);
    Q_EMIT fileURLChanged();
}

void MicrophoneRecorder::setDuration(double duration) {
    if (m_duration == duration) {
        return;
    }
    m_duration = duration;
    Q_EMIT durationChanged();
}

void MicrophoneRecorder::setLevels(QList<float> levels) {
    if (m_levels == levels) {
        return;
    }
    m_levels = std::move(levels);
    Q_EMIT levelsChanged();
}

void MicrophoneRecorder::setIsPlaying(bool playing) {
    if (m_isPlaying == playing) {
        return;
    }
    m_isPlaying = playing;
    Q_EMIT isPlayingChanged();
}

// Moves only the shown position; setPlaybackTime() is the one that also seeks the player.
void MicrophoneRecorder::setPlaybackTimeValue(double seconds) {
    if (m_playbackTime == seconds) {
        return;
    }
    m_playbackTime = seconds;
    Q_EMIT playbackTimeChanged();
}

void MicrophoneRecorder::setError(std::optional<QString> error) {
    if (m_error == error) {
        return;
    }
    m_error = std::move(error);
    Q_EMIT errorChanged();
}

void MicrophoneRecorder::setMicrophoneName(std::optional<QString> name) {
    if (m_microphoneName == name) {
        return;
    }
    m_microphoneName = std::move(name);
    Q_EMIT microphoneNameChanged();
}

// Changes the text on display. m_lastNotice, which tick() compares against, is kept separately, so
// clearing the display does not make an old notice look new.
void MicrophoneRecorder::setNotice(std::optional<QString> notice) {
    if (m_notice == notice) {
        return;
    }
    m_notice = std::move(notice);
    Q_EMIT noticeChanged();
}
