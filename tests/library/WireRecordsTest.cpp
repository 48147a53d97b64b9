/*
 * Checks the JSON records exchanged with the backend in both directions. Answers start as byte
 * literals, are wrapped by envelope() or page(), and pass through decodeResponseBody(); requests
 * are built as records, turned into objects with toJson() and compared with the expected JSON.
 * Failed decodes all carry the same error kind, so the test for them also reads the logged line,
 * which names the member at fault. The transcript text has its own round trip, since SegmentDTO
 * reads and writes it without an envelope.
 */
#include "backend/APIResponse.h"
#include "library/wire/CreateNoteRequest.h"
#include "library/wire/CreateTaskDTO.h"
#include "library/wire/CreateTaskRequest.h"
#include "library/wire/DeleteNoteRequest.h"
#include "library/wire/DeleteNoteResponseData.h"
#include "library/wire/DeleteTaskRequest.h"
#include "library/wire/FetchNotesResponse.h"
#include "library/wire/MediaDataDTO.h"
#include "library/wire/NoteDTO.h"
#include "library/wire/NoteDetailsData.h"
#include "library/wire/NoteDetailsRequest.h"
#include "library/wire/PublishData.h"
#include "library/wire/PublishRequest.h"
#include "library/wire/RegenerateNoteRequest.h"
#include "library/wire/RestoreNoteRequest.h"
#include "library/wire/UnpublishRequest.h"
#include "library/wire/UpdateNoteRequest.h"
#include "library/wire/UpdateTaskRequest.h"
#include "platform/core/Log.h"

#include <QJsonDocument>
#include <functional>
#include <gtest/gtest.h>

namespace {

// The answer `data` wrapped in the usual envelope.
QByteArray envelope(const QByteArray &data) {
    // `data` is inserted as raw JSON and has to be valid by itself: "{}" gives an empty record,
    // "null" an answer without data.
    return R"({"status_code":200,"success":true,"message":"ok","errors":[],"data":)" + data + "}";
}

// Decodes a whole answer body as the backend client does.
template <typename T> APIResponse<T> decodeEnvelope(const QByteArray &body) {
    // T needs a static fromJson, which the envelope's decoder applies to the `data` member.
    return decodeResponseBody<APIResponse<T>>(body, APIResponse<T>::decoder(&T::fromJson));
}

// Library pages have an answer type of their own. Its `data` is required, so null is an error
// here, whereas in an APIResponse null data reads as absent.
FetchNotesResponse decodePage(const QByteArray &body) {
    return decodeResponseBody<FetchNotesResponse>(body, &FetchNotesResponse::fromJson);
}

template <typename T> QJsonObject written(const T &record) {
    return record.toJson();
}

// Text that is not a JSON object gives an empty object and no error, so a typing mistake in an
// expected body shows up as a failed comparison.
QJsonObject object(const QByteArray &json) {
    return QJsonDocument::fromJson(json).object();
}

const QByteArray note = R"({"id":7,"title":"Standup","text":"Notes"})";
// The dates are single letters, which works because decoding keeps them as text and does not parse
// them.
const QByteArray task = R"({"id":3,"title":"Call","status":"PENDING","createdAt":"c","updatedAt":"u"})";

// One note of a library page with every required member; `extra` is spliced
// in after them (a later duplicate key wins).
QByteArray pageNote(const QByteArray &extra = {}) {
    // `extra` has to begin with its own comma, as in `,"id":2`, because it follows directly after
    // the last required member.
    return R"({"id":1,"status":"COMPLETED","createdAt":"2026-01-02T09:05:03Z",)"
           R"("updatedAt":"2026-01-02T09:05:03.123Z","isPinned":false,"isLocked":false,"noteType":"AUDIO")" +
           extra + "}";
}

// A `meta` that is given replaces the default paging object as a whole, so it must bring all the
// members the case needs. The answer has no `errors` key, which a page has to accept.
QByteArray page(const QList<QByteArray> &notes, const QByteArray &meta = {}) {
    QByteArray items = "[";
    for (qsizetype i = 0; i < notes.size(); ++i) {
        // The comma goes before all items but the first, so an empty list gives "[]".
        items += (i ? "," : "") + notes[i];
    }
    items += "]";
    const QByteArray paging =
        meta.isEmpty() ? QByteArray(R"({"total_count":1,"current_page":1,"totalPages":1})") : meta;
    return R"({"status_code":200,"success":true,"message":"ok","data":{"items":)" + items + R"(,"meta":)" +
           paging + "}}";
}

} // namespace

