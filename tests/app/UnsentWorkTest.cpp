// What the user typed or kept survives the session's end and a library that
// has to be downloaded again: the app model, its first download, the home and
// root models, the note screen and its draft keeper over the backend client,
// against a local server.
#include "AskAIResponses.h"
#include "BackendFixture.h"
#include "NotesResponses.h"
#include "QStringPrinter.h"

#include "account/AccountStorage.h"
#include "account/DefaultsSessionStore.h"
#include "account/UserRepository.h"
#include "app/model/AppModel.h"
#include "ask_ai/AIRepository.h"
#include "backend/TagRepository.h"
#include "home/HomeViewModel.h"
#include "home/ObjectStoreHomeLibraryStore.h"
#include "library/Note.h"
#include "library/NoteDetailsRepository.h"
#include "library/NoteRepository.h"
#include "library/TaskRepository.h"
#include "main_window/RootViewModel.h"
#include "main_window/RouteRegistry.h"
#include "note/MemoryMediaPlayback.h"
#include "note/NoteAudioPlayer.h"
#include "note/NoteScreenModel.h"
#include "note/NoteToolsViewModel.h"
#include "platform/analytics/RecordingAnalyticsClient.h"
#include "platform/connectivity/FakeReachabilitySource.h"
#include "platform/core/AppNotices.h"
#include "platform/store/StoreContext.h"
#include "services/AnalyticsManager.h"
#include "services/ConfigServiceProtocol.h"
#include "services/Connectivity.h"
#include "services/PrivacyConsentManager.h"
#include "study/CraftRepository.h"
#include "sync/SyncFirstDownloads.h"
#include "sync/SyncRepository.h"
#include "sync/SyncViewModel.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

using Route = AppModel::Route;
using namespace std::chrono_literals;

// Startup that waits for nothing: run() reports ready straight away, the warm-up is empty and no
// signed-out user is named, so start() goes on with the settings and tokens the test prepared.
struct ReadyStartup : StartupServing {
    QCoro::Task<StartupOutcome> run() override { co_return StartupOutcome::ready(); }
    QCoro::Task<void> warmUp() override { co_return; }
    std::optional<qint64> signedOutUserID() const override { return std::nullopt; }
};

// Given to the app model as its account refresh. It completes without a request, so the refresh
// adds nothing to what the server records.
QCoro::Task<void> noRefresh() {
    co_return;
}

// The fetch fails and nothing is cached, so the consent manager built over this gets no
// configuration from it.
struct OfflineConfig : ConfigServiceProtocol {
    QCoro::Task<APIResponse<ConfigResponseData>> fetchConfig(RequestContext) override {
        throw AppError(QStringLiteral("offline"));
        // Unreachable, but this keyword is what makes the function a coroutine. Without it the
        // error would be thrown out of the call itself instead of being carried by the task to
        // whoever awaits it.
        co_return {};
    }
    std::optional<ConfigList> cachedConfig() const override { return std::nullopt; }
};

// The account's main window over the open library, as the app makes it.
struct Window {
    // Each member is built over the one above it: the store over the context, the home model over
    // the store and the root model over the home model. openWindow() therefore fills them from top
    // to bottom.
    std::unique_ptr<StoreContext> context;
    std::unique_ptr<ObjectStoreHomeLibraryStore> store;
    std::unique_ptr<HomeViewModel> home;
    std::unique_ptr<RootViewModel> root;
};

// One account with one note on a scripted server, seen through a real app model, real repositories
// and real window models. Settings, tokens and clock belong to the fixture, while the model and
// the window are built and dropped by the tests; that is how a test imitates a restart or a second
// sign-in over what the first run left behind.
class UnsentWorkTest : public BackendFixture {
protected:
    // The data folder and the per-account settings keys are both derived from this id, so a test
    // can look at what was kept even after the model has let go of the account.
    static constexpr qint64 account = 77;

