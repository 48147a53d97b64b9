#pragma once

#include "platform/audio/AudioDevices.h"

// Device double for tests: the test sets the list and the default, and plays
// the server's events.
class MemoryAudioDevices : public AudioDevices {
    Q_OBJECT
public:
    using AudioDevices::AudioDevices;

    QList<AudioInputDevice> inputs() const override { return m_inputs; }
    std::optional<AudioInputDevice> defaultInput() const override;
    bool hasOutput() const override { return m_hasOutput; }

    // Replace the list (and signal devicesChanged).
    void setInputs(const QList<AudioInputDevice> &inputs);
    void setDefaultInput(const QString &id);
    void setHasOutput(bool hasOutput) { m_hasOutput = hasOutput; }
    // Removes the device and signals devicesChanged and inputLost, as an unplug does.
    void unplug(const QString &id);

private:
    QList<AudioInputDevice> m_inputs;
    QString m_defaultId;
    bool m_hasOutput = true;
};
