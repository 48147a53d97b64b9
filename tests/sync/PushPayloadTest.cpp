// Remote notification payloads: the kinds, the records and process().

#include "platform/json/JsonError.h"
#include "sync/PushNotificationProcessingError.h"
#include "sync/PushNotificationProcessor.h"

#include <QJsonDocument>
#include <gtest/gtest.h>

namespace {

// A literal that does not parse raises no error here: it gives an empty map, which process() would
// then treat like a payload without a kind.
QVariantMap userInfo(const char *json) {
    return QJsonDocument::fromJson(json).object().toVariantMap();
}

// Only the first value stands for a normal return. jsonError is a thrown JsonError; the other two
// are the kinds of PushNotificationProcessingError.
enum class Outcome { event, jsonError, unknownType, missingType };

} // namespace

// The kind is judged before the rest of the payload: the lower-case row has no other key and still
// ends as an unknown type. After that each record insists on its required keys with the right JSON
// type, so "12" is no note id and null is no count, while keys it does not know are ignored.
TEST(PushPayloads, ProcessDecodesEachKindAndRejectsWhatDoesNotFit) {
    const struct {
        const char *name;
        QVariantMap info;
        Outcome outcome;
        // Compared only when an event is expected, so rows that end in an exception leave it at
        // the default, which means nothing there.
        PushNotificationEvent::Case eventCase = PushNotificationEvent::Case::tasks;
    } cases[] = {
        {"title and summary",
         userInfo(R"({"aps":{"alert":"Done"},"notification_type":"GENERATED_TITLE_AND_SUMMARY","note_id":12,
                      "notification_id":3,"title":"T","summary":"S"})"),
         Outcome::event, PushNotificationEvent::Case::titleAndSummary},
        {"note id as text",
         userInfo(R"({"notification_type":"GENERATED_TITLE_AND_SUMMARY","note_id":"12","notification_id":3,
                      "title":"T","summary":"S"})"),
         Outcome::jsonError},
        {"transcription with keys of a newer backend",
         userInfo(R"({"notification_type":"GENERATED_TRANSCRIPTION","note_id":12,"notification_id":3,
                      "future":{"x":[1,2]}})"),
         Outcome::event, PushNotificationEvent::Case::transcription},
        {"transcription without notification id",
         userInfo(R"({"notification_type":"GENERATED_TRANSCRIPTION","note_id":12})"), Outcome::jsonError},
        {"crafts without optional keys",
         userInfo(R"({"notification_type":"GENERATED_AI_CRAFTS","note_id":12,"id":5,"text":"[]",
                      "created_at":"2026-01-02T10:00:00Z","updated_at":"later",
                      "craft_type_details":{"name":"Quiz","slug":"quiz"}})"),
         Outcome::event, PushNotificationEvent::Case::aiCrafts},
        {"crafts without type details",
         userInfo(R"({"notification_type":"GENERATED_AI_CRAFTS","note_id":12,"id":5,"text":"[]",
                      "created_at":"a","updated_at":"b"})"),
         Outcome::jsonError},
        {"crafts type details without slug",
         userInfo(R"({"notification_type":"GENERATED_AI_CRAFTS","note_id":12,"id":5,"text":"[]",
                      "created_at":"a","updated_at":"b","craft_type_details":{"name":"Quiz"}})"),
         Outcome::jsonError},
        {"tasks with an empty list",
         userInfo(
             R"({"notification_type":"GENERATED_TASKS","note_id":12,"user_task_ids":[],"tasks_count":0})"),
         Outcome::event, PushNotificationEvent::Case::tasks},
        {"tasks with a null count",
         userInfo(
             R"({"notification_type":"GENERATED_TASKS","note_id":12,"user_task_ids":[1],"tasks_count":null})"),
         Outcome::jsonError},
        {"kind in lower case", userInfo(R"({"notification_type":"generated_tasks"})"), Outcome::unknownType},
        {"no kind", userInfo(R"({"note_id":12})"), Outcome::missingType},
        {"kind not a text", userInfo(R"({"notification_type":4})"), Outcome::missingType},
        {"value JSON cannot hold",
         QVariantMap{{"notification_type", "GENERATED_TRANSCRIPTION"},
                     {"note_id", 12},
                     {"notification_id", 3},
                     {"raw", QByteArray("\x01", 1)}},
         Outcome::jsonError},
    };
    const PushNotificationProcessor processor;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        try {
            const PushNotificationEvent event = processor.process(c.info);
            // Reached only if process() returned. A row that expected an exception fails here,
            // which is how a payload accepted by mistake is noticed.
            ASSERT_EQ(c.outcome, Outcome::event);
            EXPECT_EQ(event.eventCase(), c.eventCase);
        } catch (const PushNotificationProcessingError &error) {
            // Whatever is not unknownType is taken for missingType. A further kind of error would
            // need its own branch here and its own outcome.
            EXPECT_EQ(c.outcome, error.kind() == PushNotificationProcessingError::Kind::unknownType
                                     ? Outcome::unknownType
                                     : Outcome::missingType);
            if (c.outcome == Outcome::unknownType) {
                // The error carries the text as it was received, neither trimmed nor turned to
                // upper case.
                EXPECT_EQ(error.foundType(), "generated_tasks");
            }
        } catch (const JsonError &) {
            // The row with raw bytes lands here although its required keys are complete: the whole
            // map has to be expressible as JSON, including a key no record reads.
            EXPECT_EQ(c.outcome, Outcome::jsonError);
        }
    }
}

