/*
 * Drives a settings view model through loading a profile, saving preferences, ending the session
 * and asking for permissions, then checks the link rules on their own. The fixture owns the fakes,
 * and makeModel() wires each model to them by pointer and by callbacks that count or record, so a
 * test scripts an answer, runs a task and reads both the model and the fakes. Defaults carry the
 * signed-in user's id, so a test signs in before it loads or saves a profile. Several tests loop
 * over a table of cases within one fixture, which is why the loops reset shared state at the top
 * of each round.
 */
#include "RunSync.h"
#include "account/AuthTokenStore.h"
#include "account/UserRepositoryProtocol.h"
#include "backend/APIError.h"
#include "platform/defaults/MemoryDefaults.h"
#include "services/AnalyticsEvent.h"
#include "services/FakePermissionManager.h"
#include "settings/SettingsLinks.h"
#include "settings/SettingsViewModel.h"

#include <QCoroSignal>
#include <QJsonDocument>
#include <gtest/gtest.h>

namespace {

// Holds fake requests open until a test calls open(). It needs Q_OBJECT because the requests await
// its signal, and since the class lives in a .cpp file, the .moc include at the end must stay or
// the signal has no definition.
class Gate : public QObject {
    Q_OBJECT
public:
    void open() { Q_EMIT opened(); }
Q_SIGNALS:
    void opened();
};

// The positional values have to follow the field order of UserDetailsData. Only the title flag
// varies; the loading test reads the rest back as tasks on, tags off and live transcription off.
UserDetailsData profile(qint64 userId, bool title = false) {
    return {userId, QStringLiteral("Ana Lima"), QStringLiteral("ana@example.com"), title, true, false, true,
            false};
}

// Scripted "users/me"; with `gate` set, every call waits for it.
struct FakeUsers : UserRepositoryProtocol {
    // Both scripts must be set before the matching call is made: calling an empty std::function
    // throws std::bad_function_call.
    std::function<UserDetailsResponse()> details;
    std::function<UpdateUserResponse(const UpdateUserRequest &)> update;
    QList<UpdateUserRequest> updates;
    int fetches = 0;
    Gate *gate = nullptr;

    QCoro::Task<UserDetailsResponse> fetchUserDetails(RequestContext = {}) override {
        // Counted before any wait, so a request still held by the gate is already visible to the
        // test.
        ++fetches;
        if (gate) {
            co_await qCoro(gate, &Gate::opened);
        }
        // The script runs after the gate opens, not when the request starts, so it can change the
        // signed-in user at the moment the answer arrives.
        co_return details();
    }
    QCoro::Task<UpdateUserResponse> updateUser(UpdateUserRequest request) override {
        // The request is taken by value, so it stays valid across the suspension below, and it is
        // recorded first so that a test can count requests still in flight.
        updates.append(request);
        if (gate) {
            co_await qCoro(gate, &Gate::opened);
        }
        co_return update(request);
    }
};

// Starts a task and returns at once, where runSync() waits for the result. The test can then act
// while the task is suspended and poll done() through waitUntil(). The state is shared with the
// code driving the task.
struct Running {
    std::shared_ptr<detail::SyncState<void>> state = std::make_shared<detail::SyncState<void>>();
    explicit Running(QCoro::Task<void> task) { detail::driveSync<void>(std::move(task), state); }
    bool done() const { return state->done; }
};

class Settings : public ::testing::Test {
protected:
    // The token slot is static and outlives a fixture, so it is cleared on both sides of a test;
    // otherwise a token saved by one test could be read by the next.
    Settings() { AuthTokenStore::resetMemorySlot(); }
    ~Settings() override { AuthTokenStore::resetMemorySlot(); }

    // The model keeps pointers to fixture members and callbacks that capture this, so it must not
    // outlive the fixture. Each call gives a fresh model over the same defaults, fakes and
    // counters.
    std::unique_ptr<SettingsViewModel> makeModel() {
        SettingsEnvironment environment;
        environment.track = [this](const AnalyticsEvent &event) {
            events.append(event.name());
        };
        environment.postAccountChanged = [this] {
            ++accountChanges;
        };
        environment.registerForRemoteNotifications = [this] {
            ++pushRegistrations;
        };
        return std::make_unique<SettingsViewModel>(
            &users, &defaults, &permissions,
            [this](bool deleteAccount) -> QCoro::Task<SessionEndResponse> {
                // Recorded before the answer is made, so an attempt that ends in an exception
                // still leaves its entry in ends.
                ends.append(deleteAccount);
                return endAnswer(deleteAccount);
            },
            environment);
    }
    // The co_return makes this a coroutine, so an exception rethrown here is stored in the task
    // and surfaces where the model awaits it, not in the callback that calls this function.
    QCoro::Task<SessionEndResponse> endAnswer(bool) {
        if (endFailure) {
            std::rethrow_exception(endFailure);
        }
        co_return endResponse;
    }
    void clearDefaults() {
        for (const QString &key : defaults.keys()) {
            defaults.remove(key);
        }
    }
    // Writes the id that the model compares with a profile's own id, both when an answer arrives
    // and before a preference is sent.
    void signIn(qint64 userId) { defaults.set(QStringLiteral("user_id_val"), userId); }

