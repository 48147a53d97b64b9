/*
 * Checks analytics in two layers: what each event is called and carries, and what the manager
 * passes on to its client. The client double keeps a list of the calls it gets, so the manager
 * tests read their results from there and from captured log lines. The project key decides the
 * path: without a usable one nothing reaches the client, with one setup() configures it and later
 * calls are forwarded in order. setup() comes first in both manager tests.
 */
#include "platform/analytics/RecordingAnalyticsClient.h"
#include "platform/core/AppError.h"
#include "platform/core/Log.h"
#include "platform/core/Paths.h"
#include "services/AnalyticsManager.h"

#include "QStringPrinter.h"

#include <QFileInfo>
#include <QSet>
#include <gtest/gtest.h>

namespace {

using Kind = AnalyticsEvent::Kind;

// Neither blank nor equal to the placeholder, so the manager takes it as a usable key.
const QString kKey = QStringLiteral("phc_0123456789abcdefghijklmnopqrstuvwxyzABCDEFG");

// Captures log lines for the life of the object.
struct LogCapture {
    // The sink holds this object's address, so a capture must stay where it was built. lines is
    // declared before previous and is therefore ready when the sink goes in. setSink returns the
    // sink it replaces, which the destructor puts back; nested captures have to end in reverse
    // order.
    LogCapture() : previous(Log::setSink([this](const QString &line) { lines << line; })) {}
    ~LogCapture() { Log::setSink(previous); }
    QStringList lines;
    Log::Sink previous;
};

} // namespace

