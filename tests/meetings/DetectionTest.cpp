/*
 * Runs the meeting detection model end to end on doubles. A test scripts which processes hold the
 * microphone, moves a manual clock forward second by second, and reads the outcome from the prompt
 * slot, the captured log, the analytics calls, the notifications and the stored defaults. The
 * shared fixture owns these doubles and a recording session built on the recorder doubles. Stored
 * settings have to be written before create(), because the model reads them as it is built, and
 * neither the session nor the model exists until then.
 */
#include "Printers.h"
#include "PromptHostDouble.h"
#include "RecorderFixture.h"
#include "RunSync.h"

#include "capture/RecordingSession.h"
#include "capture/UserNotification.h"
#include "meetings/MeetingDetection.h"
#include "meetings/MeetingPromptController.h"
#include "meetings/MicrophoneActivityMonitor.h"
#include "platform/audio/MemoryMicrophoneUseSource.h"
#include "platform/core/Log.h"
#include "platform/defaults/MemoryDefaults.h"
#include "platform/json/Rfc3339.h"
#include "platform/notifications/MemoryNotificationCenter.h"

#include <QCoreApplication>
#include <QSet>
#include <gtest/gtest.h>

using namespace recorder_test;
using namespace std::chrono_literals;
using Card = MeetingPrompt::Card;

namespace {

// Answers the model's questions about running programs from two plain containers, which a test can
// edit. A key missing from titles gives an empty list wrapped in the optional, not nullopt, so
// this double never reports that titles could not be read.
class Applications : public RunningApplications {
public:
    bool isApplicationRunning(const QString &key) override { return running.contains(key); }
    std::optional<QStringList> browserWindowTitles(const QString &key) override { return titles.value(key); }
    bool isTrusted() override { return true; }

    QSet<QString> running{QStringLiteral("us.zoom.xos"), QStringLiteral("com.tinyspeck.slackmacgap"),
                          QStringLiteral("com.google.Chrome")};
    // This window title is the only thing in the fixture that says Meet. The browser test relies
    // on it when it expects microphone use by the Chrome helper to be reported as Google Meet.
    QHash<QString, QStringList> titles{
        {QStringLiteral("com.google.Chrome"), {QStringLiteral("Meet - Standup")}}};
};

// Given to the model as the app's own process id. The first prompt test also puts it among the
// microphone users, next to a real call.
constexpr qint32 ownPid = 4000;
const MeetingApp zoom{QStringLiteral("us.zoom.xos"), QStringLiteral("Zoom"), std::nullopt};
const MeetingApp slack{QStringLiteral("com.tinyspeck.slackmacgap"), QStringLiteral("Slack"), std::nullopt};
// For a meeting in a browser the key belongs to the browser while the name belongs to the service.
// Ignoring works by key, which is why it covers the whole browser and not just this service.
const MeetingApp meet{QStringLiteral("com.google.Chrome"), QStringLiteral("Google Meet"),
                      QStringLiteral("Chrome")};

// Meeting detection over a scripted microphone, the recorder doubles behind a
// real recording session, the prompt slot double and a manual clock.
struct Detection : RecorderFixture {
    // The log is captured before create() runs, so lines written while the model is built and made
    // available are kept too. The sink holds this fixture's address and must therefore be taken
    // out again in the destructor.
    Detection() {
        previousSink = Log::setSink([this](const QString &line) { lines.append(line); });
    }
    // The order matters. The model holds a raw pointer to the session, so it goes first. Both go
    // while the log sink and its list still work: lines is declared after them and would otherwise
    // be destroyed before them. The notification double is a member as well, so it is uninstalled
    // before it disappears.
    ~Detection() {
        detection.reset();
        session.reset();
        UserNotification::install(nullptr);
        Log::setSink(previousSink);
    }

