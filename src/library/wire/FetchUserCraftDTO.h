/*
 * Describes one element of a FetchNoteDTO's `userCrafts`. The id of its kind is required while the
 * nested `craftType` may be missing, so `craftTypeId` is the member to rely on.
 */
#pragma once

#include "library/wire/FetchCraftTypeDTO.h"
#include "library/wire/WireCodec.h"

// A study item generated from a note of a library page.
#define CORVANE_FETCH_USER_CRAFT_DTO_FIELDS(F)                                                               \
    F(Required, qint64, id, "id")                                                                            \
    F(Required, QString, text, "text")                                                                       \
    F(Required, QString, createdAt, "createdAt")                                                             \
    F(Required, QString, updatedAt, "updatedAt")                                                             \
    F(Required, qint64, craftTypeId, "craftTypeId")                                                          \
    F(Optional, FetchCraftTypeDTO, craftType, "craftType")

// When `craftType` is present, its slug and name are both required, which is stricter than the
// CreationTypeDTO of the note details.
struct FetchUserCraftDTO {
    CORVANE_WIRE_RECORD(FetchUserCraftDTO, CORVANE_FETCH_USER_CRAFT_DTO_FIELDS)
};