// One bad member, however deep, must fail the answer as a whole instead of giving a record with a
// gap. The cases cover required members that are absent or null and values of the wrong type, at
// the top level and inside lists.
TEST(WireRecords, AnswersThatFailAsAWhole) {
    struct Case {
        const char *name;
        std::function<void()> decode;
        // Only a fragment of the logged line is compared, so a case may leave out the outer part
        // of the path, as "tag.color: missing" does for a note inside a page.
        QString failingMember; // as the decoding error names it
    };
    const QList<Case> cases = {
        {"note without text", [] { decodeEnvelope<NoteDTO>(envelope(R"({"id":7,"title":"Standup"})")); },
         QStringLiteral("text: missing")},
        {"note with a text tag id",
         [] { decodeEnvelope<NoteDTO>(envelope(R"({"id":7,"title":"T","text":"x","tagId":"5"})")); },
         QStringLiteral("tagId: expected")},
        {"note id not whole",
         [] { decodeEnvelope<NoteDTO>(envelope(R"({"id":7.5,"title":"T","text":"x"})")); },
         QStringLiteral("id: expected an integer")},
        {"deleted note data without note_id", [] { decodeEnvelope<DeleteNoteResponseData>(envelope("{}")); },
         QStringLiteral("note_id: missing")},
        {"upload without createdAt",
         [] {
             // The other members are all given, so `createdAt` alone can cause the failure.
             decodeEnvelope<MediaDataDTO>(envelope(
                 R"({"id":1,"fileName":"a.pdf","fileUrl":"u","mimeType":"application/pdf","fileSize":9})"));
         },
         QStringLiteral("createdAt: missing")},
        {"details minutes not whole",
         [] { decodeEnvelope<NoteDetailsData>(envelope(R"({"transcriptionMinutesUsed":2.5})")); },
         QStringLiteral("transcriptionMinutesUsed: expected")},
        {"details segment with text words",
         [] { decodeEnvelope<NoteDetailsData>(envelope(R"({"segments":[{"words":"none"}]})")); },
         QStringLiteral("segments[0].words: expected")},
        {"details word with a text start",
         [] {
             // The first segment and its second neighbour's first word are valid, so the expected
             // path shows that the indexes count from zero and point at the failing element:
             // segments[1].words[1].start.
             decodeEnvelope<NoteDetailsData>(
                 envelope(R"({"segments":[{"text":"a"},{"words":[{"start":1},{"start":"2"}]}]})"));
         },
         QStringLiteral("segments[1].words[1].start: expected")},
        {"publish data without isPasswordProtected",
         [] { decodeEnvelope<PublishData>(envelope(R"({"isPublished":true})")); },
         QStringLiteral("isPasswordProtected: missing")},
        {"task data without id", [] { decodeEnvelope<CreateTaskDTO>(envelope(R"({"title":"Call"})")); },
         QStringLiteral("id: missing")},
        {"page with null data",
         [] { decodePage(R"({"status_code":200,"success":true,"message":"ok","data":null})"); },
         QStringLiteral("data: missing")},
        {"page count under another key",
         [] { decodePage(page({pageNote()}, R"({"total_count":1,"current_page":1,"total_pages":1})")); },
         QStringLiteral("totalPages: missing")},
        {"one note without noteType",
         [] {
             // Written out by hand because pageNote() always includes `noteType`. The valid note
             // before it shows that one bad item fails the page and is named by its index.
             decodePage(page({pageNote(), R"({"id":2,"status":"s","createdAt":"c","updatedAt":"u",)"
                                          R"("isPinned":false,"isLocked":false})"}));
         },
         QStringLiteral("items[1].noteType: missing")},
        {"one note with null isPinned",
         [] {
             // The second `isPinned` overrides the false that pageNote() has already written. A
             // required member that is null is reported in the same way as one that is absent.
             decodePage(page({pageNote(), pageNote(R"(,"isPinned":null)")}));
         },
         QStringLiteral("items[1].isPinned: missing")},
        {"tag without color", [] { decodePage(page({pageNote(R"(,"tag":{"id":1,"name":"Work"})")})); },
         QStringLiteral("tag.color: missing")},
        {"recording without recordingUrl",
         [] {
             // The recording is read from the snake_case key `recording_details`, and the logged
             // path uses that key as well.
             decodePage(page(
                 {pageNote(R"(,"recording_details":{"id":1,"mimeType":"audio/mp4",)"
                           R"("durationInSeconds":61,"type":"AUDIO","createdAt":"c","updatedAt":"u"})")}));
         },
         QStringLiteral("recording_details.recordingUrl: missing")},
        {"study item without craftTypeId",
         [] {
             decodePage(
                 page({pageNote(R"(,"userCrafts":[{"id":1,"text":"q","createdAt":"c","updatedAt":"u"}])")}));
         },
         QStringLiteral("userCrafts[0].craftTypeId: missing")},
        {"task of a page without status",
         [] {
             // A task inside a library page needs a status. The tasks in a details answer do not,
             // as NoteDetailsReadOnlyTheirOwnKeys shows.
             decodePage(
                 page({pageNote(R"(,"tasks":[{"id":3,"title":"Call","createdAt":"c","updatedAt":"u"}])")}));
         },
         QStringLiteral("tasks[0].status: missing")},
        {"attachment with fractional size",
         [] {
             // Sizes are whole numbers: 1.5 is refused and not rounded.
             decodePage(page({pageNote(R"(,"attachments":[{"id":1,"fileUrl":"u","mimeType":"m",)"
                                       R"("fileSize":1.5,"fileName":"f"}])")}));
         },
         QStringLiteral("attachments[0].fileSize: expected")},
        {"errors not a list",
         [] {
             // Built by hand because envelope() always writes `errors` as a list. The note inside
             // is complete, which leaves `errors` as the sole cause.
             decodeEnvelope<NoteDTO>(
                 R"({"status_code":200,"success":true,"message":"ok","errors":"no","data":)" + note + "}");
         },
         QStringLiteral("errors: expected")},
    };
    QString logged;
    // The sink keeps just the latest line and refers to the local `logged`. It has to be removed
    // before that string goes out of scope, which is why the loop uses checks that do not return
    // early.
    Log::setSink([&](const QString &line) { logged = line; });
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        try {
            c.decode();
            // Reached when the decode did not throw. The failure is not fatal, so the remaining
            // cases still run and the sink is reset afterwards.
            ADD_FAILURE() << "decoded";
        } catch (const APIError &error) {
            EXPECT_EQ(error.kind(), APIError::Kind::decodingError);
        }
        EXPECT_TRUE(logged.contains(c.failingMember)) << qPrintable(logged);
    }
    // Drops the lambda before the string it refers to is destroyed; a later log line would
    // otherwise write to a dead object.
    Log::setSink({});
}

