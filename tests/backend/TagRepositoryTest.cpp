/*
 * Checks that the tag repository turns server envelopes into tags and refuses those that report
 * failure or lack usable data. The helpers build envelopes around two sample tags, and each test
 * routes one over HTTP 200, so a failure must come from the body alone. The last test needs no
 * server and covers comparing a tag and writing it back to JSON.
 */
#include "BackendFixture.h"

#include "backend/TagRepository.h"

namespace {

const QString tagsPath = QStringLiteral("/api/v1/notes/tags");

// dataMember is pasted in as raw text and must bring its own leading comma; an empty one leaves
// data out. The code 207 differs from the HTTP status 200, so a test can tell which of the two an
// error carries.
QByteArray envelope(bool success, const QByteArray &dataMember) {
    return R"({"status_code":207,"success":)" + QByteArray(success ? "true" : "false") +
           R"(,"message":"m","errors":["e"])" + dataMember + "}";
}

// The empty and free-text dates and the unknown key extra are deliberate: dates are kept as text,
// and extra keys do not stop decoding.
const QByteArray work =
    R"({"id":3,"name":"Work","color":"#FF8800","isSystemTag":false,"createdAt":"","updatedAt":"yesterday","extra":1})";
const QByteArray starred =
    R"({"id":1,"name":"Starred","color":"gold","isSystemTag":true,"createdAt":"2026-01-01T00:00:00Z","updatedAt":"x"})";

} // namespace

class TagRepositoryTest : public BackendFixture {
protected:
    TagRepository repository{api};
};

TEST_F(TagRepositoryTest, ListsTagsOnlyFromASuccessfulEnvelopeWithData) {
    struct Case {
        const char *name;
        QByteArray answer;
        qsizetype count;                     // -1: fails
        std::optional<APIError::Kind> error; // when it fails
    };
    // A null or missing list is a response error, while an empty list is a valid result with 0
    // tags. One bad element fails the whole list, as in the row where only the second tag lacks
    // isSystemTag.
    const QList<Case> cases = {
        {"two tags in server order", envelope(true, ",\"data\":[" + work + "," + starred + "]"), 2, {}},
        {"empty list", envelope(true, R"(,"data":[])"), 0, {}},
        {"data null", envelope(true, R"(,"data":null)"), -1, APIError::Kind::responseError},
        {"data missing", envelope(true, ""), -1, APIError::Kind::responseError},
        {"refused with a list", envelope(false, ",\"data\":[" + work + "]"), -1,
         APIError::Kind::responseError},
        {"one tag without isSystemTag",
         envelope(true, ",\"data\":[" + work +
                            R"(,{"id":2,"name":"n","color":"c","createdAt":"","updatedAt":""}])"),
         -1, APIError::Kind::decodingError},
        {"id as text",
         envelope(
             true,
             R"(,"data":[{"id":"2","name":"n","color":"c","isSystemTag":false,"createdAt":"","updatedAt":""}])"),
         -1, APIError::Kind::decodingError},
        {"underscore keys",
         envelope(
             true,
             R"(,"data":[{"id":2,"name":"n","color":"c","is_system_tag":false,"created_at":"","updated_at":""}])"),
         -1, APIError::Kind::decodingError},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        server.route("GET", tagsPath, ScriptedResponse::json(200, c.answer));
        try {
            const QList<TagItem> tags = runSync(repository.fetchTags());
            // For failing rows the count is -1, which no size equals, so an unexpected success is
            // caught here.
            ASSERT_EQ(tags.size(), c.count);
            if (c.count == 2) {
                // Id 3 comes before id 1, so the order is the server's and not sorted by id.
                EXPECT_EQ(tags[0].id, 3);
                EXPECT_EQ(tags[0].color, QStringLiteral("#FF8800"));
                EXPECT_EQ(tags[0].createdAt, QString());
                EXPECT_TRUE(tags[1].isSystemTag);
                EXPECT_EQ(tags[1].createdAt, QStringLiteral("2026-01-01T00:00:00Z"));
            }
        } catch (const APIError &error) {
            ASSERT_TRUE(c.error.has_value()) << error.what();
            EXPECT_EQ(error.kind(), *c.error);
            if (error.kind() == APIError::Kind::responseError) {
                EXPECT_EQ(error.statusCode(), 207);
                // A refusal inside the envelope gives a status code but no body data, unlike a
                // failing HTTP status.
                EXPECT_FALSE(error.data().has_value());
            }
        }
    }
    // value(0) gives a default request when nothing was recorded, so the check below fails instead
    // of reading past the end.
    const RecordedRequest sent = server.requests().value(0);
    EXPECT_EQ(sent.method, "GET");
    EXPECT_FALSE(sent.hasHeader("content-type"));
}

TEST_F(TagRepositoryTest, CreatesATagFromTheTextsAsGiven) {
    server.route("POST", tagsPath, ScriptedResponse::json(200, envelope(true, ",\"data\":" + work)));
    // The empty name is passed on as it is, neither rejected nor left out of the body.
    const TagItem tag = runSync(repository.createTag(QString(), QStringLiteral("#FF8800")));
    EXPECT_EQ(tag, TagItem::fromJson(Json::parseValue(work)));
    const RecordedRequest sent = server.requests().value(0);
    EXPECT_EQ(sent.header("content-type"), "application/json");
    EXPECT_EQ(Json::parseObject(sent.body),
              (QJsonObject{{QStringLiteral("name"), QString()},
                           {QStringLiteral("color"), QStringLiteral("#FF8800")}}));

    // The envelope still holds a complete tag, but success false must win over it.
    server.route("POST", tagsPath, ScriptedResponse::json(200, envelope(false, ",\"data\":" + work)));
    try {
        runSync(repository.createTag(QStringLiteral("Work"), QStringLiteral("#FF8800")));
        ADD_FAILURE() << "no error";
    } catch (const APIError &error) {
        EXPECT_EQ(error.kind(), APIError::Kind::responseError);
        EXPECT_EQ(error.statusCode(), 207);
    }
}

TEST(TagItem, EqualOnlyWhenEveryFieldIsAndWritesWhatItReads) {
    const TagItem tag = TagItem::fromJson(Json::parseValue(starred));
    TagItem later = tag;
    later.updatedAt = QStringLiteral("y");
    EXPECT_NE(tag, later);
    // Writing and reading again must give an equal tag, so toJson has to use the keys that
    // fromJson expects.
    EXPECT_EQ(TagItem::fromJson(tag.toJson()), tag);
    EXPECT_EQ(tag.toJson().keys().size(), 6);
}
