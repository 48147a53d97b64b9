/*
 * Drives APIDictationBackend against a scripted server and a real SQLite store in a temporary
 * directory. The closures from dependencies() read the fixture's token, account and consent fields
 * when they are called, so a test can change these between calls or even while a request is on its
 * way. An upload goes through transcribe(), and its entry is then looked for in the answer, in the
 * backend's cached entries and in the store; history pages and deletions work on the same store.
 * Several tests open a second DictationStore on that file, to seed rows and to see what is on disk
 * apart from what the backend hides. Routes have to be set before the call they answer.
 */
#include "BackendFixture.h"
#include "DictationTexts.h"

#include "backend/DictationAPIError.h"
#include "dictation/APIDictationBackend.h"
#include "dictation/DictationError.h"
#include "dictation/DictationStore.h"
#include "library/LibrarySchema.h"
#include "platform/store/Store.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

namespace {

// storePath() spells the same number out as text, so the two should change together.
constexpr qint64 kAccount = 42;
const QString kPath = QStringLiteral("/api/v1/dictations");

// Takes the token by value, so the coroutine frame owns its copy and does not depend on the
// caller's temporary.
QCoro::Task<QString> tokenAtOnce(QString token) {
    co_return token;
}

// The defaults describe a finished dictation that the backend accepts, so a test changes just the
// field it is about. The default time has milliseconds while other tests pass whole seconds; both
// forms have to parse.
QJsonObject record(qint64 id, const QString &text,
                   const QString &createdAt = QStringLiteral("2026-02-01T10:00:00.125Z"),
                   const QString &status = QStringLiteral("COMPLETED")) {
    return QJsonObject{{"id", id},
                       {"status", status},
                       {"text", text},
                       {"cleanedText", QJsonValue::Null},
                       {"smartFormattingApplied", true},
                       {"language", "en"},
                       {"durationInSeconds", 2.0},
                       {"createdAt", createdAt}};
}

// Wraps one record in the envelope that answers an upload. The tests send it with status 201 as
// well as 200, and both count as success.
QByteArray created(const QJsonObject &dictation) {
    return QJsonDocument(QJsonObject{{"success", true}, {"data", dictation}}).toJson(QJsonDocument::Compact);
}

// The defaults agree with each other: 41 items at 20 a page need 3 pages, two full ones and one
// with a single item. A test breaks one of these numbers at a time.
QByteArray page(const QJsonArray &items, qint64 number = 1, qint64 totalPages = 3, qint64 limit = 20,
                qint64 total = 41, bool success = true) {
    return QJsonDocument(QJsonObject{{"success", success},
                                     {"data", QJsonObject{{"items", items},
                                                          {"total", total},
                                                          {"page", number},
                                                          {"limit", limit},
                                                          {"totalPages", totalPages}}}})
        .toJson(QJsonDocument::Compact);
}

// What the recorded file holds: a NUL, a line break and a boundary-like "--" included.
QByteArray audioBytes() {
    // The space after \x01 is needed: the letters that follow are hex digits at first, and without
    // the space they would become part of the escape.
    static const char bytes[] = "\x00\x01 aac bytes \r\n--";
    // The length comes from sizeof, minus the literal's own closing NUL: 18 - 1 = 17 bytes.
    // Measuring it as a C string would give 0, since the first byte is a NUL.
    return QByteArray(bytes, sizeof bytes - 1);
}

} // namespace

// Holds the state that the backend's closures look at. The starting values describe a signed-in
// user with consent and a token, so an upload works unless a test changes something.
class APIDictationBackendTest : public BackendFixture {
public:
    APIDictationBackendTest() {
        // The name has spaces and differs from the "dictation.m4a" expected in the form, so a
        // local file name that slipped into the request would show up in the body comparison.
        audioPath = dir.filePath(QStringLiteral("Voice Note 1.m4a"));
        writeFile(audioPath, audioBytes());
        backend = std::make_unique<APIDictationBackend>(makeStore(), dependencies());
    }

    // Gives a new store object over the same file each time. A second backend built on it
    // therefore starts with an empty memory but finds the rows the first one saved. The account id
    // handed to the opener is ignored.
    std::unique_ptr<DictationStore> makeStore() {
        return std::make_unique<DictationStore>(
            [this](qint64) {
                // Looked at whenever the store is opened, not when it is made, so a test can let
                // the first opening succeed and a later one fail.
                if (failOpen) {
                    throw StoreError(StoreError::Kind::Open, QStringLiteral("locked"));
                }
                return StoreContainer::open(storePath(), LibrarySchema::accountSchema());
            },
            dir.filePath(QStringLiteral("Dictations")));
    }

