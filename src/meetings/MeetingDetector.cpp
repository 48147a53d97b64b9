/*
 * Turns repeated snapshots of meetings into detected and ended events. A key moves from pending to
 * active once it has been seen for holdDelay, and leaves active once it has been missed for
 * endDelay. Time only advances through the now passed to update(), so an event can appear only
 * during a call.
 */
#include "meetings/MeetingDetector.h"

namespace {

double secondsSince(const QDateTime &since, const QDateTime &now) {
    return double(since.msecsTo(now)) / 1000.0;
}

} // namespace

QList<MeetingDetector::Event> MeetingDetector::update(const QList<MeetingApp> &meetings,
                                                      const QDateTime &now) {
    QMap<QString, MeetingApp> current;
    for (const MeetingApp &meeting : meetings) {
        // The first entry wins when several share a key.
        if (!current.contains(meeting.key)) {
            current.insert(meeting.key, meeting);
        }
    }
    // Presence must be unbroken: a meeting gone before it was reported starts over.
    for (auto it = pending.begin(); it != pending.end();) {
        it = current.contains(it.key()) ? std::next(it) : pending.erase(it);
    }

    QList<Event> detected;
    for (auto it = current.cbegin(); it != current.cend(); ++it) {
        if (active.contains(it.key())) {
            missing.remove(it.key());
            continue;
        }
        // A first sighting starts at now: with a holdDelay of 2 s, a meeting seen at 0, 1 and 2 s
        // is reported on the third call.
        const QDateTime since = pending.value(it.key(), now);
        pending.insert(it.key(), since);
        if (secondsSince(since, now) >= holdDelay) {
            pending.remove(it.key());
            active.insert(it.key(), it.value());
            detected.append({Event::Kind::detected, it.value()});
        }
    }

    QList<Event> ended;
    for (auto it = active.begin(); it != active.end();) {
        if (current.contains(it.key())) {
            ++it;
            continue;
        }
        // With an endDelay of 5 s, a meeting first missed at 10 s ends at 15 s; if it is seen at
        // 14 s, the loop above clears the mark.
        const QDateTime since = missing.value(it.key(), now);
        missing.insert(it.key(), since);
        if (secondsSince(since, now) >= endDelay) {
            missing.remove(it.key());
            ended.append({Event::Kind::ended, it.value()});
            it = active.erase(it);
        } else {
            ++it;
        }
    }
    return detected + ended;
}

void MeetingDetector::reset() {
    active.clear();
    pending.clear();
    missing.clear();
}
