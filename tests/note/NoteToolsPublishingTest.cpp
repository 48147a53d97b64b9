/*
 * Checks how the tools model publishes and unpublishes a note, copies text and uploads
 * attachments, against the local server and a hand-finished uploader. Tests put link settings on
 * the note, build a model that reads them, change the options and run setPublished(). They then
 * compare the request body, the note's stored fields and the model's switches. An accepted answer
 * is written into the note, while a refusal leaves the note alone and returns the model to the
 * note's settings. Note and server are shared by the cases of a test, so each case sets up again
 * what it relies on.
 */
#include "NoteToolsFixture.h"

#include "backend/APIError.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QTimeZone>
#include <thread>

namespace {

// Differs from publishedNote() in link, expiry and both switches, so a check can tell values taken
// from the answer from those already on the note.
const QByteArray publishedPayload =
    R"({"isPublished":true,"publishedToken":"t","publishedExpiresAt":"2026-12-20T10:00:00Z",
    "burnAfterRead":true,"visitsCount":3,"isPasswordProtected":true,"publishedUrl":"https://notes.example/p/t"})";

// The optionals keep "absent" apart from false and from empty text, and the comparison covers
// every field.
struct NoteFields {
    std::optional<bool> isPublished;
    std::optional<QString> publishedUrl;
    std::optional<QString> publishedExpiresAt;
    std::optional<bool> viewOnce;
    std::optional<bool> isPasswordProtected;
    friend bool operator==(const NoteFields &, const NoteFields &) = default;
};

// The values are matched by position, so their order has to follow the members of NoteFields.
NoteFields fieldsOf(const Note &note) {
    return {note.isPublished(), note.publishedUrl(), note.publishedExpiresAt(), note.viewOnce(),
            note.isPasswordProtected()};
}

} // namespace

class NoteToolsPublishing : public NoteToolsFixture {
protected:
    // Called again for each case to undo what the previous answer wrote, and before makeTools(),
    // because the model reads these values when it is built.
    void publishedNote() {
        note.setIsPublished(true);
        note.setPublishedUrl(QStringLiteral("https://notes.example/p/old"));
        note.setPublishedExpiresAt(QStringLiteral("2026-12-18T08:00:00Z"));
        note.setViewOnce(false);
        note.setIsPasswordProtected(false);
    }
};

// Each row gets a new model, since the options are read from the note at construction.
TEST_F(NoteToolsPublishing, TheLinkOptionsStartFromTheNote) {
    struct Case {
        std::optional<QString> expiresAt;
        std::optional<QDateTime> expiry; // none: no expiry, one day from now
    };
    // The offset is applied, so 12:00 at +02:00 is the same moment as 10:00 UTC, and fractions of
    // a second are kept. Text that is no date, empty text and an absent value all mean no expiry.
    const Case cases[] = {
        {QStringLiteral("2026-03-01T10:00:00Z"), QDateTime(QDate(2026, 3, 1), QTime(10, 0), Qt::UTC)},
        {QStringLiteral("2026-03-01T12:00:00+02:00"), QDateTime(QDate(2026, 3, 1), QTime(10, 0), Qt::UTC)},
        {QStringLiteral("2026-03-01T10:00:00.250Z"), QDateTime(QDate(2026, 3, 1), QTime(10, 0, 0, 250), Qt::UTC)},
        {QStringLiteral("soon"), std::nullopt},
        {QStringLiteral(""), std::nullopt},
        {std::nullopt, std::nullopt},
    };
    note.setViewOnce(true);
    note.setIsPublished(true);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.expiresAt.value_or(QStringLiteral("<absent>")).toStdString());
        note.setPublishedExpiresAt(c.expiresAt);
        makeTools();
        EXPECT_TRUE(tools->isPublished());
        EXPECT_TRUE(tools->viewOnce());
        EXPECT_FALSE(tools->isPasswordProtected()) << "absent reads as false";
        EXPECT_TRUE(tools->password().isEmpty());
        EXPECT_EQ(tools->hasExpiry(), c.expiry.has_value());
        // Without an expiry the date field still offers a value, 86400 s after the manual clock's
        // time. That clock stands still between the calls, so the comparison can be exact.
        EXPECT_EQ(tools->expiryDate(), c.expiry.value_or(clock.now().addSecs(86400)));
    }
}

