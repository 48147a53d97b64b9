#include "DictationCreateResponse.h"

#include "backend/JsonRecord.h"

DictationCreateResponse DictationCreateResponse::fromJson(const QJsonValue &value) {
    const QJsonObject object = Json::as<QJsonObject>(value, QString());
    const QString successKey = QStringLiteral("success");
    const QString dataKey = QStringLiteral("data");
    if (!object.contains(successKey) && !object.contains(dataKey)) {
        return {DictationResponse::fromJson(value)};
    }
    if (!Json::required<bool>(object, successKey)) {
        throw JsonError(successKey, QStringLiteral("Dictation creation was not successful"));
    }
    return {JsonRecord::required(object, dataKey, &DictationResponse::fromJson)};
}
