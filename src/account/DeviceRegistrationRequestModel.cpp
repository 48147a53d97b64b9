/*
 * Turns the registration fields into a JSON object; an empty field is still sent, as an empty
 * string.
 */
#include "DeviceRegistrationRequestModel.h"

QJsonObject DeviceRegistrationRequestModel::toJson() const {
    return {
        {QStringLiteral("deviceName"), deviceName}, {QStringLiteral("model"), model},
        {QStringLiteral("brand"), brand},           {QStringLiteral("os"), os},
        {QStringLiteral("deviceType"), deviceType},
    };
}
