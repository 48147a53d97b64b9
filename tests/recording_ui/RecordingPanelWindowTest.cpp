#include "RecordingUiFixture.h"

#include "capture/RecordingSession.h"
#include "platform/ui/FakeColorSchemeSource.h"
#include "platform/ui/Theme.h"
#include "platform/ui/UiKit.h"
#include "platform/windows/FloatingWindow.h"
#include "recording_ui/FloatingRecorderViewModel.h"
#include "recording_ui/RecordingPanelController.h"

#include <QGuiApplication>
#include <QProcess>
#include <QQmlEngine>
#include <QQuickItem>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QtQml/qqmlextensionplugin.h>
#include <gtest/gtest.h>

Q_IMPORT_QML_PLUGIN(Corvane_UiPlugin)
Q_IMPORT_QML_PLUGIN(Corvane_RecordingUiPlugin)

using namespace recording_ui_test;
using namespace std::chrono_literals;

namespace {

bool xdotool(const QStringList &arguments) {
    return QProcess::execute(QStringLiteral("xdotool"), arguments) == 0;
}

// The floating recorder's real window on the private X server of
// with-xvfb.sh, under openbox, over the session doubles.
class RecordingPanelFloatingWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (QGuiApplication::platformName() != QLatin1String("xcb")) {
            GTEST_SKIP() << "needs the X11 platform: "
                         << qEnvironmentVariable("CORVANE_X11_UNAVAILABLE", QStringLiteral("not on X11"))
                                .toStdString();
        }
        if (qEnvironmentVariable("CORVANE_TEST_WM") != QLatin1String("openbox") ||
            QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty()) {
            GTEST_SKIP() << "openbox and xdotool are needed (scripts/deps)";
        }
        Theme::setShared(&theme);
        UiKit::prepare(engine);
        fixture.session->makePanel = [this](RecordingSession &session) {
            auto made = std::make_unique<RecordingPanelController>(engine, session, fixture.defaults);
            made->window().setReduceMotion(true);
            controller = made.get();
            return made;
        };
    }
    void TearDown() override { Theme::setShared(nullptr); }

    QRect frame() const { return controller->window().geometry(); }
    // The window asked for `expected` and the X server has made it so: the
    // window reports a requested frame at once, its contents follow once the
    // window manager has carried the request out.
    bool shownAt(const QRect &expected) const {
        return frame() == expected && controller->view()->size() == QSizeF(expected.size());
    }
    std::optional<QString> stored() const {
        return fixture.defaults.string(RecordingPanelPlacement::kOriginKey);
    }

    MemoryDefaults themeDefaults;
    FakeColorSchemeSource desktop{DesktopColorScheme::PreferLight};
    Theme theme{&themeDefaults, &desktop, [] {
                    return false;
                }};
    QQmlEngine engine;
    CaptureFixture fixture;
    RecordingPanelController *controller = nullptr;
};

} // namespace

TEST_F(RecordingPanelFloatingWindowTest, AppearsAtTheStoredOriginAndResizesDownFromItsTopEdge) {
    fixture.defaults.set(RecordingPanelPlacement::kOriginKey, QStringLiteral("{300, 200}"));
    fixture.enter(Phase::Recording);
    fixture.session->showPanel();
    ASSERT_NE(controller, nullptr);
    ASSERT_NE(controller->view(), nullptr);
    ASSERT_TRUE(waitUntil([&] { return controller->window().isExposed(); }, 30s));
    ASSERT_TRUE(waitUntil([&] { return shownAt(QRect(300, 200, 410, 118)); }, 30s))
        << frame().x() << "," << frame().y();

    // A user's drag by the grip moves the window and stores its new origin.
    // It comes before any resize: a window manager that lags may still send
    // the window an earlier size after the last one, which lays the recorder
    // out at that size for a moment, and a press then misses the grip.
    QSignalSpy drawn(&controller->window(), &QQuickWindow::frameSwapped);
    controller->window().update();
    ASSERT_TRUE(waitUntil([&] { return drawn.count() > 0; }, 30s));
    QQuickItem *grip = controller->view()->findChild<QQuickItem *>(QStringLiteral("floatingGrip"));
    ASSERT_NE(grip, nullptr);
    const QPoint start = grip->mapToGlobal(QPointF(grip->width() / 2, grip->height() / 2)).toPoint();
    ASSERT_TRUE(
        xdotool({"mousemove", QString::number(start.x()), QString::number(start.y()), "mousedown", "1"}));
    ASSERT_TRUE(waitUntil([&] { return controller->window().userDragging(); }, 30s));
    for (int step = 1; step <= 5; ++step) {
        xdotool(
            {"mousemove", QString::number(start.x() + 20 * step), QString::number(start.y() + 10 * step)});
    }
    ASSERT_TRUE(xdotool({"mouseup", "1"}));
    ASSERT_TRUE(waitUntil([&] { return stored() != QStringLiteral("{300, 200}"); }, 30s));
    const auto origin = RecordingPanelPlacement::parseOrigin(stored());
    ASSERT_TRUE(origin.has_value());
    EXPECT_EQ(origin->toPoint(), frame().topLeft());
    EXPECT_GT(origin->x(), 300);

    // Expanding and collapsing keep the top edge; the app's own resizes store nothing.
    const QPoint moved = frame().topLeft();
    const std::optional<QString> dragged = stored();
    controller->model().toggleExpanded();
    ASSERT_TRUE(waitUntil([&] { return shownAt(QRect(moved, QSize(410, 270))); }, 30s))
        << frame().height() << " " << controller->view()->height();
    controller->model().toggleExpanded();
    ASSERT_TRUE(waitUntil([&] { return shownAt(QRect(moved, QSize(410, 118))); }, 30s))
        << frame().height() << " " << controller->view()->height();
    QGuiApplication::processEvents();
    EXPECT_EQ(stored(), dragged);

    // Hidden and shown again, it comes back where the user left it.
    fixture.session->discard();
    ASSERT_FALSE(controller->isVisible());
    fixture.enter(Phase::Recording);
    fixture.session->showPanel();
    ASSERT_TRUE(
        waitUntil([&] { return controller->window().isExposed() && frame().topLeft() == moved; }, 30s));
}

TEST_F(RecordingPanelFloatingWindowTest, WithoutAFittingStoredOriginItGoesTopRight) {
    fixture.defaults.set(RecordingPanelPlacement::kOriginKey, QStringLiteral("{5000, 5000}"));
    fixture.enter(Phase::Review); // review: the expanded height
    fixture.session->showPanel();
    ASSERT_NE(controller, nullptr);
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    const QRect expected(area.right() + 1 - 410 - 24, area.top() + 24, 410, 270);
    ASSERT_TRUE(waitUntil([&] { return controller->window().isExposed() && frame() == expected; }, 30s))
        << frame().x() << "," << frame().y() << " " << frame().width() << "x" << frame().height();
    EXPECT_EQ(stored(), QStringLiteral("{5000, 5000}"));
}
