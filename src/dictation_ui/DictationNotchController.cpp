#include "DictationNotchController.h"

#include "dictation_ui/DictationOverlayModel.h"
#include "dictation_ui/DictationOverlaySizing.h"
#include "dictation_ui/NotchShape.h"
#include "platform/async/Sleeper.h"
#include "platform/windows/FloatingWindow.h"

#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QScreen>
#include <cmath>

DictationNotchController::DictationNotchController(QQmlEngine &engine, DictationOverlayModel &model,
                                                   QObject *parent)
    : DictationNotchController(engine, model, SystemSleeper::shared(), parent) {}

DictationNotchController::DictationNotchController(QQmlEngine &engine, DictationOverlayModel &model,
                                                   Sleeper &sleeper, QObject *parent)
    : QObject(parent), m_model(model), m_window(std::make_unique<FloatingWindow>()), m_peekEnd(sleeper),
      m_settle(sleeper), m_hiding(sleeper) {
    m_window->setTitle(QStringLiteral("Corvane dictation"));
    m_window->setOpaqueColor(Qt::black);
    m_window->setSleeper(sleeper);
    // Nothing is drawn or clickable until the notch has something to show.
    m_window->setSurfacePath(QPainterPath());
    m_window->setInputRegion(QRegion());
    QString errors;
    m_view = m_window->loadContent(engine, QUrl(QStringLiteral("qrc:/Corvane/DictationUi/qml/DictationNotch.qml")),
                                   {{QStringLiteral("model"), QVariant::fromValue(&m_model)},
                                    {QStringLiteral("floating"), QVariant::fromValue(m_window.get())}},
                                   &errors);
    if (!m_view) {
        qWarning("dictation notch: %s", qPrintable(errors));
    }

    connect(m_window.get(), &FloatingWindow::hoveringChanged, this, [this] {
        m_model.setHovering(m_window->hovering());
        layout();
    });
    connect(m_window.get(), &FloatingWindow::screensChanged, this, [this] {
        if (isVisible() && !m_hiding.pending()) {
            layout();
        }
    });
    // The window's own moves are animated unless the desktop asks for less motion.
    m_window->setReduceMotion(m_model.reduceMotion());
    connect(&m_model, &DictationOverlayModel::changed, this, [this] {
        m_window->setReduceMotion(m_model.reduceMotion());
        if (isVisible()) {
            layout();
        }
    });
}

DictationNotchController::~DictationNotchController() {
    delete m_view;
}

QRect DictationNotchController::housingFrame(const QRect &screenFrame) {
    return QRect(screenFrame.x() + (screenFrame.width() - kHousing.width()) / 2, screenFrame.y(), kHousing.width(),
                 kHousing.height());
}

QRect DictationNotchController::shapeFrame(const QRect &housing, QSizeF content) {
    const int width = int(std::ceil(content.width())) + 12;
    const int height = int(std::ceil(content.height()));
    const int left = housing.x() + (housing.width() - width) / 2;
    return QRect(left, housing.y(), width, height);
}

QRect DictationNotchController::windowFrame(const QRect &shape) {
    return shape.adjusted(-kGlowRoom, 0, kGlowRoom, kGlowRoom);
}

QScreen *DictationNotchController::screen() const {
    for (QScreen *candidate : QGuiApplication::screens()) {
        if (candidate->name() == m_screenName) {
            return candidate;
        }
    }
    return QGuiApplication::primaryScreen();
}

void DictationNotchController::show(const QString &screenName) {
    m_hiding.cancel();
    if (screenName != m_screenName) {
        // Another screen: the window leaves the old one rather than sliding over.
        m_screenName = screenName;
        m_window->hide();
    }
    layout();
    m_window->present();
    m_window->recheckHover();
}

void DictationNotchController::hide() {
    m_window->resetHover();
    m_model.setHovering(false);
    if (!isVisible() || m_hiding.pending()) {
        return;
    }
    // The notch fades out while the window stays a little longer.
    m_hiding.start(kHide, [this] {
        m_settle.cancel();
        m_window->hide();
    });
}

bool DictationNotchController::isVisible() const {
    return m_window->isVisible();
}

void DictationNotchController::fitShape(const QRect &windowGeometry) {
    // Only the shape is the notch: the glow room around it, and the whole
    // window while the notch shows nothing, let clicks through to the windows
    // below; without a compositor nothing else is painted either.
    if (!m_model.notchVisible()) {
        m_window->setSurfacePath(QPainterPath());
        m_window->setInputRegion(QRegion());
        return;
    }
    const QRectF local(m_target.translated(-windowGeometry.topLeft()));
    const QPainterPath outline = NotchShape::outline(local, kShoulder, m_model.notchRadius());
    m_window->setSurfacePath(outline);
    m_window->setInputRegion(QRegion(outline.toFillPolygon().toPolygon(), Qt::WindingFill));
}

void DictationNotchController::layout() {
    QScreen *target = screen();
    if (!target) {
        return;
    }
    const DictationOverlayState &state = m_model.state();
    const QRect housing = housingFrame(target->geometry());

    // A new prompt with a compact form peeks first, unless the notch is already open.
    const PillPrompt *prompt = state.notchPrompt();
    const std::optional<QUuid> promptID = prompt ? std::optional<QUuid>(prompt->id) : std::nullopt;
    if (promptID != m_lastPrompt) {
        m_lastPrompt = promptID;
        m_peekEnd.cancel();
        const bool expanded = isVisible() && m_target.height() > housing.height() + 1;
        const bool peek = prompt && prompt->notch->peek && !expanded && !m_model.reduceMotion();
        m_model.setPeeking(peek);
        if (peek) {
            m_peekEnd.start(kPeek, [this] {
                m_model.setPeeking(false);
                layout();
            });
        }
    }

    // Hover opens an idle notch only after a dwell; a busy one at once.
    const bool idle = state.phase == DictationOverlayState::Phase::Idle && !state.hasNotchActivity;
    m_window->setHoverDelays(idle ? kIdleHoverMs : 0, kLeaveHoverMs);

    const QSizeF content = DictationOverlaySizing::notchContentSize(state, m_model.hovering(),
                                                                    m_model.peeking(), housing.size());
    m_target = shapeFrame(housing, content);
    m_model.setNotchShape(content, housing.height());
    m_window->setHitRect(m_target);
    const QRect frame = windowFrame(m_target);
    // The shape animates inside the window: while it shrinks the window keeps
    // the union with its old frame and settles on the exact one afterwards.
    m_settle.cancel();
    QRect applied = frame;
    if (isVisible() && m_window->geometry().intersects(frame)) {
        applied = frame.united(m_window->geometry());
    }
    if (applied != m_window->geometry()) {
        m_window->setFrame(applied, false);
    }
    fitShape(applied);
    if (applied != frame) {
        m_settle.start(kSettle, [this] {
            const QRect exact = windowFrame(m_target);
            m_window->setFrame(exact, false);
            fitShape(exact);
            // A notch on its way out opens no hover.
            if (!m_hiding.pending()) {
                m_window->recheckHover();
            }
        });
    }
}
