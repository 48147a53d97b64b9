/*
 * Drives a DictationSession through whole dictations with no microphone, network or real time. The
 * fixture wires the session to a fake recorder, a fake backend, in-memory desktop services and one
 * ManualClock. A test presses the key through the shortcut's callbacks, steps the clock past the
 * hold, the start sound, the transcription and the time a result stays up, and then reads phases,
 * messages, events and files. Fixture members outlive a session, so a test that builds several in
 * a row resets what it compares. The recorder and backend are new with every session.
 */
#include "dictation/DictationSession.h"
#include "backend/DictationAPIError.h"
#include "backend/NetworkError.h"
#include "capture/SleepWatcher.h"
#include "dictation/DictationError.h"
#include "dictation/DictationInsertion.h"
#include "platform/async/ManualClock.h"
#include "platform/defaults/MemoryDefaults.h"
#include "platform/desktop/MemoryAccessibilityReader.h"
#include "platform/desktop/MemoryGlobalInputMonitor.h"
#include "platform/desktop/MemoryWindowFocusReader.h"
#include "platform/desktop/SessionLockState.h"
#include "platform/sounds/MemoryEventSoundPlayer.h"
#include "services/AnalyticsEvent.h"
#include "services/FakePermissionManager.h"
#include "services/L10n.h"
#include "services/LanguageManager.h"

#include "RunSync.h"

#include "DictationTexts.h"
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using Phase = DictationSession::Phase;

namespace {

// The signed-in account of the tests; 43 stands for a different one wherever a test switches
// accounts.
constexpr qint64 kUser = 42;

// A recorder whose engine "records" into a real temporary file.
class FakeRecorder : public DictationRecorder {
public:
    explicit FakeRecorder(QString directory) : m_directory(std::move(directory)) {}

    // Inside this class Phase means the recorder's own enum, with values such as ready, recording
    // and review, because the base class is searched before the alias above. The session's phases
    // are the capitalised ones.
    Phase phase() const override { return m_phase; }
    std::optional<QUrl> fileURL() const override { return m_file; }
    double duration() const override { return seconds; }
    std::optional<QString> error() const override { return failure; }
    QList<float> levels() const override { return QList<float>(70, 0.f); }

    // Nothing in the body suspends, so the recorder has either begun or refused by the time the
    // call returns. Refused attempts count in starts too.
    QCoro::Task<void> start() override {
        ++starts;
        if (refuseStart) {
            // A refusal leaves the phase untouched and reports only through error(). With
            // startError unset the error stays empty, which is the silent refusal of the start
            // checks.
            failure = startError;
            co_return;
        }
        failure.reset();
        // The counter gives every start of one recorder its own file. A new recorder counts from 1
        // again in the same directory, so its first file reuses the name of its predecessor's
        // first file.
        const QString path = m_directory + QStringLiteral("/Voice Note %1.m4a").arg(starts);
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write("aac");
        m_file = QUrl::fromLocalFile(path);
        // The duration goes back to zero here, so a test has to set seconds after the start and
        // before the release, or the recording counts as having no sound. The phase changes last,
        // when file and duration are already in place for whoever hears the signal.
        seconds = 0;
        setPhase(Phase::recording);
    }
    void stop() override {
        // A stop outside recording or paused does nothing, so a second stop neither overwrites the
        // error nor signals again.
        if (m_phase == Phase::recording || m_phase == Phase::paused) {
            failure = stopError;
            setPhase(Phase::review);
        }
    }
    void stopPlayback() override {}
    void discard() override {
        // Deletes the file and forgets its URL. A test that wants to check the deletion must read
        // the path beforehand, since fileURL() is empty afterwards.
        if (m_file) {
            QFile::remove(m_file->toLocalFile());
        }
        m_file.reset();
        failure.reset();
        seconds = 0;
        setPhase(Phase::ready);
    }
    // The engine reached the limit: the recorder stops itself, then reports it.
    void reachLimit() {
        // 120 s is the 2-minute limit named in the session's messages. It is set before stop() so
        // that the final duration is already readable when the phase changes.
        seconds = 120;
        stop();
        onDurationLimit();
    }

    double seconds = 0;
    bool refuseStart = false;
    std::optional<QString> startError;
    std::optional<QString> stopError;
    std::optional<QString> failure;
    int starts = 0;

private:
    void setPhase(Phase phase) {
        // Stored before the signal goes out, so a slot that asks phase() gets the new value.
        m_phase = phase;
        emit phaseChanged(phase);
    }
    QString m_directory;
    Phase m_phase = Phase::ready;
    std::optional<QUrl> m_file;
};

// Answers after one virtual second with what the test scripted.
class FakeBackend : public DictationBackend {
public:
    explicit FakeBackend(ManualClock &clock) : m_clock(clock) {}

    // The request is noted before the wait, so a test can see an upload right at the key's release
    // without moving the clock. The answer is made only after the virtual second, and an exception
    // thrown by it reaches the session through the awaited task. The parameters are taken by value
    // because they are still used after the suspension.
    QCoro::Task<DictationEntry> transcribe(DictationRequest request, qint64 accountID,
                                           RequestContext context) override {
        requests.append(request);
        accounts.append(accountID);
        auto waiting = m_clock.sleep(1s, context.cancel);
        co_await std::move(waiting);
        co_return answer(request);
    }
    QCoro::Task<QList<DictationEntry>> cachedEntries(qint64, RequestContext context) override {
        auto waiting = m_clock.sleep(100ms, context.cancel);
        co_await std::move(waiting);
        ++cachedReads;
        // Copied after the wait, so the caller gets the list as it stands when the 100 ms are
        // over, not as it was at the call.
        QList<DictationEntry> copy = cached;
        co_return copy;
    }
    QCoro::Task<void> deleteEntry(DictationEntry entry, qint64, RequestContext context) override {
        auto waiting = m_clock.sleep(100ms, context.cancel);
        co_await std::move(waiting);
        // The error stays set after it is thrown, so later deletions fail as well until a test
        // clears it. A failed deletion is not added to deleted.
        if (deleteError) {
            throw *deleteError;
        }
        deleted.append(entry.id);
    }
    QCoro::Task<DictationHistoryPage> fetchHistoryPage(qint64, qint64 page, qint64 limit,
                                                       RequestContext context) override {
        // Noted before the wait, so a page counts as asked for even if its answer is never used.
        pagesAsked.append({page, limit});
        auto waiting = m_clock.sleep(100ms, context.cancel);
        co_await std::move(waiting);
        // A page that no test scripted comes back as a default-constructed one, not as an error.
        DictationHistoryPage copy = pages.value(page);
        co_return copy;
    }
    void resetCaches() override { ++resets; }

