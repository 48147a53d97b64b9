#pragma once

#include "meetings/MeetingApp.h"

#include <QDateTime>
#include <QList>
#include <QMap>

// Debounces observed meetings: one is reported after it was present without a
// break for holdDelay, and its end after it was absent for endDelay.
struct MeetingDetector {
    struct Event {
        enum class Kind { detected, ended };
        Kind kind;
        MeetingApp meeting;
        bool operator==(const Event &) const = default;
    };

    double holdDelay = 2.0; // seconds
    double endDelay = 5.0;  // seconds
    QMap<QString, MeetingApp> active;
    QMap<QString, QDateTime> pending; // first seen in the current run
    QMap<QString, QDateTime> missing; // first missed in the current absence

    // One observation; detected events come before ended ones.
    QList<Event> update(const QList<MeetingApp> &meetings, const QDateTime &now);
    // Forgets every meeting without events; the delays stay.
    void reset();
};