    // Builds the model (reading the defaults as they are now) and makes it available.
    void create(bool available = true) {
        // The session comes first because the model gets only a raw pointer to it. The clock is
        // passed twice, as time source and as sleeper, so the model's waits end only when a test
        // advances it.
        session = makeSession();
        MeetingDetection::Dependencies d;
        d.recording = session.get();
        d.promptHost = &host;
        d.defaults = &defaults;
        d.microphoneUse = &source;
        d.applications = &applications;
        d.clock = &clock;
        d.sleeper = &clock;
        d.analytics = &analytics;
        d.ownPid = ownPid;
        detection = std::make_unique<MeetingDetection>(d);
        // Only counts the request; no recording begins. After a press on Start the session is
        // still idle and the call stays live. Tests that need a real capture use recordMeeting().
        detection->startRecording = [this] {
            ++starts;
        };
        UserNotification::install(&notifications);
        // With available false the model has read its settings but watches nothing, which is the
        // state the settings test inspects. With true, the two calls together are expected to log
        // a single "Monitoring on" line.
        if (available) {
            detection->setAvailable(true);
            detection->updateMonitoring();
        }
    }

    // The processes holding the microphone, in the system's order.
    void callers(const QList<MicrophoneUser> &users) {
        // Each call replaces the whole set of microphone users, and an empty list means nobody
        // holds the microphone. Object numbers restart at 10 in list order, so they do not
        // identify a process across calls: with Zoom and Slack listed, Slack is object 11, and
        // once Zoom has left it is object 10.
        source.order.clear();
        source.objects.clear();
        quint32 object = 10;
        for (const MicrophoneUser &user : users) {
            source.order.append(object);
            source.objects.insert(object++, {1u, user.pid, user.bundleID});
        }
        // The sound server tells about the change at once.
        source.fireList();
    }

    // Moves in steps of one second with an event loop pass after each, so work posted at one tick
    // runs before the next tick. One jump of n seconds would not give the model that chance in
    // between.
    void seconds(int n) {
        for (int i = 0; i < n; ++i) {
            clock.advance(1000ms);
            QCoreApplication::processEvents();
        }
    }

    // Starts the capture on the session directly, without going through the model's startRecording
    // callback. The final event pass delivers the session's change to the model, which then
    // withdraws an open prompt. A failed ASSERT leaves only this helper, not the calling test.
    void recordMeeting() {
        runSync(session->start(home, false, RecordingMode::Meeting));
        ASSERT_TRUE(session->isCapturing());
        QCoreApplication::processEvents();
    }

    // Keeps the model's own lines in order, without the "Mic users" ones, and cuts everything up
    // to the first "] ". A line ending in "[MeetingDetection] Detected Zoom; showing prompt"
    // becomes "Detected Zoom; showing prompt", so tests can compare whole lists without the
    // prefix.
    QStringList meetingLines() const {
        QStringList found;
        for (const QString &line : lines) {
            if (line.contains(QStringLiteral("[MeetingDetection]")) &&
                !line.contains(QStringLiteral("Mic users"))) {
                found.append(line.section(QStringLiteral("] "), 1));
            }
        }
        return found;
    }

    // Selects by the "meeting_" prefix, so events the recorder sends through the same client do
    // not disturb the counts and positions the tests check.
    QList<RecordingAnalyticsClient::Call> prompts() const {
        QList<RecordingAnalyticsClient::Call> found;
        for (const auto &call : analyticsClient->calls) {
            if (call.name.startsWith(QStringLiteral("meeting_"))) {
                found.append(call);
            }
        }
        return found;
    }

    MemoryMicrophoneUseSource source;
    Applications applications;
    PromptHostDouble host;
    MemoryNotificationCenter notifications;
    // Can be built in place because clock and folder belong to the base class and already exist.
    // It is shared with the session, which receives it at start().
    std::shared_ptr<FakeImport> home = std::make_shared<FakeImport>(clock, folder.path() + "/Audio");
    std::unique_ptr<RecordingSession> session;
    std::unique_ptr<MeetingDetection> detection;
    int starts = 0;
    QStringList lines;
    Log::Sink previousSink;
};

MicrophoneUser user(qint32 pid, const char *bundleID) {
    return {pid, QString::fromUtf8(bundleID)};
}

} // namespace

