#pragma once

#include "library/wire/WireCodec.h"
#include "library/wire/WordDTO.h"

// One stretch of a transcript spoken by one speaker. Read from the note
// details and kept in a note's `transcriptionJson`; `startTime`, `endTime`
// and the dates are the backend's texts, kept as sent.
#define CORVANE_SEGMENT_DTO_FIELDS(F)                                                                        \
    F(Optional, qint64, id, "id")                                                                            \
    F(Optional, qint64, segmentIndex, "segmentIndex")                                                        \
    F(Optional, QString, startTime, "startTime")                                                             \
    F(Optional, QString, endTime, "endTime")                                                                 \
    F(Optional, QString, speakerLabel, "speakerLabel")                                                       \
    F(Optional, QString, text, "text")                                                                       \
    F(Optional, QList<WordDTO>, words, "words")                                                              \
    F(Optional, QString, createdAt, "createdAt")                                                             \
    F(Optional, QString, updatedAt, "updatedAt")

struct SegmentDTO {
    CORVANE_WIRE_RECORD(SegmentDTO, CORVANE_SEGMENT_DTO_FIELDS)

    // The stored transcript: one JSON array of segment objects, as UTF-8 text.
    static QString transcriptJson(const QList<SegmentDTO> &segments) {
        return QString::fromUtf8(Json::compact(Wire::Codec<QList<SegmentDTO>>::write(segments).toArray()));
    }
    // Reads a stored transcript back; throws JsonError when it is not one.
    static QList<SegmentDTO> fromTranscriptJson(const QString &text) {
        return Wire::Codec<QList<SegmentDTO>>::read(Json::parseValue(text.toUtf8()), QString());
    }
};
