#pragma once

#include <QJsonObject>
#include <QString>

// The body of "auth/device/register": every member is always sent.
struct DeviceRegistrationRequestModel {
    QString deviceName;
    QString model;
    QString brand;
    QString os;
    QString deviceType;

    QJsonObject toJson() const;
};
