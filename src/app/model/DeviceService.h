#pragma once

#include "app/model/DeviceServiceProtocol.h"

#include <memory>

class Defaults;

// Describes this computer to the backend and keeps the token the answer
// carries, in the token store that belongs to `defaults`. Main thread.
class DeviceService : public DeviceServiceProtocol {
public:
    DeviceService(std::shared_ptr<DeviceRegistrationRepositoryProtocol> repository, Defaults &defaults);

    QCoro::Task<DeviceRegistrationResponse> registerDevice() override;

    // What the registration says about this computer: its host name, its own
    // model and maker (read from the DMI folder, with Linux fallbacks), the
    // system version, and the device type the backend knows desktop clients by.
    static DeviceRegistrationRequestModel currentDevice();
    static DeviceRegistrationRequestModel currentDevice(const QString &dmiFolder);
    // The host name, or "Linux PC" when the system gives none.
    static QString deviceName(const QString &hostName);

private:
    static QCoro::Task<DeviceRegistrationResponse>
    registerWith(std::shared_ptr<DeviceRegistrationRepositoryProtocol> repository, Defaults *defaults);

    std::shared_ptr<DeviceRegistrationRepositoryProtocol> m_repository;
    Defaults &m_defaults;
};
