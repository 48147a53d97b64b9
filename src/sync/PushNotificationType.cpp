/*
 * Converts notification kinds to their wire text and back. One table holds the pairs, and
 * fromRaw() and raw() each walk it from opposite sides, so the two directions cannot drift apart.
 * The codec adds the JSON layer on top and is where an unknown text becomes an error.
 */
#include "sync/PushNotificationType.h"

#include <array>
#include <utility>

namespace {

const std::array<std::pair<PushNotificationType, QString>, 4> &names() {
    static const std::array<std::pair<PushNotificationType, QString>, 4> table{{
        {PushNotificationType::generatedTitleAndSummary, QStringLiteral("GENERATED_TITLE_AND_SUMMARY")},
        {PushNotificationType::generatedTranscription, QStringLiteral("GENERATED_TRANSCRIPTION")},
        {PushNotificationType::generatedAICrafts, QStringLiteral("GENERATED_AI_CRAFTS")},
        {PushNotificationType::generatedTasks, QStringLiteral("GENERATED_TASKS")},
    }};
    return table;
}

} // namespace

namespace PushNotificationTypes {

std::optional<PushNotificationType> fromRaw(const QString &raw) {
    for (const auto &[type, name] : names()) {
        if (name == raw) {
            return type;
        }
    }
    // Unknown text is an ordinary result here; read() is what turns it into a JsonError.
    return std::nullopt;
}

QString raw(PushNotificationType type) {
    for (const auto &[candidate, name] : names()) {
        if (candidate == type) {
            return name;
        }
    }
    // Reached when a kind has no row in the table, so a new enumerator needs a row and a larger
    // array size.
    return QString();
}

} // namespace PushNotificationTypes

PushNotificationType Wire::Codec<PushNotificationType>::read(const QJsonValue &value, const QString &key) {
    const QString text = Json::as<QString>(value, key);
    const auto type = PushNotificationTypes::fromRaw(text);
    if (!type) {
        throw JsonError(key, QStringLiteral("unknown notification type"));
    }
    return *type;
}

QJsonValue Wire::Codec<PushNotificationType>::write(PushNotificationType type) {
    return PushNotificationTypes::raw(type);
}
