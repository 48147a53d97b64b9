/*
 * Drives a frameless, always-on-top Qt Quick window and talks to the X server through XCB for
 * shapes, states and desktop placement. On other platforms x11Connection() gives null, those steps
 * fall away, and the visible shape goes through setMask(). present() creates the native window,
 * writes its hints and then shows it; showEvent() and exposeEvent() send the stored shapes again,
 * so the shape setters may be called at any earlier time. Frames go through m_target and
 * m_animation, while m_userDragging tells the user's moves from the app's own. Hover runs from an
 * Enter, a Leave or recheckHover() through one cancellable delay to decideHover().
 */
#include "FloatingWindow.h"

#include "platform/async/Sleeper.h"

#include <QQuickItem>
#include <QQmlComponent>
#include <QCursor>
#include <QGuiApplication>
#include <QMoveEvent>
#include <QPainterPath>
#include <QRegion>
#include <QScreen>
#include <QSurfaceFormat>
#include <array>
#include <cstring>
#include <xcb/shape.h>
#include <xcb/xcb.h>

namespace {

xcb_connection_t *x11Connection() {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) {
        return nullptr;
    }
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

// The 0 has the server create a name it does not know yet, so XCB_ATOM_NONE comes back only when
// the request fails. Each call waits for its reply, one round trip per name.
xcb_atom_t atom(xcb_connection_t *connection, const char *name) {
    const xcb_intern_atom_cookie_t cookie = xcb_intern_atom(connection, 0, uint16_t(strlen(name)), name);
    xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    const xcb_atom_t result = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    free(reply);
    return result;
}

// The iterator starts at the first screen, the same screen 0 that compositorRunning() asks about.
xcb_window_t rootWindow(xcb_connection_t *connection) {
    return xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
}

// A client message to the root window, as EWMH asks for changes to mapped windows.
void sendToRoot(xcb_connection_t *connection, xcb_window_t window, xcb_atom_t type, std::array<uint32_t, 5> data) {
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = type;
    std::copy(data.begin(), data.end(), message.data.data32);
    // The window manager listens on the root with these masks; an event sent without them would
    // not reach it.
    xcb_send_event(connection, 0, rootWindow(connection),
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char *>(&message));
}

constexpr uint32_t kAllDesktops = 0xFFFFFFFF;

} // namespace

FloatingWindow::FloatingWindow(bool takesFocus, QWindow *parent)
    : QQuickWindow(parent), m_takesFocus(takesFocus), m_hoverCheck(SystemSleeper::shared()) {
    Qt::WindowFlags flags = Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint;
    if (!takesFocus) {
        flags |= Qt::WindowDoesNotAcceptFocus;
        // Mapped with a user time of 0: the window manager does not focus it.
        setProperty("_q_showWithoutActivating", true);
    }
    setFlags(flags);
    // Asked before the native window exists: a surface format set after its creation has no
    // effect. The answer is kept, and applyMask() and setOpaqueColor() go by it later.
    m_composited = compositorRunning();
    if (m_composited) {
        QSurfaceFormat surfaceFormat = format();
        surfaceFormat.setAlphaBufferSize(8);
        setFormat(surfaceFormat);
        setColor(Qt::transparent);
    }
    pointerPosition = [] {
        return QCursor::pos();
    };

    m_animation.setDuration(kAnimationMs);
    m_animation.setEasingCurve(QEasingCurve::OutCubic);
    connect(&m_animation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &value) { setGeometry(value.toRect()); });
    // The signal comes when the animation runs to its end, not on stop(). A frame set at once, or
    // an animation cut short by another frame or a drag, therefore emits no animationFinished().
    connect(&m_animation, &QVariantAnimation::finished, this, [this] {
        setGeometry(m_target);
        Q_EMIT animationFinished();
    });

    // Screens already connected send no screenAdded, so they are watched from here and later ones
    // from the handler below.
    for (QScreen *screen : QGuiApplication::screens()) {
        watchScreen(screen);
    }
    connect(qGuiApp, &QGuiApplication::screenAdded, this, [this](QScreen *screen) {
        watchScreen(screen);
        Q_EMIT screensChanged();
    });
    connect(qGuiApp, &QGuiApplication::screenRemoved, this, &FloatingWindow::screensChanged);
}

FloatingWindow::~FloatingWindow() = default;

void FloatingWindow::watchScreen(QScreen *screen) {
    connect(screen, &QScreen::availableGeometryChanged, this, &FloatingWindow::screensChanged);
    connect(screen, &QScreen::geometryChanged, this, &FloatingWindow::screensChanged);
}

