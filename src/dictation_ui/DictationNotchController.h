#pragma once

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QTimer>
#include <QUuid>
#include <memory>
#include <optional>

class FloatingWindow;
class DictationOverlayModel;
class QQmlEngine;
class QQuickItem;
class QScreen;

// The notch card at the top centre of a screen. Linux screens have no camera
// housing, so the notch hangs from a virtual housing of kHousing size at the
// top centre. One window, made on construction and reused, 44 larger than the
// shape to the left, right and bottom. A new prompt with a compact form peeks
// for 800 ms before it expands. Hover: over an idle notch after 400 ms of
// dwell, over a busy one at once; leaving after 120 ms. Main thread only.
class DictationNotchController : public QObject {
    Q_OBJECT
public:
    static constexpr QSize kHousing{180, 32};
    static constexpr int kGlowRoom = 44;
    static constexpr int kPeekMs = 800;
    static constexpr int kSettleMs = 550;

    DictationNotchController(QQmlEngine &engine, DictationOverlayModel &model, QObject *parent = nullptr);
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

    FloatingWindow &window() const { return *m_window; }
    QQuickItem *view() const { return m_view; }
    QRect targetFrame() const { return m_target; }

private:
    QScreen *screen() const;
    // The visible and clickable shape inside a window at `windowGeometry`.
    void fitShape(const QRect &windowGeometry);

    DictationOverlayModel &m_model;
    std::unique_ptr<FloatingWindow> m_window;
    QPointer<QQuickItem> m_view;
    QString m_screenName;
    QRect m_target;
    std::optional<QUuid> m_lastPrompt;
    QTimer m_peekEnd;
    QTimer m_settle;
};
