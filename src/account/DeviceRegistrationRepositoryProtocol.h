#pragma once

#include "account/DeviceRegistrationRequestModel.h"
#include "account/DeviceRegistrationResponseData.h"
#include "backend/APIResponse.h"

#include <QCoroTask>

using DeviceRegistrationResponse = APIResponse<DeviceRegistrationResponseData>;

class DeviceRegistrationRepositoryProtocol {
public:
    virtual ~DeviceRegistrationRepositoryProtocol() = default;

    // Registers this device; the answer is handed back as it came.
    virtual QCoro::Task<DeviceRegistrationResponse>
    registerDevice(DeviceRegistrationRequestModel request) = 0;
};
