/*
 * Launches the whole app on its real model, with scripted start-up answers and temporary
 * libraries, and checks what the user reaches: the route, the windows, the status menu and the
 * first download. Tests that depend on the account write the sign-in keys into the shared standard
 * defaults before they call makeApp, because the model decides its route from them. Routes and
 * screens settle through the event loop, so they are awaited with waitUntil. Where a test replaces
 * a part of the app, it passes a factory for the parts and keeps its own handle on what it put in.
 */
#include "AskAIResponses.h"
#include "BackendFixture.h"
#include "NotesResponses.h"

#include "account/DefaultsSessionStore.h"
#include "app/AppModelShell.h"
#include "app/CorvaneApp.h"
#include "app/NotificationCoordinator.h"
#include "app/TrayItem.h"
#include "app/model/AppModel.h"
#include "app/model/RecordingSessionAdapter.h"
#include "ask_ai/AIRepository.h"
#include "capture/RecordingSession.h"
#include "capture/UserNotification.h"
#include "dictation_ui/DictationHistoryViewModel.h"
#include "library/LibrarySchema.h"
#include "library/Note.h"
#include "platform/defaults/JsonFileDefaults.h"
#include "platform/store/StoreContainer.h"
#include "platform/store/StoreContext.h"
#include "settings/SettingsTab.h"
#include "settings/SettingsWindowModel.h"
#include "sync/SyncFirstDownloads.h"
#include "sync/SyncRepository.h"
#include "sync/SyncViewModel.h"

#include "RunSync.h"

#include <QAction>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMenu>
#include <QPointer>
#include <QQuickItem>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using Route = ShellAppModel::Route;

// Start-up that gives the outcome set by the test, such as maintenance or a forced update, without
// contacting a server.
struct FixedStartup : StartupServing {
    StartupOutcome outcome;
    QCoro::Task<StartupOutcome> run() override {
        // A copy is returned, so the stored outcome is still there if start-up runs again.
        StartupOutcome answer = outcome;
        co_return answer;
    }
    QCoro::Task<void> warmUp() override { co_return; }
    std::optional<qint64> signedOutUserID() const override { return std::nullopt; }
};

// The whole app on the real app model, with start-up tasks that answer at
// once and libraries in a temporary folder.
std::unique_ptr<CorvaneApp> makeApp(StartupOutcome outcome, const QString &libraries,
                                    std::function<AppModelParts()> makeParts = {}) {
    // Everything is captured by value and the start-up service is built inside, so the factory
    // does not depend on makeApp's arguments still being alive.
    return std::make_unique<CorvaneApp>([outcome, libraries, makeParts] {
        AppModelOptions options;
        auto startup = std::make_unique<FixedStartup>();
        startup->outcome = outcome;
        options.startupService = std::move(startup);
        options.resetIfServerChanged = [] {
            return false;
        };
        options.removePendingAccountData = [](std::optional<qint64>) {
        };
        // The path has to match the one in keepDownloadedLibrary, or the app would open a
        // different library from the one prepared for it.
        options.openLibrary = [libraries](qint64 userID) {
            return StoreContainer::open(libraries + QStringLiteral("/%1/Library.store").arg(userID),
                                        LibrarySchema::accountSchema());
        };
        // Without makeParts the model gets an empty AppModelParts, not the default sessions. A
        // given factory is called here, so the parts are made fresh for this model and can hold
        // move-only members.
        auto model =
            std::make_unique<AppModel>(makeParts ? makeParts() : AppModelParts{}, std::move(options));
        return std::make_unique<AppModelShell>(std::move(model));
    });
}

// The library a finished first download of the account left in `libraries`,
// the one the account's sync state describes.
void keepDownloadedLibrary(Defaults &defaults, const QString &libraries, qint64 userID) {
    // Opening the store creates it, and its identity is then saved under the account's key. With
    // the completion flag alone, the stored state would not say which library it describes. The
    // handle is local, so it is let go before the app opens the same file.
    const auto library = StoreContainer::open(libraries + QStringLiteral("/%1/Library.store").arg(userID),
                                              LibrarySchema::accountSchema());
    defaults.set(DefaultsSessionStore::accountKey(userID, DefaultsSessionStore::libraryIdentityItem),
                 library->identity());
}

