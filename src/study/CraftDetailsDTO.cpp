/*
 * Converts one craft between the backend's JSON and the struct. Reading insists on the two ids and
 * the text, while the remaining fields stay empty when their keys are absent. Both directions
 * spell out the same keys, so a renamed key must change in both.
 */
#include "study/CraftDetailsDTO.h"

#include "platform/json/Json.h"

CraftDetailsDTO CraftDetailsDTO::fromJson(const QJsonValue &value) {
    const QJsonObject object = Json::as<QJsonObject>(value, QString());
    CraftDetailsDTO craft;
    craft.id = Json::required<qint64>(object, QStringLiteral("id"));
    craft.noteId = Json::required<qint64>(object, QStringLiteral("note_id"));
    craft.text = Json::required<QString>(object, QStringLiteral("text"));
    craft.type = Json::optional<QString>(object, QStringLiteral("type"));
    // Taken as a raw value so that FetchCraftTypeDTO alone decides its shape; an error thrown
    // there fails the whole craft.
    if (const auto details = Json::optional<QJsonValue>(object, QStringLiteral("craft_type_details"))) {
        craft.craftTypeDetails = FetchCraftTypeDTO::fromJson(*details);
    }
    craft.createdAt = Json::optional<QString>(object, QStringLiteral("created_at"));
    craft.updatedAt = Json::optional<QString>(object, QStringLiteral("updated_at"));
    return craft;
}

QJsonObject CraftDetailsDTO::toJson() const {
    QJsonObject object;
    Json::put(object, QStringLiteral("id"), id);
    Json::put(object, QStringLiteral("note_id"), noteId);
    Json::put(object, QStringLiteral("text"), text);
    Json::put(object, QStringLiteral("type"), type);
    // The nested object has to be built from a present value, so empty details leave the key out.
    if (craftTypeDetails) {
        Json::put(object, QStringLiteral("craft_type_details"), craftTypeDetails->toJson());
    }
    Json::put(object, QStringLiteral("created_at"), createdAt);
    Json::put(object, QStringLiteral("updated_at"), updatedAt);
    return object;
}
