/*
 * Hosts the pill's QML view in a floating window and keeps its size and place in step with the
 * model. Hover, model and screen changes lead to update(), which measures the content, picks a
 * screen and hands the geometry to the window. The position is kept as a centre, m_anchor, so the
 * pill can change size without drifting. Only a move by the user writes that centre to the
 * defaults.
 */
#include "DictationPillController.h"

#include "dictation_ui/DictationOverlayModel.h"
#include "dictation_ui/DictationOverlaySizing.h"
#include "platform/defaults/Defaults.h"
#include "platform/windows/FloatingWindow.h"

#include <QCursor>
#include <QGuiApplication>
#include <QPalette>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QScreen>
#include <cmath>

DictationPillController::DictationPillController(QQmlEngine &engine, DictationOverlayModel &model,
                                                 Defaults &defaults, QObject *parent)
    : QObject(parent), m_model(model), m_defaults(defaults), m_window(std::make_unique<FloatingWindow>()) {
    pointer = [] {
        return QPointF(QCursor::pos());
    };
    m_anchor = PillPlacement::parseCenter(m_defaults.string(kCenterKey));
    m_window->setTitle(QStringLiteral("Corvane dictation"));
    m_window->setHoverDelays(0, 120);
    m_window->setOpaqueColor(QGuiApplication::palette().color(QPalette::Window));

    QString errors;
    m_view = m_window->loadContent(engine, QUrl(QStringLiteral("qrc:/Corvane/DictationUi/qml/DictationPill.qml")),
                                   {{QStringLiteral("model"), QVariant::fromValue(&m_model)},
                                    {QStringLiteral("floating"), QVariant::fromValue(m_window.get())}},
                                   &errors);
    if (!m_view) {
        qWarning("dictation pill: %s", qPrintable(errors));
        Q_EMIT viewFailed(errors);
    }

    connect(m_window.get(), &FloatingWindow::hoveringChanged, this, [this] {
        // The model comes first because update() reads the hover flag from it: a recording pill
        // goes from 88 to 142 wide.
        m_model.setHovering(m_window->hovering());
        update();
    });
    connect(m_window.get(), &FloatingWindow::userMoved, this, &DictationPillController::userMoved);
    // An animated resize can bring the window under or away from a still pointer, so hover is
    // tested again at its end.
    connect(m_window.get(), &FloatingWindow::animationFinished, m_window.get(), &FloatingWindow::recheckHover);
    connect(m_window.get(), &FloatingWindow::screensChanged, this, [this] {
        // update() ends by presenting the window, so without this test a screen change would bring
        // up a hidden pill.
        if (isVisible()) {
            update();
        }
    });
    // The window's own moves are animated unless the desktop asks for less motion.
    m_window->setReduceMotion(m_model.reduceMotion());
    connect(&m_model, &DictationOverlayModel::changed, this, [this] {
        m_window->setReduceMotion(m_model.reduceMotion());
        if (isVisible()) {
            update();
        }
    });
}

DictationPillController::~DictationPillController() {
    // The view was given pointers to the model and the window, so it goes here, before the members
    // are destroyed.
    delete m_view;
}

QList<PillPlacement::Screen> DictationPillController::desktopScreens() {
    QList<PillPlacement::Screen> out;
    QScreen *primary = QGuiApplication::primaryScreen();
    if (primary) {
        out.append({primary->name(), primary->geometry(), primary->availableGeometry()});
    }
    for (QScreen *screen : QGuiApplication::screens()) {
        // The primary screen already heads the list and must not appear twice.
        if (screen != primary) {
            out.append({screen->name(), screen->geometry(), screen->availableGeometry()});
        }
    }
    return out;
}

bool DictationPillController::isVisible() const {
    return m_window->isVisible();
}

void DictationPillController::update() {
    const DictationOverlayState &state = m_model.state();
    const QSizeF content = DictationOverlaySizing::pillContentSize(state, m_model.hovering());
    const double margin = DictationOverlaySizing::pillMargin(state);
    // Rounded up to whole pixels so the content is not cut, and so toSize() below loses nothing:
    // 113.2 plus a margin of 6 gives 120.
    const QSizeF size(std::ceil(content.width() + margin), std::ceil(content.height() + margin));
    const auto screen =
        PillPlacement::chooseScreen(screens(), m_preferredScreen, m_anchor.value_or(pointer()));
    // With no screen to place on, the window keeps its last geometry.
    if (!screen) {
        m_window->present();
        return;
    }
    const QRectF frame = PillPlacement::frame(*screen, m_anchor, size);
    const QRect target(QPoint(int(std::round(frame.x())), int(std::round(frame.y()))), size.toSize());
    const double padding = m_model.pillPadding();
    // The surface is in the window's own coordinates, inset by the padding, while the hit
    // rectangle and the frame share desktop coordinates.
    m_window->setSurface(QRectF(QPointF(0, 0), size).adjusted(padding, padding, -padding, -padding),
                         m_model.pillRadius());
    m_window->setHitRect(target);
    m_window->setFrame(target);
    // Fixes the first placement, so later updates stay around this centre instead of choosing a
    // screen from the pointer again. It is not saved.
    if (!m_anchor) {
        m_anchor = QRectF(target).center();
    }
    m_window->present();
}

void DictationPillController::hide() {
    m_window->hide();
    m_window->resetHover();
    // Clearing the model's flag lets the next show start at the resting size rather than the wider
    // hover size.
    m_model.setHovering(false);
}

void DictationPillController::userMoved(QPointF center) {
    // A centre stays meaningful whatever the pill's size is when it is next placed.
    m_anchor = center;
    m_defaults.set(kCenterKey, PillPlacement::formatCenter(center));
}
