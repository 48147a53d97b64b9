/*
 * Drives the note, details, publishing and task repositories against a local HTTP server and
 * checks both directions of the exchange. One table pins the method, path and JSON body of the
 * requests, a second pins the error and the sync stamp that follow an answer, and a last test
 * looks at the decoded values handed back. In the tables a case carries a lambda that makes the
 * call; the loop scripts the server's answer first, then runs the lambda and inspects what was
 * recorded.
 */
#include "RepositoryFixture.h"

#include "platform/json/Rfc3339.h"

#include <functional>

namespace {

// Answers spell the flag `isPinned`, while the request bodies below send `is_pinned`.
const QByteArray noteData = R"({"id":5,"title":"Standup","text":"Notes","isPinned":true})";
// An id alone is enough for the created task to decode.
const QByteArray taskData = R"({"id":12})";
// Both flags are needed: an answer without `isPasswordProtected` fails to decode, as a case
// further down shows.
const QByteArray publishData = R"({"isPublished":true,"isPasswordProtected":false})";

} // namespace

using Repositories = RepositoryFixture;

TEST_F(Repositories, SendEachRecordAsTheJsonBodyOfItsRequest) {
    // `path` leaves out the "/api/v1/" prefix, `answerData` is spliced into the answer's `data` as
    // raw JSON, and `body` is compared as a parsed object, so its key order is free. The lambdas
    // capture by reference and must not outlive the test body.
    struct Case {
        const char *name;
        std::function<void()> call;
        QByteArray method;
        QString path;
        QByteArray answerData;
        QByteArray body;
    };
    // Note requests use snake_case keys, while publishing and task requests use camelCase. The
    // answers have to suit the call as well, because runSync would throw on one that cannot be
    // decoded and end the test before its request is inspected.
    const QList<Case> cases = {
        {"create note", [&] { runSync(notes.createNote({.title = QStringLiteral("Standup")})); }, "POST",
         QStringLiteral("notes"), noteData,
         R"({"title":"Standup","text":"","is_pinned":false,"is_locked":false})"},
        {"trash note", [&] { runSync(notes.deleteNote(5, 1)); }, "DELETE", QStringLiteral("notes"),
         R"({"note_id":5})", R"({"note_id":5,"delete_type":1})"},
        {"delete note for good", [&] { runSync(notes.deleteNote(5, 2)); }, "DELETE", QStringLiteral("notes"),
         "null", R"({"note_id":5,"delete_type":2})"},
        {"restore note", [&] { runSync(notes.restoreNote(5)); }, "PUT", QStringLiteral("notes/update"),
         noteData, R"({"note_id":5,"restore_from_trash":true})"},
        {"regenerate summary", [&] { runSync(notes.regenerateNote(42, RegenerateType::summary)); }, "POST",
         QStringLiteral("notes/regenerate"), R"({"message":"queued"})",
         R"({"note_id":42,"regenerate_type":"SUMMARY"})"},
        {"fetch details", [&] { runSync(details.fetchNoteDetails(5)); }, "POST",
         QStringLiteral("notes/get-details"), "{}", R"({"note_id":5})"},
        {"update note",
         [&] {
             // An empty media list is given here on purpose: it must be sent as
             // `"media_file_ids":[]`, whereas a list that is not set leaves the key out.
             runSync(details.updateNote({.noteId = 5,
                                         .title = QStringLiteral("T"),
                                         .text = QStringLiteral("x"),
                                         .isLocked = true,
                                         .mediaFileIds = QList<qint64>{}}));
         },
         "PUT", QStringLiteral("notes/update"), noteData,
         R"({"note_id":5,"title":"T","text":"x","is_pinned":false,"is_locked":true,"media_file_ids":[]})"},
        {"publish", [&] { runSync(publishing.publish({.id = 5, .burnAfterRead = true})); }, "POST",
         QStringLiteral("notes/publish"), publishData, R"({"id":5,"burnAfterRead":true})"},
        {"unpublish", [&] { runSync(publishing.unpublish(5)); }, "DELETE", QStringLiteral("notes/unpublish"),
         publishData, R"({"id":5})"},
        {"create task",
         [&] {
             runSync(tasks.createTask({.title = QStringLiteral("Call"),
                                       .noteId = 5,
                                       .reminderDateTime = QStringLiteral("2026-01-02T09:00:00Z"),
                                       .repeatRate = QStringLiteral("weekly")}));
         },
         "POST", QStringLiteral("tasks"), taskData,
         R"({"title":"Call","noteId":5,"description":"","reminderDateTime":"2026-01-02T09:00:00Z","repeatRate":"weekly"})"},
        {"update task without status or reminder",
         [&] {
             // Status and reminder are not set and so must be absent from the body, but the
             // description, also not set, is still sent as an empty text.
             runSync(tasks.updateTask({.id = 12,
                                       .title = QStringLiteral("Call"),
                                       .noteId = 5,
                                       .repeatRate = QStringLiteral("none")}));
         },
         "PUT", QStringLiteral("tasks"), taskData,
         R"({"id":12,"title":"Call","noteId":5,"description":"","repeatRate":"none"})"},
        {"delete task", [&] { runSync(tasks.deleteTask({.id = 12})); }, "DELETE", QStringLiteral("tasks"),
         "null", R"({"id":12})"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = QStringLiteral("/api/v1/") + c.path;
        // Forgets the requests of earlier cases, so that the count of one below covers this call
        // alone.
        server.clearRequests();
        // Several cases share a method and path, such as the two DELETE calls on `notes`, so the
        // answer is set again right before the call.
        server.route(c.method, path, answer(true, c.answerData));
        c.call();
        // Fatal on purpose: with no recorded request, first() on the next line would have nothing
        // to return.
        ASSERT_EQ(server.requests().size(), 1);
        const RecordedRequest sent = server.requests().first();
        EXPECT_EQ(sent.method, c.method);
        EXPECT_EQ(sent.target, path.toUtf8()); // no query
        EXPECT_EQ(sent.header("content-type"), "application/json");
        EXPECT_EQ(bodyOf(sent), object(c.body)) << sent.body.constData();
    }
}

// For note and task changes the table ties the stamp to the server's acceptance, not to a usable
// answer: a create accepted without the note throws a decodingError and is stamped all the same.
// The exception is a task delete whose returned task cannot be decoded, which throws and leaves
// the stamp alone. Fetching details and publishing never stamp.
TEST_F(Repositories, FinishEachChangeByItsAnswer) {
    using Kind = APIError::Kind;
    struct Case {
        const char *name;
        std::function<void()> call;
        QByteArray method;
        QString path;
        ScriptedResponse response;
        // Empty when the call has to return normally.
        std::optional<Kind> error;
        // True when the stamp must hold this case's clock time, false when it must still read
        // "previous".
        bool stamped;
    };
    // A refusal, meaning status 200 with `success` false, surfaces in three ways. Create, update
    // and regenerate throw a decodingError even if the data is complete; delete and restore throw
    // a serverError; fetching details and publishing return the refused answer to the caller. By
    // HTTP status, 500 gives a serverError and 422 a responseError.
    const QList<Case> cases = {
        {"created", [&] { runSync(notes.createNote({})); }, "POST", QStringLiteral("notes"),
         answer(true, noteData), std::nullopt, true},
        {"create accepted without the note", [&] { runSync(notes.createNote({})); }, "POST",
         QStringLiteral("notes"), answer(true), Kind::decodingError, true},
        {"create refused", [&] { runSync(notes.createNote({})); }, "POST", QStringLiteral("notes"),
         answer(false, noteData), Kind::decodingError, false},
        {"update refused with a complete note", [&] { runSync(details.updateNote({})); }, "PUT",
         QStringLiteral("notes/update"), answer(false, noteData), Kind::decodingError, false},
        {"updated", [&] { runSync(details.updateNote({})); }, "PUT", QStringLiteral("notes/update"),
         answer(true, noteData), std::nullopt, true},
        {"regenerate accepted without data", [&] { runSync(notes.regenerateNote(1, RegenerateType::title)); },
         "POST", QStringLiteral("notes/regenerate"), answer(true), Kind::decodingError, true},
        {"regenerate refused", [&] { runSync(notes.regenerateNote(1, RegenerateType::title)); }, "POST",
         QStringLiteral("notes/regenerate"), answer(false, R"({"message":"no"})"), Kind::decodingError,
         false},
        {"delete refused", [&] { runSync(notes.deleteNote(1, 1)); }, "DELETE", QStringLiteral("notes"),
         answer(false, R"({"note_id":1})"), Kind::serverError, false},
        {"deleted with null data", [&] { runSync(notes.deleteNote(1, 2)); }, "DELETE",
         QStringLiteral("notes"), answer(true), std::nullopt, true},
        {"restored without data", [&] { runSync(notes.restoreNote(1)); }, "PUT",
         QStringLiteral("notes/update"),
         ScriptedResponse::json(200, R"({"status_code":200,"success":true,"message":"ok","errors":[]})"),
         std::nullopt, true},
        {"restore refused", [&] { runSync(notes.restoreNote(1)); }, "PUT", QStringLiteral("notes/update"),
         answer(false, noteData), Kind::serverError, false},
        {"details refused, passed back", [&] { runSync(details.fetchNoteDetails(1)); }, "POST",
         QStringLiteral("notes/get-details"), answer(false), std::nullopt, false},
        {"details delivered, never stamped", [&] { runSync(details.fetchNoteDetails(1)); }, "POST",
         QStringLiteral("notes/get-details"), answer(true, "{}"), std::nullopt, false},
        {"publish refused, passed back", [&] { runSync(publishing.publish({})); }, "POST",
         QStringLiteral("notes/publish"), answer(false), std::nullopt, false},
        {"publish data without isPasswordProtected", [&] { runSync(publishing.publish({})); }, "POST",
         QStringLiteral("notes/publish"), answer(true, R"({"isPublished":true})"), Kind::decodingError,
         false},
        {"task created", [&] { runSync(tasks.createTask({})); }, "POST", QStringLiteral("tasks"),
         answer(true, taskData), std::nullopt, true},
        {"task create refused", [&] { runSync(tasks.createTask({})); }, "POST", QStringLiteral("tasks"),
         answer(false, taskData), Kind::decodingError, false},
        {"task update accepted without data", [&] { runSync(tasks.updateTask({})); }, "PUT",
         QStringLiteral("tasks"), answer(true), Kind::decodingError, true},
        // A refused delete must not look like success: the caller keeps the task.
        {"task delete refused", [&] { runSync(tasks.deleteTask({})); }, "DELETE", QStringLiteral("tasks"),
         answer(false, taskData), Kind::serverError, false},
        {"task deleted", [&] { runSync(tasks.deleteTask({})); }, "DELETE", QStringLiteral("tasks"),
         answer(true), std::nullopt, true},
        {"task delete with a bad task", [&] { runSync(tasks.deleteTask({})); }, "DELETE",
         QStringLiteral("tasks"), answer(true, R"({"title":"no id"})"), Kind::decodingError, false},
        {"server failure", [&] { runSync(notes.createNote({})); }, "POST", QStringLiteral("notes"),
         ScriptedResponse::json(500, noteData), Kind::serverError, false},
        {"server failure on delete", [&] { runSync(tasks.deleteTask({})); }, "DELETE",
         QStringLiteral("tasks"), ScriptedResponse::json(500, "{}"), Kind::serverError, false},
        {"refused by status", [&] { runSync(details.updateNote({})); }, "PUT", QStringLiteral("notes/update"),
         ScriptedResponse::json(422, R"({"message":"bad"})"), Kind::responseError, false},
    };
    // Gives every case its own millisecond, so a stamp written by one case cannot pass for that of
    // another. It feeds the millisecond field of QTime, so the table has to stay below 1000 cases.
    int step = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The store is shared by all cases. Resetting the key to a text that is no date tells an
        // untouched stamp from a freshly written one.
        stamps.set(stampKey, QStringLiteral("previous"));
        clock.setNow(QDateTime(QDate(2026, 3, 14), QTime(9, 26, 53, ++step), Qt::UTC));
        server.route(c.method, QStringLiteral("/api/v1/") + c.path, c.response);
        std::optional<Kind> error;
        // An APIError is an expected outcome here and is reduced to its kind; an exception of
        // another type leaves the loop and fails the test.
        try {
            c.call();
        } catch (const APIError &thrown) {
            error = thrown.kind();
        }
        EXPECT_EQ(error, c.error);
        // The step is padded to three digits to match the clock: the seventh case expects
        // "2026-03-14T09:26:53.007Z".
        EXPECT_EQ(stamps.string(stampKey),
                  c.stamped ? QStringLiteral("2026-03-14T09:26:53.%1Z").arg(step, 3, 10, QLatin1Char('0'))
                            : QStringLiteral("previous"));
    }
}