// The rows run against the same defaults and the same folder, one app after another, as restarts
// of one installation would.
TEST(AppStart, TheAppOpensItsMainWindowAndReachesTheRouteOfTheStoredState) {
    QTemporaryDir libraries;
    Defaults &defaults = JsonFileDefaults::standard();
    struct Case {
        const char *name;
        bool signedIn;
        bool firstDownloadDone;
        StartupOutcome outcome;
        Route route;
    };
    // The maintenance row has a signed-in user and a finished download, just like the Home row, so
    // it shows that the start-up outcome outranks the stored state.
    const QList<Case> cases{
        {"first run", false, false, StartupOutcome::ready(), Route::Onboarding},
        {"signed in", true, true, StartupOutcome::ready(), Route::Home},
        {"maintenance", true, true, StartupOutcome::maintenance(QStringLiteral("Soon")), Route::Maintenance},
        {"too old", false, false, StartupOutcome::forceUpdate(), Route::ForceUpdate},
    };
    for (const Case &row : cases) {
        SCOPED_TRACE(row.name);
        // All three keys are written for every row, signed out included, because values from the
        // row before would otherwise still be there.
        defaults.set(DefaultsSessionStore::userIDKey, row.signedIn ? QVariant(qint64(7)) : QVariant());
        defaults.set(DefaultsSessionStore::loggedInKey, row.signedIn);
        defaults.set(DefaultsSessionStore::accountKey(7, QStringLiteral("initial_sync_complete")),
                     row.firstDownloadDone);
        if (row.firstDownloadDone) {
            keepDownloadedLibrary(defaults, libraries.path(), 7);
        }

        std::unique_ptr<CorvaneApp> app = makeApp(row.outcome, libraries.path());
        ASSERT_TRUE(app->launch({}));
        ASSERT_NE(app->mainWindow(), nullptr);
        EXPECT_TRUE(app->mainWindow()->isVisible());
        EXPECT_EQ(app->mainWindow()->title(), QStringLiteral("Corvane"));
        // The route is reached only after asynchronous start-up work, so it is awaited; on a
        // timeout the message gives the route the app stopped at.
        ASSERT_TRUE(waitUntil([&] { return app->appModel().route() == row.route; }))
            << int(app->appModel().route());
        // The delegate was handed the open library, if any.
        EXPECT_EQ(app->appModel().libraryContainer().isNull(), row.route != Route::Home);
        app->mainWindow()->close();
    }
}

TEST(AppStart, SettingsOpenInTheirOwnWindow) {
    QTemporaryDir libraries;
    std::unique_ptr<CorvaneApp> app = makeApp(StartupOutcome::ready(), libraries.path());
    ASSERT_TRUE(app->launch({}));
    // Called before any wait for a route, so the settings do not depend on the main window having
    // settled.
    app->openSettings();
    ASSERT_NE(app->settingsWindow(), nullptr);
    EXPECT_TRUE(app->settingsWindow()->isVisible());
    EXPECT_NE(app->settingsWindow(), app->mainWindow());
}

// The Dictations page's Settings button opens the settings on their Dictation tab.
TEST(AppStart, TheDictationPagesSettingsButtonOpensTheDictationTab) {
    QTemporaryDir libraries;
    std::unique_ptr<CorvaneApp> app = makeApp(StartupOutcome::ready(), libraries.path());
    ASSERT_TRUE(app->launch({}));
    // This page model is made by the test and never handed to the app, so its request has to reach
    // the app without any link through ownership.
    DictationHistoryViewModel page;
    page.openSettings();
    ASSERT_NE(app->settingsWindow(), nullptr);
    auto *settings = app->settingsWindow()->findChild<SettingsWindowModel *>();
    ASSERT_NE(settings, nullptr);
    // The window may exist before its tab has changed, so the selection is awaited.
    ASSERT_TRUE(waitUntil([&] { return settings->selection() == int(SettingsTab::Dictation); }))
        << settings->selection();
}

