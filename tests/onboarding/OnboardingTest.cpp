/*
 * Tests the onboarding view model without any user interface, along with the page list it walks. A
 * fixture supplies a recording permission fake, an event list and a completion counter, and the
 * model reports into these while the tests move between pages, refresh statuses and request
 * permissions. The current page decides which statuses a refresh reads, so the tests select a page
 * first and run the asynchronous calls to completion before checking results.
 */
#include "RunSync.h"
#include "onboarding/OnboardingViewModel.h"
#include "services/AnalyticsEvent.h"
#include "services/FakePermissionManager.h"

#include <QSet>
#include <gtest/gtest.h>

namespace {

// The fake, also keeping the order of the status reads.
struct RecordingPermissions : FakePermissionManager {
    QList<Permission> read;
    // Passes the fake's task on without being a coroutine itself, so the read is noted at the
    // moment of the call and the list shows the order in which the model asked.
    QCoro::Task<PermissionStatus> status(Permission permission) override {
        read.append(permission);
        return FakePermissionManager::status(permission);
    }
};

// Models refer to these members by pointer and through callbacks that capture the fixture, so they
// are created inside the test bodies and end before it does.
class Onboarding : public ::testing::Test {
protected:
    std::unique_ptr<OnboardingViewModel> makeModel() {
        return std::make_unique<OnboardingViewModel>(
            [this] { ++completions; }, std::nullopt, &permissions,
            [this](const AnalyticsEvent &event) { events.append(event); });
    }
    QStringList eventNames() const {
        QStringList names;
        for (const AnalyticsEvent &event : events) {
            names.append(event.name());
        }
        return names;
    }

    RecordingPermissions permissions;
    // Whole events are kept, since the tests also look at their properties.
    QList<AnalyticsEvent> events;
    int completions = 0;
};

} // namespace

TEST(OnboardingPages, HoldSevenPagesWithUniqueIdsAndKnownPermissions) {
    const auto &pages = OnboardingPage::defaultPages();
    ASSERT_EQ(pages.size(), 7);
    QSet<QString> ids;
    for (const OnboardingPage &page : pages) {
        ids.insert(page.id);
        // Each title is written with a line break of its own.
        EXPECT_TRUE(page.titleText.fallback.contains(u'\n')) << page.id.toStdString();
        // A page must have something to list: at least one feature or one permission.
        EXPECT_EQ(page.features.size() + page.permissions.size() > 0, true);
        EXPECT_FALSE(page.detailText.fallback.contains(QStringLiteral("macOS")));
        for (const OnboardingPermission &row : page.permissions) {
            // `permission()` turns the row's id into a known permission and is empty for an id it
            // does not know, as the "camera" row below shows.
            EXPECT_TRUE(row.permission()) << row.id.toStdString();
        }
    }
    // The set drops duplicates, so seven entries for seven pages means that no id repeats.
    EXPECT_EQ(ids.size(), 7);
    EXPECT_EQ(pages[5].permissions.size(), 3);
    EXPECT_EQ(pages[6].permissions[0].isOptional, true);
    EXPECT_FALSE((OnboardingPermission{QStringLiteral("camera"), {}, {}, {}, false}.permission()));
    // An empty page list is refused in the constructor, so a model always has a current page.
    EXPECT_THROW(OnboardingViewModel([] {}, QList<OnboardingPage>{}), std::invalid_argument);
}

TEST_F(Onboarding, WalkThePagesAndReportEachView) {
    auto model = makeModel();
    EXPECT_EQ(model->currentIndex(), 0);
    EXPECT_EQ(model->primaryButtonTitle(), QStringLiteral("Continue"));
    // Going back on the first page is ignored and does not wrap around.
    model->goBack();
    EXPECT_EQ(model->currentIndex(), 0);

    // The first call sends two events, the start and the view of step 0; the later ones send just
    // the view. Four calls therefore give five events.
    model->trackCurrentPage();
    model->goForward();
    model->trackCurrentPage();
    model->goBack();
    model->trackCurrentPage();
    model->setCurrentIndex(4);
    model->trackCurrentPage();
    // With seven pages the valid indices are 0 to 6. Both 7 and -1 are ignored, not clamped, so
    // the model stays on page 4.
    model->setCurrentIndex(7);
    model->setCurrentIndex(-1);
    EXPECT_EQ(model->currentIndex(), 4);
    EXPECT_EQ(eventNames(),
              (QStringList{QStringLiteral("onboarding_started"), QStringLiteral("onboarding_step_viewed"),
                           QStringLiteral("onboarding_step_viewed"), QStringLiteral("onboarding_step_viewed"),
                           QStringLiteral("onboarding_step_viewed")}));
    QList<qint64> steps;
    // Starts at 1 to pass over the start event, which comes before the step views.
    for (qsizetype i = 1; i < events.size(); ++i) {
        steps.append(events[i].properties()->value(QStringLiteral("step")).toLongLong());
    }
    // Step 0 appears twice because returning to a page reports it again.
    EXPECT_EQ(steps, (QList<qint64>{0, 1, 0, 4}));
    EXPECT_EQ(events[1].properties()->value(QStringLiteral("step_title")).toString(),
              QStringLiteral("Capture every thought.\nKeep it within reach."));

    model->setCurrentIndex(6);
    EXPECT_EQ(model->primaryButtonTitle(), QStringLiteral("Get Started"));
    // Cleared so that the list below holds only what finishing sends.
    events.clear();
    // On the last page going forward completes the onboarding: the index stays at 6 and the
    // callback runs once.
    model->goForward();
    EXPECT_EQ(model->currentIndex(), 6);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(eventNames(), QStringList{QStringLiteral("onboarding_completed")});
}