bool FloatingWindow::compositorRunning() {
    xcb_connection_t *connection = x11Connection();
    if (!connection) {
        // Wayland always composites; the offscreen platform draws into images.
        return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
    }
    const int screen = 0;
    // A compositing manager owns the selection named after its screen, here _NET_WM_CM_S0. No
    // owner, or no reply at all, counts as no compositor.
    const QByteArray name = "_NET_WM_CM_S" + QByteArray::number(screen);
    const xcb_atom_t selection = atom(connection, name.constData());
    xcb_get_selection_owner_reply_t *reply =
        xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, selection), nullptr);
    const bool running = reply && reply->owner != XCB_NONE;
    free(reply);
    return running;
}

// An empty rect stores no path, which applyMask() takes as the whole window. setSurfacePath()
// always stores one, so an empty path there is a shape of its own, with no area.
void FloatingWindow::setSurface(const QRectF &rect, qreal radius) {
    std::optional<QPainterPath> path;
    if (!rect.isEmpty()) {
        path.emplace();
        path->addRoundedRect(rect, radius, radius);
    }
    if (m_surface == path) {
        return;
    }
    m_surface = path;
    applyMask();
}

void FloatingWindow::setSurfacePath(const QPainterPath &path) {
    if (m_surface == path) {
        return;
    }
    m_surface = path;
    applyMask();
}

void FloatingWindow::setOpaqueColor(const QColor &color) {
    if (!m_composited) {
        setColor(color);
    }
}

namespace {

// A region in window coordinates as the X server counts: device pixels.
std::vector<xcb_rectangle_t> deviceRectangles(const QRegion &region, qreal ratio) {
    std::vector<xcb_rectangle_t> out;
    for (const QRect &rect : region) {
        // Edges round outward at fractional ratios, so neighbouring rectangles overlap rather than
        // leave a gap. At 1.5, x 1 with width 3 covers 1.5 to 6 and becomes x 1 with width 5.
        const QRect device =
            QRectF(QPointF(rect.topLeft()) * ratio, QSizeF(rect.size()) * ratio).toAlignedRect();
        out.push_back(
            {int16_t(device.x()), int16_t(device.y()), uint16_t(device.width()), uint16_t(device.height())});
    }
    return out;
}

QRegion regionOf(const QPainterPath &path) {
    // Curves become polygon edges with whole-number corners here, before deviceRectangles() scales
    // them. With winding fill, parts drawn in the same direction stay filled where they overlap.
    return path.isEmpty() ? QRegion() : QRegion(path.toFillPolygon().toPolygon(), Qt::WindingFill);
}

// Sets one of the window's X Shape regions; none removes it (the whole window).
void shapeWindow(xcb_connection_t *connection, xcb_window_t window, xcb_shape_kind_t kind,
                 const std::optional<QRegion> &region, qreal ratio) {
    if (!region) {
        xcb_shape_mask(connection, XCB_SHAPE_SO_SET, kind, window, 0, 0, XCB_NONE);
        return;
    }
    // An empty region sends zero rectangles and leaves the shape without any area: nothing visible
    // for the bounding kind, no clicks taken for the input kind. Rounding may have made rectangles
    // overlap, so no ordering is promised to the server.
    const std::vector<xcb_rectangle_t> rectangles = deviceRectangles(*region, ratio);
    xcb_shape_rectangles(connection, XCB_SHAPE_SO_SET, kind, XCB_CLIP_ORDERING_UNSORTED, window, 0, 0,
                         uint32_t(rectangles.size()), rectangles.data());
}

} // namespace

void FloatingWindow::applyMask() {
    // With a compositor the content draws its own shape over a clear window.
    const std::optional<QRegion> visible =
        m_composited || !m_surface ? std::nullopt : std::optional<QRegion>(regionOf(*m_surface));
    xcb_connection_t *connection = x11Connection();
    if (!connection) {
        // setMask() reads an empty region as no mask, which is what a missing `visible` asks for.
        setMask(visible.value_or(QRegion()));
        return;
    }
    // Before the window exists there is nothing to shape; showEvent() applies it.
    if (!handle()) {
        return;
    }
    // winId() would create the native window if there were none, hence the handle() check before
    // it.
    shapeWindow(connection, xcb_window_t(winId()), XCB_SHAPE_SK_BOUNDING, visible, devicePixelRatio());
    // XCB only queues requests; without the flush the new shape could wait until something else is
    // sent.
    xcb_flush(connection);
}

void FloatingWindow::setInputRect(const QRect &rect) {
    // An empty rect must turn into no region here: as an empty QRegion it would let every click
    // through instead of taking them all.
    setInputRegion(rect.isEmpty() ? std::nullopt : std::optional<QRegion>(QRegion(rect)));
}

void FloatingWindow::setInputRegion(const std::optional<QRegion> &region) {
    if (m_input == region) {
        return;
    }
    m_input = region;
    applyInputShape();
}

