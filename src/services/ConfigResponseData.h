/*
 * Unwraps the answer's payload in two steps, outer object first and then the nested record, so a
 * failure in either one reaches the caller.
 */
#pragma once

#include "platform/json/Json.h"
#include "services/ConfigList.h"

// The payload of the "config/list" answer: {"config_list": {...}}, required.
struct ConfigResponseData {
    ConfigList configList;

    static ConfigResponseData fromJson(const QJsonValue &value) {
        const QJsonObject object = Json::as<QJsonObject>(value, QStringLiteral("data"));
        return {ConfigList::fromJson(Json::required<QJsonObject>(object, QStringLiteral("config_list")))};
    }
};
