/*
 * Defines the record carried by the tasks case of PushNotificationEvent. The field macro is the
 * single list of members and their JSON keys, and CORVANE_WIRE_RECORD expands it in the struct, so
 * a field is changed there.
 */
#pragma once

#include "sync/PushNotificationType.h"

#include <QList>

// Tasks of a note were generated; "user_task_ids" may be an empty list.
#define CORVANE_GENERATED_TASKS_PAYLOAD_FIELDS(F)                                                            \
    F(Required, PushNotificationType, notificationType, "notification_type")                                 \
    F(Required, qint64, noteId, "note_id")                                                                   \
    F(Required, QList<qint64>, userTaskIds, "user_task_ids")                                                 \
    F(Required, qint64, tasksCount, "tasks_count")

struct GeneratedTasksNotificationPayload {
    CORVANE_WIRE_RECORD(GeneratedTasksNotificationPayload, CORVANE_GENERATED_TASKS_PAYLOAD_FIELDS)
};
