// The transcript tab's rows over the paging model: what each row shows, the
// playing segment and the spoken word for a playback position, rows added
// page by page, and follow mode.

#include "note/TranscriptRowsModel.h"

#include "platform/async/ManualClock.h"

#include "RunSync.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTextDocument>
#include <cmath>
#include <gtest/gtest.h>

namespace {

// Fields left out stay absent, which is not the same as empty, so a test can give just the ones it
// is about.
SegmentDTO segment(std::optional<QString> start, std::optional<QString> text,
                   std::optional<QString> speaker = std::nullopt, std::optional<qint64> index = std::nullopt,
                   std::optional<QList<WordDTO>> words = std::nullopt) {
    SegmentDTO s;
    s.startTime = std::move(start);
    s.text = std::move(text);
    s.speakerLabel = std::move(speaker);
    s.segmentIndex = index;
    s.words = std::move(words);
    return s;
}

// Times are in milliseconds, unlike a segment's start, which is text in seconds.
WordDTO word(std::optional<QString> text, std::optional<qint64> start, std::optional<qint64> end) {
    WordDTO w;
    w.text = std::move(text);
    w.start = start;
    w.end = end;
    return w;
}

// `count` segments, the i-th starting at i * 2 seconds.
QString evenTranscript(int count) {
    QList<SegmentDTO> segments;
    for (int i = 0; i < count; ++i) {
        segments.append(segment(QString::number(i * 2), QStringLiteral("part %1").arg(i), std::nullopt, i));
    }
    return SegmentDTO::transcriptJson(segments);
}

// Puts the rows model on top of a real paging model with a clock moved by hand. The two are not
// connected here: a test that needs rows calls setDetail first, and from then on loading or paging
// in detail shows up in rows. Members are destroyed in reverse order, so rows goes before the
// detail it was given.
class TranscriptRowsTest : public ::testing::Test {
protected:
    void load(const QList<SegmentDTO> &segments) {
        // Takes the way of a stored transcript, through JSON and back, so the tests also cover
        // what decoding makes of absent fields.
        detail.loadTranscript(SegmentDTO::transcriptJson(segments));
    }
    QVariant at(int row, TranscriptRowsModel::Role role) const { return rows.data(rows.index(row), role); }
    void showMore() {
        rows.showMore();
        clock.advance(std::chrono::milliseconds(100));
        // rows.showMore hands back no task to run, so the end of loading is awaited through the
        // paging model's flag. The clock has to be advanced first, or the pause would not end.
        ASSERT_TRUE(waitUntil([&] { return !detail.isLoadingMoreSegments(); }));
    }

