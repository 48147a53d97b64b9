/*
 * Defines the record for the transcription notification, the smallest of the generated payloads.
 * It identifies the note and the notification but has no transcript text, so a receiver gets that
 * elsewhere.
 */
#pragma once

#include "sync/PushNotificationType.h"

// A note's transcript was generated.
#define CORVANE_GENERATED_TRANSCRIPTION_PAYLOAD_FIELDS(F)                                                    \
    F(Required, PushNotificationType, notificationType, "notification_type")                                 \
    F(Required, qint64, noteId, "note_id")                                                                   \
    F(Required, qint64, notificationId, "notification_id")

struct GeneratedTranscriptionNotificationPayload {
    CORVANE_WIRE_RECORD(GeneratedTranscriptionNotificationPayload,
                        CORVANE_GENERATED_TRANSCRIPTION_PAYLOAD_FIELDS)
};
