#pragma once

#include "library/wire/WireCodec.h"

// Paging state of the notes listing. The page count's key is camel case
// beside the snake-case others.
#define CORVANE_META_DTO_FIELDS(F)                                                                           \
    F(Required, qint64, totalCount, "total_count")                                                           \
    F(Required, qint64, currentPage, "current_page")                                                         \
    F(Required, qint64, totalPages, "totalPages")                                                            \
    F(Optional, qint64, previousPage, "previous_page")                                                       \
    F(Optional, qint64, nextPage, "next_page")

struct MetaDTO {
    CORVANE_WIRE_RECORD(MetaDTO, CORVANE_META_DTO_FIELDS)
};
