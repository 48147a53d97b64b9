#include "OverlayFixture.h"
#include "RunSync.h"
#include "dictation_ui/DictationNotchController.h"
#include "dictation_ui/DictationPillController.h"
#include "dictation_ui/PillPlacement.h"
#include "platform/async/ManualClock.h"
#include "platform/windows/FloatingWindow.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QProcess>
#include <QRasterWindow>
#include <QScreen>
#include <QStandardPaths>
#include <QtQml/qqmlextensionplugin.h>
#include <xcb/xcb.h>

Q_IMPORT_QML_PLUGIN(Corvane_UiPlugin)
Q_IMPORT_QML_PLUGIN(Corvane_DictationUiPlugin)

using namespace std::chrono_literals;
using Phase = DictationOverlayState::Phase;

namespace {

xcb_connection_t *connection() {
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

xcb_window_t root() {
    return xcb_setup_roots_iterator(xcb_get_setup(connection())).data->root;
}

bool viewable(QWindow &window) {
    xcb_get_window_attributes_reply_t *reply = xcb_get_window_attributes_reply(
        connection(), xcb_get_window_attributes(connection(), xcb_window_t(window.winId())), nullptr);
    const bool result = reply && reply->map_state == XCB_MAP_STATE_VIEWABLE;
    free(reply);
    return result;
}

// Where the X server has the window now (its frame may move without telling it).
QPoint serverPosition(QWindow &window) {
    xcb_translate_coordinates_reply_t *reply = xcb_translate_coordinates_reply(
        connection(), xcb_translate_coordinates(connection(), xcb_window_t(window.winId()), root(), 0, 0), nullptr);
    const QPoint position = reply ? QPoint(reply->dst_x, reply->dst_y) : QPoint(-1, -1);
    free(reply);
    return position;
}

bool windowManagerRunning() {
    const char *name = "_NET_SUPPORTING_WM_CHECK";
    xcb_intern_atom_reply_t *atom =
        xcb_intern_atom_reply(connection(), xcb_intern_atom(connection(), 0, uint16_t(strlen(name)), name), nullptr);
    if (!atom) {
        return false;
    }
    xcb_get_property_reply_t *reply = xcb_get_property_reply(
        connection(), xcb_get_property(connection(), 0, root(), atom->atom, XCB_ATOM_WINDOW, 0, 1), nullptr);
    free(atom);
    const bool running = reply && xcb_get_property_value_length(reply) > 0;
    free(reply);
    return running;
}

// The top-level window (the window manager's frame) under the pointer, as the
// X server decides where a click goes.
xcb_window_t underPointer() {
    xcb_query_pointer_reply_t *reply =
        xcb_query_pointer_reply(connection(), xcb_query_pointer(connection(), root()), nullptr);
    const xcb_window_t child = reply ? reply->child : xcb_window_t(XCB_NONE);
    free(reply);
    return child;
}

// The frame the window manager put around `window` (its top-level ancestor below the root).
xcb_window_t topLevel(xcb_window_t window) {
    for (;;) {
        xcb_query_tree_reply_t *tree = xcb_query_tree_reply(connection(), xcb_query_tree(connection(), window), nullptr);
        if (!tree) {
            return window;
        }
        const xcb_window_t parent = tree->parent;
        const xcb_window_t rootWindow = tree->root;
        free(tree);
        if (parent == rootWindow || parent == XCB_NONE) {
            return window;
        }
        window = parent;
    }
}

bool xdotool(const QStringList &arguments) {
    return QProcess::execute(QStringLiteral("xdotool"), arguments) == 0;
}

QString number(double value) {
    return QString::number(qRound(value));
}

// What the X server shows on the whole screen (24-bit depth).
QImage grabScreen() {
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(connection())).data;
    xcb_get_image_reply_t *reply = xcb_get_image_reply(
        connection(),
        xcb_get_image(connection(), XCB_IMAGE_FORMAT_Z_PIXMAP, root(), 0, 0, screen->width_in_pixels,
                      screen->height_in_pixels, ~0u),
        nullptr);
    if (!reply) {
        return {};
    }
    const QImage view(xcb_get_image_data(reply), screen->width_in_pixels, screen->height_in_pixels,
                      QImage::Format_RGB32);
    QImage copy = view.copy();
    free(reply);
    return copy;
}

// Another application's window: a plain surface of one colour that counts the
// presses it receives.
class TestWindow : public QRasterWindow {
public:
    static constexpr QRgb kFill = 0xff3fa34d;

