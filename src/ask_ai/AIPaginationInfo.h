#pragma once

#include "library/wire/WireCodec.h"

// Paging of an Ask AI list answer. The page count's key is camel case beside
// the snake-case others; only the page count is read by the page loops.
#define CORVANE_AI_PAGINATION_INFO_FIELDS(F)                                                                 \
    F(Required, qint64, totalCount, "total_count")                                                           \
    F(Optional, qint64, previousPage, "previous_page")                                                       \
    F(Required, qint64, currentPage, "current_page")                                                         \
    F(Optional, qint64, nextPage, "next_page")                                                               \
    F(Required, qint64, totalPages, "totalPages")

struct AIPaginationInfo {
    CORVANE_WIRE_RECORD(AIPaginationInfo, CORVANE_AI_PAGINATION_INFO_FIELDS)
};
