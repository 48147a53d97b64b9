/*
 * Exercises multipart uploads against a scripted server, first through the API service's own
 * upload call and then through the recording repository built from that service. A test scripts
 * the answer for a path, runs the upload task, and compares the requests the server recorded, the
 * error thrown or the stored sync date with what it expects. Routes have to be set before the
 * upload that should meet them, and routing a path again replaces its earlier answer. Recorded
 * requests, progress fractions and log lines pile up over a whole test, so counts near the end of
 * a test cover its earlier uploads too.
 */
#include "BackendFixture.h"

#include "backend/FileReadError.h"
#include "backend/NetworkError.h"
#include "backend/RecordingRepository.h"
#include "backend/UploadRecordingDTO.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

const QString uploadPath = QStringLiteral("/api/v1/media/upload");
const QString recordingsPath = QStringLiteral("/api/v1/recordings/upload");

// `data` is spliced in as raw JSON text, so "null" becomes a JSON null and a string would need its
// own quotes. The inner status_code stays 200 even with `success` false; the HTTP status is chosen
// separately in ScriptedResponse.
QByteArray envelopeWith(const QByteArray &data, bool success = true) {
    return R"({"status_code":200,"success":)" + QByteArray(success ? "true" : "false") +
           R"(,"message":"ok","errors":[],"data":)" + data + "}";
}

MultipartFormDataBuilder formWithFile(const QByteArray &contents) {
    MultipartFormDataBuilder builder;
    builder.addFile(QStringLiteral("file"), QStringLiteral("notes.pdf"), QStringLiteral("application/pdf"),
                    contents);
    return builder;
}

} // namespace

class MultipartUpload : public BackendFixture {
protected:
    // Takes the builder by value, so a test keeps its own copy to work out the expected body
    // afterwards. The progress callback captures the fixture, which has to outlive the task.
    QCoro::Task<APIResponse<Pong>> upload(MultipartFormDataBuilder builder) {
        return api.uploadMultipart<Pong>(QStringLiteral("media/upload"), std::move(builder), &Pong::fromJson,
                                         [this](double fraction) { progress.append(fraction); });
    }
    // Finalizes a copy: the caller's builder stays open and can be uploaded or finished again.
    QByteArray finished(MultipartFormDataBuilder builder) { return builder.finalize(); }

    // Fractions in the order they were reported, over all uploads made through upload() in one
    // test; nothing clears them in between.
    QList<double> progress;
};

TEST_F(MultipartUpload, PostsTheFinishedFormWithTheClientHeaders) {
    server.route("POST", uploadPath, ScriptedResponse::json(200, envelopeWith(R"({"name":"pong"})")));
    const MultipartFormDataBuilder builder = formWithFile("%PDF-1.7 contents");
    const APIResponse<Pong> answer = runSync(upload(builder));
    ASSERT_TRUE(answer.data);
    EXPECT_EQ(answer.data->name, QStringLiteral("pong"));

    // value(0) gives an empty request when none arrived, so the checks below fail instead of
    // reading past the end.
    const RecordedRequest sent = server.requests().value(0);
    EXPECT_EQ(sent.method, "POST");
    EXPECT_EQ(sent.target, "/api/v1/media/upload");
    // The header has to name the same boundary that separates the parts in the body, or a server
    // could not split the form.
    EXPECT_EQ(sent.header("content-type"), builder.contentType().toUtf8());
    EXPECT_EQ(sent.body, finished(builder)); // one closing delimiter
    EXPECT_EQ(sent.header("authorization"), "Bearer old-token");
    EXPECT_EQ(sent.header("x-ks-platform"), "macos");
    EXPECT_EQ(sent.header("x-session-id"), headers.sessionID().toLatin1());
    // The timeout is a client-side setting that is not sent, so it is read from a request built
    // here instead of from what the server recorded.
    EXPECT_EQ(api.buildRequest(QStringLiteral("x"), "POST", std::nullopt).request.transferTimeout(),
              APIService::requestTimeoutMs);
}

