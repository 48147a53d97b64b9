/*
 * Holds TranscriptReader to the general decoder in SegmentDTO: for any text here both must give
 * the same segments or both must fail. Besides read(), the tests call readPlain(), which gives
 * nothing for a text it does not take, and outlinePlain(), whose outlines are turned back into
 * segments by readOutlined(). The first test runs a table of hand-written texts, many of them
 * malformed or on the edge of what JSON allows. The second writes sixty generated segments and
 * reads them back, both compact and indented.
 */
#include "library/TranscriptReader.h"

#include <QJsonDocument>
#include <gtest/gtest.h>
#include <limits>

namespace {

// What the general decoder makes of `text`: its segments, or nothing when it throws.
std::optional<QList<SegmentDTO>> generally(const QString &text) {
    try {
        return SegmentDTO::fromTranscriptJson(text);
    } catch (const JsonError &) {
        return std::nullopt;
    }
}

// Turns a JsonError into an empty optional just as generally() does, so that a failure on both
// sides compares as equal.
std::optional<QList<SegmentDTO>> read(const QString &text) {
    try {
        return TranscriptReader::read(text);
    } catch (const JsonError &) {
        return std::nullopt;
    }
}

// Takes raw UTF-16 units without checking them, which allows lone surrogates and noncharacters in
// a text. The cast relies on QChar being a single 16-bit unit.
QString fromUtf16(std::initializer_list<char16_t> units) {
    return QString(reinterpret_cast<const QChar *>(units.begin()), qsizetype(units.size()));
}

// The outlines of `text` are there exactly when readPlain reads it, one a
// segment, each reading back its segment and holding its start, keys and the
// span of its timed words.
void expectOutlinesAgree(const QString &text) {
    const std::optional<QList<SegmentDTO>> plain = TranscriptReader::readPlain(text);
    const auto outlines = TranscriptReader::outlinePlain(text);
    // A failed ASSERT returns from this helper alone, so the calling test goes on with its next
    // text.
    ASSERT_EQ(outlines.has_value(), plain.has_value());
    if (!plain) {
        return;
    }
    // The loop indexes both lists with the same `i`, so their sizes have to match first.
    ASSERT_EQ(qsizetype(outlines->size()), plain->size());
    for (qsizetype i = 0; i < plain->size(); ++i) {
        SCOPED_TRACE(i);
        const SegmentDTO &segment = plain->at(i);
        const TranscriptReader::Outline &outline = outlines->at(size_t(i));
        EXPECT_EQ(TranscriptReader::readOutlined(text, outline), segment);
        EXPECT_EQ(outline.startTime, segment.startTime);
        EXPECT_EQ(outline.segmentIndex, segment.segmentIndex);
        EXPECT_EQ(outline.id, segment.id);
        // Absent or empty words give the span 0 to -1, which ends before it starts.
        qint64 first = 0;
        qint64 last = -1;
        if (segment.words && !segment.words->isEmpty()) {
            // Starting from the largest value lets std::min take the first timed word. If none of
            // the words is timed the value stays there: for a single word with start 1 and no end,
            // the outline must hold the qint64 maximum and -1, not the 0 and -1 of a segment
            // without words.
            first = std::numeric_limits<qint64>::max();
            for (const WordDTO &word : *segment.words) {
                // A word counts only with both times set. In the "every member" case the starts
                // 1500 and 0 and the ends 1900 and 123456789012345678 give a span from 0 to
                // 123456789012345678.
                if (word.start && word.end) {
                    first = std::min(first, *word.start);
                    last = std::max(last, *word.end);
                }
            }
        }
        EXPECT_EQ(outline.firstWordStart, first);
        EXPECT_EQ(outline.lastWordEnd, last);
    }
}

struct Case {
    const char *what;
    QString text;
    // A shape the app stores (written by SegmentDTO::transcriptJson or the
    // backend): read in one pass, not by the general decoder.
    bool stored;
};

} // namespace

