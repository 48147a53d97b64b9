// The notes page request against a local HTTP server.

#include "sync/SyncRepository.h"
#include "BackendFixture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// Ids start at a thousand times the page number, so page 2 with two items gives 2000 and 2001,
// while the totals stay at 250 notes and 3 pages whatever `count` is. Without `withNeighbours` the
// two neighbour keys are missing altogether, which is a different input from sending them as null.
QByteArray pageBody(int count, qint64 currentPage, bool success = true, bool withNeighbours = true) {
    QJsonArray items;
    for (int i = 0; i < count; ++i) {
        items.append(QJsonObject{{"id", currentPage * 1000 + i},
                                 {"title", "t"},
                                 {"text", "x"},
                                 {"summary", QJsonValue::Null},
                                 {"status", "COMPLETED"},
                                 {"createdAt", "2026-01-02T10:00:00.000Z"},
                                 {"updatedAt", "2026-01-02T10:00:00.000Z"},
                                 {"isPinned", false},
                                 {"isLocked", false},
                                 {"noteType", "TEXT"}});
    }
    QJsonObject meta{{"total_count", 250}, {"current_page", currentPage}, {"totalPages", 3}};
    if (withNeighbours) {
        meta.insert("previous_page", QJsonValue::Null);
        meta.insert("next_page", currentPage + 1);
    }
    return QJsonDocument(QJsonObject{{"status_code", 200},
                                     {"success", success},
                                     {"message", "ok"},
                                     {"data", QJsonObject{{"items", items}, {"meta", meta}}}})
        .toJson(QJsonDocument::Compact);
}

} // namespace

class SyncRepositoryTest : public BackendFixture {
protected:
    SyncRepository repository{api};
};

TEST_F(SyncRepositoryTest, QueryCarriesPageLimitAndOnlyAGivenSyncDate) {
    // The same page 1 body answers each case, so the 100 items only show that decoding worked;
    // what differs between cases is the recorded request.
    server.route("GET", "/api/v1/notes", ScriptedResponse::json(200, pageBody(100, 1)));
    const struct {
        qint64 page;
        qint64 limit;
        std::optional<QString> lastSyncDate;
        QList<QPair<QString, QString>> query; // decoded, in any order
    } cases[] = {
        {1, 100, std::nullopt, {{"page", "1"}, {"limit", "100"}}},
        {2,
         100,
         QStringLiteral("2026-01-02T10:00:00Z"),
         {{"page", "2"}, {"limit", "100"}, {"lastSyncDate", "2026-01-02T10:00:00Z"}}},
        {1, 10, QString(""), {{"page", "1"}, {"limit", "10"}, {"lastSyncDate", ""}}},
        {0,
         -5,
         QStringLiteral("2026-01-02T10:00:00+02:00 &x=ü"),
         {{"page", "0"}, {"limit", "-5"}, {"lastSyncDate", "2026-01-02T10:00:00+02:00 &x=ü"}}},
    };
    for (const auto &c : cases) {
        // Without clearing, the count of 1 below would fail from the second case on. The last
        // case's request stays recorded and is read again after the loop.
        server.clearRequests();
        const FetchNotesResponse response = runSync(repository.fetchNotes(c.page, c.limit, c.lastSyncDate));
        EXPECT_EQ(response.data.items.size(), 100);
        ASSERT_EQ(server.requests().size(), 1);
        const RecordedRequest request = server.requests().first();
        auto items = request.query.queryItems(QUrl::FullyDecoded);
        auto expected = c.query;
        // The order of query parameters carries no meaning, so both lists are sorted before they
        // are compared.
        std::sort(items.begin(), items.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(items, expected);
        EXPECT_EQ(request.method, "GET");
        EXPECT_EQ(request.header("authorization"), "Bearer old-token");
    }
    // Characters a query cannot hold arrive percent-encoded.
    const QByteArray target = server.requests().first().target;
    // Sent raw, "+" may be read as a space and "&" would begin a new parameter. "ü" is two UTF-8
    // bytes, hence %C3%BC.
    EXPECT_TRUE(target.contains("%2B02%3A00%20%26x%3D%C3%BC")) << target.toStdString();
}

TEST_F(SyncRepositoryTest, AnswersAreReturnedAsDecodedAndMalformedOnesFail) {
    const QByteArray noData = R"({"status_code":200,"success":true,"message":"ok"})";
    // `toObject` returns copies, so after the key is removed each level has to be put back into
    // its parent, from the inside out.
    QJsonObject withoutCount = QJsonDocument::fromJson(pageBody(1, 1)).object();
    QJsonObject data = withoutCount["data"].toObject();
    QJsonObject meta = data["meta"].toObject();
    meta.remove("total_count");
    data["meta"] = meta;
    withoutCount["data"] = data;
    // The answers are used up in this order by the five requests below: refused, without
    // neighbours, without data, without a total, and unauthorized. Adding or moving a request
    // shifts all that follow.
    server.routeSequence("GET", "/api/v1/notes",
                         {ScriptedResponse::json(200, pageBody(0, 4, false)),
                          ScriptedResponse::json(200, pageBody(2, 2, true, false)),
                          ScriptedResponse::json(200, noData),
                          ScriptedResponse::json(200, QJsonDocument(withoutCount).toJson()),
                          ScriptedResponse::json(401, "{}")});

    const FetchNotesResponse refused = runSync(repository.fetchNotes(1, 100, std::nullopt));
    EXPECT_FALSE(refused.success);
    EXPECT_TRUE(refused.data.items.isEmpty());
    // Page 1 was asked for but the body says 4, so the value must come from the answer and not
    // from the request.
    EXPECT_EQ(refused.data.meta.currentPage, 4);

    const FetchNotesResponse plain = runSync(repository.fetchNotes(2, 100, std::nullopt));
    EXPECT_EQ(plain.data.items.size(), 2);
    EXPECT_EQ(plain.data.meta.nextPage, std::nullopt);
    EXPECT_EQ(plain.data.meta.previousPage, std::nullopt);

    // The two rounds take the two malformed answers: first the one with no `data`, then the one
    // with no `total_count`.
    for (int i = 0; i < 2; ++i) {
        try {
            runSync(repository.fetchNotes(3, 100, std::nullopt));
            // Reached only when nothing was thrown; without it a page that decoded by mistake
            // would pass the test silently.
            ADD_FAILURE() << "decoded a malformed page";
        } catch (const APIError &error) {
            EXPECT_EQ(error.kind(), APIError::Kind::decodingError);
        }
    }
    try {
        runSync(repository.fetchNotes(3, 100, std::nullopt));
        ADD_FAILURE() << "401 passed";
    } catch (const APIError &error) {
        EXPECT_EQ(error.kind(), APIError::Kind::unauthorized);
    }
}
