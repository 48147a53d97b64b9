#pragma once

#include <QString>

// The device's persistent UUID text (36 characters, upper case), the same on
// every call. The account subsystem installs the provider that keeps it in the
// secure store; until then the shared provider answers one random UUID per process.
class DeviceUUIDProvider {
public:
    virtual ~DeviceUUIDProvider() = default;

    virtual QString persistentDeviceUUID() = 0;

    // The process-wide provider: forwards to the installed one.
    static DeviceUUIDProvider &shared();
    // Installs the provider behind shared(); nullptr restores the per-process one.
    // The provider must outlive its installation.
    static void install(DeviceUUIDProvider *provider);
};
