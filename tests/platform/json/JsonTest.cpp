/*
 * Checks how JSON members become typed values and are written back, and how RFC 3339 text becomes
 * a UTC instant and text again. Sample stands in for a wire record: the parameterised cases decode
 * it alone, and the list test decodes it inside an array. The tables mark input that must be
 * refused with a sentinel, nullptr or -1, in place of the expected result.
 */
#include "platform/json/Json.h"
#include "platform/json/Rfc3339.h"

#include <gtest/gtest.h>

namespace {

// A small record decoded the way wire records are.
struct Sample {
    qint64 id;
    QString title;
    std::optional<bool> pinned;
    std::optional<QDateTime> updatedAt;

    static Sample decode(const QJsonObject &o) {
        // Braces evaluate their elements from left to right, so members are checked in this order
        // and the first bad one throws. A record with several faults would therefore name only the
        // earliest key.
        return {Json::required<qint64>(o, "id"), Json::required<QString>(o, "title"),
                Json::optional<bool>(o, "pinned"), Json::optional<QDateTime>(o, "updated_at")};
    }
};

struct RecordCase {
    const char *name;
    const char *json;
    const char *failingKey; // nullptr: decodes
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// RecordCase.
void PrintTo(const RecordCase &c, std::ostream *os) {
    *os << c.name;
}

class JsonRecord : public ::testing::TestWithParam<RecordCase> {};

} // namespace

TEST_P(JsonRecord, DecodesOrFailsAtTheRightKey) {
    const RecordCase c = GetParam();
    if (c.failingKey == nullptr) {
        EXPECT_NO_THROW(Sample::decode(Json::parseObject(c.json)));
        return;
    }
    try {
        Sample::decode(Json::parseObject(c.json));
        // FAIL returns from the test, so a record that wrongly decodes ends here and never reaches
        // the key comparison. Only JsonError is caught; another exception type fails the test
        // through GoogleTest.
        FAIL() << "decoded " << c.json;
    } catch (const JsonError &error) {
        EXPECT_EQ(error.key(), QString::fromLatin1(c.failingKey));
    }
}

// A null is accepted for an optional member but fails a required one, while a wrong type fails
// both: "pinned": 1 is not read as true. Being a JSON number is not enough for an integer either,
// as 1.5 and 1e300 have no exact qint64. The names become part of the test names, so they must be
// unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, JsonRecord,
    ::testing::Values(
        RecordCase{"complete", R"({"id": 1, "title": "t", "pinned": true, "updated_at": "2026-01-02T09:05:03Z"})", nullptr},
        RecordCase{"nullOptionalIsAbsent", R"({"id": 1, "title": "t", "pinned": null})", nullptr},
        RecordCase{"missingRequired", R"({"title": "t"})", "id"},
        RecordCase{"nullRequired", R"({"id": null, "title": "t"})", "id"},
        RecordCase{"fractionalInteger", R"({"id": 1.5, "title": "t"})", "id"},
        RecordCase{"integerAsText", R"({"id": "1", "title": "t"})", "id"},
        RecordCase{"numberAsText", R"({"id": 1, "title": 5})", "title"},
        RecordCase{"boolAsNumber", R"({"id": 1, "title": "t", "pinned": 1})", "pinned"},
        RecordCase{"badDate", R"({"id": 1, "title": "t", "updated_at": "yesterday"})", "updated_at"},
        RecordCase{"inexactDouble", R"({"id": 1e300, "title": "t"})", "id"},
        RecordCase{"notJson", R"({"id": 1,)", ""}),
    [](const ::testing::TestParamInfo<RecordCase> &c) { return std::string(c.param.name); });

TEST(Json, SixtyFourBitIntegersAreExact) {
    // "big" is 2^63 - 1 and "neg" is -(2^53 + 1). A double cannot hold either, and a detour
    // through one would turn the second into -9007199254740992. 3.0 counts as an integer because
    // its fraction is zero.
    const QJsonObject o = Json::parseObject(R"({"big": 9223372036854775807, "neg": -9007199254740993, "small": 3.0})");
    EXPECT_EQ(Json::required<qint64>(o, "big"), std::numeric_limits<qint64>::max());
    EXPECT_EQ(Json::required<qint64>(o, "neg"), -9007199254740993LL);
    EXPECT_EQ(Json::required<qint64>(o, "small"), 3);
    // The same member that fits qint64 is out of range for int, and has to throw instead of being
    // cut down to 32 bits.
    EXPECT_THROW(Json::required<int>(o, "big"), JsonError);
}

TEST(Json, EncodingLeavesAbsentMembersOut) {
    QJsonObject o;
    Json::put(o, "title", QStringLiteral("x"));
    Json::put(o, "pinned", std::optional<bool>());
    // 2^53 + 1 again, this time through put, compact and parseObject, so a double anywhere on the
    // way out would show up as a value one too low.
    Json::put(o, "count", std::optional<qint64>(9007199254740993LL));
    Json::put(o, "at", QDateTime(QDate(2026, 1, 2), QTime(9, 5, 3, 7), Qt::UTC));
    EXPECT_FALSE(o.contains("pinned"));
    const QJsonObject back = Json::parseObject(Json::compact(o));
    EXPECT_EQ(Json::required<qint64>(back, "count"), 9007199254740993LL);
    EXPECT_EQ(Json::required<QString>(back, "at"), QStringLiteral("2026-01-02T09:05:03.007Z"));
}

