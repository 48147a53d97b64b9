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
std::atomic<DeviceUUIDProvider *> installed{nullptr};

class SharedDeviceUUID : public DeviceUUIDProvider {
public:
    QString persistentDeviceUUID() override {
        DeviceUUIDProvider *provider = installed.load();
        return provider ? provider->persistentDeviceUUID() : processUUID.persistentDeviceUUID();
    }
};

} // namespace

DeviceUUIDProvider &DeviceUUIDProvider::shared() {
    static SharedDeviceUUID shared;
    return shared;
}

void DeviceUUIDProvider::install(DeviceUUIDProvider *provider) {
    installed.store(provider);
}
