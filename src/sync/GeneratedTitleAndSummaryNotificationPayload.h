/*
 * Defines the record for the title-and-summary notification, which
 * PushNotificationProcessor::process builds through fromJson. Members and JSON keys come from one
 * field macro expanded by CORVANE_WIRE_RECORD, so the key strings there have to match what the
 * notification's user information contains.
 */
#pragma once

#include "sync/PushNotificationType.h"

// A note's title and summary were generated.
#define CORVANE_GENERATED_TITLE_AND_SUMMARY_PAYLOAD_FIELDS(F)                                                \
    F(Required, PushNotificationType, notificationType, "notification_type")                                 \
    F(Required, qint64, noteId, "note_id")                                                                   \
    F(Required, qint64, notificationId, "notification_id")                                                   \
    F(Required, QString, title, "title")                                                                     \
    F(Required, QString, summary, "summary")

struct GeneratedTitleAndSummaryNotificationPayload {
    CORVANE_WIRE_RECORD(GeneratedTitleAndSummaryNotificationPayload,
                        CORVANE_GENERATED_TITLE_AND_SUMMARY_PAYLOAD_FIELDS)
};