TEST_F(MultipartUpload, StatusesMapAsForEveryRequestWithoutALogLine) {
    struct Case {
        ScriptedResponse answer;
        APIError::Kind error;
    };
    // The two 200 answers fail at different depths: the first has no envelope at all, the second
    // has a sound envelope but a number where the name should be text.
    const QList<Case> cases = {
        {ScriptedResponse::json(200, R"({"name":"pong"})"), APIError::Kind::decodingError},
        {ScriptedResponse::json(200, envelopeWith(R"({"name":7})")), APIError::Kind::decodingError},
        {ScriptedResponse::json(422, R"({"error":"too big"})"), APIError::Kind::responseError},
        {ScriptedResponse::json(401, "{}"), APIError::Kind::unauthorized},
        {ScriptedResponse::json(500, "{}"), APIError::Kind::serverError},
        {ScriptedResponse::json(302, "{}"), APIError::Kind::unknown},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.answer.status);
        server.route("POST", uploadPath, c.answer);
        try {
            runSync(upload(formWithFile("x")));
            ADD_FAILURE() << "no error";
        } catch (const APIError &error) {
            EXPECT_EQ(error.kind(), c.error) << error.what();
            // Only the 422 row expects responseError, which is why the status can be written out
            // here. The body must come through as the raw bytes that were sent.
            if (c.error == APIError::Kind::responseError) {
                EXPECT_EQ(error.statusCode(), 422);
                EXPECT_EQ(error.data(), std::optional<QByteArray>(c.answer.body));
            }
        }
    }
    EXPECT_TRUE(logLines.isEmpty()) << logLines.join(u'|').toStdString();
}

TEST_F(MultipartUpload, AnExpiredTokenIsRenewedOnceAndTheSameBytesResent) {
    // 433 is the answer that triggers a token renewal; a 401, as in the test above, ends as
    // unauthorized.
    server.routeSequence(
        "POST", uploadPath,
        {ScriptedResponse::json(433, "{}"), ScriptedResponse::json(200, envelopeWith(R"({"name":"pong"})"))});
    server.route("POST", QStringLiteral("/api/v1/auth/refresh"), refreshed("new-token"));
    const MultipartFormDataBuilder builder = formWithFile(QByteArray(300000, 'a'));
    EXPECT_EQ(runSync(upload(builder)).data->name, QStringLiteral("pong"));

    const auto sent = server.requests("POST", uploadPath);
    ASSERT_EQ(sent.size(), 2);
    EXPECT_EQ(sent[0].body, finished(builder));
    EXPECT_EQ(sent[1].body, sent[0].body);
    EXPECT_EQ(sent[1].header("content-type"), sent[0].header("content-type"));
    EXPECT_EQ(sent[0].header("authorization"), "Bearer old-token");
    EXPECT_EQ(sent[1].header("authorization"), "Bearer new-token");
    // A new id shows that the resend is a newly built request, although its body and boundary are
    // the same.
    EXPECT_NE(sent[1].header("x-request-id"), sent[0].header("x-request-id"));
    // Each send reports from the start: the fractions reach 1.0 twice.
    EXPECT_EQ(progress.count(1.0), 2);
    EXPECT_GE(progress.size(), 2);

    // Expired again after the renewal: unauthorized, still one renewal per attempt.
    server.route("POST", uploadPath, ScriptedResponse::json(433, "{}"));
    server.route("POST", QStringLiteral("/api/v1/auth/refresh"), refreshed("newer-token"));
    try {
        runSync(upload(builder));
        ADD_FAILURE() << "no error";
    } catch (const APIError &error) {
        EXPECT_EQ(error.kind(), APIError::Kind::unauthorized);
    }
    // Totals over both uploads: one renewal each makes 2, and a first send plus one resend each
    // makes 4. A loop that kept renewing on 433 would exceed both.
    EXPECT_EQ(server.requests("POST", QStringLiteral("/api/v1/auth/refresh")).size(), 2);
    EXPECT_EQ(server.requests("POST", uploadPath).size(), 4);
    EXPECT_TRUE(logLines.isEmpty());
}

