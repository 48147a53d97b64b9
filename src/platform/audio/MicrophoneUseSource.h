#pragma once

#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

// What the system tells about processes that use audio input: an ordered list
// of per-process objects with a notification when it changes, and per object a
// running-input flag (with its own notification), a process id and an
// application identifier. Notifications arrive on the main thread. A listener
// is removed by handing back the same pointer that was added.
class MicrophoneUseSource {
public:
    using Listener = std::shared_ptr<const std::function<void()>>;

    virtual ~MicrophoneUseSource() = default;

    // The process objects in the system's order; none when the list can't be
    // read right now (which is not the same as an empty list).
    virtual std::optional<QList<quint32>> processObjects() = 0;

    // False when the notification could not be registered.
    virtual bool addListListener(const Listener &listener) = 0;
    virtual void removeListListener(const Listener &listener) = 0;
    virtual bool addRunningInputListener(quint32 object, const Listener &listener) = 0;
    virtual void removeRunningInputListener(quint32 object, const Listener &listener) = 0;

    // Per-object reads; none when the object can't be read.
    virtual std::optional<quint32> runningInput(quint32 object) = 0;
    virtual std::optional<qint32> processId(quint32 object) = 0;
    virtual std::optional<QString> bundleIdentifier(quint32 object) = 0;

    static Listener makeListener(std::function<void()> callback) {
        return std::make_shared<const std::function<void()>>(std::move(callback));
    }
};
