#pragma once

#include "library/wire/SegmentDTO.h"

#include <QList>
#include <QString>
#include <optional>
#include <vector>

// Reads a note's stored transcript (the JSON list of segments that
// SegmentDTO::transcriptJson writes) straight from its text into segments, in
// one pass, without building a JSON document first. A stored transcript holds
// thousands of segments and is read each time a note's transcript is first
// shown.
//
// The result is always the one SegmentDTO::fromTranscriptJson gives: the
// reader takes the plain shape of stored transcripts (members unescaped,
// whole numbers as integers, no duplicate members, text without control
// characters, lone surrogates or noncharacters) and hands anything else,
// including every malformed text, to that general decoder, whose outcome
// (segments or JsonError) stands.
class TranscriptReader {
public:
    // The segments of `text`; throws JsonError when it is not a list of segments.
    static QList<SegmentDTO> read(const QString &text);
    // The segments when `text` has the plain shape; nullopt when it needs the general decoder.
    static std::optional<QList<SegmentDTO>> readPlain(const QString &text);

    // The earliest start and latest end of a segment's words that have both,
    // gathered word by word: 0 and -1 for no words; the largest qint64 and
    // -1 when none of its words has both.
    struct WordSpan {
        qint64 firstStart = 0;
        qint64 lastEnd = -1;
        void add(const WordDTO &word);
        static WordSpan of(const std::optional<QList<WordDTO>> &words);

    private:
        bool m_any = false;
    };

    // A segment of a plain text, found without making its texts: where it
    // lies in the text and what a list needs of every segment before it
    // shows any (its start text, its keys, the span of its timed words).
    struct Outline {
        qsizetype offset = 0;
        qsizetype length = 0;
        std::optional<QString> startTime;
        std::optional<qint64> segmentIndex;
        std::optional<qint64> id;
        // The earliest start and latest end of the words that have both;
        // 0 and -1 where the segment has no words.
        qint64 firstWordStart = 0;
        qint64 lastWordEnd = -1;
    };
    // The outline of each segment when `text` has the plain shape (the text
    // readPlain reads); nullopt when it needs the general decoder.
    static std::optional<std::vector<Outline>> outlinePlain(const QString &text);
    // The segment an outline of `text` found, as readPlain reads it.
    static SegmentDTO readOutlined(const QString &text, const Outline &outline);
};