TEST(PushPayloads, RecordsCarryTheirValuesAndWriteBackTheSameKeys) {
    const PushNotificationProcessor processor;
    const auto event = processor.process(
        userInfo(R"({"notification_type":"GENERATED_AI_CRAFTS","note_id":9007199254740993,"id":5,"text":"[]",
                     "created_at":"2026-01-02T10:00:00Z","updated_at":"later",
                     "craft_type_details":{"name":"Quiz","slug":"quiz"}})"));
    const auto *crafts = event.as<AICraftsNotificationPayload>();
    ASSERT_TRUE(crafts);
    EXPECT_EQ(crafts->notificationType, PushNotificationType::generatedAICrafts);
    // This is 2^53 + 1, the first whole number a double cannot hold. Had the id passed through a
    // double anywhere between the map and the record, it would arrive as 9007199254740992.
    EXPECT_EQ(crafts->noteId, 9007199254740993LL);
    // Dates in the record are plain text, so a value that is no date is kept and does not make the
    // payload fail.
    EXPECT_EQ(crafts->updatedAt, "later");
    EXPECT_EQ(crafts->craftTypeDetails.slug, "quiz");
    // A key that is left out gives an empty optional, not a default such as 0 or false.
    EXPECT_EQ(crafts->type, std::nullopt);
    EXPECT_EQ(crafts->notificationId, std::nullopt);
    EXPECT_EQ(crafts->isCraftApiRequired, std::nullopt);

    const QJsonObject written = crafts->toJson();
    EXPECT_EQ(written.value("notification_type").toString(), "GENERATED_AI_CRAFTS");
    // Unset optionals are omitted when writing. A null would not do, since contains() is true for
    // a key whose value is null.
    for (const char *absent : {"type", "notification_id", "is_craft_api_required"}) {
        EXPECT_FALSE(written.contains(QLatin1String(absent))) << absent;
    }
    // Closes the circle: the written object must read back as an equal record, so each key has to
    // be spelled alike in both directions.
    EXPECT_EQ(AICraftsNotificationPayload::fromJson(written), *crafts);

    const auto tasks = processor.process(userInfo(
        R"({"notification_type":"GENERATED_TASKS","note_id":12,"user_task_ids":[4,5],"tasks_count":2})"));
    ASSERT_TRUE(tasks.as<GeneratedTasksNotificationPayload>());
    // The list sits in parentheses because the macro would take the comma between 4 and 5 as the
    // end of an argument.
    EXPECT_EQ(tasks.as<GeneratedTasksNotificationPayload>()->userTaskIds, (QList<qint64>{4, 5}));

    // Turning a type into its text and back must give the same type. A new type has to be added to
    // this list by hand to be covered.
    for (const auto type :
         {PushNotificationType::generatedTitleAndSummary, PushNotificationType::generatedTranscription,
          PushNotificationType::generatedAICrafts, PushNotificationType::generatedTasks}) {
        EXPECT_EQ(PushNotificationTypes::fromRaw(PushNotificationTypes::raw(type)), type);
    }
    // The match is exact: one trailing blank is enough to make the kind unknown.
    EXPECT_EQ(PushNotificationTypes::fromRaw("GENERATED_TASKS "), std::nullopt);
}