    TestWindow() { setTitle(QStringLiteral("overlay test window")); }
    int presses = 0;

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.fillRect(QRect(QPoint(), size()), QColor::fromRgb(kFill));
    }
    void mousePressEvent(QMouseEvent *) override { ++presses; }
};

// Counts the presses a window receives.
class PressCounter : public QObject {
public:
    int presses = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override {
        if (event->type() == QEvent::MouseButtonPress) {
            ++presses;
        }
        return false;
    }
};

class OverlayX11Test : public OverlayFixture {
protected:
    void SetUp() override {
        if (QGuiApplication::platformName() != QLatin1String("xcb") || !connection()) {
            GTEST_SKIP() << "needs the X11 platform: "
                         << qEnvironmentVariable("CORVANE_X11_UNAVAILABLE", QStringLiteral("not on X11")).toStdString();
        }
        if (qEnvironmentVariable("CORVANE_TEST_WM") != QLatin1String("openbox") ||
            QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty()) {
            GTEST_SKIP() << "openbox and xdotool are needed (scripts/deps)";
        }
        ASSERT_TRUE(waitUntil(&windowManagerRunning, 30s));
        model.setState(overlayState(Phase::Idle));
    }

    // Shows the test window and waits until it has the focus.
    void showTestWindow(TestWindow &window, const QRect &frame) {
        window.setGeometry(frame);
        window.show();
        int ticks = 0;
        ASSERT_TRUE(waitUntil(
            [&] {
                // A window manager that is still starting may miss the first map.
                if (!window.isExposed() && ++ticks % 200 == 0) {
                    window.hide();
                    window.show();
                }
                return window.isExposed();
            },
            30s));
        ASSERT_TRUE(waitUntil(
            [&] {
                window.requestActivate();
                return QGuiApplication::focusWindow() == &window;
            },
            30s));
    }

    // Waits until the pill is shown and has come to rest where it was sent.
    static bool settled(DictationPillController &pill) {
        return waitUntil(
            [&] {
                FloatingWindow &window = pill.window();
                return viewable(window) && !window.animating() && window.geometry() == window.targetFrame();
            },
            30s);
    }

    bool clickReachesNotch(const QPoint &at, QWindow &expected, TestWindow &other,
                           PressCounter &notchPresses);
    void checkTopCentreStaysFree(bool composited);

    QString screensDirectory() const {
        const QString directory = QStringLiteral(CORVANE_DICTATION_UI_SCREENS "/dictation_ui");
        QDir().mkpath(directory);
        return directory;
    }
};

} // namespace

TEST_F(OverlayX11Test, TheUsersDragSavesThePillCentreTheAppsOwnMovesDoNot) {
    TestWindow other;
    showTestWindow(other, QRect(100, 100, 600, 400));
    DictationPillController pill(harness->engine(), model, defaults);
    ASSERT_NE(pill.view(), nullptr);
    pill.update();
    ASSERT_TRUE(settled(pill));

    // The app's own animated moves: growing for a recording and back.
    model.setState(overlayState(Phase::Recording));
    ASSERT_TRUE(settled(pill));
    model.setState(overlayState(Phase::Idle));
    ASSERT_TRUE(settled(pill));
    EXPECT_EQ(defaults.string(DictationPillController::kCenterKey), std::nullopt);
    ASSERT_TRUE(pill.anchor());
    const QPointF home = *pill.anchor();

    // The user points at the pill (it grows for the hint), presses and drags.
    ASSERT_TRUE(xdotool({"mousemove", number(home.x()), number(home.y())}));
    ASSERT_TRUE(waitUntil([&] { return pill.window().hovering(); }, 30s));
    ASSERT_TRUE(settled(pill));
    const QPointF pressed = QRectF(pill.window().geometry()).center();
    ASSERT_TRUE(xdotool({"mousedown", "1"}));
    ASSERT_TRUE(waitUntil([&] { return pill.window().userDragging(); }, 30s));
    const QPoint delta(-300, -420);
    const QPointF dropped = pressed + delta;
    // The window manager moves the window with the pointer once it holds it,
    // and tells the window where it went only at the release: follow it on the
    // X server.
    const QPoint start = pill.window().geometry().topLeft();
    int step = 0;
    const bool moved = waitUntil(
        [&] {
            // At the end it keeps stirring by a pixel, should the window manager take the pointer late.
            ++step;
            const QPointF stir(step > 10 && step % 2 ? 1 : 0, 0);
            const QPointF pointer = home + QPointF(delta) * std::min(1.0, step / 10.0) + stir;
            xdotool({"mousemove", number(pointer.x()), number(pointer.y())});
            return serverPosition(pill.window()) == start + delta;
        },
        30s);
    // The window's place read above may still lag behind a last stir of the
    // pointer: the drag ends with the pointer resting on the drop point.
    const QPointF rest = home + QPointF(delta);
    ASSERT_TRUE(xdotool({"mousemove", number(rest.x()), number(rest.y())}));
    const bool rested = waitUntil([&] { return serverPosition(pill.window()) == start + delta; }, 30s);
    ASSERT_TRUE(xdotool({"mouseup", "1"}));
    ASSERT_TRUE(moved && rested) << "the window manager did not move the pill";

    // The centre the user left it at is stored and kept as the anchor.
    ASSERT_TRUE(waitUntil([&] { return defaults.string(DictationPillController::kCenterKey).has_value(); }));
    const std::optional<QString> stored = defaults.string(DictationPillController::kCenterKey);
    EXPECT_EQ(PillPlacement::parseCenter(stored), dropped);
    EXPECT_EQ(pill.anchor(), dropped);
    EXPECT_EQ(other.presses, 0) << "the press belonged to the pill";

    // The app resizes the pill around that centre and stores nothing new.
    ASSERT_TRUE(xdotool({"mousemove", "1000", "700"}));
    model.setState(overlayState(Phase::Processing));
    ASSERT_TRUE(settled(pill));
    EXPECT_FALSE(pill.window().userDragging());
    // Whole pixels: a centre between two pixels may land half a pixel away.
    EXPECT_NEAR(QRectF(pill.window().geometry()).center().x(), dropped.x(), 0.5);
    EXPECT_NEAR(QRectF(pill.window().geometry()).center().y(), dropped.y(), 0.5);
    model.setState(overlayState(Phase::Idle));
    ASSERT_TRUE(settled(pill));
    EXPECT_EQ(defaults.string(DictationPillController::kCenterKey), stored);
}