// Compares each event with a table row holding its expected name and properties. Events with an
// optional argument have a row with it and a row without it.
TEST(AnalyticsEvent, NamesAndPropertiesOfEveryEvent) {
    using Map = QVariantMap;
    struct Case {
        AnalyticsEvent event;
        const char *name;
        // nullopt means the event has no property map at all, which the test tells apart from an
        // empty map.
        std::optional<Map> properties;
    };
    // A missing optional argument removes only its own entries: transcriptionRequested without a
    // note has no map left, while craftGenerated without a screen keeps craft_type. A given screen
    // name is written twice, as $screen_name and as screen_name.
    const Case cases[] = {
        {AnalyticsEvent::deepLinkOpened("note", "push"), "deep_link_opened",
         Map{{"type", "note"}, {"source", "push"}}},
        {AnalyticsEvent::onboardingStepViewed(2, "Mic"), "onboarding_step_viewed",
         Map{{"step", qint64(2)}, {"step_title", "Mic"}}},
        {AnalyticsEvent::userSignedUp("web"), "user_signed_up", Map{{"login_method", "web"}}},
        {AnalyticsEvent::userLoggedIn("web"), "user_logged_in", Map{{"login_method", "web"}}},
        {AnalyticsEvent::recordingStarted("meeting"), "recording_started", Map{{"source", "meeting"}}},
        {AnalyticsEvent::recordingCompleted(12.5), "recording_completed", Map{{"duration_seconds", 12.5}}},
        {AnalyticsEvent::audioUploaded(60.0, 1.25), "audio_uploaded",
         Map{{"duration_seconds", 60.0}, {"file_size_mb", 1.25}}},
        {AnalyticsEvent::transcriptionRequested(QString("n1")), "transcription_requested",
         Map{{"note_id", "n1"}}},
        {AnalyticsEvent::transcriptionRequested(std::nullopt), "transcription_requested", std::nullopt},
        {AnalyticsEvent::transcriptionCompleted(3.0, 40), "transcription_completed",
         Map{{"duration_seconds", 3.0}, {"word_count", qint64(40)}}},
        {AnalyticsEvent::craftGenerated("quiz", QString("NoteDetails")), "craft_generated",
         Map{{"craft_type", "quiz"}, {"$screen_name", "NoteDetails"}, {"screen_name", "NoteDetails"}}},
        {AnalyticsEvent::craftGenerated("quiz", std::nullopt), "craft_generated",
         Map{{"craft_type", "quiz"}}},
        {AnalyticsEvent::aiSummaryGenerated("bullets"), "ai_summary_generated", Map{{"format", "bullets"}}},
        {AnalyticsEvent::quizGenerated(5), "quiz_generated", Map{{"question_count", qint64(5)}}},
        {AnalyticsEvent::flashcardsGenerated(8), "flashcards_generated", Map{{"card_count", qint64(8)}}},
        {AnalyticsEvent::askAiMessageSent(QString("c9")), "ask_ai_message_sent",
         Map{{"conversation_id", "c9"}}},
        {AnalyticsEvent::askAiMessageSent(std::nullopt), "ask_ai_message_sent", std::nullopt},
        {AnalyticsEvent::manualNoteCreated(true, 7), "manual_note_created",
         Map{{"is_private", true}, {"word_count", qint64(7)}}},
        {AnalyticsEvent::noteExported("markdown"), "note_exported", Map{{"export_format", "markdown"}}},
        {AnalyticsEvent::noteSearched(4), "note_searched", Map{{"query_length", qint64(4)}}},
        {AnalyticsEvent::taskCreated(false), "task_created", Map{{"from_note", false}}},
        {AnalyticsEvent::taskCompleted(true), "task_completed", Map{{"is_completed", true}}},
        {AnalyticsEvent::dictationCompleted(2.5, 9, true), "dictation_completed",
         Map{{"duration_seconds", 2.5}, {"word_count", qint64(9)}, {"inserted", true}}},
        {AnalyticsEvent::dictationFailed("server"), "dictation_failed", Map{{"reason", "server"}}},
        {AnalyticsEvent::permissionResult("microphone", false), "permission_result",
         Map{{"permission", "microphone"}, {"granted", false}}},
        {AnalyticsEvent::meetingDetected("Zoom", false), "meeting_detected",
         Map{{"app", "Zoom"}, {"in_browser", false}}},
        {AnalyticsEvent::meetingPromptAction("detected", "start", "Zoom"), "meeting_prompt_action",
         Map{{"prompt", "detected"}, {"action", "start"}, {"app", "Zoom"}}},
        {AnalyticsEvent::plain(Kind::OnboardingStarted), "onboarding_started", std::nullopt},
        {AnalyticsEvent::plain(Kind::OnboardingCompleted), "onboarding_completed", std::nullopt},
        {AnalyticsEvent::plain(Kind::UserLoggedOut), "user_logged_out", std::nullopt},
        {AnalyticsEvent::plain(Kind::RecordingPaused), "recording_paused", std::nullopt},
        {AnalyticsEvent::plain(Kind::RecordingResumed), "recording_resumed", std::nullopt},
        {AnalyticsEvent::plain(Kind::RecordingCancelled), "recording_cancelled", std::nullopt},
        {AnalyticsEvent::plain(Kind::NoteRestored), "note_restored", std::nullopt},
        {AnalyticsEvent::plain(Kind::NotePermanentlyDeleted), "note_permanently_deleted", std::nullopt},
        {AnalyticsEvent::plain(Kind::MicPermissionDenied), "mic_permission_denied", std::nullopt},
        {AnalyticsEvent::plain(Kind::MicrophoneSwitched), "microphone_switched", std::nullopt},
    };
    // Collects kinds rather than rows, so an event with two rows counts once.
    QSet<Kind> covered;
    for (const auto &c : cases) {
        covered.insert(c.event.kind());
        EXPECT_EQ(c.event.name(), QString::fromUtf8(c.name));
        // Stops here when only one side has properties, since the map comparison below would
        // otherwise dereference an empty optional.
        ASSERT_EQ(c.event.properties().has_value(), c.properties.has_value()) << c.name;
        if (c.properties) {
            EXPECT_EQ(*c.event.properties(), *c.properties) << c.name;
            // Value types are part of the contract: integers are 64-bit, decimals double.
            for (auto it = c.properties->begin(); it != c.properties->end(); ++it) {
                // QVariant equality converts between number types, so an int 2 equals a 64-bit 2
                // and the map comparison above would let a changed type through. Comparing the
                // meta types catches it.
                EXPECT_EQ(c.event.properties()->value(it.key()).metaType(), it.value().metaType())
                    << c.name << " " << it.key().toStdString();
            }
        }
    }
    // The table has 37 rows, and three kinds appear twice (transcription requested, craft
    // generated, AI message sent), which leaves 34. Dropping a kind from the table fails here; a
    // new kind needs a row and a higher number.
    EXPECT_EQ(covered.size(), 34);
}