// A meeting detection whose live meeting the test sets; it counts the recordings asked of it.
struct ScriptedMeetingDetection : MeetingDetectionProtocol {
    // The hook that would start a recording is dropped; requests are counted in recordLiveMeeting
    // instead.
    void setStartRecording(std::function<void()>) override {}
    bool isAvailable() const override { return available; }
    void setAvailable(bool value) override { available = value; }
    void updateMonitoring() override {}
    // Reads through the shared pointer, so the test can change the meeting while the app owns this
    // object. All three pointers must be set before the app uses it.
    std::optional<QString> liveMeetingName() const override { return *live; }
    void recordLiveMeeting() override { ++*recordings; }
    // The returned connection is empty and cannot be used to disconnect. The guarded context
    // pointer takes over that role: once the context is destroyed, announce skips the entry.
    QMetaObject::Connection observeChanges(const QObject *context, std::function<void()> onChange) override {
        observers->append({QPointer<const QObject>(context), std::move(onChange)});
        return {};
    }

    bool available = false;
    std::shared_ptr<std::optional<QString>> live;
    std::shared_ptr<int> recordings;
    std::shared_ptr<QList<std::pair<QPointer<const QObject>, std::function<void()>>>> observers;
};

TEST(AppStart, TheStatusMenuOffersToRecordTheMeetingDetectionFound) {
    QTemporaryDir libraries;
    Defaults &defaults = JsonFileDefaults::standard();
    defaults.set(DefaultsSessionStore::userIDKey, qint64(7));
    defaults.set(DefaultsSessionStore::loggedInKey, true);
    defaults.set(DefaultsSessionStore::accountKey(7, QStringLiteral("initial_sync_complete")), true);
    // Together with the three keys above, this library takes the app to Home instead of the
    // download screen.
    keepDownloadedLibrary(defaults, libraries.path(), 7);
    auto live = std::make_shared<std::optional<QString>>();
    auto recordings = std::make_shared<int>(0);
    auto observers = std::make_shared<QList<std::pair<QPointer<const QObject>, std::function<void()>>>>();
    // Setting *live alone tells nobody; the app learns of a change when this runs. Observers whose
    // context is gone are passed over, as their callbacks may refer to it.
    const auto announce = [&] {
        for (const auto &[context, onChange] : std::as_const(*observers)) {
            if (context) {
                onChange();
            }
        }
    };
    // The factory captures by reference, which works because the shared handles are declared
    // before the app and so outlive it.
    std::unique_ptr<CorvaneApp> app = makeApp(StartupOutcome::ready(), libraries.path(), [&] {
        AppModelParts parts;
        parts.recordingSession =
            std::make_unique<RecordingSessionAdapter>(std::make_unique<RecordingSession>());
        parts.makeMeetingDetection = [&](RecordingSessionProtocol *, DictationSessionProtocol *) {
            auto detection = std::make_unique<ScriptedMeetingDetection>();
            detection->live = live;
            detection->recordings = recordings;
            detection->observers = observers;
            // The pointer is converted to the protocol type explicitly, so the lambda returns the
            // interface and not the concrete class.
            return std::unique_ptr<MeetingDetectionProtocol>(std::move(detection));
        };
        return parts;
    });
    ASSERT_TRUE(app->launch({}));
    ASSERT_TRUE(waitUntil([&] { return app->appModel().route() == Route::Home; }));
    // Searches by the fixed start of the text, because the rest changes with the meeting's name.
    // Hidden actions are in the menu's list too, so null means the entry does not exist, not that
    // it is invisible.
    const auto entry = [&]() -> QAction * {
        for (QAction *action : app->menuBarItem().menu()->actions()) {
            if (action->text().startsWith(QStringLiteral("Record meeting in"))) {
                return action;
            }
        }
        return nullptr;
    };
    // The entry is there from the start and is shown or hidden as needed; the checks below rely on
    // finding it.
    ASSERT_NE(entry(), nullptr);
    EXPECT_FALSE(entry()->isVisible()) << "no meeting, no entry";

    *live = QStringLiteral("Zoom");
    announce();
    EXPECT_TRUE(entry()->isVisible());
    EXPECT_TRUE(entry()->isEnabled());
    EXPECT_EQ(entry()->text(), QStringLiteral("Record meeting in Zoom"));
    // The click must travel from the menu through the app model to the detection, where it raises
    // the count from 0 to 1.
    entry()->trigger();
    EXPECT_EQ(*recordings, 1);

    // The call ends: the entry goes, and a stale click records nothing.
    *live = std::nullopt;
    announce();
    EXPECT_FALSE(entry()->isVisible());
    // The action is triggered directly although it is hidden, as a click already under way would
    // do. The count has to stay at 1.
    entry()->trigger();
    EXPECT_EQ(*recordings, 1);
    app->mainWindow()->close();
}

