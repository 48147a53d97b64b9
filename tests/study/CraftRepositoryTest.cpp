/*
 * Runs the craft repositories against a scripted local HTTP server and checks which answers come
 * back as values, which become an APIError, and when the sync stamp moves. A test routes a status
 * and body to a path, drives the call to its end with runSync, then compares result, error and
 * recorded requests. HTTP 200 alone is not acceptance: the body's success flag decides, and its
 * status_code becomes the error's code, or 0 when absent. Accepted deletes and generate calls set
 * the stamp to the manual clock's time; refusals, failed decoding and reads leave it alone.
 */
#include "BackendFixture.h"

#include "study/CraftDetailsRepository.h"
#include "study/CraftRepository.h"
#include "study/CraftTypeRepository.h"

#include <functional>

namespace {

const QString stampKey = QStringLiteral("last_sync_date");
const QString oldStamp = QStringLiteral("2025-05-05T05:05:05.000Z");

// The status code of the APIError `work` throws; nullopt when it throws none
// (or another error).
std::optional<qint64> responseErrorStatus(const std::function<void()> &work) {
    try {
        work();
    } catch (const APIError &error) {
        if (error.kind() == APIError::Kind::responseError) {
            return error.statusCode();
        }
        // An APIError of another kind, such as decodingError, gives -1. No case table here expects
        // -1, so such an error fails the comparison and cannot pass for a call without an error.
        // Exceptions of other types are not caught and leave this function.
        return -1;
    }
    return std::nullopt;
}

} // namespace

// The three repositories over the client wired to the local server; the sync
// stamp goes to defaults of its own holding an old stamp.
class CraftRepositories : public BackendFixture {
protected:
    CraftRepositories() { syncDefaults.set(stampKey, oldStamp); }

    // A missing stamp reads as a null string, which equals neither oldStamp nor freshStamp(), so a
    // call that removed the key would fail the comparisons.
    QString stamp() const { return syncDefaults.string(stampKey).value_or(QString()); }
    QString freshStamp() const {
        return QStringLiteral("2026-01-01T09:00:00.000Z");
    } // the manual clock's time

    // Declared before crafts because members are built in this order and crafts takes syncDefaults
    // in its initialiser; it is also destroyed after crafts.
    MemoryDefaults syncDefaults;
    CraftRepository crafts{api, syncDefaults, clock};
    CraftDetailsRepository details{api};
    CraftTypeRepository types{api};
};

// A refusal is raised from the body even under HTTP 200: status_code 409 with success false throws
// 409. A 404 is the exception: whether the body or the HTTP status carries it, it comes back as an
// ordinary response with success false, and the stamp stays old.
TEST_F(CraftRepositories, DeleteSendsNoBodyAndStampsOnlyWhatTheBackendAccepted) {
    struct Case {
        const char *name;
        int status;
        QByteArray body;
        std::optional<qint64> error; // status code of the responseError, if any
        bool stamped;
        std::optional<qint64> statusCode;
        bool success;
    };
    const Case cases[] = {
        {"deleted, no message", 200, R"({"status_code":200,"success":true})", std::nullopt, true, 200, true},
        {"refused", 200, R"({"status_code":409,"success":false,"message":"locked"})", 409, false, {}, false},
        {"refused without status code", 200, R"({"success":false,"errors":["x"]})", 0, false, {}, false},
        {"already gone (in the body)", 200, R"({"status_code":404,"success":false,"message":"Not found"})",
         std::nullopt, false, 404, false},
        {"already gone (HTTP)", 404, R"({"message":"Not found"})", std::nullopt, false, 404, false},
        {"bad request passes unchanged", 400, R"({"message":"bad"})", 400, false, {}, false},
    };
    for (const auto &c : cases) {
        // The first case moves the stamp, so it is put back before each one; otherwise a later
        // refusal would be compared with the fresh time.
        syncDefaults.set(stampKey, oldStamp);
        server.route("DELETE", "/api/v1/crafts/31", ScriptedResponse::json(c.status, c.body));
        std::optional<DeleteCraftResponse> response;
        // When deleteCraft throws, the assignment in the lambda is not reached and response stays
        // empty, which is why it is read below only for cases without an error.
        const auto error = responseErrorStatus([&] { response = runSync(crafts.deleteCraft(31)); });
        EXPECT_EQ(error, c.error) << c.name;
        EXPECT_EQ(stamp(), c.stamped ? freshStamp() : oldStamp) << c.name;
        if (!c.error) {
            ASSERT_TRUE(response) << c.name;
            EXPECT_EQ(response->statusCode, c.statusCode) << c.name;
            EXPECT_EQ(response->success, c.success) << c.name;
        }
    }
    // Requests pile up over the six cases, so this one pass checks the DELETE of each row, the
    // refused ones included.
    for (const auto &request : server.requests()) {
        EXPECT_TRUE(request.body.isEmpty());
        EXPECT_FALSE(request.hasHeader("content-type"));
    }
}

