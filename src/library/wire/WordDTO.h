#pragma once

#include "library/wire/WireCodec.h"

// One timed word of a transcript segment; `start` and `end` are in the
// backend's unit, kept as sent.
#define CORVANE_WORD_DTO_FIELDS(F)                                                                           \
    F(Optional, qint64, end, "end")                                                                          \
    F(Optional, QString, text, "text")                                                                       \
    F(Optional, qint64, start, "start")                                                                      \
    F(Optional, double, confidence, "confidence")

struct WordDTO {
    CORVANE_WIRE_RECORD(WordDTO, CORVANE_WORD_DTO_FIELDS)
};
