/*
 * Checks how NoteDetailViewModel decodes a stored transcript, shows it in pages of 30 and finds
 * the segment for a playback position. Transcripts go in as JSON text through loadTranscript, and
 * the tests then read the counts and segments back from the model. Showing more waits 0.1 s on a
 * ManualClock, so a test starts the call, advances the clock and only then runs the task to its
 * end. Revealing a segment changes the count at once, without that pause.
 */
#include "note/NoteDetailViewModel.h"

#include "platform/async/ManualClock.h"
#include "services/L10n.h"

#include "RunSync.h"

#include <QSignalSpy>
#include <cmath>
#include <gtest/gtest.h>

namespace {

// `count` segments, the i-th starting at i * 2 seconds.
QString transcript(int count) {
    QList<SegmentDTO> segments;
    for (int i = 0; i < count; ++i) {
        SegmentDTO segment;
        segment.segmentIndex = i;
        // Starts travel as text, not as numbers: segment 10 carries "20".
        segment.startTime = QString::number(i * 2);
        segment.text = QStringLiteral("part %1").arg(i);
        segments.append(segment);
    }
    return SegmentDTO::transcriptJson(segments);
}

} // namespace

class TranscriptPaging : public ::testing::Test {
protected:
    // Runs showMoreSegments through its pause.
    void showMore() {
        // The call runs up to its pause straight away, so the clock may move only after it. Time
        // advanced before the call would not count towards the pause.
        auto task = model.showMoreSegments();
        clock.advance(std::chrono::milliseconds(100));
        runSync(std::move(task));
    }

    // Has to stay above model, which is constructed with it and destroyed before it.
    ManualClock clock;
    NoteDetailViewModel model{clock};
};

TEST_F(TranscriptPaging, StoredTextsDecodeAsListsOfSegmentsOrAsNothing) {
    struct Case {
        const char *name;
        std::optional<QString> text;
        int segments;
    };
    // One field of the wrong type discards the whole list, including the good segment before it,
    // while empty objects are valid segments with everything absent. The last row is also used by
    // index after the loop.
    const Case cases[] = {
        {"absent", std::nullopt, 0},
        {"empty list", QStringLiteral("[]"), 0},
        {"malformed", QStringLiteral("[{\"id\":1"), 0},
        {"object instead of list", QStringLiteral("{\"id\":1}"), 0},
        {"a field of the wrong type", QStringLiteral(R"([{"id":1},{"id":"two"}])"), 0},
        {"empty objects", QStringLiteral("[{},{}]"), 2},
        {"full segment with words and unknown keys",
         QStringLiteral(
             R"([{"id":7,"segmentIndex":0,"startTime":"1.5","endTime":"3","speakerLabel":"A","text":"Hi",
            "words":[{"start":1500,"end":1900,"text":"Hi","confidence":0.9}],"createdAt":"x","updatedAt":"y","extra":1}])"),
         1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        NoteDetailViewModel fresh(clock);
        fresh.setTranscriptMode(TranscriptMode::Continuous);
        fresh.loadTranscript(c.text);
        EXPECT_EQ(fresh.segmentCount(), c.segments);
        // The count is a limit that starts at one page, not the number of segments, so it is 30
        // even for an empty transcript.
        EXPECT_EQ(fresh.displayedSegmentCount(), 30);
        EXPECT_EQ(fresh.transcriptMode(), TranscriptMode::Continuous) << "loading keeps the presentation";
    }
    model.loadTranscript(cases[6].text);
    const SegmentDTO &segment = model.segment(0);
    EXPECT_EQ(segment.id, 7);
    EXPECT_EQ(segment.words->at(0).start, 1500);
    EXPECT_EQ(segment.words->at(0).confidence, 0.9);
}

TEST_F(TranscriptPaging, ShowMoreAddsOnePagePerCompletedCall) {
    model.loadTranscript(transcript(75));
    EXPECT_EQ(model.visibleSegments().size(), 30);

    auto first = model.showMoreSegments();
    EXPECT_TRUE(model.isLoadingMoreSegments());
    auto second = model.showMoreSegments(); // during the pause: nothing
    // The second task finishes although the clock has not moved, so a call made during the pause
    // neither waits nor queues another page.
    runSync(std::move(second));
    clock.advance(std::chrono::milliseconds(99));
    EXPECT_EQ(model.displayedSegmentCount(), 30) << "still in its 0.1 s pause";
    clock.advance(std::chrono::milliseconds(1));
    runSync(std::move(first));
    EXPECT_EQ(model.displayedSegmentCount(), 60);
    EXPECT_FALSE(model.isLoadingMoreSegments());

    // A full page would lead to 90, but the count stops at the 75 segments there are.
    showMore();
    EXPECT_EQ(model.displayedSegmentCount(), 75);
    QSignalSpy changes(&model, &NoteDetailViewModel::displayedSegmentCountChanged);
    runSync(model.showMoreSegments());
    EXPECT_EQ(changes.count(), 0) << "all shown: a third call does nothing";
    // Two pauses for four calls: the one made during loading and the one made with everything
    // shown asked for none.
    EXPECT_EQ(clock.requestedSleeps(), (QList<std::chrono::milliseconds>{std::chrono::milliseconds(100),
                                                                         std::chrono::milliseconds(100)}));
}

