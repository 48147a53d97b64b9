/*
 * Stores the default input as an id and looks it up in the list on each query, so unplugging the
 * default device empties defaultInput() until that id is listed again.
 */
#include "MemoryAudioDevices.h"

std::optional<AudioInputDevice> MemoryAudioDevices::defaultInput() const {
    for (const AudioInputDevice &device : m_inputs) {
        if (device.id == m_defaultId) {
            return device;
        }
    }
    return std::nullopt;
}

void MemoryAudioDevices::setInputs(const QList<AudioInputDevice> &inputs) {
    m_inputs = inputs;
    Q_EMIT devicesChanged();
}

void MemoryAudioDevices::setDefaultInput(const QString &id) {
    m_defaultId = id;
    Q_EMIT devicesChanged();
}

void MemoryAudioDevices::unplug(const QString &id) {
    m_inputs.removeIf([&](const AudioInputDevice &device) { return device.id == id; });
    Q_EMIT devicesChanged();
    Q_EMIT inputLost(id);
}
