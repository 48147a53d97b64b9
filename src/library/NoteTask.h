/*
 * Declares the stored form of a to-do, its fields listed once in a macro. The class below and the
 * definition in NoteTask.cpp both expand that list, so a field is added or changed there and
 * nowhere else.
 */
#pragma once

#include "platform/store/StoreEntity.h"

// A forward declaration is enough here; NoteTask.cpp includes the full Note because the link's
// definition takes the address of its entityDescriptor.
class Note;

// A to-do from a note, with an optional reminder. Deleting a task only takes
// it out of its note's `tasks`.
#define CORVANE_NOTE_TASK_FIELDS(F)                                                                          \
    F(Required, Uuid, id, setId, "id", Store::Unique)                                                        \
    F(Optional, Text, serverTaskId, setServerTaskId, "serverTaskId", Store::NoFlags)                         \
    F(Required, Text, title, setTitle, "title", Store::NoFlags)                                              \
    F(Required, Text, taskDescription, setTaskDescription, "taskDescription", Store::NoFlags)                \
    F(Required, Date, timestamp, setTimestamp, "timestamp", Store::NoFlags)                                  \
    F(Optional, Date, reminderTime, setReminderTime, "reminderTime", Store::NoFlags)                         \
    F(Required, Text, repeatRate, setRepeatRate, "repeatRate", Store::NoFlags)                               \
    F(Optional, Bool, isCompleted, setIsCompleted, "isCompleted", Store::NoFlags)

class NoteTask : public StoreObject {
    Q_OBJECT
    CORVANE_STORE_ENTITY(NoteTask, CORVANE_NOTE_TASK_FIELDS)
    CORVANE_STORE_TO_ONE(Note, note, setNote)
};