// Unlike the visible shape, the input shape is sent with or without a compositor, since
// transparent pixels alone do not let clicks through.
void FloatingWindow::applyInputShape() {
    // Before the window exists there is nothing to shape; showEvent() applies it.
    xcb_connection_t *connection = x11Connection();
    if (!connection || !handle()) {
        return;
    }
    shapeWindow(connection, xcb_window_t(winId()), XCB_SHAPE_SK_INPUT, m_input, devicePixelRatio());
    xcb_flush(connection);
}

void FloatingWindow::setSleeper(Sleeper &sleeper) {
    // A check still waiting on the old clock is dropped, not carried over to the new one.
    m_hoverCheck.cancel();
    m_hoverCheck.setSleeper(sleeper);
}

void FloatingWindow::setHoverDelays(int enterMs, int leaveMs) {
    m_enterDelay = enterMs;
    m_leaveDelay = leaveMs;
}

void FloatingWindow::setFrame(const QRect &frame, bool animate) {
    // The drag ends before the window moves. Otherwise moveEvent() would take this move for the
    // user's, overwrite m_target and emit userMoved().
    setUserDragging(false);
    m_target = frame;
    if (!isVisible() || geometry() == frame || m_reduceMotion || !animate) {
        // A running animation has to stop even when the window already has this frame, or its next
        // step would move it away again.
        m_animation.stop();
        setGeometry(frame);
        return;
    }
    m_animation.stop();
    // Starting from the present geometry lets a frame given in mid-animation carry on from there
    // without a jump.
    m_animation.setStartValue(geometry());
    m_animation.setEndValue(frame);
    m_animation.start();
}

void FloatingWindow::present() {
    if (!isVisible()) {
        // create() makes the native window without mapping it, which leaves room to write its
        // properties before show(). A window that is already visible is only raised.
        create();
        applyUnmappedHints();
        show();
    }
    raise();
}

bool FloatingWindow::startUserMove() {
    // A press the window manager refuses (a move is already running) changes nothing.
    if (!startSystemMove()) {
        return false;
    }
    // From here the window manager moves the window, and further animation steps would pull it
    // back. Stopping before the flag is set also keeps those steps from counting as the user's.
    m_animation.stop();
    setUserDragging(true);
    return true;
}

void FloatingWindow::setUserDragging(bool dragging) {
    if (m_userDragging == dragging) {
        return;
    }
    m_userDragging = dragging;
    Q_EMIT userDraggingChanged();
}

void FloatingWindow::moveEvent(QMoveEvent *event) {
    QQuickWindow::moveEvent(event);
    if (m_userDragging) {
        // The hover area travels with the window the user carries.
        if (!m_hitRect.isEmpty()) {
            // A move from (100, 100) to (130, 90) shifts the area by (30, -10). An empty area
            // needs no shift, as it stands for the frame itself.
            m_hitRect.translate(event->pos() - event->oldPos());
        }
        // During a drag targetFrame() follows the user, so it no longer gives the frame of the
        // last setFrame().
        m_target = geometry();
        Q_EMIT userMoved(QRectF(geometry()).center());
    }
}

void FloatingWindow::showEvent(QShowEvent *event) {
    QQuickWindow::showEvent(event);
    // Repeated on each show, so a show() that did not come through present() gets the hints too.
    applyDesktopHints();
    applyMask();
    applyInputShape();
}

void FloatingWindow::exposeEvent(QExposeEvent *event) {
    QQuickWindow::exposeEvent(event);
    // A window manager that frames the window learns of its shapes only from
    // changes made while it manages it: set them again once mapped.
    if (isExposed()) {
        if (m_surface) {
            applyMask();
        }
        if (m_input) {
            applyInputShape();
        }
    }
}

bool FloatingWindow::event(QEvent *event) {
    switch (event->type()) {
    // The event only suggests a change: the hit area may differ from the window, so decideHover()
    // compares the real pointer position with it.
    case QEvent::Enter:
        scheduleHoverCheck(true);
        break;
    case QEvent::Leave:
        scheduleHoverCheck(false);
        break;
    default:
        break;
    }
    return QQuickWindow::event(event);
}

// setHitRect() only stores the area, so a caller that changes it under a resting pointer needs
// this to bring the hover up to date. While the window is hidden it just drops a pending check.
void FloatingWindow::recheckHover() {
    const QRect area = m_hitRect.isEmpty() ? geometry() : m_hitRect;
    scheduleHoverCheck(isVisible() && area.contains(pointerPosition()));
}

void FloatingWindow::resetHover() {
    // A check left waiting could set the hover again if the window were shown before it ran.
    m_hoverCheck.cancel();
    m_hovering = false;
}

