/*
 * Pins down the countdowns, holds and flash cards of the prompt controller with a manual clock and
 * a scripted host. The Controller struct ties the three together: show() presents a prompt,
 * ticks() moves time in 250 ms steps and remaining() reads the fraction of the countdown left.
 * Tests change the host's flags or slot between ticks and then look at the slot, the remaining
 * fraction and the number of timeouts.
 */
#include "PromptHostDouble.h"

#include "meetings/MeetingCountdown.h"
#include "meetings/MeetingPromptController.h"
#include "platform/async/ManualClock.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using Card = MeetingPrompt::Card;
using Kind = MeetingPromptController::Content::Kind;

namespace {

const MeetingApp zoom{QStringLiteral("us.zoom.xos"), QStringLiteral("Zoom"), std::nullopt};
const MeetingApp meet{QStringLiteral("com.google.Chrome"), QStringLiteral("Google Meet"),
                      QStringLiteral("Chrome")};

struct Controller {
    Controller() : controller(host, clock) {}

    // Only the timeout is filled in, and both kinds of prompt count into the same field, so a test
    // reads one counter whichever card it shows.
    MeetingPromptController::DetectedActions detectedActions() {
        MeetingPromptController::DetectedActions actions;
        actions.timeout = [this] {
            ++timeouts;
        };
        return actions;
    }
    MeetingPromptController::EndedActions endedActions() {
        MeetingPromptController::EndedActions actions;
        actions.timeout = [this] {
            ++timeouts;
        };
        return actions;
    }
    void show(bool ended) {
        if (ended) {
            controller.showEnded(zoom, nullptr, endedActions());
        } else {
            controller.showDetected(zoom, detectedActions());
        }
    }
    // Advances one tick at a time, so the work of each tick is done before the clock moves on to
    // the next.
    void ticks(int n) {
        for (int i = 0; i < n; ++i) {
            clock.advance(250ms);
        }
    }
    // Needs a countdown to exist. The tests also read it after a detected prompt has timed out and
    // left the slot, so the countdown has to outlast its prompt.
    double remaining() const { return controller.countdown()->remaining(); }

    // The host and the clock have to stay above the controller, which takes both in its
    // constructor; members are initialised in declaration order.
    PromptHostDouble host;
    ManualClock clock;
    MeetingPromptController controller;
    int timeouts = 0;
};

} // namespace

TEST(MeetingPromptController, CountdownsRunOutAfterTheirTicks) {
    struct Case {
        const char *name;
        bool ended;
        int ticks;
        bool dismissedAtEnd;
    };
    // At 250 ms a tick, 80 ticks give a detected prompt 20 s and 480 ticks give an ended prompt
    // 120 s. On timeout the detected card goes away by itself, while the ended card stays in the
    // slot.
    for (const Case &c : {Case{"detected", false, 80, true}, Case{"ended", true, 480, false}}) {
        SCOPED_TRACE(c.name);
        Controller f;
        f.show(c.ended);
        ASSERT_EQ(f.host.card(), c.ended ? Card::ended : Card::detected);
        EXPECT_EQ(f.host.slot->meeting, zoom);
        EXPECT_EQ(f.host.slot->hasPeek, !c.ended);
        EXPECT_FALSE(f.host.slot->notchOnly);
        EXPECT_EQ(f.host.slot->glow, MeetingPrompt::Glow::breathe);
        f.clock.advance(249ms);
        EXPECT_DOUBLE_EQ(f.remaining(), 1.0) << "the first tick comes 250 ms after presenting";
        f.clock.advance(1ms);
        EXPECT_DOUBLE_EQ(f.remaining(), 1.0 - 1.0 / c.ticks);
        // The 249 ms and 1 ms steps above made up the first tick, so this leaves exactly one: for
        // 80 ticks, 1 + 78 = 79 are done and 1/80 remains.
        f.ticks(c.ticks - 2);
        EXPECT_EQ(f.timeouts, 0);
        EXPECT_DOUBLE_EQ(f.remaining(), 1.0 / c.ticks);
        f.ticks(1);
        EXPECT_EQ(f.timeouts, 1);
        EXPECT_DOUBLE_EQ(f.remaining(), 0.0);
        EXPECT_EQ(f.controller.content().has_value(), !c.dismissedAtEnd);
        EXPECT_EQ(f.host.slot.has_value(), !c.dismissedAtEnd);
        // The ended prompt is still up at this point, so further ticks show that a countdown at
        // zero doesn't fire again.
        f.ticks(10);
        EXPECT_EQ(f.timeouts, 1);
    }
}