    // The closures capture the fixture and not its values, so a change to signedIn, consent or
    // token takes effect at the next call, without building a new backend.
    APIDictationBackend::Dependencies dependencies() {
        APIDictationBackend::Dependencies d;
        d.endpoint = APIService::endpointURL(QStringLiteral("dictations"), std::nullopt);
        d.token = [this] {
            return token;
        };
        d.accountID = [this] {
            return signedIn;
        };
        d.headers = [this] {
            return headers.requestHeaders();
        };
        // Notes which token was reported as stale and hands out a fixed new one. The token field
        // itself keeps "old-token", so the next transcribe starts with the stale one again.
        d.refreshToken = [this](std::optional<QString> stale) {
            staleTokens.append(stale);
            return tokenAtOnce(QStringLiteral("fresh-token"));
        };
        d.consentAllowed = [this] {
            return consent;
        };
        // Requests pass through the real APIService, so the server sees headers and body as they
        // are really sent.
        d.send = [this](PreparedRequest request, CancelToken cancel) {
            return api.dataForRequest(std::move(request), std::move(cancel));
        };
        // The test clock records the sleeps it is asked for, which lets a test check that no retry
        // delay was requested.
        d.sleeper = &clock;
        d.retryStatus = &retryStatus;
        return d;
    }

    QString storePath() const { return dir.filePath(QStringLiteral("Accounts/42/Library.store")); }
    // ASSERT_TRUE needs a function returning void, and it leaves just this helper: after a failed
    // open the caller carries on.
    static void writeFile(const QString &path, const QByteArray &bytes) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    // Makes the store file refuse a statement from now on.
    void sabotage(const QString &trigger) {
        {
            // Uses a named connection of its own, next to the one the store has. The inner block
            // matters: db and query must be destroyed before removeDatabase, or Qt would find the
            // connection still in use.
            auto db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("saboteur"));
            db.setDatabaseName(storePath());
            ASSERT_TRUE(db.open());
            QSqlQuery query(db);
            // A trigger is saved in the database file, so it also acts on statements that the
            // backend runs through its own connection.
            ASSERT_TRUE(query.exec(trigger)) << query.lastError().text().toStdString();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("saboteur"));
    }

    // Each call makes a new id, so two calls count as two dictations. To test a repeat, a test has
    // to keep the request and pass the same one again.
    DictationRequest request() const {
        DictationRequest r;
        r.id = QUuid::createUuid();
        r.createdAt = QDateTime(QDate(2026, 2, 1), QTime(9, 59), Qt::UTC);
        r.audioURL = QUrl::fromLocalFile(audioPath);
        r.duration = 2;
        r.smartFormatting = true;
        r.destinationApp = QStringLiteral("Kate");
        return r;
    }

    // Waits for the coroutine to finish; an exception from the backend comes out of this call,
    // which is what the error tests catch.
    DictationEntry transcribe(const DictationRequest &r) { return runSync(backend->transcribe(r, kAccount)); }
    // The minute sets the order of the entries in the history and has to stay within 0 to 59. The
    // destination fields are filled because a server record has none, so a merge that lost them
    // would be noticed.
    DictationEntry stored(qint64 serverID, const QString &text, int minute) {
        DictationEntry e;
        e.id = QUuid::createUuid();
        e.createdAt = QDateTime(QDate(2026, 1, 1), QTime(8, minute), Qt::UTC);
        e.duration = 1;
        e.text = text;
        e.language = QStringLiteral("en");
        e.serverID = serverID;
        e.destinationApp = QStringLiteral("Local app");
        e.destinationDomain = QStringLiteral("github.com");
        return e;
    }
    // Returns a copy of the caught error for further checks. The Error handler has to stand before
    // the std::exception one, which would otherwise take derived errors first. Another error is
    // reported and passed on.
    template <typename Error> static Error expectError(const std::function<void()> &run) {
        try {
            run();
        } catch (const Error &error) {
            return error;
        } catch (const std::exception &other) {
            ADD_FAILURE() << "other error: " << other.what();
            throw;
        }
        ADD_FAILURE() << "no error";
        // Thrown after the try block, so the handlers above cannot catch it. With no Error to
        // return, this is the way out of the function.
        throw std::runtime_error("no error");
    }

    QTemporaryDir dir;
    QString audioPath;
    bool failOpen = false;
    // Optional, because no token and an empty token are two different inputs; the tests expect
    // both to count as signed out.
    std::optional<QString> token = QStringLiteral("old-token");
    std::optional<qint64> signedIn = kAccount;
    bool consent = true;
    QList<std::optional<QString>> staleTokens;
    // Declared last, so it is destroyed first, while the fields its closures refer to still exist.
    std::unique_ptr<APIDictationBackend> backend;
};

