#pragma once

#include <QtGlobal>

// Counts the QObjects alive in the process while it exists (Qt's object
// hooks): a test drives a cycle a few times, then asserts that more cycles
// leave the count where it was. One at a time.
class LiveObjects {
public:
    LiveObjects();
    ~LiveObjects();
    LiveObjects(const LiveObjects &) = delete;
    LiveObjects &operator=(const LiveObjects &) = delete;

    // Objects made and not yet destroyed since this counter was made.
    qint64 count() const;
};
