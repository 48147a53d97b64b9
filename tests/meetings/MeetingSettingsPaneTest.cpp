/*
 * Tests the meeting detection settings, first through their model alone and then through the QML
 * view with real mouse clicks. The fixture builds a recording session, a detection model on top of
 * it and the pane's model on top of that, with test doubles for the system around them. Changes
 * made through the pane are checked in the detection model and, in the first test, also in the
 * stored defaults. The view test saves light and dark pictures before it clicks its way through
 * the rows.
 */
#include "PromptHostDouble.h"
#include "QmlHarness.h"
#include "RecorderFixture.h"

#include "capture/RecordingSession.h"
#include "meetings/MeetingDetection.h"
#include "meetings/MeetingDetectionSettingsModel.h"
#include "platform/audio/MemoryMicrophoneUseSource.h"
#include "platform/ui/FakeColorSchemeSource.h"
#include "platform/ui/Theme.h"
#include "platform/ui/UiKit.h"

#include <QCoreApplication>
#include <QQuickItem>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>
#include <gtest/gtest.h>

Q_IMPORT_QML_PLUGIN(Corvane_SettingsPlugin)

using namespace recorder_test;
using namespace std::chrono_literals;

namespace {

// Reports no running application and no access to window titles. The pane's browser hint does not
// depend on it, since the fixture answers that question with its own flag.
class NoApplications : public RunningApplications {
public:
    bool isApplicationRunning(const QString &) override { return false; }
    // nullopt says that the titles could not be read, which differs from an empty list of a
    // browser without windows.
    std::optional<QStringList> browserWindowTitles(const QString &) override { return std::nullopt; }
    bool isTrusted() override { return false; }
};

const MeetingApp zoom{QStringLiteral("us.zoom.xos"), QStringLiteral("Zoom"), std::nullopt};
const MeetingApp meet{QStringLiteral("com.google.Chrome"), QStringLiteral("Google Meet"),
                      QStringLiteral("Chrome")};

// The pane's model over a real detection model (whose settings live in the
// fixture's defaults), with a switch for whether browser windows can be read.
struct MeetingSettingsPane : RecorderFixture, ::testing::Test {
    // The theme reads its own themeDefaults, so switching the appearance never touches the
    // defaults in which detection keeps its settings.
    MeetingSettingsPane() : theme(&themeDefaults, &desktop, [] { return false; }) {
        Theme::setShared(&theme);
        session = makeSession();
        MeetingDetection::Dependencies d;
        // The dependencies are plain pointers, so everything named here must outlive detection.
        // The clock, defaults and analytics come from the RecorderFixture base, which is destroyed
        // after the members.
        d.recording = session.get();
        d.promptHost = &host;
        d.defaults = &defaults;
        d.microphoneUse = &source;
        d.applications = &applications;
        // One object serves as both clock and sleeper, so a single advance() moves both.
        d.clock = &clock;
        d.sleeper = &clock;
        d.analytics = &analytics;
        detection = std::make_unique<MeetingDetection>(d);
        MeetingDetectionSettingsModel::Dependencies deps;
        // The flag is read at each call, not copied at setup, so a test can change the answer and
        // have the pane ask again with checkAgain().
        deps.browserTitlesReadable = [this] {
            ++trustQueries;
            return titlesReadable;
        };
        // A fixed locale keeps the time format in the snooze text the same on every machine.
        deps.locale = QLocale(QLocale::English, QLocale::UnitedStates);
        pane = std::make_unique<MeetingDetectionSettingsModel>(*detection, deps);
    }
    ~MeetingSettingsPane() override {
        // Tears down from the top: the view uses the pane, the pane holds a reference to
        // detection, and detection points at the session. The shared theme is cleared once no QML
        // is left.
        harness.reset();
        pane.reset();
        detection.reset();
        session.reset();
        Theme::setShared(nullptr);
    }
    QStringList ignoredTitles() const {
        QStringList titles;
        for (const QVariant &row : pane->ignoredRows()) {
            titles << row.toMap().value(QStringLiteral("title")).toString();
        }
        return titles;
    }

    MemoryMicrophoneUseSource source;
    NoApplications applications;
    PromptHostDouble host;
    std::unique_ptr<RecordingSession> session;
    std::unique_ptr<MeetingDetection> detection;
    bool titlesReadable = false;
    int trustQueries = 0;
    std::unique_ptr<MeetingDetectionSettingsModel> pane;
    MemoryDefaults themeDefaults;
    FakeColorSchemeSource desktop;
    Theme theme;
    std::unique_ptr<QmlHarness> harness;
};

} // namespace

