#pragma once

#include "library/AICitationDTO.h"
#include "platform/store/StoreEntity.h"

#include <QList>
#include <optional>

class AIConversation;

// One message of an Ask AI chat: the user's question ("USER") or the
// assistant's answer ("ASSISTANT"), with its delivery status ("sending",
// "sent", "failed"), the user's rating ("up", "down") and, for answers, the
// cited notes as a JSON array in `citationsJson`.
#define CORVANE_AI_MESSAGE_FIELDS(F)                                                                         \
    F(Required, Uuid, id, setId, "id", Store::Unique)                                                        \
    F(Optional, Int64, serverId, setServerId, "serverId", Store::NoFlags)                                    \
    F(Required, Text, role, setRole, "role", Store::NoFlags)                                                 \
    F(Required, Text, message, setMessage, "message", Store::NoFlags)                                        \
    F(Optional, Text, citationsJson, setCitationsJson, "citationsJson", Store::NoFlags)                      \
    F(Required, Text, status, setStatus, "status", Store::NoFlags)                                           \
    F(Optional, Text, feedback, setFeedback, "feedback", Store::NoFlags)                                     \
    F(Required, Bool, isDeleted, setIsDeleted, "isDeleted", Store::NoFlags)                                  \
    F(Required, Date, createdAt, setCreatedAt, "createdAt", Store::NoFlags)

class AIMessage : public StoreObject {
    Q_OBJECT
    CORVANE_STORE_ENTITY(AIMessage, CORVANE_AI_MESSAGE_FIELDS)
    CORVANE_STORE_TO_ONE(AIConversation, conversation, setConversation)

    Q_PROPERTY(bool isAssistant READ isAssistant NOTIFY roleChanged)
    Q_PROPERTY(DeliveryStatus deliveryStatus READ deliveryStatus NOTIFY statusChanged)

public:
    enum class DeliveryStatus { Sending, Sent, Failed };
    Q_ENUM(DeliveryStatus)

    // `role` is exactly "ASSISTANT".
    bool isAssistant() const;
    // "sending" and "failed" read as such; any other text reads as sent.
    DeliveryStatus deliveryStatus() const;
    // The cited notes in array order; absent when there is no citation text or
    // it is not a JSON array of citation records.
    std::optional<QList<AICitationDTO>> citations() const;
};
