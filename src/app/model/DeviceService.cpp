/*
 * Sends a description of this computer to the backend and keeps the token that comes back. The
 * public call hands the shared repository and a pointer to the defaults to a static coroutine,
 * which builds the request, awaits the answer and stores the token. The caller gets the response
 * whether or not a token was stored.
 */
#include "app/model/DeviceService.h"

#include "account/AuthTokenStore.h"
#include "account/DeviceIdentity.h"

#include <QSysInfo>

DeviceService::DeviceService(std::shared_ptr<DeviceRegistrationRepositoryProtocol> repository,
                             Defaults &defaults)
    : m_repository(std::move(repository)), m_defaults(defaults) {}

QCoro::Task<DeviceRegistrationResponse> DeviceService::registerDevice() {
    // A free coroutine holding the repository: the service may go away meanwhile.
    return registerWith(m_repository, &m_defaults);
}

// The shared pointer in the coroutine frame keeps the repository alive, but `defaults` is a plain
// pointer, so its object must outlive the request.
QCoro::Task<DeviceRegistrationResponse>
DeviceService::registerWith(std::shared_ptr<DeviceRegistrationRepositoryProtocol> repository,
                            Defaults *defaults) {
    const DeviceRegistrationRequestModel request = currentDevice();
    auto registering = repository->registerDevice(request);
    DeviceRegistrationResponse response = co_await std::move(registering);
    // Both checks matter, as `data` is dereferenced for the token. An unsuccessful answer leaves
    // the stored token alone.
    if (response.success && response.data) {
        AuthTokenStore::forDefaults(*defaults).saveToken(response.data->token);
    }
    co_return response;
}

DeviceRegistrationRequestModel DeviceService::currentDevice() {
    return currentDevice(DeviceIdentity::dmiFolder);
}

DeviceRegistrationRequestModel DeviceService::currentDevice(const QString &dmiFolder) {
    // The device type is the value the backend knows desktop clients by.
    return DeviceRegistrationRequestModel{deviceName(QSysInfo::machineHostName()),
                                          DeviceIdentity::machineModel(dmiFolder),
                                          DeviceIdentity::machineVendor(dmiFolder),
                                          DeviceIdentity::currentOSVersionString(), QStringLiteral("mac")};
}

QString DeviceService::deviceName(const QString &hostName) {
    // " desk " gives "desk"; "" and "   " both give "Linux PC".
    const QString trimmed = hostName.trimmed();
    return trimmed.isEmpty() ? QStringLiteral("Linux PC") : trimmed;
}
