/*
 * Lets tests drive a recorder and a recording session with no sound device, player or window. Each
 * fake engine, player and panel holds a shared pointer to a plain state struct that the fixture
 * keeps too, so a test can change or read it after the model has taken the fake. RecorderFixture
 * hands out factories and answers as lambdas that read its fields when called, so a field set
 * after construction still counts. The waits run on one ManualClock: start a task, advance the
 * clock, then look at the result. The lambdas hold the fixture's address, so it must outlive what
 * it builds.
 */
#pragma once

#include "capture/AudioPlayer.h"
#include "capture/MicrophoneRecorder.h"
#include "capture/RecordingImporting.h"
#include "capture/RecordingPanel.h"
#include "capture/RecordingSession.h"
#include "platform/analytics/RecordingAnalyticsClient.h"
#include "platform/async/ManualClock.h"
#include "platform/audio/AudioError.h"
#include "platform/core/AppError.h"
#include "platform/defaults/MemoryDefaults.h"
#include "services/AnalyticsManager.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>
#include <memory>
#include <vector>

// Doubles for the recorder model and the recording session: scripted
// engines and players, permission and meeting answers that can be held on the
// manual clock, real files in a temporary folder and recorded analytics.
namespace recorder_test {

// What a FakeEngine reports and how often it was called. Time never moves by itself; a test sets
// it, then ticks the clock so that the recorder reads it.
struct EngineState {
    double time = 0;
    bool recording = false;
    // Read at each record() call, so a test can refuse one resume and allow the next.
    bool recordAnswer = true;
    std::optional<QString> failure;
    float power = -20.0f;
    std::optional<QString> microphone = QStringLiteral("USB Mic");
    std::optional<RecordingNotice> notice;
    int records = 0;
    int pauses = 0;
    int stops = 0;
    int meterUpdates = 0;
    // Set before the stop: the file stays being completed until it is completed.
    std::optional<MainThreadCompletion> heldFile;
};

// Only the counters tell a pause from a stop, since both just clear the recording flag. Neither
// touches the time, so a duration read afterwards still sees the last value set.
class FakeEngine : public RecordingEngine {
public:
    explicit FakeEngine(std::shared_ptr<EngineState> state) : m_state(std::move(state)) {}
    double currentTime() override { return m_state->time; }
    bool isRecording() override { return m_state->recording; }
    std::optional<QString> failure() override { return m_state->failure; }
    bool record() override {
        ++m_state->records;
        // A refused call also clears the flag, so the engine never claims to record after
        // answering false.
        m_state->recording = m_state->recordAnswer;
        return m_state->recordAnswer;
    }
    void pause() override {
        ++m_state->pauses;
        m_state->recording = false;
    }
    void stop() override {
        ++m_state->stops;
        m_state->recording = false;
    }
    MainThreadCompletion fileCompletion() override {
        // The held completion stays in the state, so asking again gives the same one. Without it
        // the base class answers.
        if (m_state->heldFile) {
            return *m_state->heldFile;
        }
        return RecordingEngine::fileCompletion();
    }
    void updateMeters() override { ++m_state->meterUpdates; }
    float averagePower(int) override { return m_state->power; }
    std::optional<QString> microphoneName() const override { return m_state->microphone; }
    std::optional<RecordingNotice> notice() const override { return m_state->notice; }

private:
    std::shared_ptr<EngineState> m_state;
};

// The 12.5 s length differs from the engine times that tests set, which shows whether a duration
// came from the file or from the engine.
struct PlayerState {
    double duration = 12.5;
    double time = 0;
    bool playing = false;
    bool playAnswer = true;
    int plays = 0;
};

// Playing does not move the time, and stopping does not rewind it. A test mimics playback reaching
// its end by clearing the playing flag itself.
class FakePlayer : public AudioPlayer {
public:
    explicit FakePlayer(std::shared_ptr<PlayerState> state) : m_state(std::move(state)) {}
    double duration() const override { return m_state->duration; }
    double currentTime() const override { return m_state->time; }
    void setCurrentTime(double seconds) override { m_state->time = seconds; }
    bool play() override {
        ++m_state->plays;
        m_state->playing = m_state->playAnswer;
        return m_state->playAnswer;
    }
    void pause() override { m_state->playing = false; }
    void stop() override { m_state->playing = false; }
    bool isPlaying() const override { return m_state->playing; }

private:
    std::shared_ptr<PlayerState> m_state;
};

// An answer that arrives `delay` later on the manual clock (zero: at once);
// none at all is a failure.
inline QCoro::Task<bool> answerLater(ManualClock *clock, std::chrono::milliseconds delay,
                                     std::optional<bool> answer) {
    // The answer and delay are by-value parameters, fixed when the question is asked. Changing the
    // fixture's fields during the wait affects only a later question.
    QCoro::Task<void> waiting = clock->sleep(delay);
    co_await std::move(waiting);
    if (!answer) {
        throw AppError(QStringLiteral("The permission check failed."));
    }
    co_return *answer;
}

// Builds the engine, or fails, only after the delay. The caller made the state beforehand, so a
// test can set it up while the engine is still on its way.
inline QCoro::Task<std::unique_ptr<RecordingEngine>> engineLater(ManualClock *clock,
                                                                 std::chrono::milliseconds delay,
                                                                 std::shared_ptr<EngineState> state,
                                                                 bool fail) {
    QCoro::Task<void> waiting = clock->sleep(delay);
    co_await std::move(waiting);
    if (fail) {
        throw AudioError(AudioError::Code::fileOpen, QStringLiteral("No output to capture."));
    }
    // The engine is move-only; co_return moves the local out.
    std::unique_ptr<RecordingEngine> engine = std::make_unique<FakeEngine>(state);
    co_return engine;
}

struct PanelState {
    bool visible = false;
    int places = 0;
    int fronts = 0;
    int outs = 0;
};

// The counts live in the shared state, so they can be read even after the session has let the
// panel go.
class FakePanel : public RecordingPanel {
public:
    explicit FakePanel(std::shared_ptr<PanelState> state) : m_state(std::move(state)) {}
    bool isVisible() const override { return m_state->visible; }
    void placePanel() override { ++m_state->places; }
    void orderFront() override {
        ++m_state->fronts;
        m_state->visible = true;
    }
    void orderOut() override {
        ++m_state->outs;
        m_state->visible = false;
    }

private:
    std::shared_ptr<PanelState> m_state;
};

// Member order matters: the analytics client is declared before the manager built from it, and the
// folder comes first, so it is removed last.
struct RecorderFixture {
    RecorderFixture()
        : analyticsClient(std::make_shared<RecordingAnalyticsClient>()),
          analytics(QStringLiteral("phc_test"), QUrl(QStringLiteral("https://ingest.example")),
                    analyticsClient) {}

