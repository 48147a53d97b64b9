#pragma once

#include <QHashFunctions>
#include <QString>

// A process that captures audio input.
struct MicrophoneUser {
    qint32 pid = 0;
    QString bundleID; // empty when the system names none

    bool operator==(const MicrophoneUser &) const = default;
};

inline size_t qHash(const MicrophoneUser &user, size_t seed = 0) {
    return qHashMulti(seed, user.pid, user.bundleID);
}