    // Must be set before the wait ends. make() installs a successful answer, and tests that need
    // another one replace it on the new backend.
    std::function<DictationEntry(const DictationRequest &)> answer;
    QList<DictationRequest> requests;
    QList<qint64> accounts;
    QList<DictationEntry> cached;
    QMap<qint64, DictationHistoryPage> pages;
    QList<QPair<qint64, qint64>> pagesAsked;
    std::optional<AppError> deleteError;
    QList<QUuid> deleted;
    int cachedReads = 0;
    int resets = 0;

private:
    ManualClock &m_clock;
};

// Builds a history entry on a fixed day at 09:minute UTC, so minute alone decides its place in the
// history; keep it between 0 and 59. Every call creates a fresh id, so two entries for the same
// server record share only serverID. Without a serverID the entry stands for one the server does
// not know.
DictationEntry entry(const QString &text, int minute, std::optional<qint64> serverID = {}) {
    DictationEntry e;
    e.id = QUuid::createUuid();
    e.createdAt = QDateTime(QDate(2026, 1, 1), QTime(9, minute), Qt::UTC);
    e.text = text;
    e.language = QStringLiteral("en");
    e.serverID = serverID;
    return e;
}

// Owns everything a session borrows. The members are public because the case tables use lambdas
// that take the fixture by reference; from inside a TEST_F body, protected members could not be
// reached through such a reference.
class DictationSessionTest : public ::testing::Test {
public:
    // Sets up a desktop where pasting succeeds: access is granted, the clipboard accepts text and
    // keystrokes are only counted. The insertion is held by pointer, so a test can still replace a
    // single transport function before it dictates.
    DictationSessionTest() {
        windows.current = window(10, 7);
        insertion.transport.hasAccess = [] {
            return true;
        };
        insertion.transport.prepare = [] {
            return true;
        };
        // Keeps the text of every write, so a test can tell both what was written and how often.
        insertion.transport.writeClipboard = [this](const QString &text) {
            clipboard.append(text);
            return DictationClipboard::WriteResult::Written;
        };
        insertion.transport.restoreClipboard = [] {
        };
        insertion.transport.keepClipboard = [] {
        };
        insertion.transport.post = [this](KeystrokePoster::Key, bool down) {
            // Counts key-down only, so pressing and releasing one key adds 1, not 2.
            keystrokes += down ? 1 : 0;
        };
        // Finishes at once, so a paste takes no virtual time and the result is there as soon as
        // the transcription's second has passed.
        insertion.transport.pause = [](CancelToken) -> QCoro::Task<void> {
            co_return;
        };
        // Dictation is off when nothing is stored, as the settings test shows. Without this line
        // the key would do nothing in the other tests.
        defaults.set(QStringLiteral("mac.dictation.enabled"), true);
    }

    // Differs only in window id and process id. A move from window(10, 7) to window(11, 8) is
    // therefore seen as a changed app even though both are called Kate.
    static ActiveWindow window(quint32 id, qint32 pid) {
        ActiveWindow w;
        w.window = id;
        w.pid = pid;
        w.wmClassInstance = QStringLiteral("kate");
        w.wmClassClass = QStringLiteral("Kate");
        w.appName = QStringLiteral("Kate");
        return w;
    }

    // Builds a session over the fixture's services, replacing the previous one. The new session is
    // constructed while the old one still exists, and the assignment then destroys the old one.
    // The account is left unset, so a caller that wants to dictate must call setAccount() next.
    DictationSession &make() {
        auto recorderPtr = std::make_unique<FakeRecorder>(dir.path());
        // The plain pointer is taken before the owner is moved into the parts. It is good only as
        // long as this session lives; the same holds for backend.
        recorder = recorderPtr.get();
        auto backendPtr = std::make_unique<FakeBackend>(clock);
        backend = backendPtr.get();
        backend->answer = [](const DictationRequest &r) {
            // The two spaces before "world" are deliberate test data: the text must be pasted
            // unchanged, and the word count must still be 3 rather than counting an empty word.
            DictationEntry e = entry(QStringLiteral("hello dictated  world"), 0, 99);
            // The reply carries the id of its request in place of the fresh one that entry() made.
            e.id = r.id;
            return e;
        };
        DictationSession::Parts parts;
        parts.backend = std::move(backendPtr);
        parts.recorder = std::move(recorderPtr);
        parts.shortcut = &shortcut;
        parts.insertion = &insertion;
        parts.defaults = &defaults;
        // One clock serves as both sleeper and time source, so a single advance() moves the delays
        // and the measured hold time together.
        parts.sleeper = &clock;
        parts.clock = &clock;
        // This callback and those below read the fixture at each call, so a test can change a flag
        // or the screens after the session is built.
        parts.permissionsReady = [this] {
            return permissions;
        };
        parts.accessibilityTrusted = [this] {
            return trusted;
        };
        parts.sounds = sounds;
        parts.track = [this](const AnalyticsEvent &event) {
            events.append(event);
        };
        parts.captureError = [this](const std::exception &) {
            ++capturedErrors;
        };
        parts.copyText = [this](const QString &text) {
            copied << text;
        };
        parts.screens = [this] {
            return screens;
        };
        parts.pointer = [] {
            // The point lies inside both the 1920 by 1080 primary screen and the 800 by 600
            // external one that the overlay test swaps in.
            return QPointF(10, 10);
        };
        parts.sleepWatcher = &sleepWatcher;
        parts.isOnline = [this] {
            return online;
        };
        parts.permissions = permissionManager;
        session = std::make_unique<DictationSession>(std::move(parts));
        session->canStartRecording = [this] {
            return recordingIdle;
        };
        return *session;
    }

    // Signed in, key held through the start sound: recording.
    void startRecording() {
        // Builds and signs in a session only if there is none. A loop that calls session.reset()
        // first therefore gets a new recorder and backend with empty counters, while a test that
        // does not reset goes on with its session, history and settings.
        if (!session) {
            make();
            session->setAccount(kUser);
        }
        shortcut.onHold(true);
        // The hold is confirmed at 300 ms and the recorder starts 180 ms later, when the start
        // sound has been cut off. One step of 500 ms passes both points as well.
        clock.advance(300ms);
        clock.advance(180ms);
        // A failed ASSERT leaves only this helper, not the calling test, which then runs on with a
        // duration of 0.
        ASSERT_EQ(session->phase(), Phase::Recording);
        // Well above the 0.3 s under which a recording is not sent.
        recorder->seconds = 2.5;
    }
    // Collects the reasons of the failure events in the order they were tracked and ignores other
    // events. Comparing it with a one-item list also proves that the failure was reported only
    // once. The events belong to the fixture, so loops clear them between cases.
    QStringList failureReasons() const {
        QStringList reasons;
        for (const auto &e : events) {
            if (e.kind() == AnalyticsEvent::Kind::DictationFailed) {
                reasons << e.properties()->value(QStringLiteral("reason")).toString();
            }
        }
        return reasons;
    }

