#pragma once

#include "capture/RecordingPanel.h"
#include "recording_ui/RecordingPanelPlacement.h"

#include <QObject>
#include <QPointF>
#include <QPointer>
#include <functional>
#include <memory>

class Defaults;
class FloatingWindow;
class FloatingRecorderViewModel;
class RecordingSession;
class QQmlEngine;
#include <QQuickItem>

// The floating recorder window of the recording session: one window made on
// construction and reused, 410 wide and as high as the view's layout asks
// (the top edge stays put), placed at the stored origin where it fits a
// screen's available area at the current height, else at the top-right of the
// screen under the pointer. A drag by the view's grip stores the new origin
// under "mac.recordingPanel.origin"; the app's own moves and resizes never do.
// The window can take the keyboard focus (the title field). Main thread only.
class RecordingPanelController : public QObject, public RecordingPanel {
    Q_OBJECT
public:
    RecordingPanelController(QQmlEngine &engine, RecordingSession &session, Defaults &defaults,
                             QObject *parent = nullptr);
    ~RecordingPanelController() override;

    // The desktop's screens, primary first.
    static QList<RecordingPanelPlacement::Screen> desktopScreens();
    // Tests replace these.
    std::function<QList<RecordingPanelPlacement::Screen>()> screens = &desktopScreens;
    std::function<QPointF()> pointer;

    bool isVisible() const override;
    void placePanel() override;
    void orderFront() override;
    void orderOut() override;

    FloatingWindow &window() const { return *m_window; }
    QQuickItem *view() const { return m_view; }
    FloatingRecorderViewModel &model() const { return *m_model; }

Q_SIGNALS:
    // The view could not be made (the text of the QML errors).
    void viewFailed(const QString &errors);

private:
    void resize(int height);
    void userMoved();

    Defaults &m_defaults;
    std::unique_ptr<FloatingRecorderViewModel> m_model;
    std::unique_ptr<FloatingWindow> m_window;
    QPointer<QQuickItem> m_view;
};
