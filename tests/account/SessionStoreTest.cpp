/*
 * Checks how DefaultsSessionStore turns two defaults entries, "user_id_val" and
 * "is_user_logged_in", into a user id, a signed-in flag and key names that belong to one account.
 * A table of cases runs through one parameterised test, each with its own MemoryDefaults. A second
 * test changes the defaults after the stores were built, to show that the account key is worked
 * out at each call.
 */
#include "account/DefaultsSessionStore.h"
#include "platform/defaults/MemoryDefaults.h"

#include "QStringPrinter.h"

#include <gtest/gtest.h>

namespace {

struct SessionCase {
    const char *name;
    QVariant userID;   // invalid: key missing
    QVariant loggedIn; // invalid: key missing
    // A text id does not count as an id: "42" as a string gives nullopt here, and the account key
    // falls back to "signed-out".
    std::optional<qint64> expectedUserID;
    bool expectedLoggedIn;
    const char *item;
    const char *expectedKey;
};

void PrintTo(const SessionCase &c, std::ostream *out) {
    *out << c.name;
}

class SessionStoreTest : public ::testing::TestWithParam<SessionCase> {};

TEST_P(SessionStoreTest, ReadsTheSessionKeys) {
    const SessionCase &c = GetParam();
    MemoryDefaults defaults;
    // An invalid QVariant is passed to set() like any value; the cases with a missing key rely on
    // it reading back as absent.
    defaults.set(QStringLiteral("user_id_val"), c.userID);
    defaults.set(QStringLiteral("is_user_logged_in"), c.loggedIn);
    const DefaultsSessionStore session(defaults);

    EXPECT_EQ(session.userID(), c.expectedUserID);
    EXPECT_EQ(session.isLoggedIn(), c.expectedLoggedIn);
    // The key follows the id alone, not the flag: in FlagFalse the user is signed out, yet id 7
    // still gives "mac.account.7.".
    EXPECT_EQ(session.accountKey(QString::fromUtf8(c.item)), QString::fromUtf8(c.expectedKey));
}

INSTANTIATE_TEST_SUITE_P(
    Keys, SessionStoreTest,
    ::testing::Values(SessionCase{"TextIdIsNoUserId", QStringLiteral("42"), true, std::nullopt, true,
                                  "last_sync_date", "mac.account.signed-out.last_sync_date"},
                      SessionCase{"FlagMissing", qint64(7), QVariant(), 7, false, "initial_sync_complete",
                                  "mac.account.7.initial_sync_complete"},
                      SessionCase{"FlagFalse", qint64(7), false, 7, false, "initial_sync_complete",
                                  "mac.account.7.initial_sync_complete"},
                      SessionCase{"SignedIn", qint64(42), true, 42, true, "last_sync_date",
                                  "mac.account.42.last_sync_date"},
                      SessionCase{"ZeroId", qint64(0), true, 0, true, "x", "mac.account.0.x"},
                      SessionCase{"NegativeIdKeepsSign", qint64(-3), true, -3, true, "x", "mac.account.-3.x"},
                      SessionCase{"EmptyItemEndsInStop", qint64(5), true, 5, true, "", "mac.account.5."},
                      SessionCase{"FlagAsTextIsNotTrue", qint64(5), QStringLiteral("true"), 5, false, "x",
                                  "mac.account.5.x"},
                      SessionCase{"NobodySignedIn", QVariant(), QVariant(), std::nullopt, false, "x",
                                  "mac.account.signed-out.x"}),
    [](const ::testing::TestParamInfo<SessionCase> &param) { return std::string(param.param.name); });

// `before` keeps its signed-out text, while `other`, built before the id was set, already answers
// with 9.
TEST(SessionStore, KeyFollowsTheUserOfTheMoment) {
    MemoryDefaults defaults;
    const DefaultsSessionStore session(defaults);
    const DefaultsSessionStore other(defaults);
    const QString before = session.accountKey(QStringLiteral("last_sync_date"));
    defaults.set(QStringLiteral("user_id_val"), qint64(9));
    EXPECT_EQ(before, QStringLiteral("mac.account.signed-out.last_sync_date"));
    EXPECT_EQ(other.accountKey(QStringLiteral("last_sync_date")),
              QStringLiteral("mac.account.9.last_sync_date"));
}

} // namespace