// The bodies are compared as whole texts, so an extra key fails as surely as a missing one.
// QJsonObject keeps its keys sorted, which fixes the order, and the note's id "42" has to be sent
// as a number.
TEST_F(NoteToolsPublishing, ThePublishBodyCarriesOnlyTheChosenOptions) {
    struct Case {
        const char *name;
        bool viewOnce;
        std::optional<QDateTime> expiry;
        std::optional<QString> password;
        QByteArray body;
    };
    // 09:30:00.750 at one hour ahead of UTC is sent as 08:30:00Z: converted to UTC and without the
    // milliseconds.
    const QDateTime localExpiry(QDate(2026, 12, 16), QTime(9, 30, 0, 750), QTimeZone(3600));
    const Case cases[] = {
        {"no options", false, std::nullopt, std::nullopt, R"({"burnAfterRead":false,"id":42})"},
        {"expiry in UTC+1 with milliseconds", true, localExpiry, std::nullopt,
         R"({"burnAfterRead":true,"expiresAt":"2026-12-16T08:30:00Z","id":42})"},
        {"password", false, std::nullopt, QStringLiteral("s3cret"),
         R"({"burnAfterRead":false,"id":42,"password":"s3cret"})"},
    };
    server.route("POST", "/api/v1/notes/publish", envelope(publishedPayload));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Empties the record, so the single request checked below belongs to this case.
        server.clearRequests();
        makeTools();
        tools->setViewOnce(c.viewOnce);
        tools->setHasExpiry(c.expiry.has_value());
        if (c.expiry) {
            tools->setExpiryDate(*c.expiry);
        }
        tools->setIsPasswordProtected(c.password.has_value());
        // Text left in the password field must stay out of the body while protection is off; only
        // the password case replaces it.
        tools->setPassword(QStringLiteral("typed but not chosen"));
        if (c.password) {
            tools->setPassword(*c.password);
        }
        EXPECT_TRUE(runSync(tools->setPublished(true)));
        const auto requests = server.requests("POST", QStringLiteral("/api/v1/notes/publish"));
        ASSERT_EQ(requests.size(), 1);
        EXPECT_EQ(QJsonDocument(bodyOf(requests[0])).toJson(QJsonDocument::Compact), c.body);
    }
}

