#include "study/QuizOption.h"

#include "platform/json/Json.h"

QuizOption QuizOption::fromJson(const QJsonValue &value) {
    const QJsonObject object = Json::as<QJsonObject>(value, QString());
    return {Json::required<QString>(object, QStringLiteral("id")),
            Json::required<QString>(object, QStringLiteral("text"))};
}

QJsonObject QuizOption::toJson() const {
    QJsonObject object;
    Json::put(object, QStringLiteral("id"), id);
    Json::put(object, QStringLiteral("text"), text);
    return object;
}
