/*
 * Owns the recorder's window, its view model and the QML view, and carries out the session's
 * place, show and hide requests. The constructor builds all three and connects two signals: a new
 * layout height resizes the window, and a user's move stores its position. Placement arithmetic is
 * left to RecordingPanelPlacement; this class supplies the screens, the pointer and the stored
 * text, and applies the result. placePanel() does not show the window, so orderFront() is a
 * separate step.
 */
#include "recording_ui/RecordingPanelController.h"

#include "platform/defaults/Defaults.h"
#include "platform/windows/FloatingWindow.h"
#include "recording_ui/FloatingRecorderViewModel.h"

#include <QCursor>
#include <QGuiApplication>
#include <QPalette>
#include <QQuickItem>
#include <QScreen>
#include <cmath>

RecordingPanelController::RecordingPanelController(QQmlEngine &engine, RecordingSession &session,
                                                   Defaults &defaults, QObject *parent)
    : QObject(parent), m_defaults(defaults), m_model(std::make_unique<FloatingRecorderViewModel>(session)),
      m_window(std::make_unique<FloatingWindow>(true)) {
    pointer = [] {
        return QPointF(QCursor::pos());
    };
    m_window->setTitle(QStringLiteral("Corvane recorder"));
    m_window->setOpaqueColor(QGuiApplication::palette().color(QPalette::Window));
    const QSize size(RecordingPanelPlacement::kWidth, m_model->panelHeight());
    m_window->setSurface(QRectF(QPointF(0, 0), size), 24);
    m_window->setFrame(QRect(QPoint(0, 0), size), false);

    QString errors;
    // The view receives plain pointers to the model and the window, so it must be gone before
    // either of them.
    m_view = m_window->loadContent(engine,
                                   QUrl(QStringLiteral("qrc:/Corvane/RecordingUi/qml/FloatingRecorder.qml")),
                                   {{QStringLiteral("model"), QVariant::fromValue(m_model.get())},
                                    {QStringLiteral("floating"), QVariant::fromValue(m_window.get())}},
                                   &errors);
    if (!m_view) {
        qWarning("floating recorder: %s", qPrintable(errors));
        Q_EMIT viewFailed(errors);
    } else {
        // The view takes the layout's size at once, not only once the window
        // manager has confirmed the window's new size.
        m_view->setSize(size);
    }
    connect(m_model.get(), &FloatingRecorderViewModel::panelHeightChanged, this,
            &RecordingPanelController::resize);
    connect(m_window.get(), &FloatingWindow::userMoved, this, &RecordingPanelController::userMoved);
}

RecordingPanelController::~RecordingPanelController() {
    // Deleted by hand ahead of the members, while the model and window it refers to still exist.
    // The QPointer does not own the view; if it is already gone, the pointer is null and the
    // delete does nothing.
    delete m_view;
}

QList<RecordingPanelPlacement::Screen> RecordingPanelController::desktopScreens() {
    QList<RecordingPanelPlacement::Screen> out;
    // The primary screen goes first because the placement falls back to the first entry. With
    // screens A, B and C and B primary, the list is B, A, C.
    QScreen *primary = QGuiApplication::primaryScreen();
    if (primary) {
        out.append({primary->geometry(), primary->availableGeometry()});
    }
    for (QScreen *screen : QGuiApplication::screens()) {
        if (screen != primary) {
            out.append({screen->geometry(), screen->availableGeometry()});
        }
    }
    return out;
}

bool RecordingPanelController::isVisible() const {
    return m_window->isVisible();
}

void RecordingPanelController::placePanel() {
    const QSize size(RecordingPanelPlacement::kWidth, m_model->panelHeight());
    const auto origin = RecordingPanelPlacement::origin(
        screens(), pointer(),
        RecordingPanelPlacement::parseOrigin(m_defaults.string(RecordingPanelPlacement::kOriginKey)),
        QSizeF(size));
    if (!origin) {
        return;
    }
    // The frame takes whole coordinates, so a stored 100.6 becomes 101 rather than being cut to
    // 100.
    m_window->setFrame(QRect(QPoint(int(std::round(origin->x())), int(std::round(origin->y()))), size),
                       false);
}

void RecordingPanelController::orderFront() {
    m_window->present();
}

void RecordingPanelController::orderOut() {
    m_window->hide();
}

void RecordingPanelController::resize(int height) {
    // During an animation the geometry is an in-between value, and for a hidden window it may not
    // be the requested one. Starting from the target frame keeps the intended corner.
    const QRect current =
        m_window->animating() || !m_window->isVisible() ? m_window->targetFrame() : m_window->geometry();
    const QRectF frame = RecordingPanelPlacement::resized(QRectF(current), height);
    m_window->setSurface(QRectF(QPointF(0, 0), frame.size()), 24);
    m_window->setFrame(frame.toRect(), false);
    // The view is null when its QML failed to load; the window is still resized.
    if (m_view) {
        m_view->setSize(frame.size());
    }
}

void RecordingPanelController::userMoved() {
    // Stores the same top-left corner that placePanel() later reads back.
    m_defaults.set(RecordingPanelPlacement::kOriginKey,
                   RecordingPanelPlacement::formatOrigin(QPointF(m_window->position())));
}
