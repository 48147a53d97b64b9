#pragma once

#include "platform/audio/AudioInputDevice.h"

#include <QList>
#include <QObject>
#include <optional>

// The machine's audio devices as the sound server sees them. A main-thread
// object: reads answer from a cache that the server's events keep current,
// and signals arrive on the main thread.
class AudioDevices : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Microphones (monitors of outputs excluded), in the server's order.
    virtual QList<AudioInputDevice> inputs() const = 0;
    // The server's default input, when it is a microphone that is listed.
    virtual std::optional<AudioInputDevice> defaultInput() const = 0;
    // True when there is a default output whose sound can be captured.
    virtual bool hasOutput() const = 0;

    // The listed input with this id is present and connected.
    bool isConnected(const QString &id) const;

Q_SIGNALS:
    // The list of inputs or the default input changed.
    void devicesChanged();
    // An input went away or its active port became unavailable (unplugged jack).
    void inputLost(const QString &id);
};
