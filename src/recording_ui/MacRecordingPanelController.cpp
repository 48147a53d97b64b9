/*
 * Owns the floating recorder window, its view model and the QML view shown in it. The constructor
 * builds all three at a provisional position; placePanel then works out the real one from the
 * screens, the pointer and the stored origin. Height changes in the model go through resize, which
 * keeps window, surface and view at one size. A move by the user writes the origin that placePanel
 * later reads.
 */
#include "recording_ui/MacRecordingPanelController.h"

#include "platform/defaults/Defaults.h"
#include "platform/windows/FloatingWindow.h"
#include "recording_ui/MacFloatingRecorderViewModel.h"

#include <QCursor>
#include <QGuiApplication>
#include <QPalette>
#include <QQuickItem>
#include <QScreen>
#include <cmath>

MacRecordingPanelController::MacRecordingPanelController(QQmlEngine &engine, MacRecordingSession &session,
                                                         Defaults &defaults, QObject *parent)
    : QObject(parent), m_defaults(defaults), m_model(std::make_unique<MacFloatingRecorderViewModel>(session)),
      m_window(std::make_unique<FloatingWindow>(true)) {
    // The default pointer source is set here as a plain function member, so it can be replaced
    // before placePanel asks for it.
    pointer = [] {
        return QPointF(QCursor::pos());
    };
    m_window->setTitle(QStringLiteral("Corvane recorder"));
    m_window->setOpaqueColor(QGuiApplication::palette().color(QPalette::Window));
    const QSize size(MacRecordingPanelPlacement::kWidth, m_model->panelHeight());
    m_window->setSurface(QRectF(QPointF(0, 0), size), 24);
    m_window->setFrame(QRect(QPoint(0, 0), size), false);

    QString errors;
    // The view receives raw pointers to the model and the window, both owned by this controller,
    // so it must not outlive them.
    m_view = m_window->loadContent(engine,
                                   QUrl(QStringLiteral("qrc:/Corvane/RecordingUi/qml/FloatingRecorder.qml")),
                                   {{QStringLiteral("model"), QVariant::fromValue(m_model.get())},
                                    {QStringLiteral("floating"), QVariant::fromValue(m_window.get())}},
                                   &errors);
    // A failed load is not fatal: m_view stays null, and resize checks for that.
    if (!m_view) {
        qWarning("floating recorder: %s", qPrintable(errors));
        Q_EMIT viewFailed(errors);
    } else {
        // The view takes the layout's size at once, not only once the window
        // manager has confirmed the window's new size.
        m_view->setSize(size);
    }
    connect(m_model.get(), &MacFloatingRecorderViewModel::panelHeightChanged, this,
            &MacRecordingPanelController::resize);
    connect(m_window.get(), &FloatingWindow::userMoved, this, &MacRecordingPanelController::userMoved);
}

MacRecordingPanelController::~MacRecordingPanelController() {
    // The view goes first, while the model and window it refers to still exist; the members are
    // destroyed only after this body.
    delete m_view;
}

QList<MacRecordingPanelPlacement::Screen> MacRecordingPanelController::desktopScreens() {
    QList<MacRecordingPanelPlacement::Screen> out;
    QScreen *primary = QGuiApplication::primaryScreen();
    if (primary) {
        out.append({primary->geometry(), primary->availableGeometry()});
    }
    for (QScreen *screen : QGuiApplication::screens()) {
        // The primary screen is already in the list, so it is skipped here. With no primary
        // screen, the loop lists whatever screens there are.
        if (screen != primary) {
            out.append({screen->geometry(), screen->availableGeometry()});
        }
    }
    return out;
}

bool MacRecordingPanelController::isVisible() const {
    return m_window->isVisible();
}

void MacRecordingPanelController::placePanel() {
    const QSize size(MacRecordingPanelPlacement::kWidth, m_model->panelHeight());
    const auto origin = MacRecordingPanelPlacement::origin(
        screens(), pointer(),
        MacRecordingPanelPlacement::parseOrigin(m_defaults.string(MacRecordingPanelPlacement::kOriginKey)),
        QSizeF(size));
    // Without an origin the window keeps its present frame.
    if (!origin) {
        return;
    }
    // Rounds to the nearest pixel where a plain cast would cut towards zero: 100.6 becomes 101,
    // not 100.
    m_window->setFrame(QRect(QPoint(int(std::round(origin->x())), int(std::round(origin->y()))), size),
                       false);
}

void MacRecordingPanelController::orderFront() {
    m_window->present();
}

void MacRecordingPanelController::orderOut() {
    m_window->hide();
}

void MacRecordingPanelController::resize(int height) {
    // While the window is animating or hidden, its geometry may not be the frame it is meant to
    // have, so the new height is applied to the target frame. Otherwise the actual geometry
    // counts, which includes a move by the user.
    const QRect current =
        m_window->animating() || !m_window->isVisible() ? m_window->targetFrame() : m_window->geometry();
    const QRectF frame = MacRecordingPanelPlacement::resized(QRectF(current), height);
    m_window->setSurface(QRectF(QPointF(0, 0), frame.size()), 24);
    m_window->setFrame(frame.toRect(), false);
    if (m_view) {
        m_view->setSize(frame.size());
    }
}

void MacRecordingPanelController::userMoved() {
    // The text written here must stay readable by parseOrigin, which placePanel uses on the same
    // key.
    m_defaults.set(MacRecordingPanelPlacement::kOriginKey,
                   MacRecordingPanelPlacement::formatOrigin(QPointF(m_window->position())));
}
