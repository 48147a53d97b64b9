#pragma once

#include "platform/audio/MicrophoneUseSource.h"

#include <QHash>
#include <QSet>

// Scripted in-memory source for tests: objects, their properties and read or
// registration failures are set directly; fire*() delivers the notifications.
class MemoryMicrophoneUseSource : public MicrophoneUseSource {
public:
    struct Object {
        std::optional<quint32> running = 1u;
        std::optional<qint32> pid;
        std::optional<QString> bundleID;
    };

    std::optional<QList<quint32>> processObjects() override;
    bool addListListener(const Listener &listener) override;
    void removeListListener(const Listener &listener) override;
    bool addRunningInputListener(quint32 object, const Listener &listener) override;
    void removeRunningInputListener(quint32 object, const Listener &listener) override;
    std::optional<quint32> runningInput(quint32 object) override;
    std::optional<qint32> processId(quint32 object) override;
    std::optional<QString> bundleIdentifier(quint32 object) override;

    // The list as the system orders it, and each object's properties.
    QList<quint32> order;
    QHash<quint32, Object> objects;
    bool listReadFails = false;
    bool listRegistrationFails = false;
    QSet<quint32> runningRegistrationFails;

    int listRegistrations = 0;
    int listReads = 0;
    std::optional<Listener> listListener;
    QHash<quint32, Listener> runningListeners;

    void fireList();
    void fireRunning(quint32 object);
};
