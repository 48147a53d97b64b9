/*
 * Feeds the detector a scripted series of observations and compares the events each update
 * returns. The detector has no timer of its own: time reaches it only as the second argument of
 * update(), so a meeting starts or ends only when an update arrives late enough. Between updates
 * its memory is in active, pending and missing, which the second test reads directly.
 */
#include "Printers.h"
#include "meetings/MeetingDetector.h"
#include "platform/async/ManualClock.h"

#include <gtest/gtest.h>

namespace {

using Event = MeetingDetector::Event;
using Kind = MeetingDetector::Event::Kind;

const MeetingApp zoom{QStringLiteral("us.zoom.xos"), QStringLiteral("Zoom"), std::nullopt};
const MeetingApp meet{QStringLiteral("com.google.Chrome"), QStringLiteral("Google Meet"),
                      QStringLiteral("Chrome")};
const MeetingApp teams{QStringLiteral("com.microsoft.teams2"), QStringLiteral("Microsoft Teams"),
                       std::nullopt};

// One observation a second from 0 s: which meetings are present, and the
// events expected at that second.
struct Step {
    // Seconds count from the start of the timeline, and steps may skip some. A skipped second is
    // simply not observed; it does not count as an absence.
    int second;
    QList<MeetingApp> present;
    QList<Event> events;
};

struct Timeline {
    const char *name;
    QList<Step> steps;
};

void run(const Timeline &timeline, MeetingDetector &detector, ManualClock &clock) {
    const QDateTime start = clock.now();
    for (const Step &step : timeline.steps) {
        // Sets the time absolutely from start, so a step's moment does not depend on the steps
        // before it.
        clock.setNow(start.addSecs(step.second));
        EXPECT_EQ(detector.update(step.present, clock.now()), step.events)
            << timeline.name << " at " << step.second << " s";
    }
}

} // namespace

TEST(MeetingDetector, Timelines) {
    // Has the same key as meet but another name. The detector matches by key, so this continues
    // the running meeting, and the later ended event must still carry the name first stored.
    const MeetingApp renamed{meet.key, QStringLiteral("Zoom"), QStringLiteral("Chrome")};
    // A meeting must be present for 2 s to be detected and absent for 5 s to end. In the first
    // timeline the gap at 2 s restarts the wait, giving 3 + 2 = 5. In the second, a return at
    // exactly 15 s cancels the end due then, and the new absence from 16 s ends at 21 s. In the
    // last, Teams returns at 16 s and Zoom has been missing since 13 s, so both fall due at 18 s.
    // A meeting listed twice counts once.
    const QList<Timeline> timelines{
        {"detected at 5 s after a gap",
         {{0, {zoom}, {}},
          {1, {zoom}, {}},
          {2, {}, {}},
          {3, {zoom}, {}},
          {4, {zoom}, {}},
          {5, {zoom}, {{Kind::detected, zoom}}},
          {6, {zoom}, {}}}},
        {"no end when back at 15 s",
         {{0, {zoom}, {}},
          {2, {zoom}, {{Kind::detected, zoom}}},
          {10, {}, {}},
          {11, {}, {}},
          {12, {}, {}},
          {13, {}, {}},
          {14, {}, {}},
          {15, {zoom}, {}},
          {16, {}, {}},
          {20, {}, {}},
          {21, {}, {{Kind::ended, zoom}}}}},
        {"end at 15 s with the meeting as first stored",
         {{0, {meet}, {}},
          {2, {meet}, {{Kind::detected, meet}}},
          {9, {renamed}, {}},
          {10, {}, {}},
          {14, {}, {}},
          {15, {}, {{Kind::ended, meet}}},
          {16, {}, {}}}},
        {"detected before ended in one update",
         {{0, {teams}, {}},
          {2, {teams}, {{Kind::detected, teams}}},
          {3, {zoom}, {}},
          {5, {zoom}, {{Kind::detected, zoom}}},
          {8, {zoom, zoom}, {{Kind::ended, teams}}},
          {13, {}, {}},
          {16, {teams}, {}},
          {17, {teams}, {}},
          {18, {teams}, {{Kind::detected, teams}, {Kind::ended, zoom}}}}},
    };
    for (const Timeline &timeline : timelines) {
        MeetingDetector detector;
        ManualClock clock;
        run(timeline, detector, clock);
    }
}

TEST(MeetingDetector, StateBetweenUpdates) {
    MeetingDetector detector;
    ManualClock clock;
    const QDateTime start = clock.now();
    detector.update({zoom}, start);
    detector.update({zoom}, start.addSecs(2));
    detector.update({}, start.addSecs(10));
    EXPECT_EQ(detector.missing.keys(), QStringList{zoom.key});
    detector.update({zoom}, start.addSecs(15));
    EXPECT_TRUE(detector.missing.isEmpty());

    // A reset reports nothing, and a meeting still there waits its 2 s again.
    EXPECT_TRUE(detector.update({meet}, start.addSecs(16)).isEmpty());
    // All three stores are filled at this point: Zoom is active and missing since 16 s, and Meet
    // is pending since then. The reset therefore has something to clear in each.
    detector.reset();
    EXPECT_TRUE(detector.active.isEmpty() && detector.pending.isEmpty() && detector.missing.isEmpty());
    EXPECT_TRUE(detector.update({zoom}, start.addSecs(17)).isEmpty());
    // At 18.9 s only 1.9 s of the new wait have passed, so whole-second rounding must not let the
    // meeting through early.
    EXPECT_TRUE(detector.update({zoom}, start.addMSecs(18900)).isEmpty());
    EXPECT_EQ(detector.update({zoom}, start.addSecs(19)), (QList<Event>{{Kind::detected, zoom}}));

    MeetingDetector immediate;
    // With no hold time the first sighting is enough, and the event comes from that same update.
    immediate.holdDelay = 0;
    EXPECT_EQ(immediate.update({zoom}, start), (QList<Event>{{Kind::detected, zoom}}));
}
