/*
 * Drives the notch controller through its timers without real waiting. A test sets a state on the
 * model, shows or hides the notch or moves a fake pointer, then advances the manual clock to the
 * deadlines. The results are read from the model's hover and peek flags and from the controller's
 * window and target frame. The window can be larger than the target frame, since it keeps room
 * around the shape and for a shape that is still shrinking.
 */
#include "OverlayFixture.h"
#include "dictation_ui/DictationNotchController.h"
#include "platform/async/ManualClock.h"
#include "platform/windows/FloatingWindow.h"

#include <QGuiApplication>
#include <QScreen>

using namespace std::chrono_literals;
using Phase = DictationOverlayState::Phase;

namespace {

// Builds a prompt whose pill size and notch size differ, so a test that mixes them up fails. The
// peek form stays unset unless asked for, and without it the notch has no compact shape to show
// first.
PillPrompt notchPrompt(bool peek) {
    PillPrompt prompt;
    prompt.size = QSizeF(230, 44);
    NotchPrompt notch{QSizeF(320, 60), {}, {}, NotchGlow::breathe()};
    if (peek) {
        notch.peek = NotchPrompt::Peek{QSizeF(140, 30), {}};
    }
    prompt.notch = notch;
    return prompt;
}

DictationOverlayState idleWithPrompt(bool peek = false) {
    DictationOverlayState state = overlayState(Phase::Idle);
    state.prompt = notchPrompt(peek);
    return state;
}

} // namespace

// The notch controller's timers on a manual clock: hover dwell and leave,
// peek, the union-then-settle shrink and the hide delay.
class NotchControllerTest : public OverlayFixture {
protected:
    NotchControllerTest() {
        // The base fixture turns reduced motion on; it is turned off here because a prompt does
        // not peek under reduced motion.
        model.setReduceMotion(false);
        model.setState(overlayState(Phase::Recording));
        notch = std::make_unique<DictationNotchController>(harness->engine(), model, clock);
        // Replaces the window's pointer source with the pointer field, so hover depends on the
        // test and not on the real mouse.
        notch->window().pointerPosition = [this] {
            return pointer;
        };
    }

    void showWith(const DictationOverlayState &state) {
        model.setState(state);
        notch->show(QString());
    }
    // The pointer moves (the window reports a crossing when it enters or leaves).
    void movePointer(QPoint to) {
        pointer = to;
        notch->window().recheckHover();
    }
    // Both points are computed from the target frame at the time of the call, so once a hover has
    // opened the notch, outside() lies beyond the hovered shape.
    QPoint inside() const { return notch->targetFrame().center(); }
    QPoint outside() const { return notch->targetFrame().bottomRight() + QPoint(30, 30); }

    ManualClock clock;
    QPoint pointer{5, 500};
    // Declared last so the controller goes first, while the clock, the pointer and the engine it
    // uses still exist.
    std::unique_ptr<DictationNotchController> notch;
};

TEST_F(NotchControllerTest, HoverDwellsOverAnIdleNotchAndOpensABusyOneAtOnce) {
    struct Case {
        const char *name;
        DictationOverlayState state;
        std::chrono::milliseconds enterAfter; // dwell before the hover shows
    };
    DictationOverlayState activity = overlayState(Phase::Idle);
    activity.hasNotchActivity = true;
    const QList<Case> cases = {
        {"idle with a prompt", idleWithPrompt(), 400ms},
        {"recording", overlayState(Phase::Recording), 0ms},
        {"transcribing", overlayState(Phase::Processing), 0ms},
        {"a recording's row", activity, 0ms},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each row starts from a hidden notch: one second is longer than the 550 ms hide delay,
        // and the pointer is moved away before the notch shows again.
        notch->hide();
        clock.advance(1s);
        ASSERT_FALSE(notch->isVisible());
        pointer = QPoint(5, 500);
        showWith(c.state);
        ASSERT_TRUE(notch->isVisible());

        movePointer(inside());
        if (c.enterAfter > 0ms) {
            clock.advance(c.enterAfter - 1ms);
            EXPECT_FALSE(model.hovering()) << "still dwelling";
            clock.advance(1ms);
        }
        EXPECT_TRUE(model.hovering());

        // Leaving takes 120 ms, and the hovered shape is what the pointer must leave.
        movePointer(outside());
        clock.advance(119ms);
        EXPECT_TRUE(model.hovering());
        clock.advance(1ms);
        EXPECT_FALSE(model.hovering());
    }

    // A pointer that crosses an idle notch in less than the dwell opens nothing.
    showWith(idleWithPrompt());
    movePointer(inside());
    // 300 ms is short of the 400 ms dwell. The full second after the pointer leaves shows that the
    // dwell was cancelled and not just postponed.
    clock.advance(300ms);
    movePointer(outside());
    clock.advance(1s);
    EXPECT_FALSE(model.hovering());
}