// A null key, a key of blanks and the placeholder all count as no key. Each public call is then
// made once and none may reach the client.
TEST(AnalyticsManager, DoesNothingWithoutAProjectKey) {
    for (const QString &key : {QString(), QStringLiteral("  "), AnalyticsManager::kPlaceholderKey}) {
        auto client = std::make_shared<RecordingAnalyticsClient>();
        AnalyticsManager manager(key, QUrl("https://ingest.example"), client);
        LogCapture log;
        manager.setup();
        manager.identify("42", QString("a@b.c"), QString("Ada"));
        manager.track(AnalyticsEvent::plain(Kind::RecordingPaused));
        manager.screen("Home");
        manager.captureError(AppError("boom"));
        manager.reset();
        EXPECT_TRUE(client->calls.isEmpty()) << key.toStdString();
        // One line for all six calls: the missing key is logged once and not again for every
        // dropped event.
        ASSERT_EQ(log.lines.size(), 1);
        EXPECT_TRUE(log.lines.first().contains("not set")) << log.lines.first().toStdString();
    }
}

// Follows one manager from setup() to reset() and checks the configuration, the properties
// registered for later events and each forwarded call.
TEST(AnalyticsManager, HandsEverythingToTheClientWithAKey) {
    auto client = std::make_shared<RecordingAnalyticsClient>();
    AnalyticsManager manager(kKey, QUrl("https://ingest.example"), client);
    LogCapture log;
    manager.setup();
    ASSERT_TRUE(client->configuration.has_value());
    EXPECT_EQ(client->configuration->projectKey, kKey);
    EXPECT_EQ(client->configuration->ingestionAddress, QUrl("https://ingest.example"));
    EXPECT_TRUE(client->configuration->captureApplicationLifecycleEvents);
    // The client is not to report screens by itself; they reach it through the explicit screen()
    // call further down.
    EXPECT_FALSE(client->configuration->captureScreenViews);
    EXPECT_TRUE(client->configuration->captureErrors);
    // Errors that end the process wait in the product folder for the next start.
    EXPECT_EQ(QFileInfo(client->configuration->uncaughtErrorFile).absolutePath(),
              QFileInfo(Paths::productDataDir()).absoluteFilePath());
    // setup() alone makes two calls, and the common properties are registered in the second. The
    // whole map is compared, so an added property fails the test too.
    ASSERT_EQ(client->calls.size(), 2);
    EXPECT_EQ(client->calls[1].operation, "register");
    EXPECT_EQ(client->calls[1].properties, (QVariantMap{{"environment", "production"},
                                                        {"platform", "Mac"},
                                                        {"is_mac", true},
                                                        {"is_ipad", false},
                                                        {"is_simulator", false}}));
    // Drops the two setup calls so that the indices below start at the first identify.
    client->calls.clear();

    // An empty e-mail is left out; e-mail and name overwrite given properties.
    manager.identify("42", QString(), QString("Ada"), QVariantMap{{"plan", "pro"}, {"name", "old"}});
    // With no name and no extra properties the map holds the e-mail alone; the absent name adds no
    // empty entry.
    manager.identify("43", QString("a@b.c"), std::nullopt);
    manager.track(AnalyticsEvent::askAiMessageSent(std::nullopt));
    manager.screen("NoteDetails", QVariantMap{{"filter", "starred"}});
    manager.captureError(AppError("Dictation failed"), QVariantMap{{"feature", "dictation"}});
    manager.reset();

    // Six calls to the manager give exactly six to the client in the same order, which the fixed
    // indices below rely on.
    ASSERT_EQ(client->calls.size(), 6);
    EXPECT_EQ(client->calls[0].name, "42");
    EXPECT_EQ(client->calls[0].properties, (QVariantMap{{"plan", "pro"}, {"name", "Ada"}}));
    EXPECT_EQ(client->calls[1].properties, (QVariantMap{{"email", "a@b.c"}}));
    EXPECT_EQ(client->calls[2].operation, "capture");
    EXPECT_EQ(client->calls[2].name, "ask_ai_message_sent");
    // An event without properties is passed on without a map, not with an empty one.
    EXPECT_FALSE(client->calls[2].properties.has_value());
    EXPECT_EQ(client->calls[3].operation, "screen");
    EXPECT_EQ(client->calls[4].operation, "error");
    // The error's message becomes the name of the call, and the given properties go along
    // unchanged.
    EXPECT_EQ(client->calls[4].name, "Dictation failed");
    EXPECT_EQ(client->calls[4].properties, (QVariantMap{{"feature", "dictation"}}));
    EXPECT_EQ(client->calls[5].operation, "reset");
    // contains() on a string list looks for an equal entry, so the complete log line has to match,
    // unlike the search within a line in the test above.
    EXPECT_TRUE(log.lines.contains("📊 [AnalyticsManager] Identified user: 42"));
    EXPECT_TRUE(log.lines.contains("📊 [AnalyticsManager] Reset user identity."));
}