    QTemporaryDir dir;
    ManualClock clock;
    MemoryDefaults defaults;
    MemoryGlobalInputMonitor monitor;
    // Takes the monitor by reference at construction, so it has to be declared after it.
    DictationShortcut shortcut{monitor};
    MemoryWindowFocusReader windows;
    MemoryAccessibilityReader accessibility;
    MemorySessionLockState lock;
    // Built from the four desktop services and the clock, so those must stay declared above it.
    // The default transport given here gets its functions in the constructor.
    DictationInsertion insertion{windows, accessibility, lock, DictationPasteTransport(), clock};
    SleepWatcher sleepWatcher;
    std::shared_ptr<FakePermissionManager> permissionManager = std::make_shared<FakePermissionManager>();
    // The overlay test replaces this with a screen whose last value is false, and canUseNotch()
    // then turns false.
    QList<DictationScreen> screens{{QStringLiteral("primary"), QRect(0, 0, 1920, 1080), true}};
    bool permissions = true;
    bool trusted = true;
    bool online = true;
    bool recordingIdle = true;
    std::shared_ptr<MemoryEventSoundPlayer> sounds = std::make_shared<MemoryEventSoundPlayer>();
    QList<AnalyticsEvent> events;
    int capturedErrors = 0;
    // Text written by the paste path. What the copy action puts on the clipboard goes to copied
    // instead, so the two ways can be told apart.
    QStringList clipboard;
    QStringList copied;
    int keystrokes = 0;
    int refusedWrites = 0;
    // Both pointers dangle after session.reset() until make() runs again.
    FakeRecorder *recorder = nullptr;
    FakeBackend *backend = nullptr;
    // Declared last so that it is destroyed first, while the shortcut, insertion, clock and
    // settings it points to still exist.
    std::unique_ptr<DictationSession> session;
};

} // namespace

TEST_F(DictationSessionTest, AShortPressLeavesNoTrace) {
    make().setAccount(kUser);
    EXPECT_TRUE(session->shortcutReady());
    shortcut.onHold(true);
    // The session is arming at once, but visiblePhase() stays Idle until the hold is confirmed, so
    // a tap never flashes an overlay.
    EXPECT_EQ(session->phase(), Phase::Arming);
    EXPECT_EQ(session->visiblePhase(), Phase::Idle);
    // One millisecond short of the 300 ms that confirm a hold. The second that passes after the
    // release shows that the pending confirmation does not fire late.
    clock.advance(299ms);
    shortcut.onHold(false);
    clock.advance(1s);
    EXPECT_EQ(session->phase(), Phase::Idle);
    EXPECT_EQ(recorder->starts, 0);
    EXPECT_TRUE(sounds->calls.isEmpty());
    EXPECT_TRUE(backend->requests.isEmpty());
    EXPECT_TRUE(session->message().isEmpty());

    // Switched off or signed out, the key does nothing at all.
    session->setEnabled(false);
    shortcut.onHold(true);
    EXPECT_EQ(session->phase(), Phase::Idle);
}

TEST_F(DictationSessionTest, HoldRecordReleasePasteAndHide) {
    make().setAccount(kUser);
    shortcut.onHold(true);
    clock.advance(300ms);
    EXPECT_TRUE(session->holdConfirmed());
    EXPECT_EQ(session->visiblePhase(), Phase::Arming);
    EXPECT_EQ(sounds->calls, QStringList{"play device-added"});
    EXPECT_EQ(recorder->starts, 0) << "the recorder waits for the start sound";
    clock.advance(180ms);
    EXPECT_EQ(sounds->calls, (QStringList{"play device-added", "stop device-added"}));
    EXPECT_EQ(session->phase(), Phase::Recording);
    EXPECT_EQ(session->message(), QStringLiteral("Listening \u00b7 release to finish"));
    // Read now, because the recorder forgets the URL when the session discards the file after a
    // successful paste.
    const QString file = recorder->fileURL()->toLocalFile();
    recorder->seconds = 2.5;

    shortcut.onHold(false);
    EXPECT_EQ(session->phase(), Phase::Processing);
    EXPECT_EQ(session->message(), QStringLiteral("Transcribing\u2026"));
    EXPECT_EQ(sounds->calls.last(), QStringLiteral("play device-removed"));
    // The upload is asked for within the release itself; the clock has not moved since.
    ASSERT_EQ(backend->requests.size(), 1);
    const DictationRequest &request = backend->requests[0];
    EXPECT_EQ(request.id, session->requestID());
    EXPECT_EQ(request.duration, 2.5);
    EXPECT_EQ(request.destinationApp, QStringLiteral("Kate"));
    EXPECT_TRUE(request.smartFormatting);

    clock.advance(1s);
    EXPECT_EQ(session->phase(), Phase::Result);
    EXPECT_EQ(session->message(), QStringLiteral("Paste sent"));
    EXPECT_EQ(session->lastInsertionMessage(), QStringLiteral("Paste sent"));
    EXPECT_TRUE(session->resultPasted());
    // The overlays name the application the text went to ("Pasted in Kate").
    EXPECT_EQ(session->targetAppName(), QStringLiteral("Kate"));
    EXPECT_EQ(clipboard, QStringList{"hello dictated  world"});
    EXPECT_GT(keystrokes, 0);
    EXPECT_EQ(texts(session->history()), QStringList{"hello dictated  world"});
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_FALSE(session->hasPendingRecording());
    ASSERT_FALSE(events.isEmpty());
    EXPECT_EQ(events.last().kind(), AnalyticsEvent::Kind::DictationCompleted);
    EXPECT_EQ(events.last().properties()->value(QStringLiteral("word_count")).toLongLong(), 3);

    // A pasted result stays for 2.5 s: after 2499 ms it is still up, and one more millisecond
    // takes it down along with its message and app name.
    clock.advance(2499ms);
    EXPECT_EQ(session->phase(), Phase::Result);
    clock.advance(1ms);
    EXPECT_EQ(session->phase(), Phase::Idle);
    EXPECT_TRUE(session->message().isEmpty());
    EXPECT_EQ(session->targetAppName(), std::nullopt);
}

