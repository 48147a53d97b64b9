#pragma once

#include "library/wire/WireCodec.h"

#include <QHashFunctions>
#include <QString>
#include <optional>

// The kind of a remote notification, written as its exact upper-case text
// under "notification_type".
enum class PushNotificationType {
    generatedTitleAndSummary, // "GENERATED_TITLE_AND_SUMMARY"
    generatedTranscription,   // "GENERATED_TRANSCRIPTION"
    generatedAICrafts,        // "GENERATED_AI_CRAFTS"
    generatedTasks,           // "GENERATED_TASKS"
};

namespace PushNotificationTypes {

// The kind whose text is exactly `raw` (letter case counts); nullopt for any other text.
std::optional<PushNotificationType> fromRaw(const QString &raw);
QString raw(PushNotificationType type);

} // namespace PushNotificationTypes

inline size_t qHash(PushNotificationType type, size_t seed = 0) {
    return qHash(PushNotificationTypes::raw(type), seed);
}

// Reads and writes the kind as one JSON string; any other text fails the record.
namespace Wire {
template <> struct Codec<PushNotificationType> {
    static PushNotificationType read(const QJsonValue &value, const QString &key);
    static QJsonValue write(PushNotificationType type);
};
} // namespace Wire