    MicrophoneRecorder::Collaborators collaborators() {
        MicrophoneRecorder::Collaborators c;
        c.requestPermission = [this] {
            return answerLater(&clock, permissionDelay, permissionGranted);
        };
        c.makeRecorder = [this](const QString &path) -> std::unique_ptr<RecordingEngine> {
            // Noted before the failure check, so a test can still ask whether a file was left at
            // the path of an engine that failed.
            madePaths.push_back(path);
            if (engineFails) {
                throw AudioError(AudioError::Code::fileOpen, QStringLiteral("No microphone."));
            }
            // Leaves an empty file on disk, so that keeping or deleting the recording can be
            // checked with QFile::exists.
            QFile(path).open(QIODevice::WriteOnly);
            engines.push_back(std::make_shared<EngineState>());
            return std::make_unique<FakeEngine>(engines.back());
        };
        // Not a coroutine itself: the path, the file and the state exist as soon as it is called,
        // and only the engine waits. Unlike the voice factory, it creates the file even when the
        // engine will fail, so the recorder has something to clean up.
        c.makeMeetingRecorder = [this](QString path) {
            madePaths.push_back(path);
            QFile(path).open(QIODevice::WriteOnly);
            engines.push_back(std::make_shared<EngineState>());
            return engineLater(&clock, meetingEngineDelay, engines.back(), engineFails);
        };
        // Left unset, the callback makes the recorder fall back to its own question.
        if (!askRealMeetingQuestion) {
            c.confirmMeeting = [this] {
                ++meetingQuestions;
                return answerLater(&clock, std::chrono::milliseconds(0), meetingConfirmed);
            };
        }
        c.maximumDuration = [this] {
            return limit;
        };
        c.alert = [this](const QString &title, const QString &body) {
            alerts.push_back({title, body});
        };
        c.makePlayer = [this](const QString &) -> std::unique_ptr<AudioPlayer> {
            if (playerFails) {
                throw AudioError(AudioError::Code::fileOpen, QStringLiteral("Not audio."));
            }
            return std::make_unique<FakePlayer>(player);
        };
        // The same prefix gives the same path, so a second recording in one mode reuses the first
        // one's name.
        c.makeFilePath = [this](const QString &prefix) {
            return folder.path() + QLatin1Char('/') + prefix + QStringLiteral(" 0001.m4a");
        };
        // Sampling and the delayed answers share this clock, so advancing it for one also moves
        // the other.
        c.sleeper = &clock;
        c.analytics = &analytics;
        return c;
    }

