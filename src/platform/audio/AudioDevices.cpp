/*
 * Searches a fresh inputs() list by id; an unlisted id counts as not connected.
 */
#include "AudioDevices.h"

bool AudioDevices::isConnected(const QString &id) const {
    const QList<AudioInputDevice> all = inputs();
    for (const AudioInputDevice &device : all) {
        if (device.id == id) {
            return device.isConnected;
        }
    }
    return false;
}