TEST_F(OverlayX11Test, ThePillOverAnotherWindowFullScreenPicture) {
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        setDark(dark);
        TestWindow other;
        showTestWindow(other, QRect(200, 150, 700, 450));
        defaults.set(DictationPillController::kCenterKey, QStringLiteral("{550, 420}"));
        DictationOverlayState recording = overlayState(Phase::Recording);
        recording.recordedSeconds = 7;
        model.setState(recording);
        QList<float> levels;
        for (int i = 0; i < 40; ++i) {
            levels.append(0.15f + 0.6f * float((i * 7) % 10) / 10.f);
        }
        model.setLevels(levels);
        DictationPillController pill(harness->engine(), model, defaults);
        pill.update();
        ASSERT_TRUE(settled(pill));
        QGuiApplication::processEvents();
        EXPECT_EQ(QGuiApplication::focusWindow(), &other) << "the pill took the focus";

        // Grabbed from the X server once the pill's surface is drawn over the window.
        const QRect frame = pill.window().geometry();
        const QPoint middle = frame.center();
        QImage screen;
        ASSERT_TRUE(waitUntil(
            [&] {
                screen = grabScreen();
                return !screen.isNull() && screen.pixel(middle) != TestWindow::kFill &&
                       screen.pixel(frame.left() - 4, middle.y()) == TestWindow::kFill;
            },
            30s))
            << "the pill is not drawn above the test window";
        const QString path = screensDirectory() + (dark ? "/pill-over-window-dark.png" : "/pill-over-window-light.png");
        EXPECT_TRUE(screen.save(path));
        model.setState(overlayState(Phase::Idle));
    }
}