    MemoryDefaults defaults;
    FakePermissionManager permissions;
    FakeUsers users;
    QList<bool> ends;
    // By default the server agrees and hands back a replacement token, "guest", which the model is
    // expected to store in place of the old one.
    SessionEndResponse endResponse{
        200, true, QStringLiteral("bye"), SessionEndData{QStringLiteral("guest")}, {}};
    std::exception_ptr endFailure;
    QStringList events;
    int accountChanges = 0;
    int pushRegistrations = 0;
};

} // namespace

// A profile is kept only if its id matches the user signed in when the answer arrives. With user
// 7, an answer for 8 is dropped, and so is an answer for 7 if user 9 has signed in meanwhile. Both
// are dropped silently, without an error.
TEST_F(Settings, LoadTheProfileOfTheUserStillSignedIn) {
    auto model = makeModel();
    runSync(model->load());
    // With no user id in defaults, no profile is requested, yet the four permissions are still
    // read.
    EXPECT_EQ(users.fetches, 0);
    EXPECT_EQ(model->permissions().size(), 4);
    EXPECT_FALSE(model->details());

    struct Case {
        const char *name;
        std::function<UserDetailsResponse()> answer;
        std::optional<qint64> switchTo; // the signed-in user while the request runs
        bool applied;
        std::optional<QString> error;
    };
    const QList<Case> cases = {
        {"loaded",
         [] {
             return UserDetailsResponse{200, true, {}, profile(7, true), {}};
         },
         {},
         true,
         {}},
        {"another user's profile",
         [] {
             return UserDetailsResponse{200, true, {}, profile(8), {}};
         },
         {},
         false,
         {}},
        {"account switched meanwhile",
         [] {
             return UserDetailsResponse{200, true, {}, profile(7), {}};
         },
         9,
         false,
         {}},
        {"refused",
         [] {
             return UserDetailsResponse{400, false, QStringLiteral("No"), {}, {}};
         },
         {},
         false,
         QStringLiteral("No")},
        {"failed",
         []() -> UserDetailsResponse { throw APIError(APIError::Kind::temporarilyUnavailable); },
         {},
         false,
         QStringLiteral("Please try again in a few minutes.")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The applied case leaves the stored profile and its flags behind, which would make the
        // later cases look applied too.
        clearDefaults();
        signIn(7);
        auto fresh = makeModel();
        // Switching accounts inside the script places the change after the request has started and
        // before its answer is handled.
        users.details = [&] {
            if (c.switchTo) {
                signIn(*c.switchTo);
            }
            return c.answer();
        };
        runSync(fresh->load());
        EXPECT_EQ(fresh->details().has_value(), c.applied);
        EXPECT_EQ(fresh->error(), c.error);
        EXPECT_FALSE(fresh->isBusy());
        // The stored copy follows the same rule as the one in memory, so a dropped or failed
        // answer must leave nothing in defaults.
        EXPECT_EQ(defaults.data(SettingsViewModel::detailsKey).has_value(), c.applied);
        if (c.applied) {
            // An applied profile is also spread over separate flags. Here profile(7, true) gives
            // title and tasks on, tags and live transcription off.
            EXPECT_EQ(defaults.boolValue(QStringLiteral("auto_generate_title")), true);
            EXPECT_EQ(defaults.boolValue(QStringLiteral("auto_generate_tasks")), true);
            EXPECT_EQ(defaults.boolValue(QStringLiteral("auto_generate_tags")), false);
            EXPECT_EQ(defaults.boolValue(QStringLiteral("live_transcription_enabled_user")), false);
        }
    }
}

// Only one save runs at a time, and a second one is dropped, not queued. The model takes its new
// values from the server's answer, so a save that brings no data leaves the profile as it was.
TEST_F(Settings, SaveOnePreferenceAtATime) {
    signIn(7);
    auto model = makeModel();
    model->applyDetails(profile(7));
    Gate gate;
    users.gate = &gate;
    users.update = [](const UpdateUserRequest &request) {
        // Echoes the requested flags but returns a different email, which shows that the model
        // adopts the whole answer and not just the changed flag.
        return UpdateUserResponse{200,
                                  true,
                                  {},
                                  UpdateUserData{7,
                                                 QStringLiteral("ana@new.example"),
                                                 request.fullName,
                                                 request.autoGenerateTitle,
                                                 request.autoGenerateSummary,
                                                 request.liveTranscriptionEnabled,
                                                 request.autoGenerateTasks,
                                                 request.autoGenerateTags,
                                                 {}},
                                  {}};
    };
    // This save stops at the gate, which keeps the model busy while the next line tries a second
    // preference.
    Running saving(model->setPreference(UpdateUserRequestDraft::Field::tasks, true));
    // Finishes while the gate is still closed, because the call returns without sending. A request
    // would have waited on the gate as well.
    runSync(model->setPreference(UpdateUserRequestDraft::Field::title, true));
    EXPECT_EQ(users.updates.size(), 1);
    gate.open();
    ASSERT_TRUE(waitUntil([&] { return saving.done(); }));
    EXPECT_TRUE(model->details()->autoGenerateTasks);
    // The title was off in the profile and its save was dropped, so it must still be off once the
    // first save has finished.
    EXPECT_FALSE(model->details()->autoGenerateTitle);
    EXPECT_EQ(model->details()->email, QStringLiteral("ana@new.example"));
    EXPECT_EQ(accountChanges, 1);
    // No device token is stored yet, so the key is left out of the JSON altogether.
    EXPECT_FALSE(users.updates[0].toJson().contains(QStringLiteral("notifyToken")));

    // Later requests answer at once; with the gate still set, runSync() would wait for a signal
    // that nobody sends.
    users.gate = nullptr;
    defaults.set(SettingsViewModel::deviceTokenKey, QStringLiteral("push-1"));
    users.update = [](const UpdateUserRequest &) {
        // A success flag without data counts as a failure: the message becomes the error and live
        // transcription stays off, although the request asked for it.
        return UpdateUserResponse{200, true, QStringLiteral("Later"), {}, {}};
    };
    runSync(model->setPreference(UpdateUserRequestDraft::Field::live, true));
    EXPECT_EQ(users.updates.last().notifyToken, QStringLiteral("push-1"));
    EXPECT_TRUE(users.updates.last().liveTranscriptionEnabled);
    EXPECT_FALSE(model->details()->liveTranscriptionEnabled);
    EXPECT_EQ(model->error(), QStringLiteral("Later"));

    // Nothing is sent for another account's profile.
    signIn(8);
    runSync(model->setPreference(UpdateUserRequestDraft::Field::tags, true));
    EXPECT_EQ(users.updates.size(), 2);
}

// The local session ends only when the server agrees. Then the profile and the account keys go and
// the token is replaced, or removed when the answer carries none. After a refusal everything
// stays, including the token "old". Only a sign-out is tracked as an event; a deletion is not.
TEST_F(Settings, EndTheSessionAndReplaceTheToken) {
    struct Case {
        const char *name;
        bool deleteAccount;
        std::optional<SessionEndResponse> response;
        std::exception_ptr failure;
        bool ended;
        std::optional<QString> error;
        std::optional<QString> token;
        QStringList events;
    };
    const auto refused = [](const char *body) {
        return std::make_exception_ptr(APIError::responseError(400, QByteArray(body)));
    };
    // The first case copies endResponse while it still holds its default, before the loop starts
    // to overwrite it.
    const QList<Case> cases = {
        {"sign-out with a token",
         false,
         endResponse,
         {},
         true,
         {},
         QStringLiteral("guest"),
         {QStringLiteral("user_logged_out")}},
        {"deletion without data",
         true,
         SessionEndResponse{200, true, {}, {}, {}},
         {},
         true,
         {},
         std::nullopt,
         {}},
        {"refused answer",
         false,
         SessionEndResponse{200, false, QStringLiteral("Not now"), {}, {}},
         {},
         false,
         QStringLiteral("Not now"),
         QStringLiteral("old"),
         {}},
        {"refused with a message",
         true,
         {},
         refused(R"({"message":"Has subscription"})"),
         false,
         QStringLiteral("Has subscription"),
         QStringLiteral("old"),
         {}},
        {"refused with another body",
         true,
         {},
         refused("<html>"),
         false,
         QStringLiteral("The server sent a response we couldn’t read."),
         QStringLiteral("old"),
         {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        clearDefaults();
        events.clear();
        signIn(7);
        AuthTokenStore::forDefaults(defaults).saveToken(QStringLiteral("old"));
        // Every account key gets a value, so the check after the call can tell a removed key from
        // one that was never set.
        for (const QString &key : SettingsViewModel::accountKeys()) {
            defaults.set(key, true);
        }
        auto model = makeModel();
        model->applyDetails(profile(7));
        // Cases without a response leave the previous one in place. It is not used, because
        // endAnswer() throws the failure first.
        endResponse = c.response.value_or(endResponse);
        // Assigned in each round, so a case without a failure also clears one left by an earlier
        // case.
        endFailure = c.failure;
        EXPECT_EQ(runSync(model->signOut(c.deleteAccount)), c.ended);
        EXPECT_EQ(ends.last(), c.deleteAccount);
        EXPECT_EQ(model->error(), c.error);
        EXPECT_EQ(AuthTokenStore::forDefaults(defaults).token(), c.token);
        EXPECT_EQ(events, c.events);
        EXPECT_EQ(model->details().has_value(), !c.ended);
        for (const QString &key : SettingsViewModel::accountKeys()) {
            EXPECT_EQ(defaults.value(key).isValid(), !c.ended) << key.toStdString();
        }
        // The user id is not among the account keys and stays in defaults even after a successful
        // end.
        EXPECT_EQ(defaults.integer(QStringLiteral("user_id_val")), 7);
    }
}

// A permission already denied is not requested again; its system settings page opens instead. A
// permission without a status is requested, and the result is recorded in the model.
TEST_F(Settings, AskForANewPermissionAndOpenSettingsForOthers) {
    auto model = makeModel();
    permissions.statuses = {{Permission::Microphone, PermissionStatus::Denied}};
    permissions.afterRequest = {{Permission::Notifications, PermissionStatus::Authorized},
                                {Permission::Accessibility, PermissionStatus::Denied}};
    runSync(model->handlePermission(Permission::Microphone));
    EXPECT_EQ(permissions.openedSettings, QList<Permission>{Permission::Microphone});
    // Opening the settings page records no status, since the user has not decided anything yet.
    EXPECT_FALSE(model->permissions().contains(Permission::Microphone));
    runSync(model->handlePermission(Permission::Accessibility));
    EXPECT_EQ(model->permissions().value(Permission::Accessibility), PermissionStatus::Denied);
    // Accessibility was requested and denied. Registration for push messages follows only from
    // notifications being authorized, so the count is still zero.
    EXPECT_EQ(pushRegistrations, 0);
    runSync(model->handlePermission(Permission::Notifications));
    EXPECT_EQ(model->permissions().value(Permission::Notifications), PermissionStatus::Authorized);
    EXPECT_EQ(pushRegistrations, 1);
}

TEST(SettingsLinks, OpenRemoteAddressesOnlyWhenSafe) {
    const QUrl builtIn(QStringLiteral("https://corvane.app/en/terms.html"));
    // A remote page is used only over https and without a user name or password in it; anything
    // else falls back to the built-in page.
    const QList<QPair<QString, QString>> legal = {
        {QStringLiteral("https://legal.example/terms"), QStringLiteral("https://legal.example/terms")},
        {QStringLiteral("http://legal.example/terms"), builtIn.toString()},
        {QStringLiteral("javascript:alert(1)"), builtIn.toString()},
        {QStringLiteral("file:///etc/passwd"), builtIn.toString()},
        {QStringLiteral("https://user:pw@evil.example/"), builtIn.toString()},
    };
    for (const auto &[remote, opened] : legal) {
        EXPECT_EQ(SettingsLinks::legalPage(QUrl(remote), builtIn).toString(), opened) << remote.toStdString();
    }
    EXPECT_EQ(SettingsLinks::legalPage(std::nullopt, builtIn), builtIn);
    EXPECT_TRUE(SettingsLinks::community(QUrl(QStringLiteral("https://discord.gg/x"))));
    // There is no built-in community page to fall back to, so a plain http link yields no value.
    EXPECT_FALSE(SettingsLinks::community(QUrl(QStringLiteral("http://discord.gg/x"))));

    EXPECT_EQ(SettingsLinks::supportMail(QStringLiteral("help@corvane.app"))->toString(),
              QStringLiteral("mailto:help@corvane.app"));
    // Each entry breaks one rule: a question mark or ampersand could add mail fields to the link,
    // and the others have a space, no at sign, no dot in the domain, or quotes.
    for (const char *bad : {"help@corvane.app?subject=x", "a b@c.de", "help", "help@localhost",
                            "x@y.z&body=hi", "\"quoted\"@x.com"}) {
        EXPECT_FALSE(SettingsLinks::supportMail(QString::fromLatin1(bad))) << bad;
    }
    EXPECT_FALSE(SettingsLinks::supportMail(std::nullopt));
}

#include "SettingsTest.moc"
