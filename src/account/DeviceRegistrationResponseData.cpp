/*
 * Reads the members in a fixed order into a local record. A throw partway leaves the caller with
 * no half-filled record, and the first bad member is the one reported.
 */
#include "DeviceRegistrationResponseData.h"

#include "platform/json/Json.h"

DeviceRegistrationResponseData DeviceRegistrationResponseData::fromJson(const QJsonValue &value) {
    const QJsonObject object = Json::as<QJsonObject>(value, QStringLiteral("data"));
    DeviceRegistrationResponseData data;
    data.token = Json::required<QString>(object, QStringLiteral("token"));
    data.deviceId = Json::required<qint64>(object, QStringLiteral("device_id"));
    data.userId = Json::required<qint64>(object, QStringLiteral("user_id"));
    return data;
}
