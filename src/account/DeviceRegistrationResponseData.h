#pragma once

#include <QJsonValue>
#include <QString>

// The "data" of a registration answer; every member is required.
struct DeviceRegistrationResponseData {
    QString token;       // "token": the bearer token of this device
    qint64 deviceId = 0; // "device_id"
    qint64 userId = 0;   // "user_id": 0 when the device belongs to no user

    // Throws JsonError on the first member that does not fit.
    static DeviceRegistrationResponseData fromJson(const QJsonValue &value);
};
