/*
 * Describes the notification about a generated craft as a single field list, from which the record
 * macro makes the struct. Each entry gives whether the key is required, the C++ type, the member
 * name and the key on the wire.
 */
#pragma once

#include "sync/AICraftTypeDetailsDTO.h"
#include "sync/PushNotificationType.h"

// An AI craft of a note was generated. Unlike the other kinds its
// "notification_id" may be missing. The two times are kept as sent.
#define CORVANE_AI_CRAFTS_PAYLOAD_FIELDS(F)                                                                  \
    F(Required, PushNotificationType, notificationType, "notification_type")                                 \
    F(Required, qint64, noteId, "note_id")                                                                   \
    F(Required, qint64, id, "id")                                                                            \
    F(Required, QString, text, "text")                                                                       \
    F(Optional, QString, type, "type")                                                                       \
    F(Optional, qint64, notificationId, "notification_id")                                                   \
    F(Optional, bool, isCraftApiRequired, "is_craft_api_required")                                           \
    F(Required, QString, createdAt, "created_at")                                                            \
    F(Required, QString, updatedAt, "updated_at")                                                            \
    F(Required, AICraftTypeDetailsDTO, craftTypeDetails, "craft_type_details")

// To add or change a field, edit the list above, not this struct. craftTypeDetails is a record
// with its own list, in which both name and slug are required. The times are strings, so code that
// needs a moment has to parse them.
struct AICraftsNotificationPayload {
    CORVANE_WIRE_RECORD(AICraftsNotificationPayload, CORVANE_AI_CRAFTS_PAYLOAD_FIELDS)
};