TEST_F(TranscriptPaging, OnlyADifferentTextResetsThePaging) {
    const QString text = transcript(75);
    model.loadTranscript(text);
    showMore();
    model.loadTranscript(text);
    EXPECT_EQ(model.displayedSegmentCount(), 60) << "the same text keeps the paging";

    model.loadTranscript(transcript(40));
    EXPECT_EQ(model.segmentCount(), 40);
    EXPECT_EQ(model.displayedSegmentCount(), 30);

    model.loadTranscript(std::nullopt);
    EXPECT_EQ(model.segmentCount(), 0);
    EXPECT_TRUE(model.visibleSegments().isEmpty());
}

// The new count is the end of the 30-segment page holding the index, capped at the number of
// segments. Index 59 gives 60, index 60 gives 90, or 75 when there are only 75 segments. An index
// outside the transcript changes nothing, and an index already shown never shrinks the count: 45
// with 60 shown stays at 60.
TEST_F(TranscriptPaging, RevealingGrowsToTheEndOfThePageHoldingTheIndex) {
    struct Case {
        int segments;
        int shown; // before
        int index;
        int after;
    };
    const Case cases[] = {
        {100, 30, 30, 60}, {100, 30, 59, 60}, {100, 30, 60, 90},  {75, 30, 60, 75},
        {100, 30, 10, 30}, {100, 30, -1, 30}, {100, 30, 100, 30}, {100, 60, 45, 60},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.segments << " segments, " << c.shown << " shown, index " << c.index);
        NoteDetailViewModel fresh(clock);
        fresh.loadTranscript(transcript(c.segments));
        // Brings the model to the wanted starting count by revealing the last segment of that
        // page: 59 for 60 shown.
        fresh.revealSegment(c.shown - 1);
        ASSERT_EQ(fresh.displayedSegmentCount(), c.shown);
        fresh.revealSegment(c.index);
        EXPECT_EQ(fresh.displayedSegmentCount(), c.after);
        EXPECT_FALSE(fresh.isLoadingMoreSegments());
    }
}

// The result is the highest index whose start is not after the position, or -1 if there is none.
// Starts need not ascend: with 2, 5.5, 0, 9, 0, 0 the last zero wins at 0 and still at 100, so the
// answer is 5 both times, while -1 lies before all of them.
TEST_F(TranscriptPaging, ThePlayingSegmentIsTheLastOneStartedByThePosition) {
    model.loadTranscript(QStringLiteral(R"([{"startTime":"2"},{"startTime":"5.5"},{"startTime":" 7"},
        {"startTime":"9"},{"startTime":"9s"},{}])"));
    // Starts: 2, 5.5, invalid (0), 9, invalid (0), absent (0).
    struct Case {
        double seconds;
        int index;
    };
    for (const Case c : {Case{-1, -1}, Case{0, 5}, Case{100, 5}}) {
        EXPECT_EQ(model.currentSegmentIndex(c.seconds), c.index) << c.seconds;
    }
    model.loadTranscript(QStringLiteral(R"([{"startTime":"2"},{"startTime":"5.5"},{"startTime":"9"}])"));
    for (const Case c :
         {Case{1.99, -1}, Case{2, 0}, Case{5.49, 0}, Case{5.5, 1}, Case{8.9, 1}, Case{9, 2}, Case{3600, 2}}) {
        EXPECT_EQ(model.currentSegmentIndex(c.seconds), c.index) << c.seconds;
    }
    const auto start = [](const char *text) {
        SegmentDTO segment;
        segment.startTime = QString::fromLatin1(text);
        return NoteDetailViewModel::segmentStart(segment);
    };
    EXPECT_EQ(start("12.25"), 12.25);
    EXPECT_EQ(start("1e1"), 10);
    EXPECT_EQ(start("7 "), 0);
    EXPECT_EQ(start(""), 0);
    EXPECT_EQ(start("nan"), 0);
    // Read as QString reads a number, whichever way a start is written.
    for (const char *text : {"0.1", "10799.99", "0012.50", "3.6000000000000000888", "1.", ".5", "+2", "1.2.3",
                             "123456789012345678901234567890", "1e400"}) {
        bool ok = false;
        const double read = QString::fromLatin1(text).toDouble(&ok);
        // A text that does not parse, or parses to something that is not finite, counts as 0.
        // "1.2.3" takes that way, "0012.50" gives 12.5.
        EXPECT_EQ(start(text), ok && std::isfinite(read) ? read : 0) << text;
    }
}

TEST(TranscriptModes, RawValuesAndOrder) {
    EXPECT_EQ(TranscriptMode::allCases(),
              (QList<TranscriptMode::Value>{TranscriptMode::Timeline, TranscriptMode::Continuous}));
    EXPECT_EQ(TranscriptMode::rawValue(TranscriptMode::Continuous), QStringLiteral("Continuous"));
    EXPECT_EQ(TranscriptMode::fromRawValue(QStringLiteral("Timeline")), TranscriptMode::Timeline);
    // Raw values are matched with their case, and an unknown one gives nothing instead of a
    // default mode.
    EXPECT_EQ(TranscriptMode::fromRawValue(QStringLiteral("timeline")), std::nullopt);
    EXPECT_EQ(TranscriptMode::title(TranscriptMode::Timeline),
              L10n::text(QStringLiteral("noteDetails.transcript.timeline")));
}