    UnsentWorkTest() {
        // The text differs from what the tests type. A local note that shows the typed text
        // therefore cannot have got it from a download.
        const QJsonObject note{{"id", 31},
                               {"title", "Agenda"},
                               {"text", "Agenda as the server has it"},
                               {"summary", "Who does what"},
                               {"status", "COMPLETED"},
                               {"createdAt", "2026-01-02T10:00:00Z"},
                               {"updatedAt", "2026-01-02T10:00:00Z"},
                               {"isPinned", false},
                               {"isLocked", false},
                               {"noteType", "TEXT"}};
        // The answer is fixed and does not depend on the query, so a full and an incremental sync
        // both receive note 31. The tests have to tell the two apart by the request, as
        // downloadedEverything() does.
        server.route("GET", "/api/v1/notes", NotesResponses::page(QJsonArray{note}));
        server.route("GET", "/api/v1/ask-ai/conversations", AskAIResponses::noConversations());
        server.route("GET", "/api/v1/notes/tags",
                     ScriptedResponse::json(
                         200, R"({"status_code":200,"success":true,"message":"ok","errors":[],"data":[]})"));
        server.route("GET", "/api/v1/users/me", ScriptedResponse::json(404, "{}"));
        // The session has run out and cannot be renewed.
        server.route("POST", "/api/v1/auth/refresh", ScriptedResponse::json(401, R"({"message":"expired"})"));
        // The flags are read when a request arrives, so a test can expire the session in the
        // middle of a run. While it is expired, 433 leads to a token renewal, which the route
        // above refuses, and 401 ends the session without one. Otherwise the sent fields come back
        // as the stored note.
        server.routeHandler("PUT", "/api/v1/notes/update", [this](const RecordedRequest &request) {
            if (sessionExpired) {
                return sessionRevoked ? ScriptedResponse::json(401, R"({"message":"signed out"})")
                                      : ScriptedResponse::json(433, R"({"message":"token expired"})");
            }
            const QJsonObject sent = QJsonDocument::fromJson(request.body).object();
            const QJsonObject data{{"id", sent.value("note_id")},
                                   {"title", sent.value("title")},
                                   {"text", sent.value("text")},
                                   {"isPinned", sent.value("is_pinned")},
                                   {"isLocked", sent.value("is_locked")}};
            const QJsonObject body{{"status_code", 200},
                                   {"success", true},
                                   {"message", "ok"},
                                   {"errors", QJsonArray()},
                                   {"data", data}};
            return ScriptedResponse::json(200, QJsonDocument(body).toJson(QJsonDocument::Compact));
        });
        // Counts the refusals through an app-wide notice. The count tells the two ways a session
        // ends apart: one refusal after a 433, none after a 401.
        AppNotices::instance().observe(AppNotices::TokenRefreshRefused, &observer,
                                       [this](const QVariantMap &) { ++refusedRenewals; });
    }

    ~UnsentWorkTest() override {
        // The window is built over the model's library and calls back into the model, so it goes
        // first; the account's folder is removed after both.
        window = {};
        model.reset();
        QDir(accountFolder()).removeRecursively();
        // Delivers what is still queued while the fixture's members exist; a late event could
        // otherwise reach for one that is already gone.
        for (int round = 0; round < 4; ++round) {
            QCoreApplication::sendPostedEvents();
        }
    }

    // The tests delete this folder, or overwrite the library file in it, to imitate a library that
    // was lost or damaged.
    static QString accountFolder() {
        return AccountStorage::accountDirectory(account, AccountStorage::applicationSupportDirectory());
    }
    static QString key(const QString &item) { return DefaultsSessionStore::accountKey(account, item); }

