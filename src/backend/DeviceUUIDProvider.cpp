#include "DeviceUUIDProvider.h"

#include <QUuid>
#include <atomic>

namespace {

class ProcessDeviceUUID : public DeviceUUIDProvider {
public:
    QString persistentDeviceUUID() override {
        static const QString uuid = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
        return uuid;
    }
};

ProcessDeviceUUID processUUID;
std::atomic<DeviceUUIDProvider *> installedDeviceUUIDProvider{nullptr};

class SharedDeviceUUID : public DeviceUUIDProvider {
public:
    QString persistentDeviceUUID() override {
        DeviceUUIDProvider *provider = installedDeviceUUIDProvider.load();
        return provider ? provider->persistentDeviceUUID() : processUUID.persistentDeviceUUID();
    }
};

} // namespace

DeviceUUIDProvider &DeviceUUIDProvider::shared() {
    static SharedDeviceUUID shared;
    return shared;
}

void DeviceUUIDProvider::install(DeviceUUIDProvider *provider) {
    installedDeviceUUIDProvider.store(provider);
}