// A null `summary` and a `language` that is not there both read as absent, an unknown member is
// ignored at any depth, and an empty `text` counts as present although the member is required.
TEST(WireRecords, NoteAnswersReadMissingAndNullAsAbsent) {
    const auto answer = decodeEnvelope<NoteDTO>(envelope(
        R"({"id":7,"title":"Standup","text":"","summary":null,"transcriptionMinutesUsed":12,"tagId":5,)"
        R"("isPinned":true,"createdAt":"2026-01-02T09:05:03.123456Z","unknown":{"deep":[1]}})"));
    ASSERT_TRUE(answer.data);
    const NoteDTO &dto = *answer.data;
    EXPECT_EQ(dto.id, 7);
    EXPECT_EQ(dto.text, QString());
    EXPECT_FALSE(dto.summary);
    EXPECT_FALSE(dto.language);
    // The minutes are a double here, so the whole number 12 reads as 12.0. In a details answer
    // they are an integer and 2.5 is refused.
    EXPECT_EQ(dto.transcriptionMinutesUsed, std::optional<double>(12.0));
    EXPECT_EQ(dto.tagId, std::optional<qint64>(5));
    EXPECT_EQ(dto.isPinned, std::optional<bool>(true));
    EXPECT_FALSE(dto.isLocked);
    EXPECT_EQ(dto.createdAt, QStringLiteral("2026-01-02T09:05:03.123456Z")); // the backend's text, untouched

    // Null data is an absent record, while the "{}" in the failure table is a record that lacks
    // its `note_id`.
    EXPECT_FALSE(decodeEnvelope<DeleteNoteResponseData>(envelope("null")).data);
    EXPECT_EQ(decodeEnvelope<DeleteNoteResponseData>(envelope(R"({"note_id":9})")).data->noteId, 9);
}

