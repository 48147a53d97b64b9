/*
 * Declares the entity in the middle of the tests' object graph: a task with an id, a title and an
 * optional completion flag, linked to one TestNote and to many TestStep objects, which have a task
 * relation of their own.
 */
#pragma once

#include "platform/store/StoreEntity.h"

class TestNote;
class TestStep;

#define TEST_TASK_FIELDS(F)                                                                                  \
    F(Required, Uuid, id, setId, "id", Store::Unique)                                                        \
    F(Required, Text, title, setTitle, "title", Store::NoFlags)                                              \
    F(Optional, Bool, isCompleted, setIsCompleted, "isCompleted", Store::NoFlags)

class TestTask : public StoreObject {
    Q_OBJECT
    CORVANE_STORE_ENTITY(TestTask, TEST_TASK_FIELDS)
    CORVANE_STORE_TO_ONE(TestNote, note, setNote)
    CORVANE_STORE_TO_MANY(TestStep, steps, setSteps, appendStep)
};