TEST_F(MultipartUpload, AnUnavailableServiceIsWaitedOutWithFreshRequests) {
    server.routeSequence("POST", uploadPath,
                         {ScriptedResponse::json(503, "{}"), ScriptedResponse::json(503, "{}"),
                          ScriptedResponse::json(200, envelopeWith(R"({"name":"pong"})"))});
    const MultipartFormDataBuilder builder = formWithFile("bytes");
    // Started leaves the upload running, so the test can look at the state between waits and move
    // the clock itself.
    Started<APIResponse<Pong>> running(upload(builder));
    ASSERT_TRUE(waitUntil([&] { return clock.pendingSleeps() == 1; }));
    EXPECT_FALSE(retryStatus.isSlow());
    clock.advanceToNextSleep();
    // One pending sleep again means that the second 503 has arrived and its wait has begun.
    ASSERT_TRUE(waitUntil([&] { return clock.pendingSleeps() == 1; }));
    EXPECT_TRUE(retryStatus.isSlow()); // from the second wait on
    // The second wait is still pending here, so finish has to bring the upload past it before
    // there is an answer.
    EXPECT_TRUE(finish(running).success);
    EXPECT_FALSE(retryStatus.isSlow());

    // Two 503 answers cost two waits of 30; the third request succeeds and adds none.
    EXPECT_EQ(waits(), (QList<double>{30, 30}));
    const auto sent = server.requests();
    ASSERT_EQ(sent.size(), 3);
    // A set drops duplicates, so three entries for three requests prove that no id was reused.
    QSet<QByteArray> ids;
    for (const auto &request : sent) {
        EXPECT_EQ(request.body, finished(builder));
        ids.insert(request.header("x-request-id"));
    }
    EXPECT_EQ(ids.size(), 3);

    // Without a budget the first 503 ends the upload.
    server.route("POST", uploadPath, ScriptedResponse::json(503, "{}"));
    try {
        // Calls the service directly because upload() has no parameter for a context. The empty
        // braces leave out the progress callback.
        runSync(api.uploadMultipart<Pong>(QStringLiteral("media/upload"), formWithFile("x"), &Pong::fromJson,
                                          {}, RequestContext::withoutWaiting()));
        ADD_FAILURE() << "no error";
    } catch (const APIError &error) {
        EXPECT_EQ(error.kind(), APIError::Kind::serverError);
    }
}

TEST_F(MultipartUpload, ProgressRisesToOneForALargeBody) {
    server.route("POST", uploadPath, ScriptedResponse::json(200, envelopeWith(R"({"name":"pong"})")));
    QByteArray contents(6 * 1024 * 1024, '\0');
    for (qsizetype i = 0; i < contents.size(); ++i) {
        // Gives the bytes 0, 31, 62 and so on, wrapping at 251: index 8 gives 248 and index 9
        // gives 28. The pattern repeats only after 251 bytes.
        contents[i] = char(i * 31 % 251);
    }
    EXPECT_TRUE(runSync(upload(formWithFile(contents))).success);
    // Guards front() and back() below, and asks for at least one report before the final one.
    ASSERT_GE(progress.size(), 2);
    // Equal neighbours pass as sorted, so a repeated fraction is allowed but a falling one is not.
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    EXPECT_GT(progress.front(), 0.0);
    EXPECT_LT(progress.front(), 1.0);
    EXPECT_EQ(progress.back(), 1.0);
    // The expected form comes from a separate builder, whose boundary need not match the one sent.
    // Only the sizes are compared, which relies on boundaries of equal length.
    EXPECT_EQ(server.requests().value(0).body.size(), finished(formWithFile(contents)).size());
}