// Whatever the text, the reader's segments (or failure) are the general
// decoder's; the shapes transcripts are stored in are read in one pass.
TEST(TranscriptReader, ReadsEveryTextAsTheWireRecordsDo) {
    const QString quote = QStringLiteral("\"");
    // Puts `inner` between the quotes as it stands, without escaping, so the escapes, control
    // characters and broken sequences of a case reach the parser unchanged.
    const auto segmentWithText = [&](const QString &inner) {
        return QStringLiteral(R"([{"segmentIndex":0,"text":")") + inner + QStringLiteral(R"("}])");
    };
    const Case cases[] = {
        {"empty list", QStringLiteral(" [ ] "), true},
        {"every member",
         QStringLiteral(R"([{"id":7,"segmentIndex":0,"startTime":"1.50","endTime":"3.00","speakerLabel":"Ada",)"
                        R"("text":"Hallo, grüß dich","createdAt":"2026-01-01T00:00:00Z","updatedAt":"x",)"
                        R"("words":[{"start":1500,"end":1900,"text":"Hallo,","confidence":0.93},)"
                        R"({"start":-0,"end":123456789012345678,"text":"grüß","confidence":1}]}])"),
         true},
        {"nulls and empty words",
         QStringLiteral(R"([{"text":null,"words":[]},{"words":null,"id":null},{}])"), true},
        {"laid out over lines",
         QStringLiteral("[\n  {\r\n\t\"text\" : \"a\" ,\n \"words\" : [ { \"start\" : 1 } ]\n }\n]\n"), true},
        {"unknown members of every kind",
         QStringLiteral(R"([{"x":{"a":[1,-2.5e+3,true,false,null,"s",{}],"b":{}},"text":"hi","y":[]}])"), true},
        {"escapes", segmentWithText(QStringLiteral(R"(\"\\\/\b\f\n\r\t\u00e9\u20AC \u001f)")), true},
        {"an escaped nul", segmentWithText(QStringLiteral(R"(a\u0000b)")), true},
        {"a pair beyond the plane", segmentWithText(fromUtf16({0xD83D, 0xDE00})), true},
        {"an escaped pair", segmentWithText(QStringLiteral(R"(\ud83d\ude00)")), false},
        {"noncharacters", segmentWithText(fromUtf16({0xFFFF, 0xFDD0, 0xFFFE})), false},
        {"a noncharacter beyond the plane", segmentWithText(fromUtf16({0xD83F, 0xDFFF})), false},
        {"escaped noncharacters", segmentWithText(QStringLiteral(R"(\uffff\uFDD0)")), false},
        {"a lone surrogate", segmentWithText(fromUtf16({u'a', 0xD800, u'b'})), false},
        {"a lone low surrogate", segmentWithText(fromUtf16({0xDC00})), false},
        {"an escaped lone surrogate", segmentWithText(QStringLiteral(R"(\ud800)")), false},
        {"a raw control character", segmentWithText(QStringLiteral("a\tb")), false},
        {"a bad escape", segmentWithText(QStringLiteral(R"(\x41)")), false},
        {"a short escape", segmentWithText(QStringLiteral(R"(\u00e)")), false},
        {"an escaped member name", QStringLiteral(R"([{"te\u0078t":"hi"}])"), false},
        {"a repeated member", QStringLiteral(R"([{"text":"a","text":"b"}])"), false},
        {"a repeated unknown member", QStringLiteral(R"([{"x":1,"x":2,"text":"a"}])"), false},
        {"whole numbers written otherwise",
         QStringLiteral(R"([{"segmentIndex":5.0,"id":1e3},{"segmentIndex":-0.0}])"), false},
        {"integers past a double's exactness",
         QStringLiteral(R"([{"id":9007199254740993},{"id":12345678901234567890}])"), false},
        {"a largest integer", QStringLiteral(R"([{"id":9223372036854775807}])"), false},
        {"confidences", QStringLiteral(R"([{"words":[{"confidence":1e-5},{"confidence":0.1},)"
                                       R"({"confidence":123456789012345678901234567890}]}])"),
         true},
        {"a confidence out of range", QStringLiteral(R"([{"words":[{"confidence":1E400}]}])"), false},
        {"an unknown member out of range", QStringLiteral(R"([{"x":[-1E400],"text":"a"}])"), false},
        {"an unknown member near zero", QStringLiteral(R"([{"x":1e-400,"text":"a"}])"), false},
        {"a fraction where a whole number belongs", QStringLiteral(R"([{"segmentIndex":1.5}])"), false},
        {"a text where a number belongs", QStringLiteral(R"([{"segmentIndex":"3"}])"), false},
        {"a number where a text belongs", QStringLiteral(R"([{"text":5}])"), false},
        {"words that are no list", QStringLiteral(R"([{"words":{"start":1}}])"), false},
        {"a word that is no record", QStringLiteral(R"([{"words":["hi"]}])"), false},
        {"a segment that is no record", QStringLiteral(R"([{"text":"a"},1])"), false},
        {"a record, not a list", QStringLiteral(R"({"text":"a"})"), false},
        {"nothing", QString(), false},
        {"null", QStringLiteral("null"), false},
        {"unclosed", QStringLiteral(R"([{"text":"a"})"), false},
        {"an unclosed text", segmentWithText(QString()).chopped(3), false},
        {"a trailing comma", QStringLiteral(R"([{"text":"a"},])"), false},
        {"a member without value", QStringLiteral(R"([{"text":}])"), false},
        {"leading zeros", QStringLiteral(R"([{"id":007}])"), false},
        {"text after the list", QStringLiteral(R"([{"text":"a"}] [])"), false},
        {"an opening mark of a text", quote, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Compares the outcomes and not fixed values: where the general decoder fails, the reader
        // has to fail too.
        EXPECT_EQ(read(c.text), generally(c.text));
        if (c.stored) {
            // Without this check, a stored shape that both decoders reject would pass the next
            // comparison as two empty optionals. For texts not marked as stored it stays open
            // whether readPlain() takes them.
            EXPECT_TRUE(generally(c.text).has_value());
            EXPECT_EQ(TranscriptReader::readPlain(c.text), generally(c.text));
        }
        expectOutlinesAgree(c.text);
    }
}

// A transcript as the app writes it, with texts of every sort of character
// the writer can meet, reads back as written in one pass.
TEST(TranscriptReader, ReadsBackWhatTheAppStores) {
    QList<SegmentDTO> segments;
    const QString texts[] = {
        QStringLiteral("plain"), QStringLiteral("quote \" backslash \\ slash / <b>&amp;</b>"),
        QStringLiteral("tab\tnew line\ncarriage\rbell\x07"), QStringLiteral("grüß dich, 你好, 🎙️"),
        QString(), QStringLiteral("  padded  ")};
    // Sixty is a multiple of 2, 3, 4, 5 and 6, the divisors used below, so all the patterns of
    // texts, absent members and words run through whole cycles.
    for (int i = 0; i < 60; ++i) {
        SegmentDTO segment;
        // Every third segment has no id, which has to come back as absent and not as 0.
        segment.id = i % 3 ? std::optional<qint64>(1000 + i) : std::nullopt;
        segment.segmentIndex = i;
        // Segment 1 starts at "3.60". The time is a text with two decimals, while the word times
        // below are whole numbers.
        segment.startTime = QString::number(i * 3.6, 'f', 2);
        segment.speakerLabel = i % 5 ? std::optional<QString>(QStringLiteral("Speaker %1").arg(i % 4)) : std::nullopt;
        segment.text = texts[i % std::size(texts)];
        if (i % 2) {
            QList<WordDTO> words;
            for (int w = 0; w < 3; ++w) {
                WordDTO word;
                // The empty text is set rather than left out, so it has to be written and read
                // back as a present, empty text.
                word.text = texts[(i + w) % std::size(texts)];
                // The words of segment 1 start at 3600, 3780 and 3960 and end 170 later, so within
                // a segment they never overlap.
                word.start = qint64(i) * 3600 + w * 180;
                word.end = *word.start + 170;
                // Gives 0.5, 0.623456789 and 0.746913578; the long fractions show whether a double
                // survives writing and reading without loss.
                word.confidence = 0.5 + w * 0.123456789;
                words.append(word);
            }
            segment.words = words;
        }
        segments.append(segment);
    }
    const QString stored = SegmentDTO::transcriptJson(segments);
    // Asks readPlain() and not read(), because an answer from it proves that the text was read in
    // one pass.
    EXPECT_EQ(TranscriptReader::readPlain(stored), std::optional(segments));
    // Reparsing and indenting changes the white space and also sorts the keys of each object, as
    // QJsonObject does, so the reader may depend on neither.
    const QString laidOut = QString::fromUtf8(
        QJsonDocument::fromJson(stored.toUtf8()).toJson(QJsonDocument::Indented));
    EXPECT_EQ(TranscriptReader::readPlain(laidOut), std::optional(segments));
    expectOutlinesAgree(stored);
    expectOutlinesAgree(laidOut);
}
