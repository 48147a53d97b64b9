/*
 * Declares a note entity whose plain fields come from one table. Each row hands its requiredness,
 * kind, getter, setter, quoted name and flag to the macro passed as F, so the class here and the
 * definition in TestEntities.cpp expand from the same rows and stay in step. The relation to tasks
 * sits outside the table and has its own macro in both places.
 */
#pragma once

#include "platform/store/StoreEntity.h"

// The full type arrives through TestEntities.h, before the relation accessors are defined.
class TestTask;

// A note-like entity with a field of every kind, required and optional, a
// renamed field, an external bytes field and a to-many relation.
#define TEST_NOTE_FIELDS(F)                                                                                  \
    F(Required, Uuid, id, setId, "id", Store::Unique)                                                        \
    F(Required, Text, title, setTitle, "title", Store::Folded)                                               \
    F(Required, Date, timestamp, setTimestamp, "timestamp", Store::NoFlags)                                  \
    F(Required, Double, audioLength, setAudioLength, "audioLength", Store::NoFlags)                          \
    F(Required, Int64, wordCount, setWordCount, "wordCount", Store::NoFlags)                                 \
    F(Required, Bool, isPinned, setIsPinned, "isPinned", Store::NoFlags)                                     \
    F(Required, Bytes, preview, setPreview, "preview", Store::NoFlags)                                       \
    F(Optional, Uuid, originId, setOriginId, "originId", Store::NoFlags)                                     \
    F(Optional, Text, tagName, setTagName, "tagName", Store::NoFlags)                                        \
    F(Optional, Date, lastEdited, setLastEdited, "lastEdited", Store::NoFlags)                               \
    F(Optional, Double, score, setScore, "score", Store::NoFlags)                                            \
    F(Optional, Int64, tagId, setTagId, "tagId", Store::NoFlags)                                             \
    F(Optional, Bool, isTrashed, setIsTrashed, "isDeleted", Store::NoFlags)                                  \
    F(Optional, Bytes, richTextData, setRichTextData, "richTextData", Store::External)

// Accessor and quoted name agree in every row except isTrashed, which uses "isDeleted".
class TestNote : public StoreObject {
    Q_OBJECT
    CORVANE_STORE_ENTITY(TestNote, TEST_NOTE_FIELDS)
    CORVANE_STORE_TO_MANY(TestTask, tasks, setTasks, appendTask)
};