    // The app model with the app's own library opener, over this backend.
    AppModel &makeModel() {
        // Each call replaces the model but hands it the same settings, tokens and clock, so a
        // second call acts like starting the app again. The options hold plain pointers to fixture
        // members, which must outlive the model.
        AppModelParts parts;
        parts.firstDownloads = std::make_shared<SyncFirstDownloads>(pages, conversations, clock);
        AppModelOptions options;
        options.defaults = &settings;
        options.startupService = std::make_unique<ReadyStartup>();
        options.resetIfServerChanged = [] {
            return false;
        };
        // Runs when a session has ended. Afterwards requests carry the guest token instead of the
        // account's.
        options.replaceSignedOutToken = [this] {
            tokens.saveToken(QStringLiteral("guest-token"));
        };
        options.accountRefresh = &noRefresh;
        options.analytics = &analytics;
        options.consent = &consent;
        options.connectivity = &connectivity;
        options.clock = &clock;
        // The manual clock is the sleeper too, so a delay inside the model lasts until a test
        // moves the clock.
        options.sleeper = &clock;
        model = std::make_unique<AppModel>(std::move(parts), std::move(options));
        return *model;
    }

    // Writes the state a finished sign-in leaves behind. It has to run before the model starts,
    // because the start picks its route from these values.
    void signIn() {
        settings.set(DefaultsSessionStore::loggedInKey, true);
        settings.set(DefaultsSessionStore::userIDKey, account);
        tokens.saveToken(QStringLiteral("user-token"));
    }

    // Runs the loop, moving the clock to each wait, until `done` holds.
    template <typename Done> bool driveUntil(Done done) {
        // Each turn lets the event loop run until the goal holds or something sleeps on the clock,
        // and only then moves time to the next sleep. Work that keeps going back to sleep would
        // make this endless, hence the limit of 400 turns. If waitUntil() gives up, neither has
        // happened and moving the clock would not help.
        for (int turns = 0; turns < 400 && !done(); ++turns) {
            if (!waitUntil([&] { return done() || clock.pendingSleeps() > 0; })) {
                return false;
            }
            if (!done()) {
                clock.advanceToNextSleep();
            }
        }
        // The loop may also have ended on its limit, so the goal is checked once more.
        return done();
    }

    // The first-download screen's part: starts the download, then goes home.
    void downloadAndGoHome() {
        // A failed ASSERT only returns from the function it stands in. The failure is recorded,
        // but the calling test goes on after this helper; the macro also requires the helper to
        // return void.
        ASSERT_EQ(model->route(), Route::Sync);
        auto *download = qobject_cast<SyncViewModel *>(model->syncViewModelObject());
        ASSERT_NE(download, nullptr);
        download->start();
        ASSERT_TRUE(driveUntil([&] { return download->state() == SyncViewModel::State::Success; }))
            << download->failureMessage().toStdString();
        model->finishSync();
        ASSERT_EQ(model->route(), Route::Home);
    }

    // The main window over the open library, shown.
    void openWindow() {
        // The context is made from the container the model has open, so the model must have opened
        // its library before this is called.
        window.context = std::make_unique<StoreContext>(model->libraryContainer());
        window.store = std::make_unique<ObjectStoreHomeLibraryStore>(*window.context);
        HomeDependencies deps;
        deps.syncRepository = &pages;
        deps.noteRepository = &noteRepository;
        deps.detailsRepository = &detailsRepository;
        deps.taskRepository = &taskRepository;
        deps.tagRepository = &tagRepository;
        deps.craftRepository = &craftRepository;
        deps.userRepository = &userRepository;
        deps.api = &appApi;
        deps.session = &session;
        deps.defaults = &settings;
        deps.tagsEnabled = [] {
            return false;
        };
        deps.clock = &clock;
        deps.sleeper = &clock;
        deps.timeZone = QTimeZone::utc();
        deps.track = [](const AnalyticsEvent &) {
        };
        window.home = std::make_unique<HomeViewModel>(*window.store, deps);
        RootDependencies rootDeps;
        rootDeps.connectivity = &connectivity;
        rootDeps.routes = &routes;
        rootDeps.clock = &clock;
        rootDeps.sleeper = &clock;
        rootDeps.timeZone = QTimeZone::utc();
        rootDeps.screen = [](const QString &, const std::optional<QVariantMap> &) {
        };
        // Lets the window tell the app model that the session is over. After a 401 no renewal is
        // refused, so no refusal notice goes out that the model could act on instead.
        rootDeps.endExpiredSession = [this] {
            model->handleSessionExpired();
        };
        rootDeps.askAISwitch = [] {
            return std::optional<QString>();
        };
        rootDeps.playback = &playback;
        window.root = std::make_unique<RootViewModel>(*window.home, std::move(rootDeps));
        window.root->appeared();
        // The window counts as open once the library is loaded and no refresh is running, so that
        // a test does not edit a note in the middle of a refresh.
        ASSERT_TRUE(driveUntil([&] { return window.home->hasLoaded() && !window.home->isRefreshing(); }));
    }