// All members of a details answer are optional, so "{}" gives the same record as a
// default-constructed one.
TEST(WireRecords, NoteDetailsReadOnlyTheirOwnKeys) {
    const auto empty = decodeEnvelope<NoteDetailsData>(envelope("{}"));
    ASSERT_TRUE(empty.data);
    EXPECT_EQ(*empty.data, NoteDetailsData{});

    // Holds the recording under both spellings: the snake_case key must win and the camelCase one
    // must be ignored. The tag has no color, which a library page would refuse.
    const auto details = decodeEnvelope<NoteDetailsData>(envelope(
        R"({"id":7,"transcriptionMinutesUsed":3,"recording_details":{"durationInSeconds":61,"recordingUrl":"r"},)"
        R"("recordingDetails":{"recordingUrl":"ignored"},"tag":{"id":2,"name":"Work"},)"
        R"("tasks":[{"id":3,"title":"Call"}],"userNotesCreations":[{"id":4,"creationType":{"slug":"quiz"}}],)"
        R"("segments":[{"segmentIndex":0,"speakerLabel":"A","words":[{"start":120,"end":480,"confidence":0.9}]}]})"));
    const NoteDetailsData &data = *details.data;
    EXPECT_EQ(data.transcriptionMinutesUsed, std::optional<qint64>(3));
    ASSERT_TRUE(data.recordingDetails);
    EXPECT_EQ(data.recordingDetails->recordingUrl, QStringLiteral("r"));
    EXPECT_EQ(data.recordingDetails->durationInSeconds, std::optional<qint64>(61));
    EXPECT_FALSE(data.tag->color);
    // value(0) gives a default-constructed element if the list is empty, so a lost task shows up
    // as a wrong title and not as an access out of range.
    EXPECT_EQ(data.tasks->value(0).title, QStringLiteral("Call"));
    EXPECT_EQ(data.userNotesCreations->value(0).creationType->slug, QStringLiteral("quiz"));
    // Times and confidence are given without a text, so the word has to decode with its text
    // absent.
    const WordDTO word = data.segments->value(0).words->value(0);
    EXPECT_EQ(word.start, std::optional<qint64>(120));
    EXPECT_EQ(word.end, std::optional<qint64>(480));
    EXPECT_FALSE(word.text);
}

// A transcript goes from text to segments and back to text. Absent members must be left out of the
// written text and the segments must compare equal after a second reading.
TEST(WireRecords, StoredTranscriptReadsBackEqual) {
    const auto segments = SegmentDTO::fromTranscriptJson(QStringLiteral(
        R"([{"id":1,"startTime":"00:00:01.5","text":"Hallo, grüß dich","words":null},)"
        R"({"speakerLabel":"B","words":[{"start":120,"end":480,"text":"ok","confidence":1}]}])"));
    ASSERT_EQ(segments.size(), 2);
    EXPECT_FALSE(segments[0].words);
    EXPECT_FALSE(segments[0].speakerLabel);

    const QString stored = SegmentDTO::transcriptJson(segments);
    const QJsonArray array = QJsonDocument::fromJson(stored.toUtf8()).array();
    // The input had `"words":null`, but the written object has no `words` key at all: null and
    // absent become the same on reading, and absent members are not written.
    EXPECT_EQ(array[0].toObject(), object(R"({"id":1,"startTime":"00:00:01.5","text":"Hallo, grüß dich"})"));
    EXPECT_EQ(array[1].toObject()[QStringLiteral("words")].toArray()[0].toObject(),
              object(R"({"start":120,"end":480,"text":"ok","confidence":1})"));
    EXPECT_EQ(SegmentDTO::fromTranscriptJson(stored), segments);

    // No segments are written as "[]" and not as an empty text, which keeps the result readable by
    // fromTranscriptJson().
    EXPECT_EQ(SegmentDTO::transcriptJson({}), QStringLiteral("[]"));
    EXPECT_TRUE(SegmentDTO::fromTranscriptJson(QStringLiteral("[]")).isEmpty());
    // Without the backend client in between, a bad member surfaces as a JsonError and not as an
    // APIError.
    EXPECT_THROW(SegmentDTO::fromTranscriptJson(QStringLiteral(R"([{"words":[{"start":"1"}]}])")), JsonError);
}

