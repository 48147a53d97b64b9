#pragma once

#include "meetings/MacMeetingDetector.h"
#include "meetings/MacMicrophoneUser.h"

#include <ostream>

// Readable failure output for the meeting values.
inline void PrintTo(const MacMicrophoneUser &user, std::ostream *out) {
    *out << user.bundleID.toStdString() << " (" << user.pid << ")";
}

inline void PrintTo(const MacMeetingApp &meeting, std::ostream *out) {
    *out << meeting.key.toStdString() << " \"" << meeting.name.toStdString() << "\"";
    if (meeting.browser) {
        *out << " in " << meeting.browser->toStdString();
    }
}

inline void PrintTo(const MacMeetingDetector::Event &event, std::ostream *out) {
    *out << (event.kind == MacMeetingDetector::Event::Kind::detected ? "detected " : "ended ");
    PrintTo(event.meeting, out);
}
