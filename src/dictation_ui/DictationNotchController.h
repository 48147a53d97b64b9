#pragma once

#include "platform/async/DelayedCall.h"

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QUuid>
#include <chrono>
#include <memory>
#include <optional>

class FloatingWindow;
class DictationOverlayModel;
class QQmlEngine;
class QQuickItem;
class QScreen;
class Sleeper;

// The notch card at the top centre of a screen. Linux screens have no camera
// housing, so the notch hangs from a virtual housing of kHousing size at the
// top centre; it is shown only while it has something to show. One window,
// made on construction and reused, 44 larger than the shape to the left, right
// and bottom; it draws and takes clicks only inside the shape, and nowhere
// while the notch shows nothing.
//
// Timing (on the given Sleeper): a new prompt with a compact form peeks for
// 800 ms before it expands. Hover: over an idle notch after 400 ms of dwell,
// over a busy one at once; leaving after 120 ms. A growing window takes its
// new frame at once; a shrinking one keeps the union with its old frame and
// settles on the exact one 550 ms later, so the shape can animate inside it.
// hide() lets the notch fade out for 550 ms before the window goes; a show()
// meanwhile keeps it. Main thread only.
class DictationNotchController : public QObject {
    Q_OBJECT
public:
    static constexpr QSize kHousing{180, 32};
    static constexpr int kGlowRoom = 44;
    static constexpr qreal kShoulder = 6;
    static constexpr std::chrono::milliseconds kPeek{800};
    static constexpr std::chrono::milliseconds kSettle{550};
    static constexpr std::chrono::milliseconds kHide{550};
    static constexpr int kIdleHoverMs = 400;
    static constexpr int kLeaveHoverMs = 120;

    DictationNotchController(QQmlEngine &engine, DictationOverlayModel &model, QObject *parent = nullptr);
    DictationNotchController(QQmlEngine &engine, DictationOverlayModel &model, Sleeper &sleeper,
                             QObject *parent = nullptr);
    ~DictationNotchController() override;

    // The housing rectangle on a screen of `screenFrame`.
    static QRect housingFrame(const QRect &screenFrame);
    // The shape's frame for a content size under the housing, and the window around it.
    static QRect shapeFrame(const QRect &housing, QSizeF content);
    static QRect windowFrame(const QRect &shape);

    // Shows the notch on the named screen (the primary one when it is gone).
    void show(const QString &screenName);
    void hide();
    void layout();
    bool isVisible() const;
    bool hidePending() const { return m_hiding.pending(); }
    bool settlePending() const { return m_settle.pending(); }

    FloatingWindow &window() const { return *m_window; }
    QQuickItem *view() const { return m_view; }
    QRect targetFrame() const { return m_target; }

private:
    QScreen *screen() const;
    // The drawn and clickable shape inside a window at `windowGeometry`.
    void fitShape(const QRect &windowGeometry);

    DictationOverlayModel &m_model;
    std::unique_ptr<FloatingWindow> m_window;
    QPointer<QQuickItem> m_view;
    QString m_screenName;
    QRect m_target;
    std::optional<QUuid> m_lastPrompt;
    DelayedCall m_peekEnd;
    DelayedCall m_settle;
    DelayedCall m_hiding;
};
