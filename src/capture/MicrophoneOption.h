#pragma once

#include <QString>

// One entry of the microphone picker.
struct MicrophoneOption {
    QString id;
    QString name;

    friend bool operator==(const MicrophoneOption &, const MicrophoneOption &) = default;
};