    // The screen is given plain pointers to the home model and the note. The caller owns it and
    // has to release it before the window.
    std::unique_ptr<NoteScreenModel> openNote(Note *note) {
        NoteScreenDependencies deps;
        deps.defaults = &settings;
        deps.sleeper = &clock;
        deps.askAISwitch = [] {
            return std::optional<QString>();
        };
        deps.screen = [](const QString &, const std::optional<QVariantMap> &) {
        };
        deps.makePlayer = [this] {
            return std::make_unique<NoteAudioPlayer>(playback);
        };
        deps.makeTools = [this](Note *n) {
            NoteToolsDependencies tools;
            tools.sleeper = &clock;
            tools.clock = &clock;
            return std::make_unique<NoteToolsViewModel>(n, tools);
        };
        deps.timeZone = QTimeZone::utc();
        auto screen = std::make_unique<NoteScreenModel>(window.home.get(), note, deps);
        screen->appear();
        return screen;
    }

    // Holds the updates since the last clearRequests(), refused ones included, because a request
    // is recorded whatever the route answers.
    QList<QJsonObject> sentUpdates() const {
        QList<QJsonObject> bodies;
        for (const auto &request : server.requests("PUT", "/api/v1/notes/update")) {
            bodies.append(QJsonDocument::fromJson(request.body).object());
        }
        return bodies;
    }

    // Whether a notes page was asked for everything (no lastSyncDate).
    bool downloadedEverything() const {
        // One request without the parameter is enough, so a true result does not mean that every
        // page was asked for that way. An earlier full download counts as well, unless
        // clearRequests() was called in between.
        for (const auto &request : server.requests("GET", "/api/v1/notes")) {
            if (!request.query.hasQueryItem(QStringLiteral("lastSyncDate"))) {
                return true;
            }
        }
        return false;
    }

    // The renewal refuses, as the app's own coordinator reports it.
    TokenRefreshCoordinator appRefresher{
        [this] { return tokens.currentToken(); },
        [this](RequestContext context) { return refreshService.refreshToken(context); },
        [] {
            // The refusal goes out as a notice, so the refresher needs no reference to the app
            // model, which is built later and replaced between runs.
            AppNotices::instance().post(AppNotices::TokenRefreshRefused);
        }};
    // The repositories below send through this service, so a 433 to one of them ends up at
    // appRefresher. Members are constructed in the order they are declared, which is why it stands
    // after the refresher and ahead of the repositories.
    APIService appApi{tokenProvider, headers, transport, appRefresher, clock, retryStatus};
    // Outlives each app model, as stored settings outlive a run of the app: the sign-in flag, the
    // sync state and the note drafts pass from one model to the next through it.
    MemoryDefaults settings;
    DefaultsSessionStore session{settings};
    SyncRepository pages{appApi};
    AIRepository conversations{appApi};
    NoteRepository noteRepository{appApi, settings, clock};
    NoteDetailsRepository detailsRepository{appApi, settings, clock};
    TaskRepository taskRepository{appApi, settings, clock};
    TagRepository tagRepository{appApi};
    CraftRepository craftRepository{appApi, settings, clock};
    UserRepository userRepository{appApi};
    std::shared_ptr<RecordingAnalyticsClient> analyticsClient = std::make_shared<RecordingAnalyticsClient>();
    AnalyticsManager analytics{QStringLiteral("test-project-key"), QUrl(QStringLiteral("https://127.0.0.1")),
                               analyticsClient};
    OfflineConfig config;
    PrivacyConsentManager consent{settings, config, QStringLiteral("1.0.0")};
    // The next member takes ownership of the source, so this pointer must not be deleted here.
    FakeReachabilitySource *reachability = new FakeReachabilitySource;
    Connectivity connectivity{std::unique_ptr<ReachabilitySource>(reachability)};
    RouteRegistry routes;
    MemoryMediaPlaybackFactory playback;
    // While true, the update route turns saves away; the other routes keep answering as before.
    bool sessionExpired = false;
    bool sessionRevoked = false; // answered 401 at once rather than 433 and a refused renewal
    int refusedRenewals = 0;
    QObject observer;
    // Declared after the services and settings it points to, so that it is destroyed before them.
    std::unique_ptr<AppModel> model;
    Window window;
};

