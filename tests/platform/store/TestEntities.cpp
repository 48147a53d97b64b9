/*
 * Defines the descriptors and relation accessors of a three-level test model, where a note has
 * many tasks and a task has many steps. Each relation is declared from both ends, and each end
 * names the other by string, so renaming one end means editing its partner too.
 */
#include "TestEntities.h"

// The "note" string must match the to-one relation declared on TestTask below.
CORVANE_STORE_DEFINE_ENTITY(TestNote, "TestNote", TEST_NOTE_FIELDS,
                            .toMany("tasks", &TestTask::entityDescriptor, QStringLiteral("note"),
                                    Store::DeleteRule::Cascade)
                                .index({QStringLiteral("lastEdited"), QStringLiteral("timestamp")}))
CORVANE_STORE_DEFINE_TO_MANY(TestNote, TestTask, tasks, setTasks, appendTask)

CORVANE_STORE_DEFINE_ENTITY(TestTask, "TestTask", TEST_TASK_FIELDS,
                            .toOne("note", &TestNote::entityDescriptor, QStringLiteral("tasks"))
                                .toMany("steps", &TestStep::entityDescriptor, QStringLiteral("task"),
                                        Store::DeleteRule::Cascade))
CORVANE_STORE_DEFINE_TO_ONE(TestTask, TestNote, note, setNote)
CORVANE_STORE_DEFINE_TO_MANY(TestTask, TestStep, steps, setSteps, appendStep)

CORVANE_STORE_DEFINE_ENTITY(TestStep, "TestStep", TEST_STEP_FIELDS,
                            .toOne("task", &TestTask::entityDescriptor, QStringLiteral("steps")))
CORVANE_STORE_DEFINE_TO_ONE(TestStep, TestTask, task, setTask)

StoreContainer::Schema testSchema() {
    // Lists both ends of every relation defined above.
    return {{&TestNote::entityDescriptor, &TestTask::entityDescriptor, &TestStep::entityDescriptor}, 1};
}