TEST_F(OverlayX11Test, TheNotchMarginLetsClicksThroughToTheWindowBelow) {
    // Without a title bar: every click below lands on the window itself.
    TestWindow other;
    other.setFlag(Qt::FramelessWindowHint);
    showTestWindow(other, QRect(0, 0, 1280, 500));
    DictationOverlayState result = overlayState(Phase::Result);
    result.resultPasted = true;
    result.targetAppName = QStringLiteral("Text Editor");
    model.setState(result);
    DictationNotchController notch(harness->engine(), model);
    PressCounter notchPresses;
    notch.window().installEventFilter(&notchPresses);
    notch.show(QString());
    ASSERT_TRUE(waitUntil([&] { return viewable(notch.window()); }, 30s));
    const QRect shape = notch.targetFrame();
    const QRect window = notch.window().geometry();
    ASSERT_TRUE(window.contains(shape));
    ASSERT_GT(window.bottom(), shape.bottom() + 20);
    const std::optional<QRegion> input = notch.window().inputRegion();
    ASSERT_TRUE(input);
    EXPECT_TRUE(shape.translated(-window.topLeft()).contains(input->boundingRect()));
    EXPECT_TRUE(input->contains(shape.center() - window.topLeft()));

    struct Click {
        const char *where;
        QPoint at;
        bool notchTakesIt;
    };
    const QList<Click> clicks = {
        {"glow room below the shape", QPoint(shape.center().x(), shape.bottom() + 20), false},
        {"glow room left of the shape", QPoint(shape.left() - 20, shape.center().y()), false},
        {"inside the shape", shape.center(), true},
    };
    for (const Click &click : clicks) {
        SCOPED_TRACE(click.where);
        const int before = other.presses;
        const int notchBefore = notchPresses.presses;
        // Clicked once the window manager has shaped its frame too.
        const QWindow &target = click.notchTakesIt ? static_cast<QWindow &>(notch.window()) : other;
        ASSERT_TRUE(waitUntil(
            [&] {
                xdotool({"mousemove", number(click.at.x()), number(click.at.y())});
                return underPointer() == topLevel(xcb_window_t(target.winId()));
            },
            30s));
        ASSERT_TRUE(xdotool({"click", "1"}));
        ASSERT_TRUE(waitUntil([&] { return other.presses + notchPresses.presses > before + notchBefore; }, 30s));
        EXPECT_EQ(notchPresses.presses - notchBefore, click.notchTakesIt ? 1 : 0);
        EXPECT_EQ(other.presses - before, click.notchTakesIt ? 0 : 1);
    }
}

// Clicks at `at` once the X server routes them to `expected`'s frame; true
// when the press reached the notch window.
bool OverlayX11Test::clickReachesNotch(const QPoint &at, QWindow &expected, TestWindow &other,
                                       PressCounter &notchPresses) {
    const int before = other.presses + notchPresses.presses;
    const int notchBefore = notchPresses.presses;
    const bool routed = waitUntil(
        [&] {
            xdotool({"mousemove", number(at.x()), number(at.y())});
            return underPointer() == topLevel(xcb_window_t(expected.winId()));
        },
        30s);
    EXPECT_TRUE(routed) << "the X server does not route the pointer as expected";
    EXPECT_TRUE(xdotool({"click", "1"}));
    EXPECT_TRUE(waitUntil([&] { return other.presses + notchPresses.presses > before; }, 30s));
    return notchPresses.presses > notchBefore;
}

// The top centre of the screen belongs to the windows below: an idle notch
// draws nothing there and takes no click (not even after the pointer rested
// on it), and a dictating notch only inside its drawn shape. Without a
// compositor nothing around the shape is painted either.
void OverlayX11Test::checkTopCentreStaysFree(bool composited) {
    ASSERT_EQ(FloatingWindow::compositorRunning(), composited);
    TestWindow other;
    other.setFlag(Qt::FramelessWindowHint);
    showTestWindow(other, QRect(0, 0, 1280, 500));
    ManualClock clock;
    DictationNotchController notch(harness->engine(), model, clock);
    ASSERT_EQ(notch.window().composited(), composited);
    PressCounter notchPresses;
    notch.window().installEventFilter(&notchPresses);
    const QRect housing =
        DictationNotchController::housingFrame(QGuiApplication::primaryScreen()->geometry());
    const QPoint topCentre = housing.center();

    // A notch with nothing to show (as while it fades out).
    model.setState(overlayState(Phase::Idle));
    notch.show(QString());
    ASSERT_TRUE(waitUntil([&] { return viewable(notch.window()); }, 30s));
    EXPECT_FALSE(clickReachesNotch(topCentre, other, other, notchPresses));
    clock.advance(1s);
    EXPECT_FALSE(model.hovering()) << "resting on the empty notch opens nothing";
    if (!composited) {
        EXPECT_TRUE(waitUntil([&] { return grabScreen().pixel(topCentre) == TestWindow::kFill; }, 30s))
            << "the empty notch paints a box";
    }

    // Dictating: the shape takes clicks, its glow room and shoulders do not.
    model.setState(overlayState(Phase::Recording));
    const QRect shape = notch.targetFrame();
    const QPoint beside(shape.left() - 20, shape.top() + 10);
    const QPoint shoulder(shape.left() + 1, shape.top() + 5);
    EXPECT_TRUE(clickReachesNotch(shape.center(), notch.window(), other, notchPresses));
    EXPECT_FALSE(clickReachesNotch(beside, other, other, notchPresses));
    EXPECT_FALSE(clickReachesNotch(shoulder, other, other, notchPresses));
    EXPECT_FALSE(
        clickReachesNotch(QPoint(shape.center().x(), shape.bottom() + 20), other, other, notchPresses));
    if (!composited) {
        QImage screen;
        EXPECT_TRUE(waitUntil(
            [&] {
                screen = grabScreen();
                return screen.pixel(shape.center()) != TestWindow::kFill &&
                       screen.pixel(beside) == TestWindow::kFill &&
                       screen.pixel(QPoint(shape.center().x(), shape.bottom() + 20)) == TestWindow::kFill;
            },
            30s))
            << "only the shape is painted";
        EXPECT_TRUE(screen.save(screensDirectory() +
                                QStringLiteral("/notch-recording-over-window-no-compositor.png")));
    }
}

