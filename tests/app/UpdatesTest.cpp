/*
 * Checks when the app may look for a new version and when it may install one, with a fake update
 * driver and a fake app model. Whether the app is busy comes from the observed model, whose
 * announcements are evaluated later from the event loop, or directly from setBusy(). A background
 * check refused while busy is made up for once the app is idle, and a ready version turns the menu
 * item from checking to installing.
 */
#include "ShellFakes.h"

#include "app/Updates.h"

#include "RunSync.h"

#include <gtest/gtest.h>

namespace {

class UpdatesTest : public ::testing::Test {
protected:
    // The updater came up: as the update component reports it.
    void connectDriver() {
        updates.setDriver(&driver);
        updates.setAvailable();
        updates.setCanCheckForUpdates(true);
        updates.refreshAutomaticDownloads();
    }
    // Lets the queued busy evaluation run.
    void settle() {
        // The condition is never true, so this simply runs the event loop for the full 20 ms.
        waitUntil([] { return false; }, std::chrono::milliseconds(20));
    }

    FakeUpdateDriver driver;
    Updates updates;
    FakeAppModel model;
};

TEST_F(UpdatesTest, WithoutAnUpdaterNothingIsAvailableAndNothingHappens) {
    EXPECT_FALSE(updates.isAvailable());
    EXPECT_FALSE(updates.menuEnabled());
    EXPECT_FALSE(updates.canCheck());
    EXPECT_EQ(updates.menuTitle(), QStringLiteral("Check for Updates…"));
    updates.checkOrInstall();
    updates.setAutomaticDownloads(true);
    EXPECT_FALSE(updates.automaticallyDownloadsUpdates());
    // A driver without its controller counts as none.
    driver.controller = false;
    updates.setDriver(&driver);
    updates.checkOrInstall();
    updates.setAutomaticDownloads(true);
    EXPECT_EQ(driver.userChecks, 0);
    EXPECT_FALSE(driver.automatic);
}

TEST_F(UpdatesTest, AutomaticChecksWaitForTheRecordingOrDictationAndRunOnceAfterwards) {
    connectDriver();
    updates.observe(&model);
    EXPECT_FALSE(updates.isBusy());

    struct Step {
        const char *name;
        bool recordingBusy;
        bool dictationBusy;
        bool pendingDictation;
        bool busy;
    };
    const QList<Step> busySteps{
        {"recording", true, false, false, true},
        {"dictation", false, true, false, true},
        {"a failed dictation keeps its file", false, false, true, true},
    };
    // The app goes from one busy state straight to the next without being idle in between, so the
    // skipped check stays remembered and none may run during the loop.
    for (const Step &step : busySteps) {
        SCOPED_TRACE(step.name);
        model.recording.busy = step.recordingBusy;
        model.dictation.busy = step.dictationBusy;
        model.dictation.pendingRecording = step.pendingDictation;
        model.announce();
        settle();
        EXPECT_EQ(updates.isBusy(), step.busy);
        // The user's own check runs; a background one is refused and remembered.
        EXPECT_TRUE(updates.mayCheck(0));
        EXPECT_FALSE(updates.mayCheck(1));
        EXPECT_TRUE(updates.skippedCheck());
        EXPECT_EQ(driver.backgroundChecks, 0);
    }
    // The last step had already cleared the other two flags, so this was the only reason left to
    // be busy. Three refused checks lead to one background check, not three.
    model.dictation.pendingRecording = false;
    model.announce();
    settle();
    EXPECT_FALSE(updates.isBusy());
    EXPECT_EQ(driver.backgroundChecks, 1);
    EXPECT_FALSE(updates.skippedCheck());

    // Idle again with nothing skipped: no further check; idle checks are allowed.
    model.recording.busy = true;
    model.announce();
    settle();
    model.recording.busy = false;
    model.announce();
    settle();
    EXPECT_EQ(driver.backgroundChecks, 1);
    EXPECT_TRUE(updates.mayCheck(1));
}

TEST_F(UpdatesTest, AReadyUpdateInstallsOnlyWhenTheAppIsIdle) {
    connectDriver();
    int installs = 0;
    updates.checkOrInstall();
    EXPECT_EQ(driver.userChecks, 1);

    updates.setReadyUpdate(QStringLiteral("2.4.0"), [&] { ++installs; });
    EXPECT_EQ(updates.menuTitle(), QStringLiteral("Restart to Update"));
    EXPECT_EQ(updates.readyText(), QStringLiteral("Version 2.4.0 is ready to install."));
    EXPECT_TRUE(updates.showsReadyRow());

    updates.setBusy(true);
    EXPECT_FALSE(updates.menuEnabled());
    EXPECT_FALSE(updates.canInstall());
    EXPECT_TRUE(updates.showsWaitCaption());
    // While busy, each of the three ways to install is tried, and none may run the handler.
    updates.menuAction();
    updates.checkOrInstall();
    updates.installIfReady();
    EXPECT_EQ(installs, 0);
    // Once a version is ready, checking is gone.
    EXPECT_EQ(driver.userChecks, 1);

    updates.setBusy(false);
    EXPECT_TRUE(updates.menuEnabled());
    EXPECT_FALSE(updates.showsWaitCaption());
    // Becoming idle does not install by itself; if it did, the count would be 2 after this action.
    updates.menuAction();
    EXPECT_EQ(installs, 1);
    // The handler is kept after it has run, so another request runs it again.
    updates.checkOrInstall();
    EXPECT_EQ(installs, 2);
}

TEST_F(UpdatesTest, TheAutomaticSwitchShowsWhatTheUpdaterReportsBack) {
    connectDriver();
    updates.setAutomaticDownloads(true);
    EXPECT_TRUE(driver.automatic);
    EXPECT_TRUE(updates.automaticallyDownloadsUpdates());
    // From here on the driver accepts a new value but keeps reporting true. The switch has to
    // follow the report, not the value that was just asked for.
    driver.pinnedAutomatic = true;
    updates.setAutomaticDownloads(false);
    EXPECT_FALSE(driver.automatic);
    EXPECT_TRUE(updates.automaticallyDownloadsUpdates());
}

} // namespace