// The last insertion's note of the settings page, made in one language, is
// read again when the language changes, before and after a paste.
TEST_F(DictationSessionTest, TheLastInsertionNoteFollowsALanguageChange) {
    LanguageManager::shared().setSelectedCode(QStringLiteral("en"));
    make().setAccount(kUser);
    const auto expectTableText = [&](const char *key, const char *english) {
        // The language manager is shared by the whole process, so the list ends with "en": that
        // leaves English in place for the literal comparison after the loop and for later tests.
        for (const char *code : {"de", "ja", "en"}) {
            LanguageManager::shared().setSelectedCode(QString::fromLatin1(code));
            EXPECT_EQ(session->lastInsertionMessage(), L10n::text(QString::fromLatin1(key), english)) << code;
        }
        EXPECT_EQ(session->lastInsertionMessage(), QString::fromLatin1(english));
    };
    expectTableText("mac.dictation.insertion.none", "No insertion attempted yet.");
    shortcut.onHold(true);
    // Covers the 300 ms hold and the 180 ms start sound in one step, 480 ms in all.
    clock.advance(500ms);
    ASSERT_EQ(session->phase(), Phase::Recording);
    recorder->seconds = 2.5;
    shortcut.onHold(false);
    clock.advance(1s);
    ASSERT_EQ(session->phase(), Phase::Result);
    expectTableText("mac.dictation.paste.sent", "Paste sent");
}

TEST_F(DictationSessionTest, StartChecksFailWithTheirReasons) {
    // One row per reason a start can be refused. arrange spoils a single condition, so the message
    // and the reason can come only from that one.
    struct Case {
        const char *name;
        std::function<void(DictationSessionTest &)> arrange;
        QString message;
        QString reason;
    };
    const QList<Case> cases = {
        {"meeting recording", [](DictationSessionTest &t) { t.recordingIdle = false; },
         QStringLiteral("Finish your voice note or meeting before dictating."),
         QStringLiteral("recording_in_progress")},
        {"permissions", [](DictationSessionTest &t) { t.permissions = false; },
         QStringLiteral("Set up microphone and input access in Settings \u2192 Dictation."),
         QStringLiteral("permissions_missing")},
        {"secure input", [](DictationSessionTest &t) { t.lock.locked = true; },
         QStringLiteral("Dictation is unavailable while secure keyboard input is active."),
         QStringLiteral("secure_input")},
        {"recorder refused with a reason",
         [](DictationSessionTest &t) {
             t.recorder->refuseStart = true;
             t.recorder->startError = QStringLiteral("No microphone.");
         },
         QStringLiteral("No microphone."), QStringLiteral("recording_failed")},
        {"recorder refused silently", [](DictationSessionTest &t) { t.recorder->refuseStart = true; },
         QStringLiteral("Recording could not start."), QStringLiteral("recording_failed")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        events.clear();
        // An earlier case leaves its flag switched, so the shared conditions are restored here.
        // The recorder's switches need no reset, since make() brings a new recorder.
        recordingIdle = true;
        permissions = true;
        lock.locked = false;
        make().setAccount(kUser);
        // Has to follow make(), because the last two cases change the recorder that belongs to the
        // new session.
        c.arrange(*this);
        shortcut.onHold(true);
        clock.advance(300ms);
        clock.advance(180ms);
        EXPECT_EQ(session->phase(), Phase::Failed);
        EXPECT_EQ(session->message(), c.message);
        EXPECT_EQ(failureReasons(), QStringList{c.reason});
        // No audio exists after a refused start, so there is nothing to retry or discard. The
        // later release must not clear the failure either.
        EXPECT_FALSE(session->hasPendingRecording());
        EXPECT_FALSE(session->canRetry());
        shortcut.onHold(false);
        EXPECT_EQ(session->phase(), Phase::Failed);
    }
}

TEST_F(DictationSessionTest, TheSoundsSwitchDecidesWhetherTheStartAndStopSoundsPlay) {
    struct Case {
        const char *name;
        bool switchOn;
        bool atLimit;
        QStringList calls;
    };
    const QStringList played{"play device-added", "stop device-added", "play device-removed"};
    const QList<Case> cases{
        {"on, released", true, false, played},
        {"on, stopped at the limit", true, true, played},
        {"off, released", false, false, {}},
        {"off, stopped at the limit", false, true, {}},
    };
    // One session serves all four cases, so the switch is shown to take effect on a running
    // session and not just at construction.
    make().setAccount(kUser);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        sounds->calls.clear();
        session->setSounds(c.switchOn);
        startRecording();
        if (c.atLimit) {
            recorder->reachLimit();
        } else {
            shortcut.onHold(false);
        }
        EXPECT_EQ(session->phase(), Phase::Processing);
        EXPECT_EQ(sounds->calls, c.calls);
        // The dictation runs to its end before the next one.
        clock.advance(10s);
        // The 10 s cover the transcription's 1 s and the longest stay of a pasted result, 4 s at
        // the limit. A session that was not idle again would refuse the next case its clean start.
        ASSERT_EQ(session->phase(), Phase::Idle);
    }
}

TEST_F(DictationSessionTest, TheLimitStopsTheRecordingAndTheResultStaysLonger) {
    startRecording();
    recorder->reachLimit();
    EXPECT_EQ(session->phase(), Phase::Processing);
    EXPECT_TRUE(session->stoppedAtLimit());
    EXPECT_EQ(sounds->calls.last(), QStringLiteral("play device-removed"));
    shortcut.onHold(false); // the later release does nothing
    EXPECT_EQ(backend->requests.size(), 1);
    clock.advance(1s);
    EXPECT_EQ(session->message(), QStringLiteral("Stopped at the 2-minute limit."));
    // A result that was cut off at the limit stays for 4 s instead of 2.5 s, checked on both sides
    // of the boundary at 3999 ms and 4000 ms.
    clock.advance(3999ms);
    EXPECT_EQ(session->phase(), Phase::Result);
    clock.advance(1ms);
    EXPECT_EQ(session->phase(), Phase::Idle);

    // When the focus moved away the text is only copied, and stays shown.
    startRecording();
    recorder->reachLimit();
    // The focus moves while the transcription is under way. The destination is thus compared when
    // the text arrives, not only when the recording stops.
    windows.current = window(11, 8);
    clock.advance(1s);
    EXPECT_EQ(session->message(),
              QStringLiteral("Stopped at the 2-minute limit. Copied. The active app changed."));
    EXPECT_FALSE(session->resultPasted());
    // Far beyond the 4 s of a pasted result: text that was only copied does not disappear by
    // itself.
    clock.advance(60s);
    EXPECT_EQ(session->phase(), Phase::Result);
}

