#pragma once

#include <QString>

// One entry of the microphone picker.
struct MacMicrophoneOption {
    QString id;
    QString name;

    friend bool operator==(const MacMicrophoneOption &, const MacMicrophoneOption &) = default;
};
