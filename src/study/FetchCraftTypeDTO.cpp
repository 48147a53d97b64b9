/*
 * Converts a craft type's slug and name from JSON and back; both directions spell out the same two
 * keys, so a key changed in one must change in the other.
 */
#include "study/FetchCraftTypeDTO.h"

#include "platform/json/Json.h"

FetchCraftTypeDTO FetchCraftTypeDTO::fromJson(const QJsonValue &value) {
    const QJsonObject object = Json::as<QJsonObject>(value, QString());
    FetchCraftTypeDTO type;
    type.slug = Json::required<QString>(object, QStringLiteral("slug"));
    type.name = Json::required<QString>(object, QStringLiteral("name"));
    return type;
}

QJsonObject FetchCraftTypeDTO::toJson() const {
    QJsonObject object;
    Json::put(object, QStringLiteral("slug"), slug);
    Json::put(object, QStringLiteral("name"), name);
    return object;
}