TEST_F(APIDictationBackendTest, UploadSendsTheExactFormAndRepeatsNothingForTheSameRequest) {
    // The text has spaces around it, and the entry is expected without them.
    server.route("POST", kPath,
                 ScriptedResponse::json(201, created(record(77, QStringLiteral(" Hello there ")))));
    // The inputs are chosen for cleaning: the hint "  de \n" becomes "de", 300 letters are cut to
    // 255, a bundle id of blanks is left out as if unset, and the domain loses its spaces.
    auto r = request();
    r.languageHint = QStringLiteral("  de \n");
    r.destinationApp = QString(300, QLatin1Char('a'));
    r.destinationBundleID = QStringLiteral(" \t ");
    r.destinationDomain = QStringLiteral(" github.com ");

    const DictationEntry entry = transcribe(r);
    EXPECT_EQ(entry.id, r.id);
    EXPECT_EQ(entry.text, QStringLiteral("Hello there"));
    EXPECT_EQ(entry.serverID, 77);
    EXPECT_FALSE(entry.cacheWarning);

    const auto sent = server.requests();
    ASSERT_EQ(sent.size(), 1);
    const RecordedRequest &post = sent[0];
    EXPECT_EQ(post.header("authorization"), "Bearer old-token");
    EXPECT_EQ(post.header("accept"), "application/json");
    EXPECT_FALSE(post.header("x-request-id").isEmpty());
    EXPECT_FALSE(post.header("x-session-id").isEmpty());
    const QByteArray contentType = post.header("content-type");
    const QByteArray prefix = "multipart/form-data; boundary=";
    ASSERT_TRUE(contentType.startsWith(prefix)) << contentType.toStdString();
    // The boundary differs from upload to upload, so it is taken from the header and used to build
    // the expected body. The pattern below asks for a UUID in capitals, 36 characters with its
    // hyphens.
    const QByteArray boundary = contentType.mid(prefix.size());
    EXPECT_TRUE(
        QRegularExpression(QStringLiteral("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$"))
            .match(QString::fromLatin1(boundary))
            .hasMatch());

    const auto part = [&](const QByteArray &name, const QByteArray &value) {
        return "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + name + "\"\r\n\r\n" + value +
               "\r\n";
    };
    // The file part comes first and the text fields follow in a fixed order. Since the whole body
    // is compared, a change in the order, a header or a line break fails the test.
    QByteArray expected = "--" + boundary +
                          "\r\nContent-Disposition: form-data; name=\"file\"; filename=\"dictation.m4a\"\r\n"
                          "Content-Type: audio/mp4\r\n\r\n" +
                          audioBytes() + "\r\n";
    expected += part("smartFormatting", "true");
    expected += part("languageHint", "de");
    expected += part("destinationApp", QByteArray(255, 'a'));
    expected += part("destinationDomain", "github.com");
    // The closing delimiter has two more hyphens after the boundary; a multipart reader takes this
    // as the end of the form.
    expected += "--" + boundary + "--\r\n";
    EXPECT_EQ(post.body, expected);

    // Idempotent: the same request id is answered from memory, then from the store.
    EXPECT_EQ(transcribe(r), entry);
    // The new backend has nothing in memory, so an equal entry can only come from the store. The
    // request count of 1 below covers both repeats.
    backend = std::make_unique<APIDictationBackend>(makeStore(), dependencies());
    EXPECT_EQ(transcribe(r), entry);
    EXPECT_EQ(server.requests().size(), 1);
    EXPECT_EQ(texts(runSync(backend->cachedEntries(kAccount))), QStringList{"Hello there"});

    // Without smart formatting and hint the form says "false" and leaves the hint out.
    server.clearRequests();
    // A new request is needed here; passing r again would be answered without sending anything.
    auto plain = request();
    plain.smartFormatting = false;
    plain.languageHint = QStringLiteral(" ");
    plain.destinationApp.reset();
    transcribe(plain);
    ASSERT_EQ(server.requests().size(), 1);
    const QByteArray body = server.requests().at(0).body;
    EXPECT_TRUE(body.contains("name=\"smartFormatting\"\r\n\r\nfalse\r\n"));
    EXPECT_FALSE(body.contains("languageHint"));
    // One search for the common start of the names covers app, bundle id and domain together.
    EXPECT_FALSE(body.contains("destination"));
}

TEST_F(APIDictationBackendTest, AnExpiredTokenIsRenewedOnceWithANewRequestId) {
    // Status 433 stands for an expired token here: the first answer triggers the renewal, the
    // second one serves the repeated upload.
    server.routeSequence("POST", kPath,
                         {ScriptedResponse::json(433, "{}"),
                          ScriptedResponse::json(200, created(record(5, QStringLiteral("renewed"))))});
    EXPECT_EQ(transcribe(request()).text, QStringLiteral("renewed"));
    auto sent = server.requests();
    ASSERT_EQ(sent.size(), 2);
    EXPECT_EQ(staleTokens, (QList<std::optional<QString>>{QStringLiteral("old-token")}));
    EXPECT_EQ(sent[1].header("authorization"), "Bearer fresh-token");
    EXPECT_NE(sent[1].header("x-request-id"), sent[0].header("x-request-id"));
    // The body includes the boundary, so the repeat sends the same form again and does not build a
    // new one; just the token and the request id change.
    EXPECT_EQ(sent[1].body, sent[0].body);

    // A second 433 is not renewed again: it is the access error.
    server.clearRequests();
    server.route("POST", kPath, ScriptedResponse::json(433, "{}"));
    const auto error = expectError<DictationAPIError>([&] { transcribe(request()); });
    EXPECT_EQ(error.status(), 433);
    // Two requests are the first try and the one repeat. The stale tokens reach two because this
    // upload began with the old token again and asked for one renewal of its own.
    EXPECT_EQ(server.requests().size(), 2);
    EXPECT_EQ(staleTokens.size(), 2);
}