TEST_F(NotchControllerTest, GrowingIsImmediateShrinkingSettlesAfter550Ms) {
    showWith(overlayState(Phase::Processing));
    const QRect processing = notch->window().geometry();
    EXPECT_EQ(processing, DictationNotchController::windowFrame(notch->targetFrame()));

    struct Step {
        const char *name;
        DictationOverlayState state;
        bool shrinks;
    };
    DictationOverlayState failed = overlayState(Phase::Failed);
    failed.message = QStringLiteral("Microphone access is off.");
    const QList<Step> steps = {
        {"processing to the failure card grows", failed, false},
        {"the card back to recording shrinks", overlayState(Phase::Recording), true},
    };
    // The steps run in order, each from the state the previous one left, so the failure card's
    // window is the larger frame from which the shrink starts.
    for (const Step &step : steps) {
        SCOPED_TRACE(step.name);
        const QRect before = notch->window().geometry();
        model.setState(step.state);
        const QRect exact = DictationNotchController::windowFrame(notch->targetFrame());
        if (!step.shrinks) {
            EXPECT_EQ(notch->window().geometry(), exact);
            EXPECT_FALSE(notch->settlePending());
            continue;
        }
        EXPECT_EQ(notch->window().geometry(), exact.united(before))
            << "keeps room for the shape to shrink in";
        EXPECT_TRUE(notch->settlePending());
        clock.advance(549ms);
        EXPECT_EQ(notch->window().geometry(), exact.united(before));
        clock.advance(1ms);
        EXPECT_EQ(notch->window().geometry(), exact);
        EXPECT_FALSE(notch->settlePending());
    }
}

TEST_F(NotchControllerTest, HidingWaits550MsAndAShowMeanwhileKeepsTheNotch) {
    struct Case {
        const char *name;
        std::function<void()> during; // 300 ms into the hide
        bool visibleAtTheEnd;
    };
    // The cases differ only in what happens 300 ms into the hide. The check comes at 300 + 250 =
    // 550 ms; if a second hide restarted the delay, the notch would stay until 850 ms and that row
    // would fail.
    const QList<Case> cases = {
        {"plain hide", {}, false},
        {"hide again does not restart the delay", [this] { notch->hide(); }, false},
        {"show again keeps it", [this] { notch->show(QString()); }, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        showWith(overlayState(Phase::Recording));
        ASSERT_TRUE(notch->isVisible());
        model.setState(overlayState(Phase::Idle));
        notch->hide();
        EXPECT_TRUE(notch->hidePending());
        EXPECT_TRUE(notch->isVisible()) << "the notch fades out first";
        EXPECT_EQ(notch->window().inputRegion(), QRegion()) << "a fading notch takes no clicks";
        clock.advance(300ms);
        if (c.during) {
            c.during();
        }
        clock.advance(250ms);
        EXPECT_EQ(notch->isVisible(), c.visibleAtTheEnd);
        // The extra second shows that a hide cancelled by show() does not fire late.
        clock.advance(1s);
        EXPECT_EQ(notch->isVisible(), c.visibleAtTheEnd);
        notch->hide();
        clock.advance(1s);
    }
}

TEST_F(NotchControllerTest, ANewPromptPeeksFor800MsUnlessTheNotchIsOpenOrMotionIsReduced) {
    struct Case {
        const char *name;
        bool peekForm;
        bool reduceMotion;
        bool alreadyOpen;
        bool peeks;
    };
    const QList<Case> cases = {
        {"a prompt with a compact form", true, false, false, true},
        {"no compact form", false, false, false, false},
        {"reduced motion", true, true, false, false},
        {"the notch is already open", true, false, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        notch->hide();
        clock.advance(1s);
        model.setReduceMotion(c.reduceMotion);
        // The bare housing, or an open notch.
        showWith(overlayState(c.alreadyOpen ? Phase::Processing : Phase::Idle));
        // The prompt's full shape: 320 wide, and 60 high below 32 of housing, so 92 in all. Every
        // row must end at this size, whether it peeked first or not.
        const QSize full =
            DictationNotchController::shapeFrame(
                DictationNotchController::housingFrame(QGuiApplication::primaryScreen()->geometry()),
                QSizeF(320, 32 + 60))
                .size();
        model.setState(idleWithPrompt(c.peekForm));
        EXPECT_EQ(model.peeking(), c.peeks);
        if (c.peeks) {
            EXPECT_LT(notch->targetFrame().width(), full.width()) << "the compact form first";
            clock.advance(799ms);
            EXPECT_TRUE(model.peeking());
            clock.advance(1ms);
            EXPECT_FALSE(model.peeking());
        }
        EXPECT_EQ(notch->targetFrame().size(), full);
        // The same prompt laid out again never peeks again.
        model.setHovering(false);
        notch->layout();
        EXPECT_FALSE(model.peeking());
    }
}

// The window draws and takes clicks only inside the shape, and nowhere while
// the notch shows nothing.
TEST_F(NotchControllerTest, InputOnlyWhereTheNotchDraws) {
    showWith(overlayState(Phase::Recording));
    // The input region is in window coordinates and the target frame in screen coordinates, hence
    // the shift by the window's top left corner.
    const QRect shape = notch->targetFrame().translated(-notch->window().geometry().topLeft());
    const std::optional<QRegion> input = notch->window().inputRegion();
    ASSERT_TRUE(input);
    EXPECT_TRUE(input->contains(shape.center()));
    EXPECT_FALSE(input->contains(shape.bottomLeft() + QPoint(0, 20))) << "the glow room below";
    EXPECT_FALSE(input->contains(shape.topLeft() + QPoint(-20, 5))) << "the glow room beside";
    EXPECT_FALSE(input->contains(shape.topLeft() + QPoint(1, 4))) << "outside the left shoulder";
    model.setState(overlayState(Phase::Idle));
    // This asks for a region that is set and empty: an optional without a value does not compare
    // equal to QRegion().
    EXPECT_EQ(notch->window().inputRegion(), QRegion());
}
