#pragma once

#include "capture/MacRecordingPanel.h"
#include "recording_ui/MacRecordingPanelPlacement.h"

#include <QObject>
#include <QPointF>
#include <QPointer>
#include <functional>
#include <memory>

class Defaults;
class FloatingWindow;
class MacFloatingRecorderViewModel;
class MacRecordingSession;
class QQmlEngine;
#include <QQuickItem>

// The floating recorder window of the recording session: one window made on
// construction and reused, 410 wide and as high as the view's layout asks
// (the top edge stays put), placed at the stored origin where it fits a
// screen's available area at the current height, else at the top-right of the
// screen under the pointer. A drag by the view's grip stores the new origin
// under "mac.recordingPanel.origin"; the app's own moves and resizes never do.
// The window can take the keyboard focus (the title field). Main thread only.
class MacRecordingPanelController : public QObject, public MacRecordingPanel {
    Q_OBJECT
public:
    MacRecordingPanelController(QQmlEngine &engine, MacRecordingSession &session, Defaults &defaults,
                                QObject *parent = nullptr);
    ~MacRecordingPanelController() override;

    // The desktop's screens, primary first.
    static QList<MacRecordingPanelPlacement::Screen> desktopScreens();
    // Tests replace these.
    std::function<QList<MacRecordingPanelPlacement::Screen>()> screens = &desktopScreens;
    std::function<QPointF()> pointer;

    bool isVisible() const override;
    void placePanel() override;
    void orderFront() override;
    void orderOut() override;

    FloatingWindow &window() const { return *m_window; }
    QQuickItem *view() const { return m_view; }
    MacFloatingRecorderViewModel &model() const { return *m_model; }

Q_SIGNALS:
    // The view could not be made (the text of the QML errors).
    void viewFailed(const QString &errors);

private:
    void resize(int height);
    void userMoved();

    Defaults &m_defaults;
    std::unique_ptr<MacFloatingRecorderViewModel> m_model;
    std::unique_ptr<FloatingWindow> m_window;
    QPointer<QQuickItem> m_view;
};
