/*
 * Defines the message entity and interprets its text fields, working each answer out again on
 * every call. Unexpected status or citation text gets a fallback value instead of an error.
 */
#include "library/AIMessage.h"

#include "library/AIConversation.h"
#include "platform/json/Json.h"

CORVANE_STORE_DEFINE_ENTITY(AIMessage, "AIMessage", CORVANE_AI_MESSAGE_FIELDS,
                            .toOne("conversation", &AIConversation::entityDescriptor,
                                   QStringLiteral("messages")))
CORVANE_STORE_DEFINE_TO_ONE(AIMessage, AIConversation, conversation, setConversation)

bool AIMessage::isAssistant() const {
    // The comparison is case-sensitive: "assistant" gives false.
    return role() == QLatin1String("ASSISTANT");
}

AIMessage::DeliveryStatus AIMessage::deliveryStatus() const {
    const QString value = status();
    if (value == QLatin1String("sending")) {
        return DeliveryStatus::Sending;
    }
    if (value == QLatin1String("failed")) {
        return DeliveryStatus::Failed;
    }
    return DeliveryStatus::Sent;
}

std::optional<QList<AICitationDTO>> AIMessage::citations() const {
    const auto text = citationsJson();
    // No text gives nullopt, not an empty list.
    if (!text) {
        return std::nullopt;
    }
    try {
        // The text is parsed first and its elements converted after; a JsonError from either step
        // drops the whole list, not just the bad record.
        const QJsonArray array = Json::parseArray(text->toUtf8());
        return Json::list<AICitationDTO>(array, QStringLiteral("citations"), &AICitationDTO::fromJson);
    } catch (const JsonError &) {
        // A damaged citation text only hides the citations.
        return std::nullopt;
    }
}