// A delete answer must carry success: status_code 200 alone gives a decodingError and does not
// count as an accepted delete.
TEST_F(CraftRepositories, DeleteRefusesAnAnswerThatDoesNotDecode) {
    server.route("DELETE", "/api/v1/crafts/8", ScriptedResponse::json(200, R"({"status_code":200})"));
    try {
        runSync(crafts.deleteCraft(8));
        // FAIL() records the failure and returns from the test body; it does not throw, so the
        // catch below is not involved.
        FAIL() << "decoded an answer without success";
    } catch (const APIError &error) {
        EXPECT_EQ(error.kind(), APIError::Kind::decodingError);
    }
    EXPECT_EQ(stamp(), oldStamp);
}

TEST_F(CraftRepositories, IdsAreWrittenInDecimalWithoutChecks) {
    // 9007199254740993 is 2^53 + 1, which a double cannot hold; had the id passed through one, the
    // path would end in 992 and miss the route. Zero and negative ids are sent as they are, with
    // no local refusal.
    const std::pair<qint64, QString> cases[] = {{0, "/api/v1/crafts/0"},
                                                {-7, "/api/v1/crafts/-7"},
                                                {9007199254740993, "/api/v1/crafts/9007199254740993"}};
    for (const auto &[id, path] : cases) {
        // The answer's id is 1 whatever id was asked for, so the text comes back without the two
        // ids having to match.
        server.route("GET", path,
                     ScriptedResponse::json(
                         200, R"({"success":true,"message":"","data":{"id":1,"note_id":2,"text":"t"}})"));
        EXPECT_EQ(runSync(details.fetchCraftDetails(id)).text, QStringLiteral("t")) << path.toStdString();
        EXPECT_EQ(server.requests().last().path, path);
        EXPECT_EQ(server.requests().last().method, "GET");
    }
}

TEST_F(CraftRepositories, DetailsAndCatalogueNeedSuccessAndTheirPayload) {
    struct Case {
        const char *name;
        QByteArray body;
        std::optional<qint64> error;
    };
    // The "no data" case reports success and status_code 200 and still throws, with 200 as the
    // error's code: the payload is needed as much as the flag. A refusal throws even when data is
    // present.
    const Case detailCases[] = {
        {"craft", R"({"success":true,"message":"ok","data":{"id":1,"note_id":2,"text":"{\"cards\":[]}"}})",
         std::nullopt},
        {"no data", R"({"status_code":200,"success":true,"message":"ok"})", 200},
        {"refused",
         R"({"status_code":403,"success":false,"message":"no","data":{"id":1,"note_id":2,"text":"x"}})", 403},
        {"refused without status code", R"({"success":false,"message":"no"})", 0},
    };
    for (const auto &c : detailCases) {
        server.route("GET", "/api/v1/crafts/1", ScriptedResponse::json(200, c.body));
        EXPECT_EQ(responseErrorStatus([&] { runSync(details.fetchCraftDetails(1)); }), c.error) << c.name;
    }

    // An empty list is a valid catalogue, while null data is an error; that body has no
    // status_code, so the code is 0.
    const Case catalogueCases[] = {
        {"empty catalogue", R"({"success":true,"message":"ok","data":[]})", std::nullopt},
        {"no data", R"({"success":true,"message":"ok","data":null})", 0},
        {"refused", R"({"status_code":500,"success":false,"message":"no","data":[]})", 500},
    };
    for (const auto &c : catalogueCases) {
        server.route("GET", "/api/v1/crafts/types", ScriptedResponse::json(200, c.body));
        EXPECT_EQ(responseErrorStatus([&] { runSync(types.fetchCraftTypes()); }), c.error) << c.name;
    }
    EXPECT_EQ(stamp(), oldStamp) << "reads never stamp";
}

TEST_F(CraftRepositories, CatalogueComesBackInTheServersOrder) {
    // Ids 9, 2, 5 are neither ascending nor descending, so sorting by id on the way would show.
    server.route("GET", "/api/v1/crafts/types",
                 ScriptedResponse::json(200, R"({"success":true,"message":"ok","data":[
        {"id":9,"slug":"translate","name":"Translate"},{"id":2,"slug":"quiz","name":"Quiz"},{"id":5,"slug":"old","name":"Old"}]})"));
    const auto catalogue = runSync(types.fetchCraftTypes());
    ASSERT_EQ(catalogue.size(), 3);
    EXPECT_EQ(catalogue[0].id, 9);
    EXPECT_EQ(catalogue[1].id, 2);
    EXPECT_EQ(catalogue[2].id, 5);
}