// The whole app with library sync's first download over a local server.
class AppStartFirstDownload : public BackendFixture {
protected:
    // The routes are set before a test launches the app, so the first request already finds an
    // answer. The server offers one finished text note and no conversations, which is why the
    // library must hold exactly one note at the end.
    AppStartFirstDownload() {
        const QJsonObject note{{"id", 31},
                               {"title", "Kick-off"},
                               {"status", "COMPLETED"},
                               {"createdAt", "2026-01-02T10:00:00Z"},
                               {"updatedAt", "2026-01-02T10:00:00Z"},
                               {"isPinned", false},
                               {"isLocked", false},
                               {"noteType", "TEXT"}};
        server.route("GET", "/api/v1/notes", NotesResponses::page(QJsonArray{note}));
        server.route("GET", "/api/v1/ask-ai/conversations", AskAIResponses::noConversations());
    }

    QTemporaryDir libraries;
    // Both repositories talk to the fixture's local server through api. They are members, so they
    // outlive the app, which is local to the test.
    SyncRepository repository{api};
    AIRepository aiRepository{api};
};

TEST_F(AppStartFirstDownload, ASignedInUserWithoutLibraryDownloadsItOnTheSyncScreenThenGoesHome) {
    Defaults &standard = JsonFileDefaults::standard();
    standard.set(DefaultsSessionStore::userIDKey, qint64(7));
    standard.set(DefaultsSessionStore::loggedInKey, true);
    // Signed in but not yet downloaded is the combination that leads to the Sync route; with true
    // and a matching library it would be Home.
    standard.set(DefaultsSessionStore::accountKey(7, QStringLiteral("initial_sync_complete")), false);
    std::unique_ptr<CorvaneApp> app = makeApp(StartupOutcome::ready(), libraries.path(), [this] {
        AppModelParts parts;
        // Supplies the real download code on the local server. The remaining parts stay empty.
        parts.firstDownloads = std::make_shared<SyncFirstDownloads>(repository, aiRepository, clock);
        return parts;
    });
    ASSERT_TRUE(app->launch({}));
    ASSERT_TRUE(waitUntil([&] { return app->appModel().route() == Route::Sync; }));

    auto *screen = app->mainWindow()->findChild<QQuickItem *>(QStringLiteral("routeScreen"));
    ASSERT_NE(screen, nullptr);
    QObject *view = nullptr;
    // The view can appear later than the route change, so the search is repeated until it is
    // found.
    ASSERT_TRUE(waitUntil([&] {
        view = screen->findChild<QObject *>(QStringLiteral("mac.sync"));
        return view != nullptr;
    }));
    // The property is read as a plain QObject and then cast, which gives null for a different
    // type. It must be the very object the app model holds, or the screen would show another
    // download's progress.
    auto *model = qobject_cast<SyncViewModel *>(view->property("viewModel").value<QObject *>());
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model, app->appModel().syncViewModel());
    // The screen starts the download itself.
    ASSERT_TRUE(waitUntil([&] { return model->state() == SyncViewModel::State::Success; }))
        << model->failureMessage().toStdString();

    // The view's function is called by name through the meta-object system. The test makes this
    // call itself once the download has succeeded, and the app then moves on to Home.
    QMetaObject::invokeMethod(view, "complete");
    ASSERT_TRUE(waitUntil([&] { return app->appModel().route() == Route::Home; }));
    // A new context on the app's container reads what was really stored, not objects that some
    // other context still holds in memory.
    StoreContext reader(app->appModel().libraryContainer());
    const QList<Note *> stored = reader.fetch<Note>();
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored.first()->title(), QStringLiteral("Kick-off"));
    // The flag was false at the start, so true shows that the flow recorded the finished download
    // for the next launch.
    EXPECT_TRUE(
        standard.boolValue(DefaultsSessionStore::accountKey(7, QStringLiteral("initial_sync_complete"))));
    app->mainWindow()->close();

    // Background notices of the sessions go to the app's notification centre while it runs.
    EXPECT_NE(UserNotification::installed(), nullptr);
    // The window is already closed, but the notification centre stays installed until the app
    // object itself is destroyed. It must be gone then, or sessions would post to a dead object.
    app.reset();
    EXPECT_EQ(UserNotification::installed(), nullptr);
}

} // namespace
