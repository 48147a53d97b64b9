/*
 * Exercises the stored form of dictation entries and the small value types around them. Entries
 * are encoded to a JSON list and decoded again, then hand-written JSON probes what the decoder
 * tolerates and what makes it throw JsonError. Further tests cover equality, the choice of
 * destination label, scenario raw values and the discard rule of DictationError. The JSON tests
 * share two builders, one giving a fully populated entry and one giving the smallest list that
 * decodes.
 */
#include "dictation/DictationEntry.h"
#include "dictation/DictationError.h"
#include "dictation/DictationScenario.h"
#include "platform/json/Json.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <cmath>
#include <gtest/gtest.h>

namespace {

DictationEntry fullEntry() {
    DictationEntry e;
    e.id = QUuid::fromString(QStringLiteral("6f1c2b1e-8f0a-4c55-9d3e-2a7b5c9e0d11"));
    // The trailing 250 ms make the round trip fail if encoding drops fractions of a second.
    e.createdAt = QDateTime::fromMSecsSinceEpoch(1'700'000'000'250, Qt::UTC);
    e.duration = 3.5;
    e.text = QStringLiteral("Hello there.");
    e.language = QStringLiteral("en");
    e.destinationApp = QStringLiteral("Firefox");
    // This is 2^53 + 1; passing through a double would round it to 9007199254740992 and the round
    // trip would no longer compare equal.
    e.serverID = 9'007'199'254'740'993; // beyond double precision
    e.rawText = QStringLiteral("hello there");
    e.smartFormattingApplied = false;
    e.totalWordsCount = 2;
    e.recordingID = 77;
    e.recordingURI = QStringLiteral("s3://bucket/77.m4a");
    e.providerID = 3;
    e.providerSlug = QStringLiteral("whisper");
    e.cacheWarning = QStringLiteral("not saved");
    e.status = QStringLiteral("COMPLETED");
    e.cleanedText = QStringLiteral("Hello there.");
    e.destinationBundleID = QStringLiteral("firefox.desktop");
    e.destinationDomain = QStringLiteral("docs.google.com");
    return e;
}

// The extra text lands directly after the last required member, so it must bring its own leading
// comma, as in ,"status":null.
QByteArray minimalJson(const QByteArray &extra = {}) {
    return "[{\"id\":\"6f1c2b1e-8f0a-4c55-9d3e-2a7b5c9e0d11\",\"createdAt\":0,\"duration\":1,"
           "\"text\":\"t\",\"language\":\"en\",\"simulated\":false" +
           extra + "}]";
}

} // namespace

TEST(DictationEntryJson, FullAndMinimalEntriesRoundTrip) {
    DictationEntry minimal;
    minimal.id = QUuid::createUuid();
    // 978307200 is 2001-01-01T00:00:00Z in Unix seconds, the zero point of the stored createdAt
    // number, so this entry covers a date of exactly 0.
    minimal.createdAt = QDateTime::fromSecsSinceEpoch(978'307'200, Qt::UTC);
    minimal.simulated = true;
    for (const auto &entry : {fullEntry(), minimal}) {
        const auto decoded = DictationEntry::decodeList(DictationEntry::encodeList({entry}));
        // A fatal assertion is needed here because first() requires a non-empty list.
        ASSERT_EQ(decoded.size(), 1);
        EXPECT_EQ(decoded.first(), entry);
    }
}

