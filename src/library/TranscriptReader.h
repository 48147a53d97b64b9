#pragma once

#include "library/wire/SegmentDTO.h"

#include <QList>
#include <QString>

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
};