// Text typed while the session runs out: the save meets 433, the renewal is
// refused and the session ends (or the backend answers 401 at once, right
// after the keystroke). After signing in again the text reaches the server,
// with the account's library kept, and also when the library had to be
// downloaded afresh (the note then has a new local id).
TEST_F(UnsentWorkTest, TextTypedAsTheSessionEndsReachesTheServerAfterSigningInAgain) {
    struct Case {
        const char *name;
        // Answers the save with 401 instead of 433.
        bool revoked;
        // Deletes the account's folder between the two sign-ins.
        bool libraryDownloadedAfresh;
    };
    for (const Case &c : {Case{"renewal refused, library kept", false, false},
                          Case{"renewal refused, library downloaded afresh", false, true},
                          Case{"session revoked, library kept", true, false}}) {
        SCOPED_TRACE(c.name);
        const bool libraryDownloadedAfresh = c.libraryDownloadedAfresh;
        // Brings each case back to a first sign-in. The settings may still hold sync state from
        // the case before, but a missing folder is enough for the model to choose the download
        // route that downloadAndGoHome() insists on.
        QDir(accountFolder()).removeRecursively();
        settings.remove(key(DefaultsSessionStore::noteDraftsItem));
        server.clearRequests();
        sessionExpired = false;
        sessionRevoked = c.revoked;
        refusedRenewals = 0;
        signIn();
        makeModel();
        runSync(model->start());
        downloadAndGoHome();
        openWindow();

        Note *agenda = window.home->library().noteWithServerID(QStringLiteral("31"));
        ASSERT_NE(agenda, nullptr);
        // Copied by value, because the note object goes away with the window.
        const QUuid firstLocalID = agenda->id();
        auto screen = openNote(agenda);
        // Set only once the note is open, so the save below is the first request to learn that the
        // session is over.
        sessionExpired = true;
        screen->setTextFocused(true);
        screen->editText(QStringLiteral("Typed as the session ran out"));
        screen->setTextFocused(false); // clicking away saves at once
        // Within the drafts' write interval: the clock stands still.
        ASSERT_TRUE(waitUntil([&] { return model->route() == Route::Authentication; }));
        // A 401 is final and no renewal is tried; a 433 leads to exactly one, which is refused.
        EXPECT_EQ(refusedRenewals, c.revoked ? 0 : 1);
        EXPECT_TRUE(model->sessionEndedByServer());
        ASSERT_EQ(sentUpdates().size(), 1) << "the one save met the expired session";
        // The app lets go of the window once the library is released.
        screen.reset();
        window = {};
        clock.advance(2s); // the delayed purge of a removed account
        // The draft is filed under the note's server id, here "server:31", not under its local id.
        // That is what lets it find its note again when a fresh download has given the note a new
        // local id.
        const QVariantMap kept =
            settings.dictionary(key(DefaultsSessionStore::noteDraftsItem)).value_or(QVariantMap());
        EXPECT_EQ(kept.value(QStringLiteral("server:31")).toMap().value(QStringLiteral("text")).toString(),
                  QStringLiteral("Typed as the session ran out"));
        EXPECT_TRUE(QDir(accountFolder()).exists()) << "the account's data stays with its unsent work";
        if (libraryDownloadedAfresh) {
            // The draft is kept in the settings and not in this folder, so it outlasts the
            // deletion.
            ASSERT_TRUE(QDir(accountFolder()).removeRecursively());
        }

        // Signing in again: the token exchange stored the account, the backend has notes.
        sessionExpired = false;
        // Without this, the save that was refused before would already satisfy the wait for an
        // update below.
        server.clearRequests();
        settings.set(DefaultsSessionStore::userIDKey, account);
        tokens.saveToken(QStringLiteral("new-user-token"));
        model->didAuthenticate(true, QString());
        // Signing in passes through the download route even when the library was kept, so one
        // helper serves all three cases.
        downloadAndGoHome();
        openWindow();

        // No note is opened and nothing is typed this time, so the update has to come from the
        // kept draft.
        ASSERT_TRUE(driveUntil([&] { return !sentUpdates().isEmpty(); }));
        const QJsonObject sent = sentUpdates().last();
        EXPECT_EQ(sent.value("note_id").toVariant().toLongLong(), 31);
        EXPECT_EQ(sent.value("text").toString(), QStringLiteral("Typed as the session ran out"));
        Note *again = window.home->library().noteWithServerID(QStringLiteral("31"));
        ASSERT_NE(again, nullptr);
        // One comparison covers both outcomes: a kept library gives the same id (false equals
        // false), a fresh download a new one (true equals true).
        EXPECT_EQ(again->id() != firstLocalID, libraryDownloadedAfresh);
        // The request may be on its way before the local note shows the text, so this is waited
        // for instead of read at once.
        ASSERT_TRUE(
            driveUntil([&] { return again->text() == QStringLiteral("Typed as the session ran out"); }));
        window = {};
        model.reset();
    }
}