TEST(MeetingPromptController, WhatHoldsEachCountdown) {
    struct Case {
        const char *name;
        bool ended;
        bool pointerOver;
        bool peeking;
        bool dictationBusy;
        bool moves;
    };
    // The last column says whether the countdown keeps moving. A pointer on the overlay holds both
    // kinds, a peeking notch holds only the detected one and busy dictation holds only the ended
    // one.
    for (const Case &c : {Case{"detected, pointer on the overlay", false, true, false, false, false},
                          Case{"detected, notch peeking", false, false, true, false, false},
                          Case{"detected, dictation busy", false, false, false, true, true},
                          Case{"ended, pointer on the overlay", true, true, false, false, false},
                          Case{"ended, notch peeking", true, false, true, false, true},
                          Case{"ended, dictation busy", true, false, false, true, false}}) {
        SCOPED_TRACE(c.name);
        Controller f;
        f.show(c.ended);
        // Some ticks pass first, so the hold is tested in the middle of a countdown and not at its
        // full value.
        f.ticks(4);
        const double before = f.remaining();
        f.host.pointerOver = c.pointerOver;
        f.host.peeking = c.peeking;
        f.host.dictationIdle = !c.dictationBusy;
        f.ticks(8);
        EXPECT_EQ(f.remaining() < before, c.moves);
        // Released, it resumes where it stopped.
        f.host.pointerOver = f.host.peeking = false;
        f.host.dictationIdle = true;
        const double held = f.remaining();
        f.ticks(1);
        EXPECT_LT(f.remaining(), held);
    }
    // The ended countdown also holds while another card took the slot.
    Controller f;
    f.controller.showEnded(zoom, nullptr, f.endedActions());
    f.ticks(2);
    const double before = f.remaining();
    // Emptying the slot behind the controller's back stands for another card taking it. The
    // controller gets no call about this, so it has to notice from the host that its prompt is no
    // longer shown.
    f.host.slot.reset();
    f.ticks(8);
    EXPECT_DOUBLE_EQ(f.remaining(), before);
}

TEST(MeetingPromptController, ReplacedOrDismissedPromptsNeverTimeOut) {
    Controller f;
    int firstTimeouts = 0;
    auto first = f.detectedActions();
    first.timeout = [&] {
        ++firstTimeouts;
    };
    f.controller.showDetected(zoom, first);
    // Half of the first prompt's 80 ticks. Had its countdown survived the replacement, it would
    // run out 40 ticks into the 80 that follow, while the second prompt needs all 80 from a fresh
    // start.
    f.ticks(40);
    const QUuid firstID = *f.host.promptID();
    f.controller.showDetected(meet, f.detectedActions());
    EXPECT_NE(*f.host.promptID(), firstID);
    EXPECT_EQ(f.controller.content(), (MeetingPromptController::Content{Kind::detected, meet}));
    f.ticks(80);
    EXPECT_EQ(firstTimeouts, 0);
    EXPECT_EQ(f.timeouts, 1);

    Controller g;
    g.controller.showEnded(zoom, nullptr, g.endedActions());
    const QUuid id = *g.host.promptID();
    g.ticks(10);
    g.controller.dismiss();
    EXPECT_FALSE(g.host.slot);
    EXPECT_EQ(g.host.dismissals, QList<QUuid>{id});
    // Together with the 10 ticks before the dismissal this passes the 480 of an ended prompt, so a
    // countdown left running would have fired.
    g.ticks(500);
    EXPECT_EQ(g.timeouts, 0);
}

TEST(MeetingPromptController, FlashCardsComeAndGoAndGiveTheMeetingPromptBack) {
    // A flash over an ended prompt: the countdown holds under it, and when
    // the flash goes the same prompt comes back and counts on.
    {
        Controller f;
        f.controller.showEnded(zoom, nullptr, f.endedActions());
        const QUuid promptID = *f.host.promptID();
        f.ticks(4);
        const double before = f.remaining();
        f.controller.flashSaved(MeetingPrompt::Glow::flashSuccess);
        ASSERT_EQ(f.host.card(), Card::saved);
        EXPECT_TRUE(f.host.slot->notchOnly);
        EXPECT_EQ(f.host.slot->glow, MeetingPrompt::Glow::flashSuccess);
        // A flash lasts 10 ticks, or 2.5 s: after nine it is still up and the tenth gives the slot
        // back.
        f.ticks(9);
        EXPECT_EQ(f.host.card(), Card::saved);
        EXPECT_DOUBLE_EQ(f.remaining(), before);
        f.ticks(1);
        ASSERT_EQ(f.host.card(), Card::ended);
        // The same id means that the covered prompt itself came back, not a new one with a fresh
        // countdown.
        EXPECT_EQ(*f.host.promptID(), promptID);
        f.ticks(1);
        EXPECT_LT(f.remaining(), before);
    }
    // Two flashes within 2.5 s: the second stays 2.5 s from its own start;
    // a dismiss meanwhile leaves the flash and brings nothing back.
    {
        Controller f;
        f.controller.showDetected(zoom, f.detectedActions());
        f.controller.flashSaved(MeetingPrompt::Glow::flashSuccess);
        // The first flash has 4 of its 10 ticks left when the second one starts. If its end still
        // counted, the second card would vanish during the nine ticks below.
        f.ticks(6);
        f.controller.flashRecordingStarted(nullptr, MeetingPrompt::Glow::flashAccent);
        ASSERT_EQ(f.host.card(), Card::recordingStarted);
        // Drops the detected prompt waiting under the flash, which is why the slot is empty once
        // the flash ends.
        f.controller.dismiss();
        EXPECT_EQ(f.host.card(), Card::recordingStarted);
        f.ticks(9);
        EXPECT_EQ(f.host.card(), Card::recordingStarted);
        f.ticks(1);
        EXPECT_FALSE(f.host.slot);
    }
    // Without a notch there is nowhere to flash: the meeting prompt stays.
    {
        Controller f;
        f.host.notch = false;
        f.controller.showDetected(zoom, f.detectedActions());
        // Only the detected card was ever handed to the host, so the flash is dropped and not
        // queued for later.
        f.controller.flashSaved(MeetingPrompt::Glow::flashSuccess);
        EXPECT_EQ(f.host.card(), Card::detected);
        EXPECT_EQ(f.host.shown.size(), 1);
    }
}