    // The newest engine's state. At least one must have been made, as back() on an empty vector is
    // undefined.
    std::shared_ptr<EngineState> engine() const { return engines.back(); }

    // A recording session over these doubles, its consent and defaults in the
    // fixture, with a floating panel that records what it was asked.
    std::unique_ptr<RecordingSession> makeSession() {
        RecordingSession::Collaborators c;
        c.recorder = collaborators();
        c.consentNeeded = [this] {
            return consentMissing;
        };
        c.defaults = &defaults;
        c.analytics = &analytics;
        auto session = std::make_unique<RecordingSession>(c);
        session->makePanel = [this](RecordingSession &) {
            return std::make_unique<FakePanel>(panel);
        };
        return session;
    }

    QStringList events() const {
        QStringList names;
        for (const auto &call : analyticsClient->calls) {
            // Other kinds of analytics calls are left out, so tests compare event names alone.
            if (call.operation == QStringLiteral("capture")) {
                names.append(call.name);
            }
        }
        return names;
    }

    // One sampling interval on the manual clock.
    void tick(int times = 1) {
        // Steps one interval at a time, so the sampling loop can ask for its next sleep before
        // time moves again.
        for (int i = 0; i < times; ++i) {
            clock.advance(MicrophoneRecorder::sampleInterval);
        }
    }

    QTemporaryDir folder;
    ManualClock clock;
    std::shared_ptr<RecordingAnalyticsClient> analyticsClient;
    AnalyticsManager analytics;
    // Three answers: true grants, false refuses, and nullopt makes the check throw.
    std::optional<bool> permissionGranted = true;
    std::chrono::milliseconds permissionDelay{0};
    bool meetingConfirmed = true;
    // The recorder asks its own meeting question (its meetingConsent), as in the app.
    bool askRealMeetingQuestion = false;
    std::chrono::milliseconds meetingEngineDelay{0};
    bool engineFails = false;
    bool playerFails = false;
    std::optional<double> limit;
    int meetingQuestions = 0;
    std::vector<QString> madePaths;
    // A failed voice engine adds no entry here, but a failed meeting engine does.
    std::vector<std::shared_ptr<EngineState>> engines;
    std::shared_ptr<PlayerState> player = std::make_shared<PlayerState>();
    std::vector<std::pair<QString, QString>> alerts;
    bool consentMissing = false;
    MemoryDefaults defaults;
    std::shared_ptr<PanelState> panel = std::make_shared<PanelState>();
};

// The home model's import as the session sees it: answers after `delay` on
// the manual clock and copies the file into `destination` when it succeeds.
class FakeImport : public RecordingImporting {
public:
    FakeImport(ManualClock &clock, QString destination)
        : m_clock(clock), m_destination(std::move(destination)) {}

    // Notes the call at once, before the delay, so a test can see the request while its answer is
    // pending.
    QCoro::Task<bool> importAudio(QString path, std::optional<QString> title) override {
        calls.push_back({path, title.value_or(QString())});
        return answer(path);
    }
    std::optional<QString> actionError() const override { return error; }
    void clearActionError() override { error.reset(); }

    struct Call {
        QString path;
        QString title;
    };
    std::vector<Call> calls;
    std::vector<QString> imported;
    bool succeeds = true;
    bool throws = false;
    std::optional<QString> error;
    std::chrono::milliseconds delay{0};

private:
    QCoro::Task<bool> answer(QString path) {
        QCoro::Task<void> waiting = m_clock.sleep(delay);
        co_await std::move(waiting);
        // Both flags are read after the wait, so they can change during it. Throwing wins over a
        // plain false.
        if (throws) {
            throw AppError(QStringLiteral("The library is gone."));
        }
        if (!succeeds) {
            co_return false;
        }
        // QFile::copy does not create folders, so the destination is made first.
        QDir().mkpath(m_destination);
        const QString copy = m_destination + QLatin1Char('/') + QUrl::fromLocalFile(path).fileName();
        QFile::copy(path, copy);
        imported.push_back(copy);
        co_return true;
    }

    ManualClock &m_clock;
    QString m_destination;
};

} // namespace recorder_test
