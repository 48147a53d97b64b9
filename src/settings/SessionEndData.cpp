/*
 * Builds the payload from a JSON object, whose token is required.
 */
#include "settings/SessionEndData.h"

#include "platform/json/Json.h"

SessionEndData SessionEndData::fromJson(const QJsonValue &value) {
    return {Json::required<QString>(Json::as<QJsonObject>(value, QString()), QStringLiteral("token"))};
}