// The model's options are set apart from the answer on purpose, which shows where each stored
// value comes from. With a null payload the note ends without link or expiry and with protection
// off, although the model had both expiry and protection switched on.
TEST_F(NoteToolsPublishing, AnAcceptedAnswerIsWrittenIntoTheNote) {
    struct Case {
        const char *name;
        bool publish;
        QByteArray data;
        NoteFields note;
        bool modelPublished;
    };
    const Case cases[] = {
        {"published with payload",
         true,
         publishedPayload,
         {true, QStringLiteral("https://notes.example/p/t"), QStringLiteral("2026-12-20T10:00:00Z"), true,
          true},
         true},
        {"published without payload", true, "null", {true, {}, {}, false, false}, true},
        {"payload without burnAfterRead keeps the model's view-once",
         true,
         R"({"isPublished":true,"isPasswordProtected":false,"publishedUrl":"https://n.example/x"})",
         {true, QStringLiteral("https://n.example/x"), {}, false, false},
         true},
        {"unpublished without payload", false, "null", {false, {}, {}, false, false}, false},
        {"unpublished with payload",
         false,
         R"({"isPublished":false,"isPasswordProtected":false})",
         {false, {}, {}, false, false},
         false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        publishedNote();
        // Publishing is a POST and unpublishing a DELETE, each with its own path, so only the
        // route this case needs is set.
        server.route(c.publish ? "POST" : "DELETE",
                     c.publish ? "/api/v1/notes/publish" : "/api/v1/notes/unpublish", envelope(c.data));
        makeTools();
        tools->setIsPasswordProtected(true);
        tools->setPassword(QStringLiteral("pw"));
        tools->setHasExpiry(true);
        EXPECT_TRUE(runSync(tools->setPublished(c.publish)));
        EXPECT_EQ(fieldsOf(note), c.note);
        EXPECT_EQ(tools->isPublished(), c.modelPublished);
        EXPECT_FALSE(tools->isPublishing());
        EXPECT_TRUE(tools->errorMessage().isEmpty());
        // After unpublishing, the options start over from the note, and the typed password is
        // dropped with them.
        if (!c.modelPublished) {
            EXPECT_FALSE(tools->viewOnce());
            EXPECT_FALSE(tools->hasExpiry());
            EXPECT_FALSE(tools->isPasswordProtected());
            EXPECT_TRUE(tools->password().isEmpty());
        } else {
            // Two of the published cases leave the note without an expiry, yet the switch stays
            // on.
            EXPECT_TRUE(tools->hasExpiry()) << "not re-read while the note stays published";
        }
    }
}

// Every option is set to the opposite of what the note holds before the request. Each switch
// therefore has to move back, and one that was merely left alone would fail the checks.
TEST_F(NoteToolsPublishing, ARefusalLeavesTheNoteAndShowsTheLiveLinkOptions) {
    struct Case {
        const char *name;
        bool publish;
        ScriptedResponse answer;
        QString message;
    };
    // The first row refuses but still sends a full payload, so the check on the note's fields
    // shows that none of it was stored.
    const Case cases[] = {
        {"publish refused", true, envelope(publishedPayload, false),
         QStringLiteral("The note couldn’t be published.")},
        {"publish failed", true, ScriptedResponse::json(400, R"({"message":"bad"})"),
         QStringLiteral("The note couldn’t be published.")},
        {"unpublish refused", false, envelope("null", false),
         QStringLiteral("The note couldn’t be unpublished.")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        publishedNote();
        const NoteFields before = fieldsOf(note);
        server.route(c.publish ? "POST" : "DELETE",
                     c.publish ? "/api/v1/notes/publish" : "/api/v1/notes/unpublish", c.answer);
        makeTools();
        // Options asked for but never live.
        tools->setViewOnce(true);
        tools->setIsPasswordProtected(true);
        tools->setPassword(QStringLiteral("pw"));
        tools->setHasExpiry(false);
        EXPECT_FALSE(runSync(tools->setPublished(c.publish)));
        EXPECT_EQ(fieldsOf(note), before);
        EXPECT_EQ(tools->errorMessage(), c.message);
        // Holds for the refused unpublish as well: the link is still live, so the model goes on
        // showing it.
        EXPECT_TRUE(tools->isPublished());
        EXPECT_FALSE(tools->viewOnce());
        EXPECT_FALSE(tools->isPasswordProtected());
        EXPECT_TRUE(tools->hasExpiry());
        // The expiry comes back from the note's 2026-12-18T08:00:00Z, although the switch was
        // turned off before the request.
        EXPECT_EQ(tools->expiryDate(), QDateTime(QDate(2026, 12, 18), QTime(8, 0), Qt::UTC));
        EXPECT_FALSE(tools->isPublishing());
    }
}

// Both parts expect false without an error message: a call during a running request, and a call
// for a note whose id cannot be sent.
TEST_F(NoteToolsPublishing, OnePublishRequestAtATimeAndNoneForAnUnsyncedNote) {
    auto slow = envelope(publishedPayload);
    // Holds the first request open while the second call is made.
    slow.delay = std::chrono::milliseconds(100);
    server.route("POST", "/api/v1/notes/publish", slow);
    makeTools();
    Started<bool> first(tools->setPublished(true));
    // Already true before events are processed, which is what lets the next call be turned away at
    // once.
    EXPECT_TRUE(tools->isPublishing());
    EXPECT_FALSE(runSync(tools->setPublished(true)));
    EXPECT_TRUE(finish(first));
    EXPECT_EQ(server.requests("POST", QStringLiteral("/api/v1/notes/publish")).size(), 1);

    // No id and an id that is not a number are treated alike. "4x2" must not be read as 4.
    for (const auto &id : {std::optional<QString>(), std::optional<QString>(QStringLiteral("4x2"))}) {
        note.setServerNoteId(id);
        makeTools();
        EXPECT_FALSE(runSync(tools->setPublished(false)));
        EXPECT_TRUE(tools->errorMessage().isEmpty());
        EXPECT_FALSE(tools->isPublishing());
    }
    EXPECT_TRUE(server.requests("DELETE", QStringLiteral("/api/v1/notes/unpublish")).isEmpty());
}

TEST_F(NoteToolsPublishing, CopyingReplacesTheClipboardEvenWithEmptyText) {
    makeTools();
    QGuiApplication::clipboard()->setText(QStringLiteral("older"));
    // The link is copied first, so the second pass finds the clipboard filled and has to replace
    // that text with nothing.
    for (const QString &text : {QStringLiteral("https://notes.example/p/t"), QString()}) {
        // Reset so that each pass has to set the message itself.
        tools->setStatusMessage(QString());
        tools->copyToClipboard(text);
        EXPECT_EQ(QGuiApplication::clipboard()->text(), text);
        EXPECT_EQ(tools->statusMessage(), QStringLiteral("Copied to Clipboard"));
    }
}

// The upload waits in the scripted uploader, so progress can be sent at chosen moments: from
// another thread while it runs, and once more after it has ended.
TEST_F(NoteToolsPublishing, AnUploadReportsProgressFromAnyThreadAndIgnoresLateReports) {
    makeTools();
    const QUrl file = QUrl::fromLocalFile(QStringLiteral("/tmp/slides.pdf"));
    Started<NoteAttachment *> started(tools->uploadAttachment(file));
    ASSERT_TRUE(tools->isUploadingAttachment());
    EXPECT_EQ(uploader.fileUrls, QList<QUrl>{file});
    // The second call gives null and never reaches the uploader, as the unchanged list of files
    // shows.
    EXPECT_EQ(runSync(tools->uploadAttachment(file)), nullptr) << "one upload at a time";
    EXPECT_EQ(uploader.fileUrls.size(), 1);

    // The thread gets its own copy of the callback and is joined, so the report has been made by
    // then. The model may still take it over later on its own thread, hence the wait.
    std::thread([progress = uploader.progress] { progress(0.42); }).join();
    EXPECT_TRUE(waitUntil([&] { return tools->attachmentUploadProgress() == 0.42; }));

    auto *attachment = new NoteAttachment;
    uploader.succeed(attachment);
    ASSERT_TRUE(waitUntil([&] { return started.done(); }));
    // The caller owns the finished attachment, and this frees it at the end of the test.
    std::unique_ptr<NoteAttachment> result(started.result());
    EXPECT_EQ(result.get(), attachment);
    uploader.progress(0.5); // reaches the main thread after the end
    QCoreApplication::processEvents();
    // A late 0.5 that got through would pull the finished upload back from 1.0.
    EXPECT_EQ(tools->attachmentUploadProgress(), 1.0);
    EXPECT_FALSE(tools->isUploadingAttachment());
    EXPECT_EQ(tools->statusMessage(), QStringLiteral("Attachment uploaded"));
}

// Only an AppError's text is shown to the user; the "x" of the plain exception gives way to the
// generic message.
TEST_F(NoteToolsPublishing, AFailedUploadShowsTheErrorsOwnDescriptionElseTheGenericText) {
    struct Case {
        const char *name;
        std::exception_ptr error;
        QString message;
    };
    const Case cases[] = {
        {"own description",
         std::make_exception_ptr(AppError(QStringLiteral("The file is larger than 10 MB."))),
         QStringLiteral("The file is larger than 10 MB.")},
        {"no description", std::make_exception_ptr(std::runtime_error("x")),
         QStringLiteral("The attachment couldn’t be uploaded.")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        makeTools();
        Started<NoteAttachment *> started(
            tools->uploadAttachment(QUrl::fromLocalFile(QStringLiteral("/tmp/a.zip"))));
        uploader.progress(0.3);
        // The report has to arrive before the failure, because reports after the end of an upload
        // are ignored and the last check expects 0.3.
        ASSERT_TRUE(waitUntil([&] { return tools->attachmentUploadProgress() == 0.3; }));
        uploader.fail(c.error);
        ASSERT_TRUE(waitUntil([&] { return started.done(); }));
        // The failure ends as a null result and a message; the exception does not reach the
        // caller.
        EXPECT_EQ(started.result(), nullptr);
        EXPECT_EQ(tools->errorMessage(), c.message);
        EXPECT_FALSE(tools->isUploadingAttachment());
        EXPECT_EQ(tools->attachmentUploadProgress(), 0.3) << "keeps its last value";
    }
}