TEST_F(OverlayX11Test, TheTopCentreStaysFreeOutsideTheDrawnNotch) {
    checkTopCentreStaysFree(false);
}

TEST_F(OverlayX11Test, TheTopCentreStaysFreeOutsideTheDrawnNotchWithACompositor) {
    if (qEnvironmentVariable("CORVANE_TEST_COMPOSITOR") != QLatin1String("xcompmgr")) {
        GTEST_SKIP() << "xcompmgr is needed (scripts/deps)";
    }
    ASSERT_TRUE(waitUntil(&FloatingWindow::compositorRunning, 30s));
    checkTopCentreStaysFree(true);
}

TEST_F(OverlayX11Test, TwoScreensPlaceTheOverlaysOnTheChosenScreen) {
    ASSERT_EQ(qEnvironmentVariable("CORVANE_TEST_SCREENS"), QStringLiteral("LEFT RIGHT"))
        << "the wrapper did not split the screen: "
        << qEnvironmentVariable("CORVANE_X11_UNAVAILABLE").toStdString();
    ASSERT_TRUE(waitUntil([] { return QGuiApplication::screens().size() == 2; }, 30s));
    QScreen *left = nullptr;
    QScreen *right = nullptr;
    for (QScreen *screen : QGuiApplication::screens()) {
        (screen->name() == QLatin1String("RIGHT") ? right : left) = screen;
    }
    ASSERT_NE(right, nullptr);
    ASSERT_EQ(right->geometry(), QRect(1280, 0, 1024, 768));
    // The bottom middle of a screen's available area, 31 above its edge.
    const auto home = [](QScreen *screen) {
        const QRectF area = screen->availableGeometry();
        return QPointF(area.center().x(), area.y() + area.height() - 31);
    };
    const auto centre = [](DictationPillController &pill) {
        return QRectF(pill.window().geometry()).center();
    };

    struct Case {
        const char *name;
        std::optional<QString> stored;
        QString preferred;
        QScreen *screen;
        std::function<QPointF()> expected;
    };
    const QList<Case> cases = {
        {"the session's screen", std::nullopt, QStringLiteral("RIGHT"), right, [&] { return home(right); }},
        {"a stored centre on the second screen", QStringLiteral("{1500, 300}"), QString(), right,
         [] { return QPointF(1500, 300); }},
        {"a stored centre off every screen", QStringLiteral("{5000, 5000}"), QString(),
         QGuiApplication::primaryScreen(), [&] { return home(QGuiApplication::primaryScreen()); }},
        {"a stored centre on a screen the session did not choose", QStringLiteral("{1500, 300}"),
         left->name(), left, [&] { return home(left); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.stored) {
            defaults.set(DictationPillController::kCenterKey, *c.stored);
        } else {
            defaults.remove(DictationPillController::kCenterKey);
        }
        DictationPillController pill(harness->engine(), model, defaults);
        pill.setPreferredScreen(c.preferred);
        pill.update();
        ASSERT_TRUE(settled(pill));
        EXPECT_EQ(centre(pill), c.expected());
        EXPECT_TRUE(c.screen->availableGeometry().contains(pill.window().geometry()));
    }

    // The notch hangs from the top middle of the screen the session named.
    DictationNotchController notch(harness->engine(), model);
    notch.show(QStringLiteral("RIGHT"));
    ASSERT_TRUE(waitUntil([&] { return viewable(notch.window()); }, 30s));
    EXPECT_EQ(notch.targetFrame().top(), right->geometry().top());
    EXPECT_NEAR(QRectF(notch.targetFrame()).center().x(), QRectF(right->geometry()).center().x(), 1);
    EXPECT_TRUE(right->geometry().contains(notch.window().geometry()));
}