// Each row gets a fresh fixture and stores its values before create(). An empty QVariant stands
// for a setting that was never stored. Values of the wrong shape fall back to the default: the
// text "false" does not switch detection off, and an ignored entry without a name yields an empty
// list.
TEST(MeetingDetection, SettingsAreReadFromTheDefaults) {
    struct Case {
        const char *name;
        QVariant enabled;
        QVariant ignored;
        QVariant snoozed;
        bool expectEnabled;
        int expectIgnored;
        bool expectSnoozed;
    };
    // The dates are formed before any fixture exists, so the rows rely on every new ManualClock
    // starting at the same moment. Then 600 s ahead is still in the future when the model reads
    // it, and 600 s back is past.
    const QDateTime start = ManualClock().now();
    const Case cases[] = {
        {"first launch", {}, {}, {}, true, 0, false},
        {"switch stored as text", QStringLiteral("false"), {}, {}, true, 0, false},
        {"switched off", false, {}, {}, false, 0, false},
        {"ignored list", {}, QByteArray(R"([{"key":"us.zoom.xos","name":"Zoom"}])"), {}, true, 1, false},
        {"ignored list broken", {}, QByteArray(R"([{"key":"us.zoom.xos"}])"), {}, true, 0, false},
        {"snooze ahead", {}, {}, Rfc3339::formatWithMilliseconds(start.addSecs(600)), true, 0, true},
        {"snooze passed", {}, {}, Rfc3339::formatWithMilliseconds(start.addSecs(-600)), true, 0, false},
        {"snooze not a date", {}, {}, QStringLiteral("soon"), true, 0, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Detection f;
        f.defaults.set(MeetingDetection::enabledKey, c.enabled);
        f.defaults.set(MeetingDetection::ignoredAppsKey, c.ignored);
        f.defaults.set(MeetingDetection::snoozedUntilKey, c.snoozed);
        f.create(false);
        EXPECT_EQ(f.detection->enabled(), c.expectEnabled);
        EXPECT_EQ(f.detection->ignoredApps().size(), c.expectIgnored);
        EXPECT_EQ(f.detection->snoozedUntil().has_value(), c.expectSnoozed);
        EXPECT_FALSE(f.detection->isMonitoring()) << "nothing is watched until detection is available";
        EXPECT_EQ(f.detection->monitor().isStarted(), false);
    }
}

TEST(MeetingDetection, ACallOfTwoSecondsIsPromptedOnce) {
    Detection f;
    f.create();
    int liveChanges = 0;
    QObject::connect(f.detection.get(), &MeetingDetection::liveMeetingChanged, [&] { ++liveChanges; });
    int changes = 0;
    QObject::connect(f.detection.get(), &MeetingDetection::changed, [&] { ++changes; });
    // The hold time counts from here, because callers() reports the change at once: nothing after
    // 1 s, the prompt at 2 s. The second entry has the app's own process id, and the log below
    // still names Zoom just once.
    f.callers({user(501, "us.zoom.xos"), user(ownPid, "us.zoom.xos")});
    f.seconds(1);
    EXPECT_FALSE(f.host.slot);
    f.seconds(1);
    ASSERT_EQ(f.host.card(), Card::detected);
    EXPECT_EQ(f.host.slot->meeting, zoom);
    EXPECT_EQ(f.detection->liveMeeting(), zoom);
    f.seconds(5);
    EXPECT_EQ(liveChanges, 1) << "idle seconds announce nothing";
    EXPECT_EQ(changes, 1);
    const auto calls = f.prompts();
    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(calls[0].name, QStringLiteral("meeting_detected"));
    EXPECT_EQ(calls[0].properties->value("app").toString(), QStringLiteral("Zoom"));
    EXPECT_EQ(calls[0].properties->value("in_browser").toBool(), false);
    // Compares the complete list, so a repeated or additional line during the five idle seconds
    // would fail here as well.
    EXPECT_EQ(f.meetingLines(), (QStringList{"Monitoring on (enabled: true, available: true)",
                                             "Calls: Zoom [us.zoom.xos]", "Detected Zoom; showing prompt"}));

    // The start button: one analytics event, the prompt goes, the app model starts the recording.
    f.host.slot->detectedActions.start();
    EXPECT_EQ(f.starts, 1);
    EXPECT_FALSE(f.host.slot);
    EXPECT_EQ(f.prompts().last().properties->value("action").toString(), QStringLiteral("start"));

    // Switching off withdraws everything; on again, the running call needs another 2 s.
    f.seconds(1);
    f.detection->setEnabled(false);
    EXPECT_FALSE(f.detection->liveMeeting());
    EXPECT_FALSE(f.detection->monitor().isStarted());
    EXPECT_FALSE(f.defaults.boolValue(MeetingDetection::enabledKey));
    // The microphone users are not announced again. The restarted monitor has to find the running
    // call by itself, and the call is prompted anew although Start was already pressed for it.
    f.detection->setEnabled(true);
    f.seconds(1);
    EXPECT_FALSE(f.detection->liveMeeting());
    f.seconds(1);
    EXPECT_EQ(f.detection->liveMeeting(), zoom);
    EXPECT_EQ(f.host.card(), Card::detected);
}

TEST(MeetingDetection, TheMenuEntryRecordsOnlyTheLiveMeeting) {
    Detection f;
    f.create();
    // Nothing live: the entry does nothing and tells nobody.
    f.detection->recordLiveMeeting();
    EXPECT_EQ(f.starts, 0);
    EXPECT_TRUE(f.prompts().isEmpty());

    f.callers({user(501, "us.zoom.xos")});
    f.seconds(2);
    ASSERT_EQ(f.detection->liveMeeting(), zoom);
    ASSERT_EQ(f.host.card(), Card::detected);
    f.detection->recordLiveMeeting();
    EXPECT_EQ(f.starts, 1);
    EXPECT_FALSE(f.host.slot) << "the detected prompt goes away";
    const auto calls = f.prompts();
    // The first event is meeting_detected from the prompt's appearance, the second is the action.
    // Starting from the menu is told apart from the prompt's own button by the action value only.
    ASSERT_EQ(calls.size(), 2);
    EXPECT_EQ(calls.last().name, QStringLiteral("meeting_prompt_action"));
    EXPECT_EQ(calls.last().properties->value("prompt").toString(), QStringLiteral("detected"));
    EXPECT_EQ(calls.last().properties->value("action").toString(), QStringLiteral("menu_bar_start"));
    EXPECT_EQ(calls.last().properties->value("app").toString(), QStringLiteral("Zoom"));

    // The call ends before the click: no start and no event.
    f.callers({});
    // A call counts as ended only after an end delay, so the clock moves one second per attempt
    // until the live meeting is gone. The delay's length is not fixed in this test.
    ASSERT_TRUE(waitUntil([&] {
        f.seconds(1);
        return !f.detection->liveMeeting();
    }));
    f.detection->recordLiveMeeting();
    EXPECT_EQ(f.starts, 1);
    EXPECT_EQ(f.prompts().size(), 2);
}

TEST(MeetingDetection, NoPromptWhileSnoozedOrCapturing) {
    // Snoozed: the call is live but nobody is asked; an hour later they are again.
    {
        Detection f;
        f.create();
        // A snooze lasts 3600 s from the click and is stored as text. Parsing that text must give
        // back exactly the same time, or a restart would shift the end of the snooze.
        f.detection->snooze();
        const QDateTime until = *f.detection->snoozedUntil();
        EXPECT_EQ(until, f.clock.now().addSecs(3600));
        EXPECT_EQ(Rfc3339::parse(*f.defaults.string(MeetingDetection::snoozedUntilKey)), until);
        f.seconds(1800);
        f.callers({user(501, "us.zoom.xos")});
        f.seconds(3);
        EXPECT_EQ(f.detection->liveMeeting(), zoom);
        EXPECT_FALSE(f.host.slot);
        EXPECT_TRUE(f.meetingLines().contains(QStringLiteral("Detected Zoom; no prompt, snoozed")));
        f.callers({});
        // By now 1800 + 3 + 1900 = 3703 s have passed since the snooze began, which is past its
        // 3600 s. The long gap also ends the first call, so the next one is a new detection and
        // not a continuation.
        f.seconds(1900);
        f.callers({user(502, "us.zoom.xos")});
        f.seconds(3);
        EXPECT_EQ(f.host.card(), Card::detected);
        EXPECT_EQ(f.detection->snoozedUntil(), until) << "a passed snooze stays stored";
    }
    // Resumed while a call that began during the snooze still runs: it is offered at once.
    {
        Detection f;
        f.create();
        f.detection->snooze();
        f.callers({user(501, "us.zoom.xos")});
        f.seconds(3);
        ASSERT_FALSE(f.host.slot);
        // The clock does not move between this call and the check, so the prompt has to come from
        // resuming itself and not from a later tick.
        f.detection->resumeFromSnooze();
        EXPECT_EQ(f.host.card(), Card::detected);
    }
    // A voice note is recording: no prompt and no live meeting.
    {
        Detection f;
        f.create();
        // Any capture blocks the prompt, not just a meeting recording. Unlike a snooze, it also
        // hides the live meeting, so there is nothing for the menu entry to offer.
        runSync(f.session->start(f.home, false, RecordingMode::VoiceNote));
        f.callers({user(501, "us.zoom.xos")});
        f.seconds(3);
        EXPECT_FALSE(f.host.slot);
        EXPECT_FALSE(f.detection->liveMeeting());
        EXPECT_TRUE(f.meetingLines().contains(
            QStringLiteral("Detected Zoom; no prompt, Corvane is already capturing")));
    }
}

TEST(MeetingDetection, IgnoringABrowserMeetingIgnoresTheBrowser) {
    Detection f;
    f.create();
    f.callers({user(501, "com.google.Chrome.helper")});
    f.seconds(2);
    ASSERT_EQ(f.host.card(), Card::detected);
    EXPECT_EQ(f.host.slot->meeting, meet);
    // Stores the browser's key with the browser's name, not "Google Meet", since the entry
    // silences every meeting in that browser. Ignoring it a second time below must not add a
    // duplicate.
    f.host.slot->detectedActions.ignore();
    EXPECT_FALSE(f.host.slot);
    const QList<MeetingDetection::IgnoredApp> expected{
        {QStringLiteral("com.google.Chrome"), QStringLiteral("Chrome")}};
    EXPECT_EQ(f.detection->ignoredApps(), expected);
    EXPECT_EQ(f.defaults.data(MeetingDetection::ignoredAppsKey),
              std::optional<QByteArray>(R"([{"key":"com.google.Chrome","name":"Chrome"}])"));
    f.detection->ignore(meet);
    EXPECT_EQ(f.detection->ignoredApps(), expected);
    // Ignored from now on: the active meeting ends after the end delay like any other.
    f.seconds(4);
    // The process still holds the microphone, but an ignored key counts as absent from the moment
    // of the click. Four seconds later the meeting is still live, and the fifth ends it.
    EXPECT_EQ(f.detection->liveMeeting(), meet);
    f.seconds(1);
    EXPECT_FALSE(f.detection->liveMeeting());
    f.detection->stopIgnoring(QStringLiteral("com.google.Chrome"));
    EXPECT_TRUE(f.detection->ignoredApps().isEmpty());
    // Nothing new is announced by the source. The same process merely counts again, and it has to
    // pass the full two-second hold like a new call.
    f.seconds(2);
    EXPECT_EQ(f.detection->liveMeeting(), meet);
    // Index 1 is the event right after the first meeting_detected. The last event is not used,
    // because the second detection may have added its own.
    EXPECT_EQ(f.prompts().at(1).properties->value("action").toString(), QStringLiteral("ignore"));
}

TEST(MeetingDetection, TheEndOfTheLastCallOffersToFinishTheMeetingRecording) {
    Detection f;
    f.create();
    // Zoom is listed first, yet Slack becomes the live meeting: both pass the hold at the same
    // tick, and "com.tinyspeck…" sorts before "us.zoom.xos".
    f.callers({user(501, "us.zoom.xos"), user(601, "com.tinyspeck.slackmacgap")});
    f.seconds(2);
    EXPECT_EQ(f.detection->liveMeeting(), slack) << "the first key in order";
    f.recordMeeting();
    EXPECT_FALSE(f.host.slot) << "the session became busy";
    EXPECT_FALSE(f.detection->liveMeeting());

    f.callers({user(601, "com.tinyspeck.slackmacgap")});
    // Six seconds are more than the five-second end delay, so Zoom has certainly ended here. Only
    // the remaining Slack call keeps the offer back, and the offer later names Slack as the last
    // one to end.
    f.seconds(6);
    EXPECT_FALSE(f.host.slot) << "another call is still on";
    f.callers({});
    f.seconds(5);
    ASSERT_EQ(f.host.card(), Card::ended);
    EXPECT_EQ(f.host.slot->meeting, slack);

    // Stopped in the floating recorder: the prompt goes at the next change.
    f.session->recorder()->stop();
    QCoreApplication::processEvents();
    EXPECT_FALSE(f.host.slot);
    EXPECT_EQ(f.session->finish(), RecordingSession::FinishResult::Saved);
}

// The ended prompt counts down 120 s and then finishes the recording unasked. Each row gives the
// session a different result and checks what the user is told: one notification in every case, the
// recorder panel only where a recording is left to act on, and the saved card only on success.
TEST(MeetingDetection, AnUnansweredEndedPromptSavesOnItsOwn) {
    struct Case {
        const char *name;
        bool consentMissing;
        bool importFails;
        bool discardedFirst;
        QString outcome;
        QString title;
        QString body;
        bool panelShown;
        bool savedCard;
    };
    const Case cases[] = {
        {"saved", false, false, false, "saved", "Meeting saved",
         "Your call ended, so Corvane finished and saved the recording.", false, true},
        {"needs consent", true, false, false, "needsConsent", "Recording stopped",
         "Your call ended. Open Corvane to save the recording.", true, false},
        {"save failed", false, true, false, "failed", "Recording stopped",
         "Your call ended, but the recording couldn’t be saved. Open Corvane to retry or export it.", true,
         false},
        {"no file recorded", false, false, true, "failed", "Recording stopped",
         "Your call ended, but the recording couldn’t be saved. Open Corvane to retry or export it.", false,
         false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Detection f;
        // Both switches are set before create() builds the session, so the outcome is already
        // decided when the countdown expires.
        f.consentMissing = c.consentMissing;
        f.home->succeeds = !c.importFails;
        f.create();
        f.callers({user(501, "us.zoom.xos")});
        f.seconds(2);
        f.recordMeeting();
        f.callers({});
        f.seconds(5);
        ASSERT_EQ(f.host.card(), Card::ended);
        for (int i = 0; i < 119; ++i) {
            f.seconds(1);
        }
        // After 119 of the 120 seconds the prompt must still be waiting. The single step further
        // down is the one that expires it.
        ASSERT_EQ(f.host.card(), Card::ended);
        if (c.discardedFirst) {
            // Gone just before the last tick, before the session's change arrives.
            f.session->recorder()->discard();
        }
        f.clock.advance(1000ms);
        QCoreApplication::processEvents();

        EXPECT_TRUE(
            f.meetingLines().contains(QStringLiteral("Meeting ended unanswered; finished: ") + c.outcome));
        ASSERT_EQ(f.notifications.shown().size(), 1);
        EXPECT_EQ(f.notifications.shown()[0].content.title, c.title);
        EXPECT_EQ(f.notifications.shown()[0].content.body, c.body);
        EXPECT_EQ(f.panel->fronts > 0, c.panelShown);
        EXPECT_EQ(f.host.card() == Card::saved, c.savedCard);
        // The event records that the countdown acted, whatever came of it, so it reads auto_save
        // in the failing rows too. Only the saved row leaves an entry in the import double.
        EXPECT_EQ(f.prompts().last().properties->value("action").toString(), QStringLiteral("auto_save"));
        EXPECT_EQ(f.home->imported.size(), c.outcome == "saved" ? 1u : 0u);
    }
}
