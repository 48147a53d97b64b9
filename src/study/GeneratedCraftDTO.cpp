#include "study/GeneratedCraftDTO.h"

#include "platform/json/Json.h"

GeneratedCraftDTO GeneratedCraftDTO::fromJson(const QJsonValue &value) {
    const QJsonObject object = Json::as<QJsonObject>(value, QString());
    GeneratedCraftDTO generated;
    generated.status = Json::optional<QString>(object, QStringLiteral("status"));
    generated.message = Json::optional<QString>(object, QStringLiteral("message"));
    return generated;
}

QJsonObject GeneratedCraftDTO::toJson() const {
    QJsonObject object;
    Json::put(object, QStringLiteral("status"), status);
    Json::put(object, QStringLiteral("message"), message);
    return object;
}
