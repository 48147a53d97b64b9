/*
 * Lets GoogleTest print meeting values in failed comparisons. It finds PrintTo by
 * argument-dependent lookup, so the overloads have to stay in the namespace of the types they
 * print; the event printer passes its meeting on to the meeting overload.
 */
#pragma once

#include "meetings/MeetingDetector.h"
#include "meetings/MicrophoneUser.h"

#include <ostream>

// Readable failure output for the meeting values.
inline void PrintTo(const MicrophoneUser &user, std::ostream *out) {
    *out << user.bundleID.toStdString() << " (" << user.pid << ")";
}

inline void PrintTo(const MeetingApp &meeting, std::ostream *out) {
    *out << meeting.key.toStdString() << " \"" << meeting.name.toStdString() << "\"";
    if (meeting.browser) {
        *out << " in " << meeting.browser->toStdString();
    }
}

inline void PrintTo(const MeetingDetector::Event &event, std::ostream *out) {
    *out << (event.kind == MeetingDetector::Event::Kind::detected ? "detected " : "ended ");
    PrintTo(event.meeting, out);
}
