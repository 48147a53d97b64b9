#pragma once

#include "platform/json/Json.h"

#include <QString>

// The payload of the "auth/refresh" answer; both fields are required.
struct RefreshTokenResponseData {
    QString token;
    qint64 userId = 0;

    static RefreshTokenResponseData fromJson(const QJsonValue &value) {
        const QJsonObject object = Json::as<QJsonObject>(value, QStringLiteral("data"));
        return {Json::required<QString>(object, QStringLiteral("token")),
                Json::required<qint64>(object, QStringLiteral("user_id"))};
    }
};