TEST(WireRecords, LibraryPagesReadTheirPagingAndNotes) {
    // The second note is pageNote() with its id overridden to 2 and one task added. In the first,
    // `recordingDetails` holds an id of the wrong type, so reading that key by mistake would fail
    // the whole page.
    const FetchNotesResponse response = decodePage(page(
        {pageNote(R"(,"transcriptionMinutesUsed":2.5,"tag":null,"recordingDetails":{"id":"ignored"},)"
                  R"("userCrafts":[{"id":1,"text":"q","createdAt":"c","updatedAt":"u","craftTypeId":4}],)"
                  R"("sourceOfDelete":"THRASH","visits":3)"),
         pageNote(R"(,"id":2,"tasks":[)" + task + "]")},
        R"({"total_count":2,"current_page":1,"totalPages":1,"previous_page":null})"));
    EXPECT_FALSE(response.errors);
    EXPECT_EQ(response.data.meta.totalPages, 1);
    // `previous_page` was null and a next page was not given at all; both have to read as absent.
    EXPECT_FALSE(response.data.meta.previousPage);
    EXPECT_FALSE(response.data.meta.nextPage);
    ASSERT_EQ(response.data.items.size(), 2);
    const FetchNoteDTO &first = response.data.items[0];
    EXPECT_EQ(first.transcriptionMinutesUsed, std::optional<double>(2.5));
    EXPECT_FALSE(first.tag);
    // On a page, too, the recording comes from `recording_details` alone.
    EXPECT_FALSE(first.recordingDetails);
    // The study item carries just a craft type id, so its full craft type stays absent; the id is
    // the required part.
    EXPECT_FALSE(first.userCrafts->value(0).craftType);
    EXPECT_EQ(first.sourceOfDelete, QStringLiteral("THRASH"));
    EXPECT_EQ(response.data.items[1].tasks->value(0).status, QStringLiteral("PENDING"));
}

