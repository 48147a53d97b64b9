/*
 * Converts a tag between its JSON object and the struct, using the same six keys in both
 * directions; a key changed on one side must change on the other, or a written tag can no longer
 * be read back.
 */
#include "TagItem.h"

#include "platform/json/Json.h"

TagItem TagItem::fromJson(const QJsonValue &value) {
    const QJsonObject object = Json::as<QJsonObject>(value, QString());
    TagItem tag;
    // A member that is missing or has the wrong type throws here, so no partly filled tag is
    // returned.
    tag.id = Json::required<qint64>(object, QStringLiteral("id"));
    tag.name = Json::required<QString>(object, QStringLiteral("name"));
    tag.color = Json::required<QString>(object, QStringLiteral("color"));
    tag.isSystemTag = Json::required<bool>(object, QStringLiteral("isSystemTag"));
    tag.createdAt = Json::required<QString>(object, QStringLiteral("createdAt"));
    tag.updatedAt = Json::required<QString>(object, QStringLiteral("updatedAt"));
    return tag;
}

QJsonObject TagItem::toJson() const {
    QJsonObject object;
    Json::put(object, QStringLiteral("id"), id);
    Json::put(object, QStringLiteral("name"), name);
    Json::put(object, QStringLiteral("color"), color);
    Json::put(object, QStringLiteral("isSystemTag"), isSystemTag);
    Json::put(object, QStringLiteral("createdAt"), createdAt);
    Json::put(object, QStringLiteral("updatedAt"), updatedAt);
    return object;
}