class RecordingUpload : public BackendFixture {
protected:
    RecordingUpload() {
        // The 7 milliseconds make the stamp's zero padding visible: the time must be written as
        // 09:05:03.007Z.
        clock.setNow(QDateTime(QDate(2026, 1, 2), QTime(9, 5, 3, 7), Qt::UTC));
        // Not a date, so a stamp that was left alone cannot be mistaken for a new one.
        defaults.set(stampKey, QStringLiteral("earlier"));
    }
    QString writeFile(const QString &name, const QByteArray &contents) {
        const QString path = dir.filePath(name);
        QFile file(path);
        // EXPECT rather than ASSERT, because ASSERT cannot be used in a function that returns a
        // value. The file is closed, and so flushed, when `file` goes out of scope, before the
        // upload reads it.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(contents);
        return path;
    }
    // The path comes in by reference. Callers that pass a temporary run the task within the same
    // expression, which keeps the string alive until the upload ends.
    QCoro::Task<UploadRecordingDTO> uploadRecording(const QString &path) {
        return repository.uploadRecording(path, QStringLiteral("AUDIO"), {});
    }

    const QString stampKey = QStringLiteral("last_sync_date");
    QTemporaryDir dir;
    RecordingRepository repository{api, defaults, clock};
};

TEST_F(RecordingUpload, SendsTheAudioFormAndStampsTheSyncDate) {
    server.route(
        "POST", recordingsPath,
        ScriptedResponse::json(
            200, envelopeWith(R"({"id":7,"noteId":42,"recordingUrl":"https://cdn.example/r/7.m4a"})")));
    // The length is given because the data starts with a zero byte, where a plain C string would
    // end. The line break inside checks that contents pass through unchanged even when they look
    // like form framing.
    const QByteArray contents("\x00\x01m4a\r\ndata", 11);
    const UploadRecordingDTO record =
        runSync(uploadRecording(writeFile(QStringLiteral("Team sync 1.m4a"), contents)));
    EXPECT_EQ(record.id, 7);
    EXPECT_EQ(record.noteId, 42);
    EXPECT_EQ(record.recordingUrl, QStringLiteral("https://cdn.example/r/7.m4a"));
    EXPECT_FALSE(record.mimeType || record.durationInSeconds || record.sizeInBytes || record.type ||
                 record.createdAt);
    EXPECT_EQ(defaults.string(stampKey), QStringLiteral("2026-01-02T09:05:03.007Z"));

    const RecordedRequest sent = server.requests().value(0);
    const QByteArray contentType = sent.header("content-type");
    ASSERT_TRUE(contentType.startsWith("multipart/form-data; boundary="));
    // 30 is the length of the prefix asserted above, so what remains is the boundary; in the body
    // it is preceded by two dashes.
    const QByteArray d = "--" + contentType.mid(30);
    // Comparing the whole body pins the order of the parts, type before file, as well as each line
    // break and the two extra dashes that close the form.
    EXPECT_EQ(sent.body, d +
                             "\r\n"
                             "Content-Disposition: form-data; name=\"type\"\r\n"
                             "\r\n"
                             "AUDIO\r\n" +
                             d +
                             "\r\n"
                             "Content-Disposition: form-data; name=\"file\"; filename=\"Team sync 1.m4a\"\r\n"
                             "Content-Type: audio/mpeg\r\n"
                             "\r\n" +
                             contents + "\r\n" + d + "--\r\n");
}

TEST_F(RecordingUpload, OnlyAnAcceptedUploadStampsTheSyncDate) {
    struct Case {
        const char *name;
        QByteArray answer;
        // Kept apart from `stamped` because the two can differ: an accepted answer with null data
        // throws a decoding error and still moves the sync date. A record that is present but
        // malformed does not.
        bool decodes;
        bool stamped;
    };
    const QList<Case> cases = {
        {"refused with a record", envelopeWith(R"({"id":7})", false), false, false},
        {"accepted without a record", envelopeWith("null"), false, true},
        {"record without id", envelopeWith(R"({"noteId":42})"), false, false},
        {"note id as text", envelopeWith(R"({"id":7,"noteId":"42"})"), false, false},
        {"null note id, fractional duration",
         envelopeWith(R"({"id":7,"noteId":null,"durationInSeconds":12.5})"), true, true},
    };
    const QString path = writeFile(QStringLiteral("a.m4a"), "audio");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Earlier rows may have moved the stamp, so each one starts from the old value.
        defaults.set(stampKey, QStringLiteral("earlier"));
        server.route("POST", recordingsPath, ScriptedResponse::json(200, c.answer));
        try {
            const UploadRecordingDTO record = runSync(uploadRecording(path));
            EXPECT_TRUE(c.decodes);
            // These two values belong to the last row, the only one that gets this far.
            EXPECT_FALSE(record.noteId);
            EXPECT_EQ(record.durationInSeconds, 12.5);
        } catch (const APIError &error) {
            EXPECT_FALSE(c.decodes);
            EXPECT_EQ(error.kind(), APIError::Kind::decodingError);
        }
        EXPECT_EQ(defaults.string(stampKey),
                  c.stamped ? QStringLiteral("2026-01-02T09:05:03.007Z") : QStringLiteral("earlier"));
    }

    // A failed upload leaves the stamp alone too.
    defaults.set(stampKey, QStringLiteral("earlier"));
    server.route("POST", recordingsPath, ScriptedResponse::json(422, "{}"));
    EXPECT_THROW(runSync(uploadRecording(path)), APIError);
    EXPECT_EQ(defaults.string(stampKey), QStringLiteral("earlier"));
}

TEST_F(RecordingUpload, AnUnreadableFileSendsNothing) {
    // The scripted answer would succeed, so a request that slipped out would show up both in the
    // request list and in the stamp.
    server.route("POST", recordingsPath, ScriptedResponse::json(200, envelopeWith(R"({"id":7})")));
    EXPECT_THROW(runSync(uploadRecording(dir.filePath(QStringLiteral("missing.m4a")))), FileReadError);
    EXPECT_THROW(runSync(uploadRecording(dir.path())), FileReadError); // a folder
    EXPECT_TRUE(server.requests().isEmpty());
    EXPECT_EQ(defaults.string(stampKey), QStringLiteral("earlier"));

    // A name that would break the form's framing is refused before sending.
    const QString odd = writeFile(QStringLiteral("a\tb.m4a"), "audio");
    // This file exists and can be read, so the refusal is an APIError about the form and not a
    // FileReadError.
    EXPECT_THROW(runSync(uploadRecording(odd)), APIError);
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(RecordingUpload, AConnectionDroppedAfterTheBodySendsTheRecordingOnce) {
    // The second answer is there to expose a resend: a retry would succeed, reach ADD_FAILURE and
    // leave two requests.
    server.routeSequence(
        "POST", recordingsPath,
        {ScriptedResponse::dropped(), ScriptedResponse::json(200, envelopeWith(R"({"id":7})"))});
    const QByteArray contents(200000, 'a');
    try {
        runSync(uploadRecording(writeFile(QStringLiteral("a.m4a"), contents)));
        ADD_FAILURE() << "no error";
    } catch (const NetworkError &error) {
        EXPECT_EQ(error.code(), QNetworkReply::RemoteHostClosedError) << error.what();
    }
    const QList<RecordedRequest> sent = server.requests("POST", recordingsPath);
    ASSERT_EQ(sent.size(), 1);
    // The server had the complete audio before the connection broke, so it may already have stored
    // the recording; sending it again could create a duplicate.
    EXPECT_TRUE(sent.first().body.contains(contents));
    EXPECT_EQ(defaults.string(stampKey), QStringLiteral("earlier"));
}
