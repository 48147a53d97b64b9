#pragma once

#include <QString>

// One microphone as the sound server lists it.
struct AudioInputDevice {
    // Stable identifier: the server's source name.
    QString id;
    // Name for people: the server's description.
    QString name;
    // Present and its active port is not marked unavailable.
    bool isConnected = true;

    friend bool operator==(const AudioInputDevice &, const AudioInputDevice &) = default;
};