TEST_F(APIDictationBackendTest, AnswersMapToErrorsAndNothingIsStored) {
    struct Case {
        const char *name;
        int status;
        QByteArray body;
        std::function<void(const std::exception &)> expect;
    };
    // The inner lambda copies kind and status, since the parameters are gone once apiError
    // returns. Errors that are not about an HTTP status are expected to report status 0.
    const auto apiError = [](DictationAPIError::Kind kind, int status = 0) {
        return [=](const std::exception &e) {
            const auto *error = dynamic_cast<const DictationAPIError *>(&e);
            ASSERT_TRUE(error) << e.what();
            EXPECT_EQ(error->kind(), kind);
            EXPECT_EQ(error->status(), status);
        };
    };
    const auto http = [&](int status) {
        return apiError(DictationAPIError::Kind::http, status);
    };
    // Three groups: error statuses, which keep their number; answers with status 200 whose body
    // cannot be used; and usable bodies whose dictation has no finished or readable content.
    const QList<Case> cases = {
        {"bad request", 400, "{}", http(400)},
        {"unauthorized", 401, "{}", http(401)},
        {"forbidden", 403, "{}", http(403)},
        {"too large", 413, "{}", http(413)},
        {"unprocessable", 422, "{}", http(422)},
        {"rate limited", 429, "{}", http(429)},
        {"server error", 500, "{}", http(500)},
        {"unavailable: not waited for", 503, "{}", http(503)},
        {"teapot", 418, "{}", http(418)},
        {"not json", 200, "<html>", apiError(DictationAPIError::Kind::invalidResponse)},
        {"creation refused", 200, R"({"success":false})", apiError(DictationAPIError::Kind::invalidResponse)},
        {"still processing", 200, created(record(1, "x", "2026-02-01T10:00:00Z", "processing")),
         [](const std::exception &e) {
             // The record has text, but its status is not a completed one, so it is refused. The
             // message quotes the status word just as the server sent it.
             const auto *error = dynamic_cast<const DictationAPIError *>(&e);
             ASSERT_TRUE(error);
             EXPECT_EQ(
                 error->localizedDescription(),
                 QStringLiteral("The server returned status \u2018processing\u2019. Please record again."));
         }},
        {"no speech", 200, created(record(1, "  ")),
         [](const std::exception &e) {
             // Blank text counts as no speech and is a DictationError, not a DictationAPIError:
             // the server answered properly, but there is nothing to insert.
             const auto *error = dynamic_cast<const DictationError *>(&e);
             ASSERT_TRUE(error);
             EXPECT_EQ(error->code(), DictationError::Code::noSpeech);
         }},
        {"bad date", 200, created(record(1, "x", "yesterday")),
         apiError(DictationAPIError::Kind::invalidResponse)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Setting the route again replaces the answer of the previous case. The request below has
        // a new id each time, so no case is answered from an earlier one.
        server.route("POST", kPath, ScriptedResponse::json(c.status, c.body));
        try {
            transcribe(request());
            ADD_FAILURE() << "no error";
        } catch (const std::exception &error) {
            c.expect(error);
        }
    }
    EXPECT_TRUE(runSync(backend->cachedEntries(kAccount)).isEmpty());
    // No sleep was asked for in the whole table, which covers the 429 and 503 cases in particular.
    EXPECT_TRUE(clock.requestedSleeps().isEmpty());
}

TEST_F(APIDictationBackendTest, NothingIsSentWithoutAccountConsentTokenOrAudio) {
    struct Case {
        const char *name;
        // Gets the fixture as well as the request, because some cases change the account state and
        // others the audio file.
        std::function<void(APIDictationBackendTest &, DictationRequest &)> arrange;
        std::function<void(const std::exception &)> expect;
    };
    const auto apiError = [](DictationAPIError::Kind kind) {
        return [=](const std::exception &e) {
            const auto *error = dynamic_cast<const DictationAPIError *>(&e);
            ASSERT_TRUE(error) << e.what();
            EXPECT_EQ(error->kind(), kind);
        };
    };
    const auto invalidAudio = [](const std::exception &e) {
        const auto *error = dynamic_cast<const DictationError *>(&e);
        ASSERT_TRUE(error) << e.what();
        EXPECT_EQ(error->code(), DictationError::Code::invalidAudio);
        // An unreadable file must not be reported as a reason to discard the recording.
        EXPECT_FALSE(error->discardsRecording());
    };
    const QList<Case> cases = {
        {"signed out", [](auto &t, auto &) { t.signedIn.reset(); },
         apiError(DictationAPIError::Kind::signedOut)},
        {"another account", [](auto &t, auto &) { t.signedIn = 7; },
         apiError(DictationAPIError::Kind::signedOut)},
        {"no consent", [](auto &t, auto &) { t.consent = false; },
         apiError(DictationAPIError::Kind::consentRequired)},
        {"no token", [](auto &t, auto &) { t.token.reset(); }, apiError(DictationAPIError::Kind::signedOut)},
        {"empty token", [](auto &t, auto &) { t.token = QString(); },
         apiError(DictationAPIError::Kind::signedOut)},
        {"no audio file",
         [](auto &, auto &r) { r.audioURL = QUrl::fromLocalFile(QStringLiteral("/nonexistent.m4a")); },
         invalidAudio},
        {"empty audio file",
         [](auto &t, auto &r) {
             // The file exists and can be opened, so this case is about its length of zero and not
             // about a missing path.
             const QString empty = t.dir.filePath(QStringLiteral("empty.m4a"));
             writeFile(empty, {});
             r.audioURL = QUrl::fromLocalFile(empty);
         },
         invalidAudio},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The previous case may have cleared any of these, so they are set back before arrange
        // changes one. Without this, a case could pass because of the earlier one's change.
        signedIn = kAccount;
        consent = true;
        token = QStringLiteral("old-token");
        auto r = request();
        c.arrange(*this, r);
        try {
            transcribe(r);
            ADD_FAILURE() << "no error";
        } catch (const std::exception &error) {
            c.expect(error);
        }
    }
    // Checked once after the loop: no case may have reached the server.
    EXPECT_TRUE(server.requests().isEmpty());

    // A request already answered is found again before consent or token are asked.
    signedIn = kAccount;
    // The account is signed in again and the first upload succeeds. After that consent and token
    // are taken away, and the same request still has to give the same entry.
    server.route("POST", kPath, ScriptedResponse::json(200, created(record(3, QStringLiteral("kept")))));
    const auto r = request();
    const auto entry = transcribe(r);
    consent = false;
    token.reset();
    EXPECT_EQ(transcribe(r), entry);
}

TEST_F(APIDictationBackendTest, AnAccountChangeDuringTheUploadDropsTheAnswer) {
    // The handler runs while the upload is waiting for its answer. The account was right when the
    // request was sent, so the refusal has to come from a second check after the answer.
    server.routeHandler("POST", kPath, [this](const RecordedRequest &) {
        signedIn = 43;
        return ScriptedResponse::json(200, created(record(9, QStringLiteral("late"))));
    });
    const auto error = expectError<DictationAPIError>([&] { transcribe(request()); });
    EXPECT_EQ(error.kind(), DictationAPIError::Kind::signedOut);
    // Back to the account being asked about, so that the empty list shows that the late text was
    // not stored.
    signedIn = kAccount;
    EXPECT_TRUE(runSync(backend->cachedEntries(kAccount)).isEmpty());
}

TEST_F(APIDictationBackendTest, AHistoryThatCannotBeSavedOrReadCostsOnlyTheLocalCopy) {
    const QString warning = QStringLiteral(
        "Transcribed successfully, but history couldn\u2019t be saved on this computer. Copy your transcript "
        "before closing Corvane.");
    struct Case {
        const char *name;
        // Called from the route handler, after the request has left and before the answer arrives,
        // so that the upload itself is not disturbed.
        std::function<void(APIDictationBackendTest &)> breakStore; // while the upload is on its way
    };
    const QList<Case> cases = {
        {"save refused",
         [](APIDictationBackendTest &t) {
             // RAISE(ABORT) makes SQLite reject the insert with an error, while reading the table
             // still works.
             t.sabotage(QStringLiteral("CREATE TRIGGER IF NOT EXISTS refuse BEFORE INSERT ON dictations "
                                       "BEGIN SELECT RAISE(ABORT, 'no'); END"));
         }},
        {"re-read failed",
         [](APIDictationBackendTest &t) {
             // With its contexts dropped, the store has to be opened again, and failOpen makes
             // that opening throw.
             t.backend->store().resetContexts();
             t.failOpen = true;
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The second case leaves this set, so it is cleared before the store is opened.
        failOpen = false;
        runSync(backend->cachedEntries(kAccount)); // the store opens fine before the upload
        server.clearRequests();
        server.routeHandler("POST", kPath, [&](const RecordedRequest &) {
            c.breakStore(*this);
            return ScriptedResponse::json(200, created(record(11, QStringLiteral("transcript"))));
        });
        const auto r = request();
        const auto entry = transcribe(r);
        EXPECT_EQ(entry.text, QStringLiteral("transcript"));
        // The upload counts as a success even though saving failed. The problem travels with the
        // entry as a warning, since an exception would cost the user the text.
        EXPECT_EQ(entry.cacheWarning, warning);
        EXPECT_TRUE(logged(QStringLiteral("⚠️ [Dictation] History couldn't be saved")));
        // Retry answers the same entry, warning included, without a second upload.
        EXPECT_EQ(transcribe(r), entry);
        EXPECT_EQ(server.requests().size(), 1);
    }
}

TEST_F(APIDictationBackendTest, HistoryPagesMergeIntoTheLocalHistory) {
    // Has its own opener that ignores failOpen, and works on the same file as the backend. What it
    // reads is on disk, without the backend's filtering.
    DictationStore seed(
        [this](qint64) { return StoreContainer::open(storePath(), LibrarySchema::accountSchema()); },
        dir.filePath(QStringLiteral("Dictations")));
    const auto local = stored(100, QStringLiteral("local copy"), 1);
    const auto onlyHere = stored(200, QStringLiteral("only here"), 2);
    seed.upsert({local, onlyHere}, kAccount);

    // Of the seven items, 102 is unfinished, 103 is blank and 104 has no readable date, which
    // gives the 3 skipped ones in the log. The two versions of 101 become one, which leaves three
    // entries.
    QJsonObject known = record(100, QStringLiteral("server copy"), QStringLiteral("2026-01-03T08:00:00Z"));
    QJsonObject twiceFirst =
        record(101, QStringLiteral("first version"), QStringLiteral("2026-01-04T08:00:00Z"));
    QJsonObject twiceLater =
        record(101, QStringLiteral("later version"), QStringLiteral("2026-01-04T08:00:00Z"));
    QJsonObject unfinished = record(102, QStringLiteral("not yet"), QStringLiteral("2026-01-05T08:00:00Z"),
                                    QStringLiteral("processing"));
    QJsonObject silent = record(103, QStringLiteral(" "), QStringLiteral("2026-01-05T08:00:00Z"));
    QJsonObject badDate = record(104, QStringLiteral("when?"), QStringLiteral("soon"));
    QJsonObject fresh = record(105, QStringLiteral("fresh"), QStringLiteral("2026-01-02T08:00:00Z"));
    server.route("GET", kPath,
                 ScriptedResponse::json(
                     200, page({twiceFirst, known, unfinished, silent, badDate, twiceLater, fresh})));

    const DictationHistoryPage result = runSync(backend->fetchHistoryPage(kAccount, 1, 20));
    EXPECT_EQ(result.page, 1);
    EXPECT_EQ(result.totalPages, 3);
    // The entries keep the server's order and are not sorted by date. The later version of 101
    // wins and takes its own place, after 100.
    EXPECT_EQ(texts(result.entries), (QStringList{"server copy", "later version", "fresh"}));
    ASSERT_EQ(server.requests().size(), 1);
    const RecordedRequest get = server.requests().at(0);
    EXPECT_EQ(get.target, "/api/v1/dictations?page=1&limit=20");
    EXPECT_EQ(get.header("authorization"), "Bearer old-token");
    EXPECT_EQ(get.header("accept"), "application/json");
    EXPECT_TRUE(logged(
        QStringLiteral("⚠️ [Dictation] Skipped 3 unfinished or unreadable history item(s) on page 1")));

    // The server's copy keeps the local id and the destination it does not carry.
    const DictationEntry &merged = result.entries[0];
    EXPECT_EQ(merged.id, local.id);
    EXPECT_EQ(merged.destinationApp, QStringLiteral("Local app"));
    EXPECT_EQ(merged.destinationDomain, QStringLiteral("github.com"));
    // A dictation that was unknown here gets an id of its own.
    EXPECT_NE(result.entries[2].id, local.id);

    // Everything reached the store, newest first, without duplicates.
    const auto expectedHistory = QStringList{"later version", "server copy", "fresh", "only here"};
    EXPECT_EQ(texts(runSync(backend->cachedEntries(kAccount))), expectedHistory);
    // The second store reads the same list from the file, so the merge was saved and not just kept
    // in memory.
    EXPECT_EQ(texts(seed.entries(kAccount)), expectedHistory);
}

TEST_F(APIDictationBackendTest, APageThatBreaksTheContractChangesNothing) {
    // The item itself is valid, so a refusal is due to the page around it. If a broken page were
    // stored anyway, this item would show in the final check.
    const QJsonArray items{record(1, QStringLiteral("one"))};
    struct Case {
        const char *name;
        int status;
        QByteArray body;
        std::function<void(const std::exception &)> expect;
    };
    const auto history = [](APIDictationBackend::HistoryError::Kind kind, QString text) {
        return [=](const std::exception &e) {
            const auto *error = dynamic_cast<const APIDictationBackend::HistoryError *>(&e);
            ASSERT_TRUE(error) << e.what();
            EXPECT_EQ(error->kind(), kind);
            EXPECT_EQ(error->localizedDescription(), text);
        };
    };
    const QString unreadable = QStringLiteral(
        "Dictation history couldn\u2019t be read from the server. Please refresh to try again.");
    const auto invalid = history(APIDictationBackend::HistoryError::Kind::invalidResponse, unreadable);
    // Access errors have another type than the history errors: 401, 403 and a repeated 433 end as
    // signed out, without a history message.
    const auto signedOut = [](const std::exception &e) {
        const auto *error = dynamic_cast<const DictationAPIError *>(&e);
        ASSERT_TRUE(error) << e.what();
        EXPECT_EQ(error->kind(), DictationAPIError::Kind::signedOut);
    };
    // The call asks for page 1 with limit 20. The first case answers with page 2, and the others
    // each break one number or the envelope; status 200 alone is not enough.
    const QList<Case> cases = {
        {"another page", 200, page(items, 2), invalid},
        {"limit 0", 200, page(items, 1, 1, 0), invalid},
        {"negative total", 200, page(items, 1, 1, 20, -1), invalid},
        {"negative total pages", 200, page(items, 1, -1), invalid},
        {"not a success", 200, page(items, 1, 1, 20, 1, false), invalid},
        {"no data", 200, R"({"success":true})", invalid},
        {"not json", 200, "nope", invalid},
        {"rate limited", 429, "{}",
         history(APIDictationBackend::HistoryError::Kind::http,
                 QStringLiteral("Too many requests. Wait a moment, then refresh dictation history."))},
        {"server error", 500, "{}",
         history(APIDictationBackend::HistoryError::Kind::http,
                 QStringLiteral("Dictation history couldn\u2019t be loaded (HTTP 500). Please try again."))},
        {"unauthorized", 401, "{}", signedOut},
        {"forbidden", 403, "{}", signedOut},
        {"expired twice", 433, "{}", signedOut},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The route gives the same answer to repeated requests, so in the 433 case the renewed
        // token is refused as well.
        server.route("GET", kPath, ScriptedResponse::json(c.status, c.body));
        try {
            runSync(backend->fetchHistoryPage(kAccount, 1, 20));
            ADD_FAILURE() << "no error";
        } catch (const std::exception &error) {
            c.expect(error);
        }
    }
    EXPECT_TRUE(runSync(backend->cachedEntries(kAccount)).isEmpty());
}

TEST_F(APIDictationBackendTest, DeletionIsConfirmedByTheServerBeforeAnythingChanges) {
    DictationStore seed(
        [this](qint64) { return StoreContainer::open(storePath(), LibrarySchema::accountSchema()); },
        dir.filePath(QStringLiteral("Dictations")));
    const auto target = stored(300, QStringLiteral("delete me"), 1);
    auto unsent = stored(0, QStringLiteral("never uploaded"), 2);
    // The helper needs some server id, so the placeholder 0 is removed here. An entry without an
    // id was never uploaded.
    unsent.serverID.reset();
    seed.upsert({target, unsent}, kAccount);
    const QString deletePath = kPath + QStringLiteral("/300");

    // Not on the server: nothing is sent.
    const auto missing = expectError<APIDictationBackend::DeleteError>(
        [&] { runSync(backend->deleteEntry(unsent, kAccount)); });
    EXPECT_EQ(missing.localizedDescription(),
              QStringLiteral("This dictation couldn\u2019t be found. Refresh history and try again."));
    EXPECT_TRUE(server.requests().isEmpty());

    struct Case {
        const char *name;
        int status;
        QByteArray body;
        QString text; // empty: signed out
    };
    // Two of these have status 200: a deletion counts as confirmed only if the answer names the
    // same id and says deleted. For 300, neither id 301 nor deleted false will do.
    const QList<Case> refused = {
        {"not found", 404, "{}",
         QStringLiteral("This dictation could not be found on your account. Refresh history.")},
        {"rate limited", 429, "{}",
         QStringLiteral("Too many requests. Wait a moment before deleting again.")},
        {"server error", 502, "{}",
         QStringLiteral("The dictation couldn\u2019t be deleted (HTTP 502). Please try again.")},
        {"another id confirmed", 200, R"({"success":true,"data":{"id":301,"deleted":true}})",
         QStringLiteral("Deletion couldn\u2019t be confirmed. Refresh history before trying again.")},
        {"not deleted", 200, R"({"success":true,"data":{"id":300,"deleted":false}})",
         QStringLiteral("Deletion couldn\u2019t be confirmed. Refresh history before trying again.")},
        {"forbidden", 403, "{}", QString()},
    };
    for (const Case &c : refused) {
        SCOPED_TRACE(c.name);
        server.route("DELETE", deletePath, ScriptedResponse::json(c.status, c.body));
        try {
            runSync(backend->deleteEntry(target, kAccount));
            ADD_FAILURE() << "no error";
        } catch (const DictationAPIError &error) {
            EXPECT_TRUE(c.text.isEmpty());
            EXPECT_EQ(error.kind(), DictationAPIError::Kind::signedOut);
        } catch (const AppError &error) {
            EXPECT_EQ(error.localizedDescription(), c.text);
        }
        // Both rows are still listed after each refusal: nothing is hidden or removed locally
        // before the server confirms.
        EXPECT_EQ(runSync(backend->cachedEntries(kAccount)).size(), 2);
    }

    // Confirmed, while the local row cannot be removed: done, hidden, and
    // removed at the next read once the store works again.
    sabotage(QStringLiteral(
        "CREATE TRIGGER keep BEFORE DELETE ON dictations BEGIN SELECT RAISE(ABORT, 'no'); END"));
    server.clearRequests();
    server.route("DELETE", deletePath,
                 ScriptedResponse::json(200, R"({"success":true,"data":{"id":300,"deleted":true}})"));
    // Returns normally although the trigger refuses the local delete. The server's confirmation
    // decides the outcome, and the leftover row is just logged.
    runSync(backend->deleteEntry(target, kAccount));
    const auto sent = server.requests();
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].header("authorization"), "Bearer old-token");
    EXPECT_TRUE(logged(QStringLiteral("⚠️ [Dictation] Deleted dictation 300 is still stored")));
    EXPECT_EQ(texts(runSync(backend->cachedEntries(kAccount))), QStringList{"never uploaded"});
    // Read past the backend, the file still has both rows; the backend is merely hiding 300.
    EXPECT_EQ(seed.entries(kAccount).size(), 2);

    sabotage(QStringLiteral("DROP TRIGGER keep"));
    backend->resetCaches(); // even an account switch keeps the pending removal
    // This read also carries out the pending removal, so it has to come before the check of the
    // file below.
    EXPECT_EQ(texts(runSync(backend->cachedEntries(kAccount))), QStringList{"never uploaded"});
    EXPECT_EQ(texts(seed.entries(kAccount)), QStringList{"never uploaded"});
}

TEST_F(APIDictationBackendTest, DeletedIdsStayHiddenUntilTheCachesReset) {
    DictationStore seed(
        [this](qint64) { return StoreContainer::open(storePath(), LibrarySchema::accountSchema()); },
        dir.filePath(QStringLiteral("Dictations")));
    const auto target = stored(400, QStringLiteral("gone"), 1);
    seed.upsert({target}, kAccount);
    // Here the local delete works, so no removal is left pending; the backend just remembers the
    // id as deleted.
    server.route("DELETE", kPath + QStringLiteral("/400"),
                 ScriptedResponse::json(200, R"({"success":true,"data":{"id":400,"deleted":true}})"));
    runSync(backend->deleteEntry(target, kAccount));

    // A page fetched before the deletion still lists it: it stays out.
    server.route("GET", kPath,
                 ScriptedResponse::json(
                     200, page({record(400, QStringLiteral("gone")), record(401, QStringLiteral("kept"))})));
    EXPECT_EQ(texts(runSync(backend->fetchHistoryPage(kAccount, 1, 20)).entries), QStringList{"kept"});
    // Item 400 was not written back either, so the old page cannot bring the row to life again.
    EXPECT_EQ(texts(runSync(backend->cachedEntries(kAccount))), QStringList{"kept"});

    backend->resetCaches();
    // The route still serves the same two items. With the deleted ids forgotten, 400 is accepted
    // like any other item, hence two entries.
    EXPECT_EQ(runSync(backend->fetchHistoryPage(kAccount, 1, 20)).entries.size(), 2);

    // A stored entry and a confirmed one with the same server id: one entry, under the stored id.
    const auto earlier = stored(500, QStringLiteral("earlier"), 5);
    seed.upsert({earlier}, kAccount);
    server.route("POST", kPath, ScriptedResponse::json(200, created(record(500, QStringLiteral("again")))));
    const auto r = request();
    // The answer carries the id of the request, although the history keeps the entry under the id
    // it already had for server id 500.
    EXPECT_EQ(transcribe(r).id, r.id);
    const auto history = runSync(backend->cachedEntries(kAccount));
    // Counts by server id, because the two copies differ in both text and local id and could not
    // be matched by those.
    const auto same =
        std::count_if(history.cbegin(), history.cend(), [](const auto &e) { return e.serverID == 500; });
    EXPECT_EQ(same, 1);
    EXPECT_EQ(
        std::find_if(history.cbegin(), history.cend(), [](const auto &e) { return e.serverID == 500; })->id,
        earlier.id);
}
