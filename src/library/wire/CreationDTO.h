/*
 * Describes one generated item inside NoteDetailsData, where it is an element of
 * `userNotesCreations`. All its members are optional, its nested type included, so an item with
 * nothing but a text is still a valid one.
 */
#pragma once

#include "library/wire/CreationTypeDTO.h"
#include "library/wire/WireCodec.h"

// A study item generated from a note, as the note details carry it.
#define CORVANE_CREATION_DTO_FIELDS(F)                                                                       \
    F(Optional, qint64, id, "id")                                                                            \
    F(Optional, QString, text, "text")                                                                       \
    F(Optional, QString, createdAt, "createdAt")                                                             \
    F(Optional, QString, updatedAt, "updatedAt")                                                             \
    F(Optional, qint64, creationTypeId, "creationTypeId")                                                    \
    F(Optional, CreationTypeDTO, creationType, "creationType")

// The type comes both as a bare `creationTypeId` and as a nested `creationType`, and either can be
// there without the other. A nested type may in turn lack its slug or its name, so each level
// needs its own test.
struct CreationDTO {
    CORVANE_WIRE_RECORD(CreationDTO, CORVANE_CREATION_DTO_FIELDS)
};