TEST(DictationEntryJson, WrittenFormUsesReferenceDateUpperCaseIdAndOmitsAbsentValues) {
    auto entry = fullEntry();
    entry.destinationApp.reset();
    const QJsonObject object = entry.toJson();
    EXPECT_EQ(object.value("id").toString(), QStringLiteral("6F1C2B1E-8F0A-4C55-9D3E-2A7B5C9E0D11"));
    // Dates are written as seconds since 2001 rather than 1970: 1700000000.25 - 978307200 gives
    // 721692800.25, with the milliseconds kept as a fraction.
    EXPECT_DOUBLE_EQ(object.value("createdAt").toDouble(), 1'700'000'000.25 - 978'307'200.0);
    EXPECT_FALSE(object.contains("destinationApp"));
    // Key spelling is part of the stored format: the capital "ID" ending must stay, or entries
    // already written would lose this value on reading.
    EXPECT_TRUE(object.contains("destinationBundleID"));
    EXPECT_FALSE(object.contains("destinationBundleId"));
    EXPECT_FALSE(DictationEntry::encodeList({entry}).contains('\n'));
}

TEST(DictationEntryJson, ReadsDatesIdsAndNullsLeniently) {
    struct Case {
        const char *name;
        QByteArray json;
        qint64 expectedMSecs;
    };
    // Expected values are Unix milliseconds, so a stored 1.5 becomes 978307200000 + 1500 =
    // 978307201500. The last row shows that an explicit null reads like an absent key and that an
    // unknown key is ignored.
    const Case cases[] = {
        {"whole seconds", minimalJson(), 978'307'200'000},
        {"fraction", QByteArray(minimalJson()).replace("\"createdAt\":0", "\"createdAt\":1.5"),
         978'307'201'500},
        {"lower-case id and nulls", minimalJson(",\"serverID\":null,\"status\":null,\"unknown\":{\"x\":1}"),
         978'307'200'000},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const auto entries = DictationEntry::decodeList(c.json);
        ASSERT_EQ(entries.size(), 1);
        EXPECT_EQ(entries.first().createdAt.toMSecsSinceEpoch(), c.expectedMSecs);
        // The JSON holds the id in lower case and the expectation in upper case; they match
        // because QUuid compares the parsed value, not its spelling.
        EXPECT_EQ(entries.first().id,
                  QUuid::fromString(QStringLiteral("6F1C2B1E-8F0A-4C55-9D3E-2A7B5C9E0D11")));
        EXPECT_FALSE(entries.first().serverID.has_value());
        EXPECT_FALSE(entries.first().status.has_value());
    }
}

TEST(DictationEntryJson, MissingOrMistypedRequiredKeyFailsTheWholeList) {
    const QByteArray good = minimalJson();
    // Each of the first five rows spoils one member of a valid entry: a missing flag, a number for
    // a boolean, a null text, a stray brace in the id and a quoted number. The sixth strips the
    // outer brackets from the good list and appends a second, broken element, so one bad entry
    // must reject its valid neighbour too. The last is an object where an array is required.
    const QByteArray bad[] = {
        QByteArray(good).replace(",\"simulated\":false", ""),
        QByteArray(good).replace("\"simulated\":false", "\"simulated\":0"),
        QByteArray(good).replace("\"text\":\"t\"", "\"text\":null"),
        QByteArray(good).replace("6f1c2b1e-8f0a", "{6f1c2b1e-8f0a"),
        QByteArray(good).replace("\"duration\":1", "\"duration\":\"1\""),
        "[" + good.mid(1, good.size() - 2) + ",{\"id\":1}]",
        "{}",
    };
    for (const auto &json : bad) {
        SCOPED_TRACE(json.constData());
        EXPECT_THROW(DictationEntry::decodeList(json), JsonError);
    }
}

TEST(DictationEntryEquality, EveryFieldCountsAndNotANumberIsNeverEqual) {
    const auto entry = fullEntry();
    auto other = entry;
    EXPECT_EQ(entry, other);
    // An optional without a value must differ from one that holds text.
    other.cacheWarning.reset();
    EXPECT_NE(entry, other);
    other = entry;
    other.destinationDomain = QString();
    EXPECT_NE(entry, other);
    other = entry;
    other.duration = std::nan("");
    // NaN compares unequal to itself, so an entry with such a duration differs even from its own
    // object; code that looks for changes by comparing entries would see one every time.
    EXPECT_NE(other, other);
}

TEST(DictationDestinationLabel, DomainNamesTheAppBeforeTheBrowser) {
    struct Case {
        std::optional<QString> domain;
        std::optional<QString> app;
        std::optional<QString> label;
    };
    // The order is a known name for the domain, then the domain itself, then the app.
    // "acme.slack.com" yields Slack, but the bare "slack.com" is returned as it stands, so the
    // subdomain rule does not cover the parent host. An empty domain counts as absent and lets the
    // app through.
    const Case cases[] = {
        {QStringLiteral("mail.google.com"), QStringLiteral("Firefox"), QStringLiteral("Gmail")},
        {QStringLiteral("chat.openai.com"), std::nullopt, QStringLiteral("ChatGPT")},
        {QStringLiteral("acme.slack.com"), QStringLiteral("Chromium"), QStringLiteral("Slack")},
        {QStringLiteral("team.atlassian.net"), std::nullopt, QStringLiteral("Atlassian")},
        {QStringLiteral("blog.notion.site"), std::nullopt, QStringLiteral("Notion")},
        {QStringLiteral("slack.com"), QStringLiteral("Firefox"), QStringLiteral("slack.com")},
        {QStringLiteral("example.org"), QStringLiteral("Firefox"), QStringLiteral("example.org")},
        {QString(), QStringLiteral("Kate"), QStringLiteral("Kate")},
        {std::nullopt, QStringLiteral("Kate"), QStringLiteral("Kate")},
        {std::nullopt, std::nullopt, std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.domain.value_or(QStringLiteral("<none>")).toStdString());
        DictationEntry entry;
        entry.destinationDomain = c.domain;
        entry.destinationApp = c.app;
        // Set in every row to prove that the bundle identifier is never used as a label: the row
        // with neither domain nor app still expects no value.
        entry.destinationBundleID = QStringLiteral("ignored.desktop");
        EXPECT_EQ(entry.destinationLabel(), c.label);
    }
    // Pins the size of the table, so adding or removing a destination means updating this number
    // as well.
    EXPECT_EQ(DictationEntry::knownDestinations().size(), 22);
    // Lookup does not fold case, so a host spelled with capitals finds no name.
    EXPECT_EQ(DictationEntry::knownApplicationName(QStringLiteral("GitHub.com")), std::nullopt);
}

TEST(DictationScenario, RawTextsRoundTripExactly) {
    const auto all = DictationScenarios::allCases();
    ASSERT_EQ(all.size(), 3);
    for (const auto scenario : all) {
        EXPECT_EQ(DictationScenarios::fromRawValue(DictationScenarios::rawValue(scenario)), scenario);
    }
    // Raw values are display-style strings, not enumerator names, which is why "success" below
    // maps to nothing.
    EXPECT_EQ(DictationScenarios::rawValue(DictationScenario::failure), QStringLiteral("Server failure"));
    EXPECT_EQ(DictationScenarios::fromRawValue(QStringLiteral("success")), std::nullopt);
}

TEST(DictationError, OnlyNoSpeechDiscardsTheRecording) {
    using Code = DictationError::Code;
    // A simulated failure and invalid audio both keep the recording, even though the latter's
    // message asks the user to record again.
    EXPECT_FALSE(DictationError(Code::simulatedFailure).discardsRecording());
    EXPECT_TRUE(DictationError(Code::noSpeech).discardsRecording());
    EXPECT_FALSE(DictationError(Code::invalidAudio).discardsRecording());
    EXPECT_EQ(DictationError(Code::invalidAudio).localizedDescription(),
              QStringLiteral("The recording is unavailable. Please record again."));
}