TEST_F(MeetingSettingsPane, RowsFollowTheSwitchTheSnoozeTheIgnoredAppsAndTheBrowserCheck) {
    // Done once, before the loop. The first case switches detection off and hides these rows, and
    // the second shows them again, so switching off must not erase the snooze or the ignored apps.
    detection->snooze();
    detection->ignore(zoom);
    detection->ignore(meet);
    struct Case {
        bool enabled;
        bool readable;
        bool hint;
        bool snooze;
        QStringList ignored;
    };
    // The hint needs detection on and titles unreadable, so it shows only in the middle case.
    // Meetings in a browser are listed under the browser: meet appears as Chrome.
    const Case cases[] = {
        {false, false, false, false, {}},
        {true, false, true, true, {"Not detected in Zoom", "Not detected in Chrome"}},
        {true, true, false, true, {"Not detected in Zoom", "Not detected in Chrome"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.enabled);
        titlesReadable = c.readable;
        pane->setEnabled(c.enabled);
        pane->checkAgain();
        EXPECT_EQ(detection->enabled(), c.enabled);
        EXPECT_EQ(defaults.value(MeetingDetection::enabledKey).toBool(), c.enabled);
        EXPECT_EQ(pane->browserHintVisible(), c.hint);
        EXPECT_EQ(pane->snoozeVisible(), c.snooze);
        EXPECT_EQ(ignoredTitles(), c.ignored);
    }
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    // The end is converted to local time and formatted here as well, so the expected text holds in
    // whatever time zone the test runs.
    EXPECT_EQ(pane->snoozeText(), QStringLiteral("Snoozed until ") +
                                      english.toString(detection->snoozedUntil()->toLocalTime().time(),
                                                       QLocale::ShortFormat));

    // A snooze whose end has passed still shows until Resume.
    clock.advance(std::chrono::seconds(MeetingDetection::snoozeSeconds + 60));
    // The clock now stands a minute past the end of the snooze, so the row depends on a stored
    // end, not on whether that end is still ahead.
    EXPECT_TRUE(pane->snoozeVisible());
    pane->resume();
    EXPECT_FALSE(pane->snoozeVisible());
    EXPECT_FALSE(detection->snoozedUntil().has_value());
    // Resume must remove the stored key itself, not leave an old or empty value behind.
    EXPECT_FALSE(defaults.contains(MeetingDetection::snoozedUntilKey));

    pane->detectAgain(zoom.key);
    EXPECT_EQ(ignoredTitles(), QStringList{QStringLiteral("Not detected in Chrome")});
}

TEST_F(MeetingSettingsPane, TheViewDrivesTheModelAndIsPictured) {
    harness = std::make_unique<QmlHarness>();
    UiKit::prepare(harness->engine());
    QStringList warnings;
    harness->collectWarnings(warnings);
    detection->snooze();
    detection->ignore(zoom);
    detection->ignore(meet);
    const QByteArray qml = "import QtQuick\nimport QtQuick.Layouts\nimport Corvane.Ui\nimport Corvane.Meetings\n"
                           "Rectangle { id: host; required property var pane; color: Theme.colors.background\n"
                           "  ColumnLayout { x: 24; y: 20; width: host.width - 48\n"
                           "    MeetingDetectionSettings { model: host.pane } } }";
    // The pane is passed as a QObject pointer because the QML side takes it as a var. It is a
    // required property, so it has to be there at creation.
    ASSERT_TRUE(harness->loadData(qml, {{QStringLiteral("pane"), QVariant::fromValue<QObject *>(pane.get())}},
                                  QSize(600, 360)))
        << harness->errors().join(QLatin1Char('\n')).toStdString();
    for (const bool dark : {false, true}) {
        themeDefaults.set(Theme::appearanceKey, dark ? QStringLiteral("dark") : QStringLiteral("light"));
        // Writing the default is followed by refresh() so the theme takes up the new appearance.
        // The same window is used for both pictures, without a reload.
        theme.refresh();
        const QString suffix = dark ? QStringLiteral("dark") : QStringLiteral("light");
        EXPECT_FALSE(harness->grab(QStringLiteral("meetings/meeting-detection-snoozed-ignored-") + suffix).isEmpty());
    }
    QQuickItem *resume = harness->findVisual(QStringLiteral("meetingResume"));
    ASSERT_TRUE(resume);
    // mouseClick() expects window coordinates, so the centre of the button is mapped from the item
    // to the scene.
    QTest::mouseClick(harness->window(), Qt::LeftButton, {}, resume->mapToScene(resume->boundingRect().center()).toPoint());
    EXPECT_FALSE(detection->snoozedUntil().has_value());
    // Lets the view catch up with the resumed state before the next button is looked up, as its
    // position is used for the click.
    QCoreApplication::processEvents();
    QQuickItem *detectAgain = harness->findVisual(QStringLiteral("meetingDetectAgain0"));
    ASSERT_TRUE(detectAgain);
    QTest::mouseClick(harness->window(), Qt::LeftButton, {},
                      detectAgain->mapToScene(detectAgain->boundingRect().center()).toPoint());
    // Two apps were ignored and the click took one off the list.
    EXPECT_EQ(detection->ignoredApps().size(), 1);
    QQuickItem *toggle = harness->findVisual(QStringLiteral("meetingDetectionSwitch"));
    ASSERT_TRUE(toggle);
    QTest::mouseClick(harness->window(), Qt::LeftButton, {}, toggle->mapToScene(toggle->boundingRect().center()).toPoint());
    EXPECT_FALSE(detection->enabled());
    QCoreApplication::processEvents();
    // One app is still ignored at this point, so its row is missing because detection is off, not
    // because the list is empty.
    EXPECT_FALSE(harness->findVisual(QStringLiteral("meetingIgnored0")));
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join(QLatin1Char('\n')).toStdString();
}
