#pragma once

#include "platform/async/DelayedCall.h"

#include <QPainterPath>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QRect>
#include <QRegion>
#include <QTimer>
#include <QUrl>
#include <QVariantAnimation>
#include <QVariantMap>
#include <functional>
#include <optional>

class Sleeper;

// A small window that floats over every other: frameless, above the rest, on
// every desktop, out of the taskbar and pager, and (unless told otherwise)
// never given the keyboard focus, not even on a click. Where a compositor runs
// it is transparent and the content draws its own shape; without one it is an
// opaque surface cut to the `surface` shape (X Shape bounding region), and
// nothing outside it is painted.
//
// Moves: the app's own ones go through setFrame() (animated or at once); a
// user drag starts with startUserMove() from the content's drag area and is
// reported by userMoved(). X11 reports positions after the fact, so a move is
// the user's only while the drag the user started is the latest thing that
// moved the window; any setFrame() ends it. (Button events say nothing: the
// window manager owns the pointer while it moves the window, and some, like
// openbox, tell the window its new place only when the button is released.)
// The hover area moves along with a user drag.
//
// Hover: the pointer entering or leaving the window, or recheckHover(), starts
// a re-check after enterDelay or leaveDelay of whether the pointer lies in
// hitRect (global; the frame when empty); hoveringChanged() reports a change.
// A zero delay decides at once; the delays run on the window's Sleeper. Main
// thread only.
class FloatingWindow : public QQuickWindow {
    Q_OBJECT
    Q_PROPERTY(bool composited READ composited NOTIFY compositedChanged)
    Q_PROPERTY(bool hovering READ hovering NOTIFY hoveringChanged)
    Q_PROPERTY(bool userDragging READ userDragging NOTIFY userDraggingChanged)

public:
    // Creates `component` from `engine` as the window's content, kept at the
    // window's size, with `properties` set before it completes. Null, with the
    // component's errors in `errors`, when it cannot be made.
    QQuickItem *loadContent(QQmlEngine &engine, const QUrl &component, const QVariantMap &properties,
                            QString *errors = nullptr);
    static constexpr int kAnimationMs = 200;

    explicit FloatingWindow(bool takesFocus = false, QWindow *parent = nullptr);
    ~FloatingWindow() override;

    bool composited() const { return m_composited; }
    bool hovering() const { return m_hovering; }
    bool userDragging() const { return m_userDragging; }
    bool animating() const { return m_animation.state() == QAbstractAnimation::Running; }
    // Where the last setFrame() puts the window.
    QRect targetFrame() const { return m_target; }

    // The visible shape inside the window (window coordinates) and its corner
    // radius; an empty rect: the whole window.
    void setSurface(const QRectF &rect, qreal radius);
    // The visible shape as a path; an empty path: nothing is shown without a compositor.
    void setSurfacePath(const QPainterPath &path);
    // The fill without a compositor (the content is drawn over it).
    void setOpaqueColor(const QColor &color);
    void setHitRect(const QRect &globalRect) { m_hitRect = globalRect; }
    // The part of the window that takes pointer input (window coordinates);
    // clicks elsewhere reach the windows below. Empty: the whole window.
    void setInputRect(const QRect &rect);
    // The same for any region: none gives the whole window, an empty region
    // lets every click through.
    void setInputRegion(const std::optional<QRegion> &region);
    std::optional<QRegion> inputRegion() const { return m_input; }
    void setHoverDelays(int enterMs, int leaveMs);
    // Animations off (the desktop asks for reduced motion, or tests).
    void setReduceMotion(bool reduce) { m_reduceMotion = reduce; }
    // The clock of the hover delays (tests pass a ManualClock).
    void setSleeper(Sleeper &sleeper);
    bool reduceMotion() const { return m_reduceMotion; }

    // Moves and resizes the window: at once while hidden, unchanged, or without
    // motion; else animated over kAnimationMs. Ends a user drag.
    void setFrame(const QRect &frame, bool animate = true);
    // Shows the window without activating it and puts it on every desktop.
    void present();
    void recheckHover();
    // Forgets the hover without reporting it (the window was hidden).
    void resetHover();
    // The pointer position the hover checks read (tests replace it).
    std::function<QPoint()> pointerPosition;

    // The compositing manager of the window's screen, asked on the X server.
    static bool compositorRunning();

public Q_SLOTS:
    // The content's drag area was pressed: let the window manager move the window.
    bool startUserMove();

Q_SIGNALS:
    void compositedChanged();
    void hoveringChanged();
    void userDraggingChanged();
    // The user dragged the window; `center` is the new frame's centre.
    void userMoved(QPointF center);
    // Screens came, went or changed their areas.
    void screensChanged();
    void animationFinished();

protected:
    bool event(QEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void exposeEvent(QExposeEvent *event) override;

private:
    void applyUnmappedHints();
    void applyDesktopHints();
    void applyMask();
    void applyInputShape();
    void setUserDragging(bool dragging);
    void scheduleHoverCheck(bool entering);
    void decideHover();
    void watchScreen(QScreen *screen);

    bool m_takesFocus;
    bool m_composited = false;
    bool m_hovering = false;
    bool m_userDragging = false;
    bool m_reduceMotion = false;
    QRect m_target;
    QRect m_hitRect;
    std::optional<QRegion> m_input;
    std::optional<QPainterPath> m_surface;
    int m_enterDelay = 0;
    int m_leaveDelay = 120;
    QVariantAnimation m_animation;
    DelayedCall m_hoverCheck;
};
