/*
 * Answers reads from the public fields a test fills in and keeps at most one listener for the list
 * and one per object, which the fire methods call directly.
 */
#include "platform/audio/MemoryMicrophoneUseSource.h"

std::optional<QList<quint32>> MemoryMicrophoneUseSource::processObjects() {
    // Counted before the failure check, so failed reads show up too.
    ++listReads;
    if (listReadFails) {
        return std::nullopt;
    }
    return order;
}

bool MemoryMicrophoneUseSource::addListListener(const Listener &listener) {
    ++listRegistrations;
    if (listRegistrationFails) {
        return false;
    }
    listListener = listener;
    return true;
}

void MemoryMicrophoneUseSource::removeListListener(const Listener &listener) {
    // Compares the pointers, not the functions: only the listener that was added can remove
    // itself, and a stale one leaves its successor in place.
    if (listListener && *listListener == listener) {
        listListener.reset();
    }
}

bool MemoryMicrophoneUseSource::addRunningInputListener(quint32 object, const Listener &listener) {
    if (runningRegistrationFails.contains(object)) {
        return false;
    }
    runningListeners.insert(object, listener);
    return true;
}

void MemoryMicrophoneUseSource::removeRunningInputListener(quint32 object, const Listener &listener) {
    if (runningListeners.value(object) == listener) {
        runningListeners.remove(object);
    }
}

std::optional<quint32> MemoryMicrophoneUseSource::runningInput(quint32 object) {
    // An unknown object and a known one with an unset property look the same to the caller.
    return objects.contains(object) ? objects[object].running : std::nullopt;
}

std::optional<qint32> MemoryMicrophoneUseSource::processId(quint32 object) {
    return objects.contains(object) ? objects[object].pid : std::nullopt;
}

std::optional<QString> MemoryMicrophoneUseSource::bundleIdentifier(quint32 object) {
    return objects.contains(object) ? objects[object].bundleID : std::nullopt;
}

void MemoryMicrophoneUseSource::fireList() {
    if (listListener) {
        // The callback may remove its own listener; this copy keeps the function alive until it
        // returns.
        const Listener keep = *listListener;
        (*keep)();
    }
}

void MemoryMicrophoneUseSource::fireRunning(quint32 object) {
    if (runningListeners.contains(object)) {
        const Listener keep = runningListeners.value(object);
        (*keep)();
    }
}
