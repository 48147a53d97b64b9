/*
 * Checks how a backend failure becomes user-facing text and a decision on whether the recording is
 * dropped. One test builds errors from HTTP status codes through a table; the other builds the
 * remaining kinds directly. Both read the same two results, the localized description and
 * discardsRecording(), so wording and retention are pinned together.
 */
#include "backend/DictationAPIError.h"

#include <gtest/gtest.h>

TEST(DictationAPIError, StatusPicksTextAndWhetherTheRecordingSurvives) {
    struct Case {
        int status;
        const char *textStart;
        bool discards;
    };
    // The wording alone does not settle the flag: 500, 408 and 418 say "Please record again." yet
    // keep the recording, while 400, 422 and 413 discard it.
    const Case cases[] = {
        {400, "The server couldn\u2019t process this audio", true},
        {422, "The server couldn\u2019t process this audio", true},
        {413, "This recording exceeds", true},
        {401, "Your session or access is no longer valid", false},
        {403, "Your session or access is no longer valid", false},
        {433, "Your session or access is no longer valid", false},
        {429, "Too many requests", false},
        {503, "Please try again in a few minutes.", false},
        {500, "Dictation failed (HTTP 500). Please record again.", false},
        {408, "Dictation failed (HTTP 408). Please record again.", false},
        {418, "Dictation failed (HTTP 418). Please record again.", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.status);
        const auto error = DictationAPIError::http(c.status);
        // Only the beginning is compared, so a row may give a shortened text such as "This
        // recording exceeds".
        EXPECT_TRUE(error.localizedDescription().startsWith(QString::fromUtf8(c.textStart)))
            << error.localizedDescription().toStdString();
        EXPECT_EQ(error.discardsRecording(), c.discards);
    }
}

TEST(DictationAPIError, OtherCasesTextsAndRetryability) {
    // The status passed in is quoted back unchanged inside the message.
    const auto incomplete = DictationAPIError::incomplete(QStringLiteral("Processing"));
    EXPECT_EQ(incomplete.localizedDescription(),
              QStringLiteral("The server returned status \u2018Processing\u2019. Please record again."));
    EXPECT_TRUE(incomplete.discardsRecording());
    EXPECT_TRUE(DictationAPIError(DictationAPIError::Kind::invalidResponse).discardsRecording());
    EXPECT_FALSE(DictationAPIError(DictationAPIError::Kind::signedOut).discardsRecording());
    EXPECT_FALSE(DictationAPIError(DictationAPIError::Kind::consentRequired).discardsRecording());
    EXPECT_EQ(DictationAPIError(DictationAPIError::Kind::signedOut).localizedDescription(),
              QStringLiteral("Your session expired. Sign in again before retrying."));
}
