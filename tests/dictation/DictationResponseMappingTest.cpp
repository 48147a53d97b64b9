/*
 * Checks how a server response and the request that caused it are merged into one dictation entry.
 * The two builders supply a valid pair, and each test alters only the field it is about. Accepted
 * records are compared field by field; rejected ones must throw, with the exception type telling a
 * recording without speech apart from an unusable response.
 */
#include "dictation/DictationResponseMapping.h"
#include "backend/DictationAPIError.h"
#include "dictation/DictationError.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {

DictationResponse record() {
    DictationResponse r;
    r.id = 501;
    r.status = QStringLiteral("Completed");
    r.text = QStringLiteral("  hello world \n");
    // Whitespace only, so it cannot serve as the transcript and the mapping has to use the plain
    // text instead.
    r.cleanedText = QStringLiteral(" \n ");
    r.durationInSeconds = 2.5;
    r.createdAt = QStringLiteral("2026-03-01T10:00:00Z");
    // An optional that holds an empty string, unlike the bundle identifier, which is left without
    // a value; the first test relies on this difference.
    r.destinationApp = QString();
    return r;
}

DictationRequest request() {
    DictationRequest q;
    q.id = QUuid::createUuid();
    q.destinationApp = QStringLiteral("Kate");
    q.destinationBundleID = QStringLiteral("org.kde.kate");
    return q;
}

} // namespace

TEST(DictationResponseMapping, TrimsForTheTranscriptButKeepsWhatWasReceived) {
    const auto q = request();
    const auto e = DictationResponseMapping::entry(record(), q);
    // The entry takes its identity from the request, while the server's number 501 is kept
    // separately as serverID.
    EXPECT_EQ(e.id, q.id);
    EXPECT_EQ(e.text, QStringLiteral("hello world"));
    EXPECT_EQ(e.rawText, QStringLiteral("  hello world \n"));
    EXPECT_EQ(e.cleanedText, QStringLiteral(" \n "));
    EXPECT_EQ(e.serverID, 501);
    // The record sets no language, so the mapping fills in "und", the standard code for
    // undetermined.
    EXPECT_EQ(e.language, QStringLiteral("und"));
    EXPECT_EQ(e.status, QStringLiteral("Completed"));
    EXPECT_EQ(e.createdAt, QDateTime(QDate(2026, 3, 1), QTime(10, 0), Qt::UTC));
    EXPECT_EQ(e.destinationApp, QString());                           // server's empty text wins
    EXPECT_EQ(e.destinationBundleID, QStringLiteral("org.kde.kate")); // absent falls back to the request
    EXPECT_FALSE(e.simulated);
}

TEST(DictationResponseMapping, RejectsUnfinishedSilentOrMalformedRecords) {
    auto processing = record();
    processing.status = QStringLiteral("processing");
    // Caught by hand because EXPECT_THROW checks only the type, and the kind and the carried
    // status matter here too.
    try {
        DictationResponseMapping::entry(processing, request());
        FAIL() << "accepted a processing record";
    } catch (const DictationAPIError &error) {
        EXPECT_EQ(error.kind(), DictationAPIError::Kind::incomplete);
        EXPECT_EQ(error.text(), QStringLiteral("processing"));
    }
    auto silent = record();
    silent.text.reset();
    // Missing text raises DictationError rather than DictationAPIError, so callers must handle
    // both types.
    EXPECT_THROW(DictationResponseMapping::entry(silent, request()), DictationError);
    // NaN needs its own case because a check such as duration < 0 is false for it and would let it
    // through.
    for (const double duration : {-1.0, double(INFINITY), double(NAN)}) {
        auto bad = record();
        bad.durationInSeconds = duration;
        EXPECT_THROW(DictationResponseMapping::entry(bad, request()), DictationAPIError);
    }
    auto badDate = record();
    badDate.createdAt = QStringLiteral("yesterday");
    EXPECT_THROW(DictationResponseMapping::entry(badDate, request()), DictationAPIError);
    // Timestamps are accepted with or without fractional seconds, and .250 must survive as 250 ms.
    auto fraction = record();
    fraction.createdAt = QStringLiteral("2026-03-01T10:00:00.250Z");
    EXPECT_EQ(DictationResponseMapping::entry(fraction, request()).createdAt.time().msec(), 250);
}
