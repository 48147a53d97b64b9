#pragma once

#include <QHashFunctions>
#include <QString>

// A process that captures audio input.
struct MacMicrophoneUser {
    qint32 pid = 0;
    QString bundleID; // empty when the system names none

    bool operator==(const MacMicrophoneUser &) const = default;
};

inline size_t qHash(const MacMicrophoneUser &user, size_t seed = 0) {
    return qHashMulti(seed, user.pid, user.bundleID);
}