    ManualClock clock;
    NoteDetailViewModel detail{clock};
    TranscriptRowsModel rows;
    // Checks the item model rules whenever rows signals a change, for example that inserted rows
    // match the announced range, and aborts the test on a breach. It needs rows to exist already,
    // hence its place after it.
    QAbstractItemModelTester tester{&rows, QAbstractItemModelTester::FailureReportingMode::Fatal};
};

TEST_F(TranscriptRowsTest, EachRowShowsTimeSpeakerTextAndCopyText) {
    rows.setDetail(&detail);
    // These words replace the blank text of the third segment. The middle one has no text and must
    // not leave a second space, so the passage reads "Hello world".
    const QList<WordDTO> words = {word(QStringLiteral("Hello"), 5000, 5400), word(std::nullopt, 5400, 5500),
                                  word(QStringLiteral("world"), 5500, 5900)};
    load({
        segment(QStringLiteral("0"), QStringLiteral("  Good morning \n"), QStringLiteral("Ana"), 0),
        segment(QStringLiteral("59.9"), QStringLiteral("<b>bold</b> & co"), QString(), 1),
        segment(QStringLiteral("4503"), QStringLiteral("   "), std::nullopt, std::nullopt, words),
        segment(std::nullopt, std::nullopt),
        segment(QStringLiteral("nan"), QStringLiteral("x")),
        segment(QStringLiteral("inf"), QStringLiteral("x")),
        segment(QStringLiteral("-inf"), QStringLiteral("x")),
        segment(QStringLiteral("1e999"), QStringLiteral("x")),
        segment(QStringLiteral(" 12"), QStringLiteral("x")),
        segment(QStringLiteral("12s"), QStringLiteral("x")),
        segment(QStringLiteral("-4"), QStringLiteral("x")),
    });
    // Entry i describes the i-th segment loaded above, so the two lists have to change together.
    // passage is the text as shown, copy is the same text trimmed: the first row keeps one
    // trailing space in passage and loses it in copy.
    const struct {
        const char *time;
        const char *speaker;
        const char *passage;
        const char *copy;
        double start;
    } expected[] = {
        {"0:00", "Ana", "Good morning ", "Good morning", 0},
        // Shown as written, never read as markup.
        {"0:59", "Speaker", "<b>bold</b> & co", "<b>bold</b> & co", 59.9},
        {"75:03", "Speaker", "Hello world", "Hello world", 4503},
        {"0:00", "Speaker", "", "", 0},
        // Starts that are not finite numbers, or not only a number, count as 0.
        {"0:00", "Speaker", "x", "x", 0},
        {"0:00", "Speaker", "x", "x", 0},
        {"0:00", "Speaker", "x", "x", 0},
        {"0:00", "Speaker", "x", "x", 0},
        {"0:00", "Speaker", "x", "x", 0},
        {"0:00", "Speaker", "x", "x", 0},
        {"0:00", "Speaker", "x", "x", -4},
    };
    // Stops the test on a mismatch, because the loop below indexes expected by row.
    ASSERT_EQ(rows.rowCount(), int(std::size(expected)));
    for (int row = 0; row < rows.rowCount(); ++row) {
        SCOPED_TRACE(row);
        const auto &e = expected[row];
        EXPECT_EQ(at(row, TranscriptRowsModel::TimeTextRole).toString(), QString::fromUtf8(e.time));
        EXPECT_EQ(at(row, TranscriptRowsModel::SpeakerRole).toString(), QString::fromUtf8(e.speaker));
        EXPECT_EQ(at(row, TranscriptRowsModel::PassageRole).toString(), QString::fromUtf8(e.passage));
        EXPECT_EQ(at(row, TranscriptRowsModel::MarkRole).toString(), QString());
        EXPECT_EQ(at(row, TranscriptRowsModel::CopyTextRole).toString(), QString::fromUtf8(e.copy));
        // Copying is offered just where the copy text is not empty; the comparison looks at its
        // first character.
        EXPECT_EQ(at(row, TranscriptRowsModel::CanCopyRole).toBool(), *e.copy != 0);
        // The copy id follows the row number, while the anchor checked below follows the segment's
        // own index.
        EXPECT_EQ(at(row, TranscriptRowsModel::CopyIdRole).toString(),
                  QStringLiteral("transcript-%1").arg(row));
        const double start = at(row, TranscriptRowsModel::StartRole).toDouble();
        EXPECT_TRUE(std::isfinite(start));
        // A negative start is a finite number and is kept: the last row starts at -4 although its
        // time is shown as 0:00.
        EXPECT_DOUBLE_EQ(start, e.start);
    }
    EXPECT_EQ(at(1, TranscriptRowsModel::AnchorRole).toString(), QStringLiteral("segment-1"));
    // This segment has no index and falls back to 0, so it shares its anchor with the first row.
    EXPECT_EQ(at(3, TranscriptRowsModel::AnchorRole).toString(), QStringLiteral("segment-0"));
    EXPECT_TRUE(at(10, TranscriptRowsModel::IsLastRole).toBool());
    EXPECT_FALSE(at(9, TranscriptRowsModel::IsLastRole).toBool());
}

// Minutes are not split into hours and fractions are cut off, not rounded: 4503.7 is 75 minutes
// and 3 seconds, 3600 is 60:00. Negative and non-finite values show as 0:00. A huge value is held
// to a bound, here 150000000000000 minutes, or 9e15 seconds.
TEST_F(TranscriptRowsTest, FormatsPassageTimes) {
    const struct {
        double seconds;
        const char *text;
    } cases[] = {
        {0, "0:00"},  {59.9, "0:59"}, {60, "1:00"},       {3600, "60:00"},     {4503.7, "75:03"},
        {-3, "0:00"}, {NAN, "0:00"},  {INFINITY, "0:00"}, {-INFINITY, "0:00"}, {1e300, "150000000000000:00"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.seconds);
        EXPECT_EQ(TranscriptRowsModel::formatPassageTime(c.seconds), QString::fromUtf8(c.text));
    }
}

// Moves the position through one transcript and checks three results together: the current index,
// the highlighted rows and the marked word. Highlighting goes by the segment's key and not by its
// row, so when segment 0 or 3 plays, both light up, while currentIndex names just one of them.
TEST_F(TranscriptRowsTest, PlaybackPositionPicksTheSegmentAndTheWord) {
    rows.setDetail(&detail);
    rows.setMarkColor(QColor(10, 20, 30));
    const QList<WordDTO> words = {word(QStringLiteral("one"), 1000, 1500),
                                  word(QStringLiteral("two"), 1500, 2000),
                                  word(QStringLiteral("<three>"), 2000, std::nullopt)};
    // Segment 0 has an unreadable start (counts as 0) and shares key 5 with segment 3.
    load({
        segment(QStringLiteral("inf"), QStringLiteral("c"), std::nullopt, 5),
        segment(QStringLiteral("1"), std::nullopt, std::nullopt, 1, words),
        segment(QStringLiteral("4"), QStringLiteral("b"), std::nullopt, 2),
        segment(QStringLiteral("9"), QStringLiteral("d"), std::nullopt, 5),
    });
    // The colour is written with its alpha first: ff for opaque, then 10, 20, 30 as 0a, 14, 1e.
    const QString marked = QStringLiteral("<span style=\"background-color:#ff0a141e\"><b>%1</b></span>");
    // wordsRow is the expected rich text of row 1, with MARK(word) as a short form for the marked
    // span. mark holds start, length and colour, counted in the plain passage: "two" begins at
    // character 4 and has 3 characters. A word's start belongs to it and its end does not, so 1.5
    // s already marks "two" and no longer "one".
    const struct {
        double time;
        int current;
        QList<int> highlighted;
        const char *wordsRow;
        const char *mark; // in the shown passage "one two <three>"
    } cases[] = {
        {0, 0, {0, 3}, "one two &lt;three&gt;", ""},
        {0.999, 0, {0, 3}, "one two &lt;three&gt;", ""},
        {1.0, 1, {1}, "MARK(one) two &lt;three&gt;", "0,3,#ff0a141e"},
        {1.4999, 1, {1}, "MARK(one) two &lt;three&gt;", "0,3,#ff0a141e"},
        {1.5, 1, {1}, "one MARK(two) &lt;three&gt;", "4,3,#ff0a141e"},
        // A word without an end is never marked.
        {2.0, 1, {1}, "one two &lt;three&gt;", ""},
        {4, 2, {2}, "one two &lt;three&gt;", ""},
        {9, 3, {0, 3}, "one two &lt;three&gt;", ""},
        {1e12, 3, {0, 3}, "one two &lt;three&gt;", ""},
        {-1, -1, {}, "one two &lt;three&gt;", ""},
        {NAN, -1, {}, "one two &lt;three&gt;", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.time);
        rows.setCurrentTime(c.time);
        EXPECT_EQ(rows.currentIndex(), c.current);
        QList<int> highlighted;
        for (int row = 0; row < rows.rowCount(); ++row) {
            if (at(row, TranscriptRowsModel::IsCurrentRole).toBool()) {
                highlighted.append(row);
            }
        }
        EXPECT_EQ(highlighted, c.highlighted);
        QString first = QString::fromUtf8(c.wordsRow);
        const qsizetype open = first.indexOf(QStringLiteral("MARK("));
        if (open >= 0) {
            const qsizetype close = first.indexOf(u')', open);
            // Replaces the short form with the real span. In "one MARK(two)" open is 4 and close
            // is 12, so 9 characters are replaced and the 3 from position 9 are the word. Rows
            // without the short form are left alone.
            first.replace(open, close - open + 1, marked.arg(first.mid(open + 5, close - open - 5)));
        }
        // The plain passage is the same at each position; only the mark beside it moves. Its angle
        // brackets are not escaped here, as they are in the rich text.
        EXPECT_EQ(at(1, TranscriptRowsModel::PassageRole).toString(), QStringLiteral("one two <three>"));
        EXPECT_EQ(at(1, TranscriptRowsModel::MarkRole).toString(), QString::fromUtf8(c.mark));
        EXPECT_EQ(at(1, TranscriptRowsModel::IsMarkedRole).toBool(), *c.mark != '\0');
        // The continuous layout joins the passages with single spaces and carries the same mark as
        // the row.
        EXPECT_EQ(rows.continuousHtml(), QStringLiteral("c ") + first + QStringLiteral(" b d"));
    }
}

// A passage reads as its rich text did: white space as the rich text shows
// it, the spoken word's span over its shown characters.
TEST_F(TranscriptRowsTest, PassageReadsAsItsRichTextAndSpansTheSpokenWord) {
    // at is a position in milliseconds, and -1 stands for none. A markStart of -1 with length 0
    // means that nothing is marked. In the row with "big  day", position 35 falls into the last
    // word, whose double space shrinks to one, so the mark covers "big day": start 3, length 7. An
    // end is exclusive, so position 20 marks nothing after a word that ends there.
    const struct {
        std::optional<QString> text;
        QList<WordDTO> words;
        qint64 at;
        const char *passage;
        int markStart;
        int markLength;
    } cases[] = {
        {QStringLiteral(" \t a \n\n b\r\n"), {}, -1, "a b ", -1, 0},
        {QStringLiteral("<img src=http://127.0.0.1:9/a.png> &amp; x"), {}, -1,
         "<img src=http://127.0.0.1:9/a.png> &amp; x", -1, 0},
        {QStringLiteral("a\u00a0\u00a0b"), {}, -1, "a\u00a0\u00a0b", -1, 0},
        {std::nullopt, {}, -1, "", -1, 0},
        // The text is ignored where there are words; an empty or blank word leaves one space.
        {QStringLiteral("ignored"),
         {word(QStringLiteral(" Hi "), 0, 10), word(std::nullopt, 10, 20), word(QStringLiteral("  "), 20, 30),
          word(QStringLiteral("big  day"), 30, 40)},
         35, "Hi big day", 3, 7},
        {std::nullopt, {word(QStringLiteral("Hi"), 0, 10), word(QStringLiteral("you"), 10, 20)}, 0, "Hi you", 0, 2},
        // A blank word has nothing to mark; overlapping words mark the first.
        {std::nullopt, {word(QStringLiteral("Hi"), 0, 10), word(QStringLiteral(" "), 10, 20)}, 15, "Hi ", -1, 0},
        {std::nullopt, {word(QStringLiteral("a<b"), 0, 10), word(QStringLiteral("c"), 5, 20)}, 7, "a<b c", 0, 3},
        {std::nullopt, {word(QStringLiteral("a"), 0, 10), word(QStringLiteral("b"), 10, 20)}, 20, "a b", -1, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(QString::fromUtf8(c.passage).toStdString());
        SegmentDTO s = segment(QStringLiteral("0"), c.text);
        // An empty list in the table means that the segment has no words at all, so its text is
        // used.
        if (!c.words.isEmpty()) {
            s.words = c.words;
        }
        const TranscriptRowsModel::Passage passage = TranscriptRowsModel::segmentPassage(s, c.at);
        EXPECT_EQ(passage.text, QString::fromUtf8(c.passage));
        EXPECT_EQ(passage.markStart, c.markStart);
        EXPECT_EQ(passage.markLength, c.markLength);
        // The rich text of the same segment reads the same.
        QTextDocument rich;
        rich.setHtml(TranscriptRowsModel::segmentHtml(s, c.at, QColor()));
        // toRawText leaves no-break spaces as they are, where toPlainText would turn them into
        // ordinary ones and the row with two of them could not match.
        EXPECT_EQ(rich.toRawText(), passage.text);
    }
}

TEST_F(TranscriptRowsTest, AMovingPositionAnnouncesOnlyTheRowsThatChange) {
    rows.setDetail(&detail);
    detail.loadTranscript(evenTranscript(100));
    // Created after loading, so the spy sees what the moving position causes and nothing from the
    // load.
    QSignalSpy changed(&rows, &QAbstractItemModel::dataChanged);
    rows.setCurrentTime(10.5); // segment 5
    rows.setCurrentTime(11);   // still 5: nothing
    rows.setCurrentTime(12);   // 5 → 6
    QList<int> announced;
    for (const auto &args : changed) {
        // Keeps the first row of each signal, in the order of arrival: the row that turns off or
        // on.
        announced.append(args.at(0).toModelIndex().row());
    }
    // 0 → 5 (both rows), then 5 → 6.
    EXPECT_EQ(announced, (QList<int>{0, 5, 5, 6}));
    // A segment beyond the shown page changes nothing shown.
    changed.clear();
    rows.setCurrentTime(150);
    EXPECT_EQ(changed.size(), 1); // row 6 turns off; 75 is not shown
    // The index refers to the whole transcript, not to the 30 rows shown. With the tab unselected
    // and nothing playing, no further page is opened for it.
    EXPECT_EQ(rows.currentIndex(), 75);
}

// Follows one transcript from 30 to 60 to 75 rows, then loads shorter ones. Rows are added by
// insertion, and the button is hidden while a page loads as well as when nothing is left to show.
TEST_F(TranscriptRowsTest, PagesAddRowsAndTheButtonFollowsThePagingModel) {
    rows.setDetail(&detail);
    detail.loadTranscript(evenTranscript(75));
    EXPECT_EQ(rows.rowCount(), 30);
    EXPECT_TRUE(rows.showsMoreButton());
    QSignalSpy inserted(&rows, &QAbstractItemModel::rowsInserted);
    rows.showMore();
    EXPECT_TRUE(rows.isLoadingMore());
    EXPECT_FALSE(rows.showsMoreButton());
    clock.advance(std::chrono::milliseconds(100));
    ASSERT_TRUE(waitUntil([&] { return rows.rowCount() == 60; }));
    showMore();
    EXPECT_EQ(rows.rowCount(), 75);
    EXPECT_FALSE(rows.showsMoreButton());
    // One insertion per page, of 30 and of 15 rows.
    EXPECT_EQ(inserted.size(), 2);
    EXPECT_TRUE(at(74, TranscriptRowsModel::IsLastRole).toBool());
    // Nearing the end asks for the next page only while the tab is shown and passages remain.
    rows.scrolledTo(100);
    EXPECT_FALSE(detail.isLoadingMoreSegments());
    // Row 59 was the last one while 60 rows were shown, so being last has to follow the growing
    // list.
    EXPECT_FALSE(at(59, TranscriptRowsModel::IsLastRole).toBool());

    // Another transcript starts over at the first page.
    detail.loadTranscript(evenTranscript(40));
    rows.scrolledTo(599);
    // 599 is near enough to the end, as shown below, but the tab is not selected yet, so nothing
    // loads.
    EXPECT_FALSE(detail.isLoadingMoreSegments());
    rows.setTabSelected(true);
    rows.scrolledTo(601);
    // The tab is selected now and passages remain, so only the distance holds loading back: 601 is
    // too far, 599 starts it.
    EXPECT_FALSE(detail.isLoadingMoreSegments());
    rows.scrolledTo(599);
    EXPECT_TRUE(detail.isLoadingMoreSegments());
    clock.advance(std::chrono::milliseconds(100));
    ASSERT_TRUE(waitUntil([&] { return rows.rowCount() == 40; }));
    detail.loadTranscript(evenTranscript(3));
    // Going from 40 rows to 3 shows that a shorter transcript also takes rows away.
    EXPECT_EQ(rows.rowCount(), 3);
    EXPECT_FALSE(rows.showsMoreButton());
}

// Follow mode needs the tab selected, playback running and no scrolling by the user since it was
// last turned on. The steps build on each other: playback stays on from segment 75 to the end, and
// the scroll count carries over, so a new step has to account for the scrolls before it.
TEST_F(TranscriptRowsTest, FollowModeScrollsToThePlayingSegmentUntilTheUserScrolls) {
    rows.setDetail(&detail);
    detail.loadTranscript(evenTranscript(100));
    QSignalSpy scrolls(&rows, &TranscriptRowsModel::scrollRequested);
    QSignalSpy seeks(&rows, &TranscriptRowsModel::seekRequested);

    // Not selected or not playing: no scrolling.
    rows.setCurrentTime(20);
    rows.setTabSelected(true);
    rows.setCurrentTime(22);
    EXPECT_TRUE(scrolls.isEmpty());

    // Playing reaches segment 75 with 30 rows shown: the page holding it is shown.
    rows.setIsPlaying(true);
    rows.setCurrentTime(150);
    // Segment 75 lies on the page that ends at 90. The page must be opened along with the scroll
    // request, as row 75 would not exist among 30 rows.
    EXPECT_EQ(detail.displayedSegmentCount(), 90);
    EXPECT_EQ(rows.rowCount(), 90);
    // Stops the test if the count is wrong, since last() may not be called on an empty spy.
    ASSERT_EQ(scrolls.size(), 1);
    EXPECT_EQ(scrolls.last().at(0).toInt(), 75);

    // The user drags: follow mode ends and the jump button shows.
    rows.userScrolled();
    EXPECT_FALSE(rows.followsPlayback());
    EXPECT_TRUE(rows.showsJumpToCurrent());
    rows.setCurrentTime(152);
    // Position 152 is segment 76, yet the count stays at 1: the current segment moves on without
    // scrolling.
    EXPECT_EQ(scrolls.size(), 1);
    // In the continuous layout the button hides and follow mode stays off.
    detail.setTranscriptMode(TranscriptMode::Continuous);
    EXPECT_FALSE(rows.showsJumpToCurrent());
    detail.setTranscriptMode(TranscriptMode::Timeline);
    // Scrolls at once to segment 76, where playback has got to in the meantime, without waiting
    // for the next position.
    rows.jumpToCurrent();
    EXPECT_TRUE(rows.followsPlayback());
    EXPECT_FALSE(rows.showsJumpToCurrent());
    ASSERT_EQ(scrolls.size(), 2);
    EXPECT_EQ(scrolls.last().at(0).toInt(), 76);

    // A row click seeks on a note with audio and follows again; without audio it does nothing.
    rows.userScrolled();
    rows.activateRow(3);
    EXPECT_TRUE(seeks.isEmpty());
    // Without audio the click leaves follow mode alone too, so it stays off after the user's
    // scroll.
    EXPECT_FALSE(rows.followsPlayback());
    rows.setHasAudio(true);
    rows.activateRow(3);
    ASSERT_EQ(seeks.size(), 1);
    // Row 3 starts at 3 * 2 seconds, and the seek carries that start, not the row number.
    EXPECT_DOUBLE_EQ(seeks.last().at(0).toDouble(), 6.0);
    EXPECT_TRUE(rows.followsPlayback());

    // Selecting the tab again turns following back on.
    rows.userScrolled();
    // The tab is already selected, so it has to be left first to make the next call a real change.
    rows.setTabSelected(false);
    rows.setTabSelected(true);
    EXPECT_TRUE(rows.followsPlayback());
}

} // namespace
