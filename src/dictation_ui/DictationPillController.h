#pragma once

#include "dictation_ui/PillPlacement.h"

#include <QObject>
#include <QPointF>
#include <QPointer>
#include <functional>
#include <memory>
#include <optional>

class Defaults;
class FloatingWindow;
class DictationOverlayModel;
class QQmlEngine;
class QQuickItem;

// The floating pill: one window made on construction and reused, sized from
// the pill's size rule for the model's state and hover, placed on the screen
// the session chose (else the one under the remembered centre or the
// pointer), and animated between sizes around the same centre. A user drag
// moves the centre and stores it under "mac.dictation.pillCenter"; the app's
// own moves never do. Main thread only.
class DictationPillController : public QObject {
    Q_OBJECT
public:
    static inline const QString kCenterKey = QStringLiteral("mac.dictation.pillCenter");

    DictationPillController(QQmlEngine &engine, DictationOverlayModel &model, Defaults &defaults,
                            QObject *parent = nullptr);
    ~DictationPillController() override;

    // The desktop's screens, primary first.
    static QList<PillPlacement::Screen> desktopScreens();
    // Tests replace these.
    std::function<QList<PillPlacement::Screen>()> screens = &desktopScreens;
    std::function<QPointF()> pointer;

    void setPreferredScreen(const QString &name) { m_preferredScreen = name; }
    // Recomputes size and place and shows the pill.
    void update();
    // Hides at once and forgets the hover (without resizing).
    void hide();
    bool isVisible() const;

    FloatingWindow &window() const { return *m_window; }
    QQuickItem *view() const { return m_view; }
    std::optional<QPointF> anchor() const { return m_anchor; }

Q_SIGNALS:
    // The view could not be made (the text of the QML errors).
    void viewFailed(const QString &errors);

private:
    void userMoved(QPointF center);

    DictationOverlayModel &m_model;
    Defaults &m_defaults;
    std::unique_ptr<FloatingWindow> m_window;
    QPointer<QQuickItem> m_view;
    std::optional<QPointF> m_anchor;
    QString m_preferredScreen;
};
