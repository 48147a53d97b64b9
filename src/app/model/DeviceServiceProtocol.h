#pragma once

#include "account/DeviceRegistrationRepositoryProtocol.h"

#include <QCoroTask>

// Registers this computer with the backend.
class DeviceServiceProtocol {
public:
    virtual ~DeviceServiceProtocol() = default;

    // The answer as received; a successful one's token is already saved.
    // Throws the backend client's errors.
    virtual QCoro::Task<DeviceRegistrationResponse> registerDevice() = 0;
};
