#pragma once

#include "meetings/MacMeetingApp.h"

#include <QDateTime>
#include <QList>
#include <QMap>

// Debounces observed meetings: one is reported after it was present without a
// break for holdDelay, and its end after it was absent for endDelay.
struct MacMeetingDetector {
    struct Event {
        enum class Kind { detected, ended };
        Kind kind;
        MacMeetingApp meeting;
        bool operator==(const Event &) const = default;
    };

    double holdDelay = 2.0; // seconds
    double endDelay = 5.0;  // seconds
    QMap<QString, MacMeetingApp> active;
    QMap<QString, QDateTime> pending; // first seen in the current run
    QMap<QString, QDateTime> missing; // first missed in the current absence

    // One observation; detected events come before ended ones.
    QList<Event> update(const QList<MacMeetingApp> &meetings, const QDateTime &now);
    // Forgets every meeting without events; the delays stay.
    void reset();
};