TEST(Json, ListsNameTheFailingElement) {
    const QJsonArray array = Json::parseArray(R"([{"id": 1, "title": "a"}, {"id": 2}])");
    try {
        // The key in the error is put together from the list name, the zero-based index and the
        // key that failed inside the element. The second element has no title, which gives
        // items[1].title; the "item" passed to as does not appear, since that conversion succeeds.
        Json::list<Sample>(array, "items", [](const QJsonValue &v) {
            return Sample::decode(Json::as<QJsonObject>(v, "item"));
        });
        FAIL();
    } catch (const JsonError &error) {
        EXPECT_EQ(error.key(), QStringLiteral("items[1].title"));
    }
}

TEST(Rfc3339, ParsesWithAndWithoutFractionsAndOffsets) {
    // Offsets are subtracted to reach UTC: 11:05:03+02:00 is 09:05:03Z, and 04:35:03.1-04:30 is
    // 09:05:03.1Z, hence the ending 703100. A fraction may have any of the lengths shown, .5
    // meaning 500 ms and .0071239 coming back as 7 ms. A space for the T and a small z are
    // accepted, but a time without an offset is not, as it names no instant.
    const struct {
        const char *text;
        qint64 msecsSinceEpoch; // -1: rejected
    } cases[] = {
        {"2026-01-02T09:05:03Z", 1767344703000},
        {"2026-01-02T09:05:03.007Z", 1767344703007},
        {"2026-01-02T09:05:03.0071239Z", 1767344703007},
        {"2026-01-02T09:05:03.5z", 1767344703500},
        {"2026-01-02T11:05:03+02:00", 1767344703000},
        {"2026-01-02T04:35:03.1-04:30", 1767344703100},
        {"2026-01-02 09:05:03Z", 1767344703000},
        {"2026-01-02T09:05:03", -1},
        {"2026-02-30T09:05:03Z", -1},
        {"2026-01-02T24:05:03Z", -1},
        {"2026-01-02T09:05:03+25:00", -1},
        {"2026-01-02", -1},
        {"", -1},
    };
    for (const auto &c : cases) {
        const auto parsed = Rfc3339::parse(QString::fromLatin1(c.text));
        if (c.msecsSinceEpoch < 0) {
            EXPECT_FALSE(parsed.has_value()) << c.text;
        } else {
            // This must be an ASSERT, because the lines below dereference the optional.
            ASSERT_TRUE(parsed.has_value()) << c.text;
            EXPECT_EQ(parsed->toMSecsSinceEpoch(), c.msecsSinceEpoch) << c.text;
            EXPECT_EQ(parsed->timeSpec(), Qt::UTC) << c.text;
        }
    }
}

TEST(Rfc3339, FormatsInUtcWithAndWithoutMilliseconds) {
    // 7200 seconds is +02:00, so noon becomes 10:00 in UTC. Format drops the 45 ms, while
    // formatWithMilliseconds pads them to .045.
    const QDateTime berlin = QDateTime(QDate(2026, 7, 1), QTime(12, 0, 0, 45), Qt::OffsetFromUTC, 7200);
    EXPECT_EQ(Rfc3339::formatWithMilliseconds(berlin), QStringLiteral("2026-07-01T10:00:00.045Z"));
    EXPECT_EQ(Rfc3339::format(berlin), QStringLiteral("2026-07-01T10:00:00Z"));
}

TEST(Rfc3339, InstantsAtTheEdgesRoundTripOrAreRefused) {
    // The year limit applies after conversion to UTC, not to the year as written. 14:00+14:00 on
    // the first day lands exactly on 0001-01-01T00:00:00Z and passes, while 00:00+00:01 falls one
    // minute earlier, in year 0. At the other end, 23:59:59-00:01 would be 00:00:59 in year 10000.
    const struct {
        const char *text;
        const char *written; // nullptr: refused
    } cases[] = {
        {"0001-01-01T00:00:00Z", "0001-01-01T00:00:00.000Z"},
        {"0001-01-01T14:00:00+14:00", "0001-01-01T00:00:00.000Z"},
        {"9999-12-31T23:59:59.999Z", "9999-12-31T23:59:59.999Z"},
        {"9999-12-31T00:00:59-23:59", "9999-12-31T23:59:59.000Z"},
        // Offsets that carry the instant into year 0 or 10000 in UTC.
        {"0001-01-01T00:00:00+14:00", nullptr},
        {"0001-01-01T00:00:00+00:01", nullptr},
        {"9999-12-31T23:59:59-23:59", nullptr},
        {"9999-12-31T23:59:59-00:01", nullptr},
        {"0000-01-01T00:00:00Z", nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        const auto parsed = Rfc3339::parse(QString::fromLatin1(c.text));
        if (!c.written) {
            // The streamed message is evaluated only when the expectation fails, which is when
            // parsed holds a value, so the dereference is valid there.
            EXPECT_FALSE(parsed.has_value()) << parsed->toString(Qt::ISODate).toStdString();
            continue;
        }
        ASSERT_TRUE(parsed.has_value());
        const QString written = Rfc3339::formatWithMilliseconds(*parsed);
        EXPECT_EQ(written, QString::fromLatin1(c.written));
        EXPECT_EQ(Rfc3339::parse(written), parsed);
    }
}
