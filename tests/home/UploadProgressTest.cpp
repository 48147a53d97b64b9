/*
 * Checks how an upload tracker keeps one fraction per note id between begin() and finish(). The
 * first test sends a single report after a known stored value and looks at both what is stored and
 * whether changed() fires. The second interleaves two ids to pin down which one counts as the
 * latest, and the third covers the texts made from a fraction. The tracker is created afresh where
 * it is needed, so no state passes between the tests.
 */
#include "home/UploadProgressTracker.h"

#include <QSignalSpy>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace {

struct PercentCase {
    const char *name;
    double stored; // after begin (0) and one update to it
    double reported;
    double expected; // what is stored afterwards
    bool notifies;
};

TEST(UploadProgressTest, StoresAtMostOneValuePerWholePercent) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // A report is dropped when it falls in the same whole percent as the stored value: 0.123 and
    // 0.129 are both 12%, so 0.123 stays, while 0.13 is 13% and replaces it. Values are first
    // brought into 0 to 1, with NaN taken as 0, which is why NaN notifies from 0.01 but not from
    // 0.
    const QList<PercentCase> cases = {
        {"belowOnePercent", 0, 0.004, 0, false},
        {"onePercent", 0, 0.01, 0.01, true},
        {"samePercent", 0.123, 0.129, 0.123, false},
        {"nextPercent", 0.123, 0.13, 0.13, true},
        {"aboveOne", 0.5, 1.2, 1, true},
        {"negative", 0.5, -0.3, 0, true},
        {"notANumberFromAPercent", 0.01, nan, 0, true},
        {"notANumberAtZero", 0, nan, 0, false},
        {"backwards", 0.5, 0.2, 0.2, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        UploadProgressTracker progress;
        const QUuid id = QUuid::createUuid();
        progress.begin(id);
        progress.update(id, c.stored);
        // The spy is attached after the stored value is set, so that neither begin() nor the first
        // update is counted.
        QSignalSpy changes(&progress, &UploadProgressTracker::changed);
        progress.update(id, c.reported);
        EXPECT_DOUBLE_EQ(*progress.fraction(id), c.expected);
        EXPECT_EQ(changes.count(), c.notifies ? 1 : 0);
    }
}

TEST(UploadProgressTest, TracksFromBeginToFinishAndFollowsTheLatest) {
    UploadProgressTracker progress;
    const QUuid a = QUuid::createUuid();
    const QUuid b = QUuid::createUuid();
    progress.update(a, 0.5); // before begin
    EXPECT_FALSE(progress.fraction(a));
    progress.begin(a);
    progress.update(a, 0.3);
    progress.begin(b);
    progress.update(b, 0.7);
    progress.begin(a); // again: back to 0, and the latest
    EXPECT_EQ(progress.latest(), a);
    EXPECT_EQ(progress.latestFraction(), 0.0);
    progress.begin(b);
    // b was begun last, so finishing a must leave b as the latest. Its fraction is 0 because the
    // second begin(b) discarded the 0.7.
    progress.finish(a);
    EXPECT_EQ(progress.latest(), b);
    EXPECT_EQ(progress.latestFraction(), 0.0);
    progress.update(a, 0.9); // after finish
    EXPECT_FALSE(progress.fraction(a));
    progress.finish(b);
    EXPECT_FALSE(progress.latest());
    EXPECT_FALSE(progress.latestFraction());
    // As a property, an absent fraction reads as an invalid QVariant, so bindings can tell "no
    // upload" from 0.
    EXPECT_FALSE(progress.property("latestFraction").isValid());
    EXPECT_TRUE(progress.fractions().isEmpty());
}

TEST(UploadProgressTest, RowLabels) {
    EXPECT_EQ(UploadProgressTracker::label(std::optional<double>()), QStringLiteral("Uploading…"));
    EXPECT_EQ(UploadProgressTracker::label(std::optional<double>(0.0)), QStringLiteral("Uploading 0%"));
    // The percentage is cut off, not rounded: 0.999 gives 99%. The closing text is kept for
    // exactly 1.0.
    EXPECT_EQ(UploadProgressTracker::label(std::optional<double>(0.999)), QStringLiteral("Uploading 99%"));
    EXPECT_EQ(UploadProgressTracker::label(std::optional<double>(1.0)), QStringLiteral("Finishing upload…"));
    EXPECT_EQ(UploadProgressTracker::label(QVariant()), QStringLiteral("Uploading…"));
    EXPECT_EQ(UploadProgressTracker::label(QVariant(0.42)), QStringLiteral("Uploading 42%"));
}

} // namespace