// Absent optional members must not appear in a request at all, not even as null, while plain
// members such as an empty text or a false flag are always written.
TEST(WireRecords, RequestsLeaveAbsentMembersOut) {
    UpdateNoteRequest update{.noteId = 4, .title = QStringLiteral("T"), .text = QStringLiteral("x")};
    UpdateNoteRequest updateWithEmptyMedia = update;
    // A list that is set but empty differs from one that is not set: the first is sent as
    // `"media_file_ids":[]`, the second leaves the key out.
    updateWithEmptyMedia.mediaFileIds = QList<qint64>{};
    // Copied from `update`, not from the variant with empty media, so that it differs from the
    // base by just the three members set below.
    UpdateNoteRequest updateWithMedia = update;
    updateWithMedia.tagId = 2;
    updateWithMedia.isPinned = true;
    updateWithMedia.mediaFileIds = QList<qint64>{10, 11};
    CreateTaskRequest createTask{
        .title = QStringLiteral("Call"), .noteId = 4, .repeatRate = QStringLiteral("none")};
    CreateTaskRequest createTaskWithReminder = createTask;
    createTaskWithReminder.reminderDateTime = QStringLiteral("2026-01-02T09:05:03Z");

    struct Case {
        const char *name;
        // Filled when the table is built, so the loop compares finished objects.
        QJsonObject written;
        QByteArray expected;
    };
    // Spelling is part of the check: note requests use snake_case keys and publishing and task
    // requests camelCase. The regenerate type is sent as an upper-case word, so
    // RegenerateType::summary becomes "SUMMARY".
    const QList<Case> cases = {
        {"new note, empty text, no tag", written(CreateNoteRequest{.title = QStringLiteral("T")}),
         R"({"title":"T","text":"","is_pinned":false,"is_locked":false})"},
        {"new note with tag",
         written(CreateNoteRequest{.title = QStringLiteral("T"), .tagId = 3, .isLocked = true}),
         R"({"title":"T","text":"","tag_id":3,"is_pinned":false,"is_locked":true})"},
        {"update without media", written(update),
         R"({"note_id":4,"title":"T","text":"x","is_pinned":false,"is_locked":false})"},
        {"update with empty media", written(updateWithEmptyMedia),
         R"({"note_id":4,"title":"T","text":"x","is_pinned":false,"is_locked":false,"media_file_ids":[]})"},
        {"update with tag and media", written(updateWithMedia),
         R"({"note_id":4,"title":"T","text":"x","tag_id":2,"is_pinned":true,"is_locked":false,"media_file_ids":[10,11]})"},
        {"restore", written(RestoreNoteRequest{.noteId = 4, .restoreFromTrash = true}),
         R"({"note_id":4,"restore_from_trash":true})"},
        {"delete for good", written(DeleteNoteRequest{.noteId = 4, .deleteType = 2}),
         R"({"note_id":4,"delete_type":2})"},
        {"regenerate summary",
         written(RegenerateNoteRequest{.noteId = 42, .regenerateType = RegenerateType::summary}),
         R"({"note_id":42,"regenerate_type":"SUMMARY"})"},
        {"regenerate title",
         written(RegenerateNoteRequest{.noteId = 42, .regenerateType = RegenerateType::title}),
         R"({"note_id":42,"regenerate_type":"TITLE"})"},
        {"details", written(NoteDetailsRequest{.noteId = 4}), R"({"note_id":4})"},
        {"publish without password or expiry", written(PublishRequest{.id = 4}),
         R"({"id":4,"burnAfterRead":false})"},
        {"publish with password and expiry",
         written(PublishRequest{.id = 4,
                                .password = QStringLiteral("pw"),
                                .expiresAt = QStringLiteral("2026-02-01T00:00:00Z"),
                                .burnAfterRead = true}),
         R"({"id":4,"password":"pw","expiresAt":"2026-02-01T00:00:00Z","burnAfterRead":true})"},
        {"unpublish", written(UnpublishRequest{.id = 4}), R"({"id":4})"},
        {"new task without reminder", written(createTask),
         R"({"title":"Call","noteId":4,"description":"","repeatRate":"none"})"},
        {"new task with reminder", written(createTaskWithReminder),
         R"({"title":"Call","noteId":4,"description":"","reminderDateTime":"2026-01-02T09:05:03Z","repeatRate":"none"})"},
        {"task update without status or reminder",
         written(UpdateTaskRequest{
             .id = 8, .title = QStringLiteral("Call"), .noteId = 4, .repeatRate = QStringLiteral("daily")}),
         R"({"id":8,"title":"Call","noteId":4,"description":"","repeatRate":"daily"})"},
        {"task update with status",
         written(UpdateTaskRequest{.id = 8,
                                   .title = QStringLiteral("Call"),
                                   .noteId = 4,
                                   .repeatRate = QStringLiteral("daily"),
                                   .status = QStringLiteral("COMPLETED")}),
         R"({"id":8,"title":"Call","noteId":4,"description":"","repeatRate":"daily","status":"COMPLETED"})"},
        {"delete task", written(DeleteTaskRequest{.id = 8}), R"({"id":8})"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Objects are compared by content, so key order does not matter, but an extra key fails
        // the case even if its value is null. The compact text is printed on failure.
        EXPECT_EQ(c.written, object(c.expected)) << Json::compact(c.written).constData();
    }
}

TEST(WireRecords, PublishAndTaskAnswersKeepOnlyWhatCame) {
    const auto publish = decodeEnvelope<PublishData>(envelope(
        R"({"isPublished":true,"isPasswordProtected":false,"visitsCount":null,"publishedUrl":"https://x/p/1"})"));
    // Comparing the whole record checks the silent members as well: the null `visitsCount` reads
    // as absent, and the false `isPasswordProtected` equals the default that the expected record
    // leaves unsaid.
    EXPECT_EQ(*publish.data,
              (PublishData{.isPublished = true, .publishedUrl = QStringLiteral("https://x/p/1")}));
    EXPECT_FALSE(decodeEnvelope<PublishData>(envelope("null")).data);

    // An id alone makes a valid created task; all its other members must stay at their defaults.
    const auto created = decodeEnvelope<CreateTaskDTO>(envelope(R"({"id":12})"));
    EXPECT_EQ(*created.data, CreateTaskDTO{.id = 12});
}