TEST_F(Onboarding, RefreshOnlyThePermissionsOfTheShownPage) {
    auto model = makeModel();
    permissions.statuses = {{Permission::Microphone, PermissionStatus::Authorized},
                            {Permission::Accessibility, PermissionStatus::Denied}};
    for (int page = 0; page < 5; ++page) {
        model->setCurrentIndex(page);
        runSync(model->refreshPermissionStatuses());
    }
    // Pages 0 to 4 ask for nothing, so no status is read and the model still holds NotDetermined
    // although the fake would answer Authorized.
    EXPECT_TRUE(permissions.read.isEmpty());
    EXPECT_EQ(model->permissionStatus(Permission::Microphone), PermissionStatus::NotDetermined);

    model->setCurrentIndex(5);
    runSync(model->refreshPermissionStatuses());
    // The order of the reads follows the order of the page's permission rows.
    EXPECT_EQ(permissions.read, (QList<Permission>{Permission::Microphone, Permission::SystemAudio,
                                                   Permission::Notifications}));
    model->setCurrentIndex(6);
    runSync(model->refreshPermissionStatuses());
    EXPECT_EQ(permissions.read.last(), Permission::Accessibility);
    // The microphone status read on page 5 is kept after moving to page 6, so the model ends with
    // three statuses plus one, four in all.
    EXPECT_EQ(model->permissionStatus(Permission::Microphone), PermissionStatus::Authorized);
    EXPECT_EQ(model->permissionStatus(Permission::Accessibility), PermissionStatus::Denied);
    EXPECT_EQ(model->permissionStatuses().size(), 4);
}

TEST_F(Onboarding, RequestByTheKnownStatus) {
    // `known` is what a refresh finds before the request; without it no refresh runs and the model
    // starts from NotDetermined. `afterRequest` is what the fake would report once asked.
    struct Case {
        const char *name;
        Permission permission;
        std::optional<PermissionStatus> known; // after a refresh
        PermissionStatus afterRequest;
        bool asks;
        bool opensSettings;
        PermissionStatus stored;
        bool showsProgress;
    };
    using S = PermissionStatus;
    using P = Permission;
    // In the first two rows `afterRequest` differs from `known`, so a request made by mistake
    // would show in `stored`. The microphone row asks, stores Authorized and shows progress; the
    // notifications row asks as well but shows none.
    const QList<Case> cases = {
        {"allowed already", P::Microphone, S::Authorized, S::Denied, false, false, S::Authorized, false},
        {"refused: settings", P::SystemAudio, S::Denied, S::Authorized, false, true, S::Denied, false},
        {"microphone asked", P::Microphone, std::nullopt, S::Authorized, true, false, S::Authorized, true},
        {"accessibility asked, answered outside", P::Accessibility, std::nullopt, S::Denied, true, false,
         S::Denied, true},
        {"notifications asked", P::Notifications, std::nullopt, S::Authorized, true, false, S::Authorized,
         false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the recorded requests and statuses of the previous row. The object keeps its
        // address, so the pointer given to the next model stays valid.
        permissions = RecordingPermissions();
        auto model = makeModel();
        // Accessibility is asked for on page 6 and the others on page 5; the refresh below would
        // not read them from another page.
        model->setCurrentIndex(c.permission == P::Accessibility ? 6 : 5);
        if (c.known) {
            permissions.statuses.insert(c.permission, *c.known);
            runSync(model->refreshPermissionStatuses());
        }
        permissions.afterRequest.insert(c.permission, c.afterRequest);
        QList<QVariant> progress;
        // Connected before the request so that both changes are seen. The value is read inside the
        // slot, which records what the property held at each change.
        QObject::connect(model.get(), &OnboardingViewModel::permissionInProgressChanged, model.get(),
                         [&] { progress.append(model->property("permissionInProgress")); });
        runSync(model->requestPermission(c.permission));
        EXPECT_EQ(permissions.requested.size(), c.asks ? 1 : 0);
        EXPECT_EQ(permissions.openedSettings.size(), c.opensSettings ? 1 : 0);
        EXPECT_EQ(model->permissionStatus(c.permission), c.stored);
        // Two changes when progress is shown: the permission is set and then cleared, which reads
        // as an invalid variant.
        EXPECT_EQ(progress.size(), c.showsProgress ? 2 : 0);
        if (c.showsProgress) {
            EXPECT_EQ(progress[0].value<Permission>(), c.permission);
            EXPECT_FALSE(progress[1].isValid());
        }
        // Nothing may remain in progress after a request, including the rows that never showed
        // any.
        EXPECT_FALSE(model->permissionInProgress());
    }
}
