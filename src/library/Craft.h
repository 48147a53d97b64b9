/*
 * Declares the entity for a note's study material, with its fields listed once for both the class
 * and Craft.cpp to expand.
 */
#pragma once

#include "platform/store/StoreEntity.h"

class Note;

// Generated study material of a note (flashcards, a quiz...) as JSON text
// whose shape depends on `craftType`.
#define CORVANE_CRAFT_FIELDS(F)                                                                              \
    F(Required, Uuid, id, setId, "id", Store::Unique)                                                        \
    F(Optional, Int64, serverCraftId, setServerCraftId, "serverCraftId", Store::NoFlags)                     \
    F(Required, Text, craftType, setCraftType, "craftType", Store::NoFlags)                                  \
    F(Required, Text, craftText, setCraftText, "craftText", Store::NoFlags)                                  \
    F(Optional, Date, createdAt, setCreatedAt, "createdAt", Store::NoFlags)                                  \
    F(Optional, Date, updatedAt, setUpdatedAt, "updatedAt", Store::NoFlags)                                  \
    F(Required, Date, timestamp, setTimestamp, "timestamp", Store::NoFlags)

// `createdAt` and `updatedAt` can be absent, so only `timestamp` is there for every craft.
// `craftType` is plain text and not a link to CraftType, which is kept in a different store.
class Craft : public StoreObject {
    Q_OBJECT
    CORVANE_STORE_ENTITY(Craft, CORVANE_CRAFT_FIELDS)
    CORVANE_STORE_TO_ONE(Note, note, setNote)
};