// Covers what the callers receive. Creating a note or a task gives the bare record, while fetching
// details, publishing and unpublishing give the whole answer, so the caller can read `success` and
// `message` itself.
TEST_F(Repositories, AnswerWhatTheBackendReturned) {
    server.route("POST", QStringLiteral("/api/v1/notes"), answer(true, noteData));
    const NoteDTO created = runSync(notes.createNote({.title = QStringLiteral("Standup")}));
    EXPECT_EQ(created.id, 5);
    EXPECT_EQ(created.isPinned, std::optional<bool>(true));

    // The refusal must arrive as a value with the server's message intact, not as an exception.
    server.route("POST", QStringLiteral("/api/v1/notes/get-details"), answer(false, "null", "not yet"));
    const auto refused = runSync(details.fetchNoteDetails(5));
    EXPECT_FALSE(refused.success);
    EXPECT_EQ(refused.message, QStringLiteral("not yet"));
    EXPECT_FALSE(refused.data);

    // The data of a refused answer is still decoded: `success` is false while `isPublished` reads
    // true, so a caller has to look at `success` first.
    server.route("POST", QStringLiteral("/api/v1/notes/publish"),
                 answer(false, publishData, "Password too short"));
    const auto publish = runSync(publishing.publish({.id = 5, .password = QStringLiteral("x")}));
    EXPECT_FALSE(publish.success);
    EXPECT_EQ(publish.message, QStringLiteral("Password too short"));
    EXPECT_TRUE(publish.data->isPublished);

    // Null data is a valid answer to unpublishing and reads as absent.
    server.route("DELETE", QStringLiteral("/api/v1/notes/unpublish"), answer(true));
    EXPECT_FALSE(runSync(publishing.unpublish(5)).data);

    server.route("POST", QStringLiteral("/api/v1/tasks"), answer(true, taskData));
    // Compares the whole record, so the members the answer did not mention must keep their
    // defaults.
    EXPECT_EQ(runSync(tasks.createTask({})), CreateTaskDTO{.id = 12});
}