// A library file that is no library any more, and a data folder deleted while
// the app was stopped: the next start downloads the whole library again (no
// "lastSyncDate") instead of trusting the sync state in the settings, and a
// damaged file is kept aside.
TEST_F(UnsentWorkTest, TheNextStartDownloadsALibraryTheSettingsDoNotDescribe) {
    for (const bool damaged : {true, false}) {
        SCOPED_TRACE(damaged ? "library file overwritten" : "data folder deleted");
        QDir(accountFolder()).removeRecursively();
        server.clearRequests();
        signIn();
        makeModel();
        runSync(model->start());
        downloadAndGoHome();
        EXPECT_TRUE(downloadedEverything());
        // The model is dropped before the folder is touched, as if the app had quit, while the
        // settings keep the sync state of the finished download.
        model.reset();
        const QString store = accountFolder() + QStringLiteral("/Library.store");
        if (damaged) {
            QFile file(store);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            // Truncating removed the old library, and these bytes make sure the next start meets a
            // file that has content but is no library. The file is closed, and so written out, at
            // the end of this block, before the model opens it.
            file.write(QByteArray(32 * 1024, '\x5a'));
        } else {
            ASSERT_TRUE(QDir(accountFolder()).removeRecursively());
        }
        // Otherwise the first run's full download would satisfy the check after the restart.
        server.clearRequests();

        // There is no signIn() here: the restart has to find its way from the flag, user id and
        // token that the first run left.
        makeModel();
        runSync(model->start());
        // Only the damaged file counts as a replaced library; with the folder gone there was
        // nothing to replace.
        EXPECT_EQ(model->libraryReplaced(), damaged);
        downloadAndGoHome();
        EXPECT_TRUE(downloadedEverything());
        StoreContext reader(model->libraryContainer());
        // Exactly one note shows that the second download filled a new library without doubling
        // anything.
        EXPECT_EQ(reader.fetch<Note>().size(), 1);
        // The damaged file stays in the same folder under another name. Only the beginning and the
        // suffix of that name are fixed here, so the rest is matched by a wildcard.
        const QStringList aside =
            QDir(accountFolder()).entryList({QStringLiteral("Library damaged *.store")}, QDir::Files);
        EXPECT_EQ(aside.size(), damaged ? 1 : 0);
        model.reset();
    }
}

} // namespace
