#include "CreateTagRequest.h"

#include "platform/json/Json.h"

QJsonObject CreateTagRequest::toJson() const {
    QJsonObject object;
    Json::put(object, QStringLiteral("name"), name);
    Json::put(object, QStringLiteral("color"), color);
    return object;
}
