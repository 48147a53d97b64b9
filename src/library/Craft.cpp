/*
 * Defines the study material entity, whose `note` link is the inverse of Note's `crafts`.
 */
#include "library/Craft.h"

#include "library/Note.h"

CORVANE_STORE_DEFINE_ENTITY(Craft, "Craft", CORVANE_CRAFT_FIELDS,
                            .toOne("note", &Note::entityDescriptor, QStringLiteral("crafts")))
CORVANE_STORE_DEFINE_TO_ONE(Craft, Note, note, setNote)