TEST_F(DictationSessionTest, EscapeSleepAndShortRecordingsDeleteTheFile) {
    struct Case {
        const char *name;
        std::function<void(DictationSessionTest &)> interrupt;
    };
    const QList<Case> cases = {
        {"escape",
         [](DictationSessionTest &t) {
             t.shortcut.onCancel();
         }},
        {"sleep",
         [](DictationSessionTest &t) {
             t.sleepWatcher.announce();
         }},
        {"sign-out",
         [](DictationSessionTest &t) {
             t.session->setAccount(std::nullopt);
         }},
        {"shortcut key changed",
         [](DictationSessionTest &t) {
             // The new key is stored in the fixture's defaults and is still there for the next
             // case. That makes no difference here, because the tests call onHold directly.
             t.session->setShortcutKey(DictationShortcut::Key::RightOption);
         }},
        {"under 0.3 s",
         [](DictationSessionTest &t) {
             // Below 0.3 s, and the key comes up with no time passed since the recorder started,
             // so this counts as a tap and not as a silent microphone.
             t.recorder->seconds = 0.2;
             t.shortcut.onHold(false);
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh session brings a fresh backend, so the empty request list at the end speaks for
        // this case alone.
        session.reset();
        startRecording();
        const QString file = recorder->fileURL()->toLocalFile();
        c.interrupt(*this);
        EXPECT_EQ(session->phase(), Phase::Idle);
        EXPECT_FALSE(QFile::exists(file));
        EXPECT_FALSE(session->requestID());
        EXPECT_TRUE(session->message().isEmpty());
        clock.advance(2s);
        EXPECT_TRUE(backend->requests.isEmpty());
    }
}

// A release after almost no recorded sound is a tap only when the key came up
// soon after the recorder began; a longer hold means the microphone was silent
// (it may deliver its first audio late), and the user is told.
TEST_F(DictationSessionTest, AHoldThatRecordedNoSoundSaysSoInsteadOfVanishing) {
    const QString silent =
        QStringLiteral("The microphone gave no sound. Check your input device and try again.");
    // Two values decide the outcome: how much was recorded and how long the key was held after the
    // recorder began. Less than 0.3 s of sound is a silent tap after 100 ms but a failure after 2
    // s, even with 0.25 s recorded. With 0.8 s the recording is sent as usual.
    struct Case {
        const char *name;
        std::chrono::milliseconds held; // from the recorder's start to the release
        double recorded;
        Phase phase;
        QString message;
        int uploads;
    };
    const QList<Case> cases = {
        {"released at once", 100ms, 0.1, Phase::Idle, QString(), 0},
        {"held 2 s, nothing recorded", 2000ms, 0.0, Phase::Failed, silent, 0},
        {"held 2 s, a late first sample", 2000ms, 0.25, Phase::Failed, silent, 0},
        {"held 2 s, audio from 1.2 s on", 2000ms, 0.8, Phase::Processing, QString(), 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        session.reset();
        events.clear();
        startRecording();
        const QString file = recorder->fileURL()->toLocalFile();
        // Counted from the recorder's start, since startRecording() has already used up the 480 ms
        // before it.
        clock.advance(c.held);
        recorder->seconds = c.recorded;
        shortcut.onHold(false);
        EXPECT_EQ(session->phase(), c.phase);
        if (c.phase == Phase::Processing) {
            clock.advance(1s);
            EXPECT_EQ(backend->requests.size(), c.uploads);
            // The checks below are for recordings that were thrown away, so the uploaded case
            // stops here.
            continue;
        }
        EXPECT_EQ(session->message(), c.message);
        EXPECT_FALSE(QFile::exists(file)) << "nothing is kept to retry";
        EXPECT_FALSE(session->canRetry());
        // A tap is not tracked as a failure; only the long silent hold is.
        EXPECT_EQ(failureReasons(),
                  c.phase == Phase::Failed ? QStringList{"microphone_silent"} : QStringList());
        clock.advance(2s);
        EXPECT_EQ(backend->requests.size(), c.uploads);
    }
}

TEST_F(DictationSessionTest, TransportFailuresKeepTheRecordingForRetry) {
    struct Case {
        const char *name;
        QNetworkReply::NetworkError code;
        QString message;
        QString reason;
        // Defaults to true, so only the row that needs the network down has to say so.
        bool networkUp = true;
    };
    const QString offline = QStringLiteral("You\u2019re offline. Reconnect and retry your recording.");
    const QList<Case> cases = {
        {"offline", QNetworkReply::TemporaryNetworkFailureError, offline, QStringLiteral("offline")},
        {"no host while the network is down", QNetworkReply::HostNotFoundError, offline,
         QStringLiteral("offline"), false},
        {"timed out", QNetworkReply::TimeoutError,
         QStringLiteral(
             "Transcription timed out. The server may have completed it; retrying could create a duplicate."),
         QStringLiteral("timed_out")},
        {"unreachable", QNetworkReply::ConnectionRefusedError,
         QStringLiteral(
             "Couldn\u2019t reach Corvane. Check your connection and retry. The server may already have "
             "received this recording."),
         QStringLiteral("unreachable")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        session.reset();
        events.clear();
        // The host lookup error counts as offline only together with this flag being false, so the
        // error code alone does not settle the message.
        online = c.networkUp;
        startRecording();
        // Set after startRecording(), which has just built a new backend with the default answer.
        // The code is captured by value so the function does not depend on the loop variable.
        backend->answer = [code = c.code](const DictationRequest &) -> DictationEntry {
            throw NetworkError(code, QStringLiteral("transport"));
        };
        shortcut.onHold(false);
        clock.advance(1s);
        EXPECT_EQ(session->phase(), Phase::Failed);
        EXPECT_EQ(session->message(), c.message);
        EXPECT_EQ(failureReasons(), QStringList{c.reason});
        EXPECT_TRUE(session->canRetry());
        // The URL is still set because a kept recording has not been discarded.
        EXPECT_TRUE(QFile::exists(recorder->fileURL()->toLocalFile()));

        // A new press is refused until Retry or Discard.
        shortcut.onHold(true);
        // The refusal comes with the press itself, before any hold time has passed, and changes
        // only the message. The phase stays Failed so that the recording can still be retried.
        EXPECT_EQ(session->message(), QStringLiteral("Retry or discard your previous recording first."));
        EXPECT_EQ(session->phase(), Phase::Failed);
        shortcut.onHold(false);

        // Retry sends the same request; the click may have moved the focus, so it is copied.
        backend->answer = [](const DictationRequest &r) {
            DictationEntry e = entry(QStringLiteral("retried"), 0, 5);
            e.id = r.id;
            return e;
        };
        session->retry();
        clock.advance(1s);
        // An ASSERT, because the next lines index the second request.
        ASSERT_EQ(backend->requests.size(), 2);
        EXPECT_EQ(backend->requests[1].id, backend->requests[0].id);
        EXPECT_EQ(backend->requests[1].createdAt, backend->requests[0].createdAt);
        EXPECT_EQ(session->phase(), Phase::Result);
        // The focused window is the same as before, yet a retried text is copied instead of
        // pasted.
        EXPECT_EQ(session->message(),
                  QStringLiteral("Copied. Keyboard or mouse input changed the destination."));
        EXPECT_FALSE(session->hasPendingRecording());
    }
}

TEST_F(DictationSessionTest, ServerFailuresDiscardOnlyWorthlessRecordings) {
    // kept tells whether the audio is worth sending again. A server error or a lost sign-in says
    // nothing about the recording, so it stays. Rejected audio, no speech and an empty transcript
    // would only repeat themselves, so it goes.
    struct Case {
        const char *name;
        std::function<DictationEntry()> fail;
        bool kept;
    };
    const QList<Case> cases = {
        {"rejected audio", []() -> DictationEntry { throw DictationAPIError::http(422); }, false},
        {"server error", []() -> DictationEntry { throw DictationAPIError::http(500); }, true},
        {"signed out",
         []() -> DictationEntry { throw DictationAPIError(DictationAPIError::Kind::signedOut); }, true},
        {"no speech", []() -> DictationEntry { throw DictationError(DictationError::Code::noSpeech); },
         false},
        {"empty transcript", [] { return entry(QString(), 0, 3); }, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        session.reset();
        clipboard.clear();
        startRecording();
        // Captures the case by reference, which holds because the answer is asked for within the
        // same pass of the loop. A throwing case leaves before the id is set; the empty transcript
        // returns normally and must still end as a failure.
        backend->answer = [&](const DictationRequest &r) {
            DictationEntry e = c.fail();
            e.id = r.id;
            return e;
        };
        shortcut.onHold(false);
        clock.advance(1s);
        EXPECT_EQ(session->phase(), Phase::Failed);
        EXPECT_EQ(session->canRetry(), c.kept);
        EXPECT_EQ(session->hasPendingRecording(), c.kept);
        EXPECT_TRUE(clipboard.isEmpty());
    }
    // Checks the session left by the last row, the empty transcript, so that row has to stay last.
    EXPECT_EQ(session->message(), QStringLiteral("No speech was returned. Try another recording."));
}

TEST_F(DictationSessionTest, StaleAnswersAreIgnored) {
    startRecording();
    shortcut.onHold(false);
    // The upload is already under way, and its answer would be due after the second that follows.
    // It must reach neither the history nor the clipboard.
    session->cancel();
    clock.advance(1s);
    EXPECT_EQ(session->phase(), Phase::Idle);
    EXPECT_TRUE(session->history().isEmpty());
    EXPECT_TRUE(clipboard.isEmpty());

    startRecording();
    shortcut.onHold(false);
    // Here the answer would belong to the former account, so it must not appear in the history of
    // the new one.
    session->setAccount(43);
    clock.advance(1s);
    EXPECT_EQ(session->phase(), Phase::Idle);
    EXPECT_TRUE(session->history().isEmpty());
    EXPECT_TRUE(clipboard.isEmpty());
}

TEST_F(DictationSessionTest, SettingsReadBackWithTheirTypeRules) {
    struct Case {
        const char *name;
        QVariantMap stored;
        // The rows fill these by position: enabled, idle pill, double tap, sounds, smart
        // formatting. With nothing stored, only enabled is false.
        bool enabled, showIdlePill, doubleTap, sounds, smart;
        DictationStyle style;
        DictationShortcut::Key key;
        QString hint;
    };
    const QList<Case> cases = {
        {"nothing stored",
         {},
         false,
         true,
         true,
         true,
         true,
         DictationStyle::notch,
         DictationShortcut::Key::Fn,
         {}},
        {"wrong types",
         {{"mac.dictation.enabled", "true"},
          {"mac.dictation.showIdlePill", 0},
          {"mac.dictation.doubleTapFn", "no"},
          {"mac.dictation.sounds", 1},
          {"mac.dictation.smartFormatting", "false"},
          {"mac.dictation.style", "Pill"},
          {"mac.dictation.shortcut", "right option"}},
         false,
         true,
         true,
         true,
         true,
         DictationStyle::notch,
         DictationShortcut::Key::Fn,
         {}},
        {"all set",
         {{"mac.dictation.enabled", true},
          {"mac.dictation.showIdlePill", false},
          {"mac.dictation.doubleTapFn", false},
          {"mac.dictation.sounds", false},
          {"mac.dictation.smartFormatting", false},
          {"mac.dictation.style", "pill"},
          {"mac.dictation.shortcut", "Right Option"},
          {"mac.dictation.languageHint", "de"}},
         true,
         false,
         false,
         false,
         false,
         DictationStyle::pill,
         DictationShortcut::Key::RightOption,
         QStringLiteral("de")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Clears what the constructor or an earlier row stored, including the enabled flag, so
        // that the first row really starts from nothing.
        for (const QString &key : defaults.keys()) {
            defaults.remove(key);
        }
        for (auto it = c.stored.cbegin(); it != c.stored.cend(); ++it) {
            defaults.set(it.key(), it.value());
        }
        // Settings are read when the session is built, so they must be stored before this call. No
        // account is needed to read them.
        make();
        EXPECT_EQ(session->enabled(), c.enabled);
        EXPECT_EQ(session->showIdlePill(), c.showIdlePill);
        EXPECT_EQ(session->doubleTapFnEnabled(), c.doubleTap);
        EXPECT_EQ(session->sounds(), c.sounds);
        EXPECT_EQ(session->smartFormatting(), c.smart);
        EXPECT_EQ(session->style(), c.style);
        EXPECT_EQ(session->shortcutKey(), c.key);
        EXPECT_EQ(session->languageHint(), c.hint);
    }

    // Assignments persist in the stored forms.
    session->setStyle(DictationStyle::notch);
    session->setShortcutKey(DictationShortcut::Key::Fn);
    session->setSounds(true);
    // The spaces are kept as given: the next session reads back " fr " and not a trimmed form.
    session->setLanguageHint(QStringLiteral(" fr "));
    EXPECT_EQ(defaults.string(QStringLiteral("mac.dictation.style")), QStringLiteral("notch"));
    EXPECT_EQ(defaults.string(QStringLiteral("mac.dictation.shortcut")), QStringLiteral("Fn / Globe"));
    EXPECT_EQ(defaults.value(QStringLiteral("mac.dictation.sounds")), QVariant(true));
    // A second session over the same defaults shows that the values came from storage and not from
    // the old object.
    make();
    EXPECT_EQ(session->languageHint(), QStringLiteral(" fr "));
    EXPECT_EQ(session->shortcutKey(), DictationShortcut::Key::Fn);
}

TEST_F(DictationSessionTest, HistoryMergesWithoutDuplicatesAndAnAccountSwitchResetsIt) {
    make().setAccount(kUser);
    const auto local = entry(QStringLiteral("local"), 5, 1);
    // Has no server id, so no entry of a server page can replace it.
    const auto unsent = entry(QStringLiteral("unsent"), 6);
    backend->cached = {unsent, local};
    session->refreshHistory();
    clock.advance(100ms);
    // Newest first: 09:06 comes before 09:05, independent of the order in the cache.
    EXPECT_EQ(texts(session->history()), (QStringList{"unsent", "local"}));
    EXPECT_TRUE(session->hasMoreHistory()) << "page 1 not merged yet";
    EXPECT_TRUE(backend->pagesAsked.isEmpty()) << "local entries: no server request";

    // Shares server id 1 with the local entry but has an id of its own. The merge must match them
    // by server id and take the server's text, or the entry would show twice.
    auto serverCopy = entry(QStringLiteral("local, from the server"), 5, 1);
    const auto newer = entry(QStringLiteral("newer"), 7, 2);
    const auto older = entry(QStringLiteral("older"), 1, 3);
    // The page says 1 and 2 where the next one says 2 and 2: more history remains after the first
    // and none after the second.
    backend->pages[1] = {{serverCopy, newer, older}, 1, 2};
    session->loadHistory(true);
    EXPECT_TRUE(session->refreshing());
    session->loadHistory(true); // refused while one runs
    clock.advance(100ms);
    EXPECT_EQ(backend->pagesAsked, (QList<QPair<qint64, qint64>>{{1, 20}}));
    // Two local entries and three from the server make four, because one pair is the same record.
    // They are ordered by minute: 7, 6, 5, 1.
    EXPECT_EQ(texts(session->history()), (QStringList{"newer", "unsent", "local, from the server", "older"}));
    EXPECT_TRUE(session->hasMoreHistory());

    // A deletion that ends while a page load is under way makes that page stale.
    backend->pages[2] = {{entry(QStringLiteral("page two"), 0, 4)}, 2, 2};
    session->loadHistory(true);
    clock.advance(50ms);
    session->refreshing(); // the delete is refused while the page loads
    session->deleteHistoryEntry(newer);
    // The refused deletion is not queued for later: "newer" is still among the five entries once
    // the page has arrived, and has to be deleted again.
    EXPECT_FALSE(session->deletingHistory());
    clock.advance(50ms);
    EXPECT_EQ(texts(session->history()).size(), 5);
    EXPECT_FALSE(session->hasMoreHistory());
    session->deleteHistoryEntry(newer);
    clock.advance(100ms);
    EXPECT_EQ(backend->deleted, QList<QUuid>{newer.id});
    // A successful deletion sets the page count back to 0, although two pages had been merged.
    EXPECT_EQ(session->historyPage(), 0);
    EXPECT_FALSE(texts(session->history()).contains(QStringLiteral("newer")));

    // A failed deletion keeps the entry and shows why.
    backend->deleteError = AppError(QStringLiteral("Deletion failed."));
    session->deleteHistoryEntry(unsent);
    clock.advance(100ms);
    EXPECT_EQ(session->historyError(), QStringLiteral("Deletion failed."));
    EXPECT_TRUE(texts(session->history()).contains(QStringLiteral("unsent")));

    // The same account again changes nothing; another one resets everything.
    const int resets = backend->resets;
    session->setAccount(kUser);
    EXPECT_FALSE(session->history().isEmpty());
    EXPECT_EQ(backend->resets, resets);
    // Begun just before the switch. It must leave neither entries nor a busy state behind for the
    // new account, and the second that follows is far longer than the 100 ms a history call takes.
    session->loadHistory(false);
    session->setAccount(43);
    clock.advance(1s);
    EXPECT_EQ(backend->resets, resets + 1);
    EXPECT_TRUE(session->history().isEmpty());
    EXPECT_FALSE(session->refreshing());
    EXPECT_FALSE(session->hasMoreHistory());
    EXPECT_FALSE(session->historyError());
    EXPECT_EQ(session->lastInsertionMessage(), QStringLiteral("No insertion attempted yet."));
}

TEST_F(DictationSessionTest, OverlaysFollowSettingsPromptsAndNotchActivity) {
    make();
    EXPECT_EQ(session->overlay(), DictationSession::Overlay::Hidden) << "signed out";
    session->setAccount(kUser);
    EXPECT_TRUE(session->canUseNotch());
    // The virtual notch is no camera housing: idle, the overlay is the pill.
    EXPECT_EQ(session->overlay(), DictationSession::Overlay::Pill);
    EXPECT_EQ(session->overlayScreen(), QString());
    // With the idle pill off, an overlay seen from here on has to come from a prompt or a
    // dictation.
    session->setShowIdlePill(false);
    EXPECT_EQ(session->overlay(), DictationSession::Overlay::Hidden);

    // A notch-only prompt needs a notch.
    PillPrompt prompt;
    prompt.notchOnly = true;
    prompt.notch = NotchPrompt{};
    session->setPillPrompt(prompt);
    session->updatePresentation();
    EXPECT_EQ(session->overlay(), DictationSession::Overlay::Notch);
    int fallbacks = 0;
    session->setNotchActivity(NotchActivity{QVariant(), [&] {
                                                ++fallbacks;
                                            }});
    // Changing to the pill style takes the notch away from the other feature: its activity is
    // dropped and its fallback runs exactly once. The notch-only prompt has no place to show
    // either, so the overlay is hidden.
    session->setStyle(DictationStyle::pill);
    EXPECT_EQ(fallbacks, 1);
    EXPECT_FALSE(session->notchActivity());
    EXPECT_EQ(session->overlay(), DictationSession::Overlay::Hidden);

    // Only the current prompt can be withdrawn.
    session->setStyle(DictationStyle::notch);
    // An id that is not the current prompt's is ignored, so a late dismissal can't take down a
    // newer prompt. The prompt itself has survived both style changes.
    session->dismissPrompt(QUuid::createUuid());
    EXPECT_TRUE(session->pillPrompt());
    session->dismissPrompt(prompt.id);
    EXPECT_FALSE(session->pillPrompt());

    // Without a screen with a (virtual) notch the dictation shows as a pill.
    screens = {{QStringLiteral("external"), QRect(0, 0, 800, 600), false}};
    // The screens are asked for again, so the change counts without a new session.
    EXPECT_FALSE(session->canUseNotch());
    startRecording();
    EXPECT_EQ(session->overlay(), DictationSession::Overlay::Pill);
    EXPECT_EQ(session->overlayScreen(), QStringLiteral("external"));

    EXPECT_EQ(DictationSession::dictationElapsedText(0), QStringLiteral("0:00"));
    // Fractions are cut off and not rounded, so 59.9 s still reads 0:59. Seconds always take two
    // digits, minutes as many as they need.
    EXPECT_EQ(DictationSession::dictationElapsedText(59.9), QStringLiteral("0:59"));
    EXPECT_EQ(DictationSession::dictationElapsedText(61), QStringLiteral("1:01"));
    EXPECT_EQ(DictationSession::dictationElapsedText(600), QStringLiteral("10:00"));
}

// The primary screen's notch is virtual: it shows only while it has something
// to show (a dictation, a notch prompt, another feature's row); idle, the
// overlay is the pill or nothing, in either style.
TEST_F(DictationSessionTest, TheVirtualNotchShowsOnlyWhileSomethingIsActive) {
    using Overlay = DictationSession::Overlay;
    // NotchForm is a prompt that can show in the notch as well, PillOnly one without that form.
    enum class Prompt { None, NotchForm, PillOnly };
    struct Case {
        const char *name;
        DictationStyle style;
        bool showIdlePill;
        bool recording;
        Prompt prompt;
        bool activity;
        Overlay expected;
    };
    // The dictating rows and the row with a notch form have the idle pill switched off, so the
    // overlay they expect can't be the idle one.
    const QList<Case> cases = {
        {"idle notch style, idle pill on", DictationStyle::notch, true, false, Prompt::None, false,
         Overlay::Pill},
        {"idle notch style, idle pill off", DictationStyle::notch, false, false, Prompt::None, false,
         Overlay::Hidden},
        {"idle pill style", DictationStyle::pill, true, false, Prompt::None, false, Overlay::Pill},
        {"dictating in notch style", DictationStyle::notch, false, true, Prompt::None, false, Overlay::Notch},
        {"dictating in pill style", DictationStyle::pill, false, true, Prompt::None, false, Overlay::Pill},
        {"a prompt with a notch form", DictationStyle::notch, false, false, Prompt::NotchForm, false,
         Overlay::Notch},
        {"a prompt without a notch form", DictationStyle::notch, true, false, Prompt::PillOnly, false,
         Overlay::Pill},
        {"a recording's row in the notch", DictationStyle::notch, true, false, Prompt::None, true,
         Overlay::Notch},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        session.reset();
        // Style and idle pill go into the defaults before make(), because the session reads them
        // as it is built.
        defaults.set(QStringLiteral("mac.dictation.style"), DictationStyles::rawValue(c.style));
        defaults.set(QStringLiteral("mac.dictation.showIdlePill"), c.showIdlePill);
        make().setAccount(kUser);
        if (c.recording) {
            // The focused field lies on the primary screen.
            startRecording();
        }
        if (c.prompt != Prompt::None) {
            PillPrompt prompt;
            if (c.prompt == Prompt::NotchForm) {
                prompt.notch = NotchPrompt{};
            }
            session->setPillPrompt(prompt);
        }
        if (c.activity) {
            ASSERT_TRUE(session->canUseNotch());
            session->setNotchActivity(NotchActivity{QVariant(), [] {
                                                    }});
        }
        // Works out the overlay again after the prompt or activity has been set, before it is
        // checked.
        session->updatePresentation();
        EXPECT_EQ(session->overlay(), c.expected);
        EXPECT_EQ(session->overlayScreen(),
                  c.expected == Overlay::Notch ? QStringLiteral("primary") : QString());
    }
}

TEST_F(DictationSessionTest, CopyPutsTheResultOnTheClipboard) {
    make().setAccount(kUser);
    // Without a result, copying does nothing.
    session->copyResult();
    EXPECT_TRUE(copied.isEmpty());
    startRecording();
    // Moving the focus during the recording keeps the text from being pasted, so the result stays
    // up and can be copied.
    windows.current = window(11, 8);
    shortcut.onHold(false);
    clock.advance(1s);
    session->copyResult();
    EXPECT_EQ(copied, QStringList{"hello dictated  world"});
    EXPECT_EQ(session->message(), L10n::text(QStringLiteral("common.copied")));
}

// A clipboard that can't be put back afterwards is not replaced: the result
// stays up with its copy action, as when pasting is unavailable.
TEST_F(DictationSessionTest, AClipboardTooLargeToPutBackIsLeftAloneAndTheResultOffersCopy) {
    insertion.transport.writeClipboard = [this](const QString &) {
        ++refusedWrites;
        return DictationClipboard::WriteResult::LeftAlone;
    };
    make().setAccount(kUser);
    startRecording();
    shortcut.onHold(false);
    clock.advance(1s);
    // Exactly one attempt: a refused write is not repeated, and no paste keystroke follows it,
    // since the clipboard still holds the user's own content.
    EXPECT_EQ(refusedWrites, 1);
    EXPECT_EQ(session->phase(), Phase::Result);
    EXPECT_FALSE(session->resultPasted());
    EXPECT_EQ(keystrokes, 0);
    EXPECT_TRUE(session->message().startsWith(QStringLiteral("Not pasted"))) << session->message().toStdString();
    // Four times the 2.5 s after which a pasted result would have gone.
    clock.advance(10s);
    EXPECT_EQ(session->phase(), Phase::Result) << "an unpasted result waits for the user";
    session->copyResult();
    EXPECT_EQ(copied, QStringList{"hello dictated  world"});
}

TEST_F(DictationSessionTest, SettingUpAccessAsksForBothGrantsThenInstallsTheShortcut) {
    // Set before the session is made, so that it starts with its shortcut not installed.
    trusted = false;
    make().setAccount(kUser);
    EXPECT_FALSE(session->shortcutReady());
    // Stands for the user granting access, and comes before the request so that the grant is there
    // when the session looks for it.
    trusted = true;
    session->requestPermissions();
    // Waits for the condition instead of stepping the clock, and asserts it because the checks
    // below make sense only once the shortcut is ready. The microphone is asked for before
    // accessibility.
    ASSERT_TRUE(waitUntil([&] { return session->shortcutReady(); }));
    EXPECT_EQ(permissionManager->requested,
              (QList<Permission>{Permission::Microphone, Permission::Accessibility}));
    EXPECT_TRUE(monitor.isInstalled());
}
