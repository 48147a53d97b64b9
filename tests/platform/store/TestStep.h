/*
 * Declares a small entity for the store tests: a step with a required unique id and a required
 * title, belonging to one TestTask.
 */
#pragma once

#include "platform/store/StoreEntity.h"

class TestTask;

#define TEST_STEP_FIELDS(F)                                                                                  \
    F(Required, Uuid, id, setId, "id", Store::Unique)                                                        \
    F(Required, Text, title, setTitle, "title", Store::NoFlags)

class TestStep : public StoreObject {
    Q_OBJECT
    CORVANE_STORE_ENTITY(TestStep, TEST_STEP_FIELDS)
    CORVANE_STORE_TO_ONE(TestTask, task, setTask)
};
