#include "platform/windows/FloatingWindow.h"

#include "RunSync.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QProcess>
#include <QRasterWindow>
#include <QStandardPaths>
#include <xcb/xcb.h>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

xcb_connection_t *connection() {
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

xcb_atom_t atom(const char *name) {
    xcb_intern_atom_reply_t *reply =
        xcb_intern_atom_reply(connection(), xcb_intern_atom(connection(), 0, uint16_t(strlen(name)), name), nullptr);
    const xcb_atom_t result = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    free(reply);
    return result;
}

xcb_window_t root() {
    return xcb_setup_roots_iterator(xcb_get_setup(connection())).data->root;
}

// The 32-bit values of a window property.
QList<uint32_t> property(xcb_window_t window, const char *name) {
    QList<uint32_t> out;
    xcb_get_property_reply_t *reply = xcb_get_property_reply(
        connection(), xcb_get_property(connection(), 0, window, atom(name), XCB_GET_PROPERTY_TYPE_ANY, 0, 4096),
        nullptr);
    if (reply && reply->format == 32) {
        const auto *values = static_cast<const uint32_t *>(xcb_get_property_value(reply));
        for (int i = 0; i < xcb_get_property_value_length(reply) / 4; ++i) {
            out.append(values[i]);
        }
    }
    free(reply);
    return out;
}

bool viewable(xcb_window_t window) {
    xcb_get_window_attributes_reply_t *reply =
        xcb_get_window_attributes_reply(connection(), xcb_get_window_attributes(connection(), window), nullptr);
    const bool result = reply && reply->map_state == XCB_MAP_STATE_VIEWABLE;
    free(reply);
    return result;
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

// The top-level window (the window manager's frame) under the pointer, as the
// X server decides where a click goes.
xcb_window_t underPointer() {
    xcb_query_pointer_reply_t *reply =
        xcb_query_pointer_reply(connection(), xcb_query_pointer(connection(), root()), nullptr);
    const xcb_window_t child = reply ? reply->child : xcb_window_t(XCB_NONE);
    free(reply);
    return child;
}

bool xdotool(const QStringList &arguments) {
    return QProcess::execute(QStringLiteral("xdotool"), arguments) == 0;
}

// A plain window that takes the focus, as another application's would.
class FocusWindow : public QRasterWindow {
public:
    FocusWindow() { setTitle(QStringLiteral("focus test window")); }
    int presses = 0;

protected:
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

class FloatingWindowX11Test : public ::testing::Test {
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
        // The window manager (started by the wrapper) has taken the screen.
        ASSERT_TRUE(waitUntil([] { return !property(root(), "_NET_SUPPORTING_WM_CHECK").isEmpty(); }, 30s));
    }

    // Shows the focus window and waits until it has the focus.
    void focusTestWindow(FocusWindow &window) {
        window.setGeometry(200, 200, 500, 400);
        window.show();
        // A window manager that is still starting may miss the first map: map again.
        int ticks = 0;
        ASSERT_TRUE(waitUntil(
            [&] {
                if (!window.isExposed() && ++ticks % 200 == 0) {
                    window.hide();
                    window.show();
                }
                return window.isExposed();
            },
            30s));
        // Asked again until the window manager has the window and hands it the focus.
        ASSERT_TRUE(waitUntil(
            [&] {
                window.requestActivate();
                return QGuiApplication::focusWindow() == &window;
            },
            30s));
    }
};

} // namespace

TEST_F(FloatingWindowX11Test, ShowsAboveWithoutTakingFocusOnEveryDesktop) {
    FocusWindow focused;
    focusTestWindow(focused);

    FloatingWindow floating;
    floating.setFrame(QRect(300, 250, 160, 40));
    floating.present();
    const xcb_window_t id = xcb_window_t(floating.winId());
    // The window manager has taken the window in once it set the state we asked for.
    ASSERT_TRUE(waitUntil([&] {
        const QList<uint32_t> state = property(id, "_NET_WM_STATE");
        return viewable(id) && state.contains(atom("_NET_WM_STATE_ABOVE")) &&
               state.contains(atom("_NET_WM_STATE_SKIP_TASKBAR"));
    }, 30s));
    const QList<uint32_t> state = property(id, "_NET_WM_STATE");
    EXPECT_TRUE(state.contains(atom("_NET_WM_STATE_SKIP_PAGER")));
    EXPECT_EQ(property(id, "_NET_WM_DESKTOP"), QList<uint32_t>{0xFFFFFFFF});

    // The focused window keeps the focus, also after a click on the floating one.
    QGuiApplication::processEvents();
    EXPECT_EQ(QGuiApplication::focusWindow(), &focused);
    EXPECT_EQ(property(root(), "_NET_ACTIVE_WINDOW"), QList<uint32_t>{uint32_t(focused.winId())});
    ASSERT_TRUE(xdotool({"mousemove", "380", "270", "click", "1"}));
    ASSERT_TRUE(waitUntil([&] { return floating.geometry().contains(QCursor::pos()); }, 30s));
    QGuiApplication::processEvents();
    EXPECT_EQ(property(root(), "_NET_ACTIVE_WINDOW"), QList<uint32_t>{uint32_t(focused.winId())});
    EXPECT_EQ(QGuiApplication::focusWindow(), &focused);

    // Above the focused window in the stacking order.
    const QList<uint32_t> stacking = property(root(), "_NET_CLIENT_LIST_STACKING");
    ASSERT_TRUE(stacking.contains(id));
    ASSERT_TRUE(stacking.contains(uint32_t(focused.winId())));
    EXPECT_GT(stacking.indexOf(id), stacking.indexOf(uint32_t(focused.winId())));

    // Still shown after switching to another desktop.
    const QList<uint32_t> desktops = property(root(), "_NET_NUMBER_OF_DESKTOPS");
    ASSERT_FALSE(desktops.isEmpty());
    ASSERT_GT(desktops.first(), 1u);
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = root();
    message.type = atom("_NET_CURRENT_DESKTOP");
    message.data.data32[0] = 1;
    xcb_send_event(connection(), 0, root(),
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char *>(&message));
    xcb_flush(connection());
    ASSERT_TRUE(waitUntil([] { return property(root(), "_NET_CURRENT_DESKTOP") == QList<uint32_t>{1}; }, 30s));
    EXPECT_TRUE(viewable(topLevel(id)));
    EXPECT_TRUE(viewable(id));
}

TEST_F(FloatingWindowX11Test, TheAppsOwnMovesAreNeverTheUsers) {
    FocusWindow focused;
    focusTestWindow(focused);

    FloatingWindow floating;
    QList<QPointF> moves;
    QObject::connect(&floating, &FloatingWindow::userMoved, [&](QPointF centre) { moves.append(centre); });
    floating.setFrame(QRect(300, 250, 160, 40));
    floating.present();
    ASSERT_TRUE(waitUntil([&] { return viewable(xcb_window_t(floating.winId())); }, 30s));

    // The app's own moves, animated or not, are never the user's.
    floating.setFrame(QRect(400, 300, 200, 50));
    ASSERT_TRUE(waitUntil([&] { return !floating.animating() && floating.geometry() == QRect(400, 300, 200, 50); },
                          30s));
    floating.setFrame(QRect(420, 320, 200, 50), false);
    ASSERT_TRUE(waitUntil([&] { return floating.geometry() == QRect(420, 320, 200, 50); }, 30s));
    QGuiApplication::processEvents();
    EXPECT_TRUE(moves.isEmpty());
    EXPECT_FALSE(floating.userDragging());
}

TEST_F(FloatingWindowX11Test, ClicksOutsideTheInputRectReachTheWindowBelow) {
    FocusWindow below;
    below.setFlag(Qt::FramelessWindowHint);
    focusTestWindow(below);
    const QRect area = below.geometry();

    // A window with no visible shape of its own (as with a compositor), taking
    // input only in its middle.
    FloatingWindow floating;
    PressCounter floatingPresses;
    floating.installEventFilter(&floatingPresses);
    const QRect frame(area.x() + 100, area.y() + 100, 240, 120);
    floating.setFrame(frame);
    floating.setInputRect(QRect(60, 30, 120, 60));
    floating.present();
    ASSERT_TRUE(waitUntil([&] { return viewable(xcb_window_t(floating.winId())); }, 30s));

    struct Click {
        const char *where;
        QPoint at;
        bool floatingTakesIt;
    };
    const QList<Click> clicks = {
        {"left margin", frame.topLeft() + QPoint(20, 60), false},
        {"bottom margin", frame.topLeft() + QPoint(120, 110), false},
        {"input rect", frame.topLeft() + QPoint(120, 60), true},
    };
    for (const Click &click : clicks) {
        SCOPED_TRACE(click.where);
        const int before = below.presses + floatingPresses.presses;
        const int floatingBefore = floatingPresses.presses;
        // Clicked once the window manager has shaped its frame too.
        const QWindow &target = click.floatingTakesIt ? static_cast<QWindow &>(floating) : below;
        ASSERT_TRUE(waitUntil(
            [&] {
                xdotool({"mousemove", QString::number(click.at.x()), QString::number(click.at.y())});
                return underPointer() == topLevel(xcb_window_t(target.winId()));
            },
            30s));
        ASSERT_TRUE(xdotool({"click", "1"}));
        ASSERT_TRUE(waitUntil([&] { return below.presses + floatingPresses.presses > before; }, 30s));
        EXPECT_EQ(floatingPresses.presses - floatingBefore, click.floatingTakesIt ? 1 : 0);
    }

    // An empty rect gives the whole window its input back.
    floating.setInputRect(QRect());
    const int before = floatingPresses.presses;
    ASSERT_TRUE(waitUntil(
        [&] {
            xdotool({"mousemove", QString::number(frame.x() + 20), QString::number(frame.y() + 60)});
            return underPointer() == topLevel(xcb_window_t(floating.winId()));
        },
        30s));
    ASSERT_TRUE(xdotool({"click", "1"}));
    ASSERT_TRUE(waitUntil([&] { return floatingPresses.presses > before; }, 30s));
}
