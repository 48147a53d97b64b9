#pragma once

#include "account/DeviceRegistrationRepositoryProtocol.h"

class APIService;

// "POST" of "auth/device/register" with the request as JSON body. Fails with
// the backend client's errors unchanged; stores nothing. Main thread.
class DeviceRegistrationRepository : public DeviceRegistrationRepositoryProtocol {
public:
    explicit DeviceRegistrationRepository(APIService &apiService) : m_apiService(apiService) {}

    QCoro::Task<DeviceRegistrationResponse> registerDevice(DeviceRegistrationRequestModel request) override;

private:
    APIService &m_apiService;
};