void FloatingWindow::scheduleHoverCheck(bool entering) {
    // One check waits at a time, and the newest event wins. With the default 120 ms, a Leave
    // followed by an Enter 50 ms later cancels the check; `entering` then equals m_hovering,
    // nothing new starts, and the hover does not flicker.
    m_hoverCheck.cancel();
    if (!isVisible() || entering == m_hovering) {
        return;
    }
    const int delay = entering ? m_enterDelay : m_leaveDelay;
    if (delay <= 0) {
        decideHover();
        return;
    }
    m_hoverCheck.start(std::chrono::milliseconds(delay), [this] { decideHover(); });
}

// The pointer's place now decides, not the event that started the check, so a pointer that came
// back during the delay changes nothing. Visibility is tested again because the window may have
// been hidden meanwhile.
void FloatingWindow::decideHover() {
    if (!isVisible()) {
        return;
    }
    const QRect area = m_hitRect.isEmpty() ? geometry() : m_hitRect;
    const bool inside = area.contains(pointerPosition());
    if (inside != m_hovering) {
        m_hovering = inside;
        Q_EMIT hoveringChanged();
    }
}

void FloatingWindow::applyUnmappedHints() {
    xcb_connection_t *connection = x11Connection();
    if (!connection) {
        return;
    }
    // Before the first map the window manager reads these properties itself.
    const xcb_window_t window = xcb_window_t(winId());
    const xcb_atom_t desktop = atom(connection, "_NET_WM_DESKTOP");
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, desktop, XCB_ATOM_CARDINAL, 32, 1,
                        &kAllDesktops);
    const std::array<xcb_atom_t, 4> states = {
        atom(connection, "_NET_WM_STATE_STICKY"), atom(connection, "_NET_WM_STATE_SKIP_TASKBAR"),
        atom(connection, "_NET_WM_STATE_SKIP_PAGER"), atom(connection, "_NET_WM_STATE_ABOVE")};
    // Appending keeps the states already in the property; replacing would wipe them.
    xcb_change_property(connection, XCB_PROP_MODE_APPEND, window, atom(connection, "_NET_WM_STATE"), XCB_ATOM_ATOM,
                        32, uint32_t(states.size()), states.data());
    xcb_flush(connection);
}

void FloatingWindow::applyDesktopHints() {
    xcb_connection_t *connection = x11Connection();
    if (!connection) {
        return;
    }
    const xcb_window_t window = xcb_window_t(winId());
    const xcb_atom_t desktop = atom(connection, "_NET_WM_DESKTOP");
    const xcb_atom_t state = atom(connection, "_NET_WM_STATE");
    const xcb_atom_t sticky = atom(connection, "_NET_WM_STATE_STICKY");
    const xcb_atom_t skipTaskbar = atom(connection, "_NET_WM_STATE_SKIP_TASKBAR");
    const xcb_atom_t skipPager = atom(connection, "_NET_WM_STATE_SKIP_PAGER");
    const xcb_atom_t above = atom(connection, "_NET_WM_STATE_ABOVE");
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, desktop, XCB_ATOM_CARDINAL, 32, 1,
                        &kAllDesktops);
    // The second value, 1, names a normal application as the source of the request, like
    // kFromApplication below.
    sendToRoot(connection, window, desktop, {kAllDesktops, 1, 0, 0, 0});
    constexpr uint32_t kAdd = 1;
    constexpr uint32_t kFromApplication = 1;
    // One such message carries at most two states, so the four of them take two messages.
    sendToRoot(connection, window, state, {kAdd, sticky, above, kFromApplication, 0});
    sendToRoot(connection, window, state, {kAdd, skipTaskbar, skipPager, kFromApplication, 0});
    xcb_flush(connection);
}

QQuickItem *FloatingWindow::loadContent(QQmlEngine &engine, const QUrl &component, const QVariantMap &properties,
                                        QString *errors) {
    QQmlComponent maker(&engine, component);
    QObject *object = maker.beginCreate(engine.rootContext());
    auto *item = qobject_cast<QQuickItem *>(object);
    // A root object that is not a QQuickItem fails as well and is deleted here. `errors` may then
    // stay empty, since the component itself can have loaded without any.
    if (!item) {
        delete object;
        if (errors) {
            for (const QQmlError &error : maker.errors()) {
                *errors += error.toString() + QLatin1Char('\n');
            }
        }
        return nullptr;
    }
    // Properties and parent are set between beginCreate() and completeCreate(), so bindings and
    // Component.onCompleted already see them.
    maker.setInitialProperties(item, properties);
    item->setParentItem(contentItem());
    maker.completeCreate();
    QPointer<QQuickItem> content(item);
    auto fit = [this, content] {
        if (content) {
            content->setSize(size());
        }
    };
    // With the item as context object, both connections end when the content is deleted.
    connect(this, &QWindow::widthChanged, item, fit);
    connect(this, &QWindow::heightChanged, item, fit);
    return item;
}