// Acceptance rests on success and not on the payload, unlike the reads above: null data gives
// nullopt, an empty object gives a default GeneratedCraftDTO, and both move the stamp.
TEST_F(CraftRepositories, GeneratePostsTheRequestAndAnAcceptedAnswerStampsEvenWithoutPayload) {
    struct Case {
        const char *name;
        std::optional<QList<CraftInputSchema>> inputs;
        QByteArray answer;
        std::optional<qint64> error;
        bool stamped;
        std::optional<GeneratedCraftDTO> result;
        // Compared byte for byte: keys in alphabetical order, no spaces, and input_schema left out
        // when inputs is nullopt. A change in how the body is serialised breaks this even if the
        // JSON means the same.
        QByteArray body;
    };
    const auto translate = CraftInputSchema::inputsForType("Translate", "Spanish");
    const Case cases[] = {
        {"accepted with a note", std::nullopt,
         R"({"status_code":200,"success":true,"message":"ok","data":{"status":"QUEUED","message":"On its way"}})",
         std::nullopt, true, GeneratedCraftDTO{QStringLiteral("QUEUED"), QStringLiteral("On its way")},
         R"({"craft_type_id":4,"note_id":12})"},
        {"accepted without payload", std::nullopt, R"({"success":true,"message":"ok","data":null})",
         std::nullopt, true, std::nullopt, R"({"craft_type_id":4,"note_id":12})"},
        {"translation accepted", translate, R"({"success":true,"message":"ok","data":{}})", std::nullopt,
         true, GeneratedCraftDTO{},
         R"({"craft_type_id":4,"input_schema":[{"input_key":"targetLanguage","input_value":"Spanish"}],"note_id":12})"},
        {"refused", std::nullopt, R"({"status_code":429,"success":false,"message":"limit","data":{}})", 429,
         false, std::nullopt, R"({"craft_type_id":4,"note_id":12})"},
        {"refused without status code", std::nullopt, R"({"success":false,"message":"no"})", 0, false,
         std::nullopt, R"({"craft_type_id":4,"note_id":12})"},
    };
    for (const auto &c : cases) {
        syncDefaults.set(stampKey, oldStamp);
        // Without this the second case would see two recorded requests and the size check below
        // could not show that one call sends one POST.
        server.clearRequests();
        server.route("POST", "/api/v1/crafts/generate", ScriptedResponse::json(200, c.answer));
        std::optional<GeneratedCraftDTO> result;
        const auto error =
            responseErrorStatus([&] { result = runSync(crafts.generateCraft(12, 4, c.inputs)); });
        EXPECT_EQ(error, c.error) << c.name;
        EXPECT_EQ(stamp(), c.stamped ? freshStamp() : oldStamp) << c.name;
        EXPECT_EQ(result, c.result) << c.name;
        ASSERT_EQ(server.requests().size(), 1) << c.name;
        const RecordedRequest request = server.requests().at(0);
        EXPECT_EQ(request.method, "POST") << c.name;
        EXPECT_EQ(request.body, c.body) << c.name;
        EXPECT_EQ(request.header("content-type"), "application/json") << c.name;
    }
}

TEST_F(CraftRepositories, GeneratePassesTransportAndStatusErrorsOnWithoutStamping) {
    server.route("POST", "/api/v1/crafts/generate", ScriptedResponse::json(422, R"({"message":"bad note"})"));
    try {
        runSync(crafts.generateCraft(12, 4, std::nullopt));
        FAIL() << "no error";
    } catch (const APIError &error) {
        EXPECT_EQ(error.kind(), APIError::Kind::responseError);
        EXPECT_EQ(error.statusCode(), 422);
        EXPECT_EQ(error.data(), QByteArray(R"({"message":"bad note"})")) << "the client's error, unchanged";
    }
    // Unlike a delete, a generate answer must carry message: success true without it is a
    // decodingError, and the stamp stays old although the flag says accepted.
    server.route("POST", "/api/v1/crafts/generate", ScriptedResponse::json(200, R"({"success":true})"));
    try {
        runSync(crafts.generateCraft(12, 4, std::nullopt));
        FAIL() << "decoded an answer without message";
    } catch (const APIError &error) {
        EXPECT_EQ(error.kind(), APIError::Kind::decodingError);
    }
    EXPECT_EQ(stamp(), oldStamp);
}
