// The settings window: requested tabs, the appearance choice, which rows show
// and when they can be used, the sign-out and deletion flows, the support
// links, and the view with a picture of every tab under build/screens/settings/.

#include "FrameCounter.h"
#include "MarkupProbe.h"
#include "QmlHarness.h"
#include "RunSync.h"
#include "account/AuthTokenStore.h"
#include "account/UserRepositoryProtocol.h"
#include "platform/core/AppError.h"
#include "platform/defaults/MemoryDefaults.h"
#include "platform/ui/FakeColorSchemeSource.h"
#include "platform/ui/Theme.h"
#include "platform/ui/UiKit.h"
#include "services/ConfigServiceProtocol.h"
#include "services/FakePermissionManager.h"
#include "settings/HomeCommands.h"
#include "settings/SettingsWindowModel.h"

#include <QQuickItem>
#include <QSignalSpy>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>
#include <gtest/gtest.h>

// Plugins linked statically must be imported by name, or their QML modules are not registered and
// the view cannot load. The macros belong at global scope, so they stay outside the unnamed
// namespace.
Q_IMPORT_QML_PLUGIN(Corvane_UiPlugin)
Q_IMPORT_QML_PLUGIN(Corvane_SettingsPlugin)

namespace {

// Answers without suspending, so a fetch is complete as soon as it is awaited. The id 42 must
// equal the one the fixture stores in defaults, because the view model drops a profile that
// belongs to another user.
struct ProfileUsers : UserRepositoryProtocol {
    QCoro::Task<UserDetailsResponse> fetchUserDetails(RequestContext = {}) override {
        UserDetailsResponse response;
        response.statusCode = 200;
        response.success = true;
        response.data = UserDetailsData{42, fullName, email, true, true, false, true, false};
        co_return response;
    }
    // Copied into each answer when the fetch runs, so a test that wants other values has to set
    // them before the profile is loaded.
    QString fullName = QStringLiteral("Ana Lima");
    QString email = QStringLiteral("ana@example.com");
    QCoro::Task<UpdateUserResponse> updateUser(UpdateUserRequest) override { co_return UpdateUserResponse{}; }
};

// Tests change list directly, and the window sees the change on its next query because it holds a
// pointer to this object and asks for the cached configuration again.
class CachedConfig : public ConfigServiceProtocol {
public:
    // No value means that no configuration has been cached. That differs from an empty ConfigList,
    // which is present but has none of its fields set.
    std::optional<ConfigList> list;
    QCoro::Task<APIResponse<ConfigResponseData>> fetchConfig(RequestContext) override {
        co_return APIResponse<ConfigResponseData>{};
    }
    std::optional<ConfigList> cachedConfig() const override { return list; }
};

class SettingsWindowTest : public ::testing::Test {
protected:
    // Clears the static token slot that other tests share, and signs in the user whose id
    // ProfileUsers returns.
    SettingsWindowTest() {
        AuthTokenStore::resetMemorySlot();
        defaults.set(QStringLiteral("user_id_val"), 42);
    }
    ~SettingsWindowTest() override { AuthTokenStore::resetMemorySlot(); }

    // Builds the view model and then the window model on top of it. The window model holds a
    // reference to viewModel, and both use the fixture's fakes, so a test keeps the fixture's
    // objects in place while it uses the window.
    std::unique_ptr<SettingsWindowModel> make() {
        viewModel = std::make_unique<SettingsViewModel>(
            &users, &defaults, &permissions, [this](bool deleteAccount) -> QCoro::Task<SessionEndResponse> {
                // Keeps the kind of each attempt in order, true for a deletion and false for a
                // sign-out, even when the answer then fails.
                ends.append(deleteAccount);
                return endAnswer();
            });
        SettingsWindowDependencies deps;
        deps.defaults = &defaults;
        deps.applyAppearance = [this] {
            ++appearanceApplied;
        };
        deps.config = &config;
        // The three state callbacks read fixture flags at the time of the call, so a test can go
        // offline or sign out after the window has been built.
        deps.hasLibrary = [this] {
            return signedIn;
        };
        deps.isOnline = [this] {
            return online;
        };
        deps.signOutLosesWork = [this] {
            return losesWork;
        };
        // Local follow-up actions share one list, so a test can check their order as well as
        // whether they happened.
        deps.endLocalSession = [this] {
            steps.append(QStringLiteral("endLocalSession"));
        };
        deps.openMainWindow = [this] {
            steps.append(QStringLiteral("openMainWindow"));
        };
        deps.postOpenTrash = [this] {
            steps.append(QStringLiteral("openTrash"));
        };
        deps.openUrl = [this](const QUrl &url) {
            opened.append(url);
        };
        deps.website = QUrl(QStringLiteral("https://corvane.example/"));
        deps.terms = QUrl(QStringLiteral("https://corvane.example/en/terms.html"));
        deps.privacy = QUrl(QStringLiteral("https://corvane.example/en/privacy.html"));
        deps.version = QStringLiteral("1.4.0");
        // The route belongs to the fixture and is shared with the window, so a test can request a
        // tab before the window exists or while it is open.
        deps.route = &route;
        return std::make_unique<SettingsWindowModel>(*viewModel, std::move(deps));
    }
    // Being a coroutine, it passes the exception on through the returned task, so the view model
    // meets it while awaiting, as it would a failed request.
    QCoro::Task<SessionEndResponse> endAnswer() {
        if (endFails) {
            throw AppError(QStringLiteral("The server is away."));
        }
        co_return SessionEndResponse{
            200, true, QStringLiteral("bye"), SessionEndData{QStringLiteral("guest")}, {}};
    }
    // A row without a title gives an empty string, so the result has as many entries as the input
    // has rows.
    static QStringList titles(const QVariantList &rows) {
        QStringList list;
        for (const QVariant &row : rows) {
            list.append(row.toMap().value(QStringLiteral("title")).toString());
        }
        return list;
    }

    MemoryDefaults defaults;
    FakePermissionManager permissions;
    ProfileUsers users;
    CachedConfig config;
    SettingsRoute route;
    // Declared after the fakes it points to, so it is destroyed before them.
    std::unique_ptr<SettingsViewModel> viewModel;
    bool signedIn = true;
    bool online = true;
    bool losesWork = false;
    bool endFails = false;
    int appearanceApplied = 0;
    QList<bool> ends;
    QStringList steps;
    QList<QUrl> opened;
};

// Names are compared exactly, including case. A name that matches a tab is consumed and the
// request cleared; one that does not changes neither the selection nor the request.
TEST_F(SettingsWindowTest, ARequestedTabIsTakenOnlyWhenItNamesOne) {
    route.setRequestedTab(QStringLiteral("Dictation"));
    auto window = make();
    EXPECT_EQ(window->selection(), int(SettingsTab::Dictation));
    // Cleared once taken, so the same request cannot switch the tab again later.
    EXPECT_EQ(route.requestedTab(), std::nullopt);

    for (const char *other : {"dictation", "Preferences"}) {
        route.setRequestedTab(QString::fromLatin1(other));
        EXPECT_EQ(window->selection(), int(SettingsTab::Dictation)) << other;
        EXPECT_EQ(route.requestedTab(), QString::fromLatin1(other));
    }
    // With the window open, a request switches the tab at once.
    route.setRequestedTab(QStringLiteral("AI Preferences"));
    EXPECT_EQ(window->selection(), int(SettingsTab::Intelligence));
}

// Only the exact stored words count: "light" is index 1 and "dark" is 2, while "Dark" and "sepia"
// both read as 0, the system choice.
TEST_F(SettingsWindowTest, AppearanceIsStoredExactlyAndApplied) {
    auto window = make();
    for (const auto &[stored, index] :
         {std::pair{"dark", 2}, std::pair{"Dark", 0}, std::pair{"light", 1}, std::pair{"sepia", 0}}) {
        // Written behind the window's back, which shows that appearance() reads defaults on each
        // call and keeps no copy.
        defaults.set(QStringLiteral("mac.appearance"), QString::fromLatin1(stored));
        EXPECT_EQ(window->appearance(), index) << stored;
    }
    window->setAppearance(2);
    EXPECT_EQ(defaults.string(QStringLiteral("mac.appearance")), QStringLiteral("dark"));
    // Exactly one, so the four reads above applied nothing and only the setter did.
    EXPECT_EQ(appearanceApplied, 1);
    EXPECT_EQ(window->appearanceTitles(), (QStringList{"System", "Light", "Dark"}));
}

// Rows are worked out from the current permissions, configuration, account and connection on each
// query, so one window is taken through all these states without being rebuilt.
TEST_F(SettingsWindowTest, RowsFollowPermissionsAccountAndConnection) {
    auto window = make();
    // Nothing read yet: every permission reads "Checking…" and nothing can be pressed.
    for (const QVariant &row : window->permissionRows()) {
        EXPECT_EQ(row.toMap().value(QStringLiteral("status")).toString(), QStringLiteral("Checking…"));
        EXPECT_FALSE(row.toMap().value(QStringLiteral("enabled")).toBool());
    }
    // Notifications have their own accessors and are not among the permission rows, which cover
    // the other three.
    EXPECT_FALSE(window->notificationsKnown());
    EXPECT_EQ(window->aiState(), QStringLiteral("loading"));

    permissions.statuses = {{Permission::Microphone, PermissionStatus::NotDetermined},
                            {Permission::SystemAudio, PermissionStatus::Authorized},
                            {Permission::Accessibility, PermissionStatus::Denied},
                            {Permission::Notifications, PermissionStatus::Authorized}};
    // Loads through the view model, since no view is present to start it. This reads the
    // permissions and brings the profile that the AI rows wait for.
    runSync(viewModel->load());
    QStringList statuses;
    for (const QVariant &row : window->permissionRows()) {
        statuses.append(row.toMap().value(QStringLiteral("status")).toString());
    }
    // Not yet asked reads "Not Allowed", authorized reads "Allowed", and denied reads "Open
    // Settings" because only the system settings can change it.
    EXPECT_EQ(statuses, (QStringList{"Not Allowed", "Allowed", "Open Settings"}));
    EXPECT_TRUE(window->notificationsOn());
    ASSERT_EQ(window->aiState(), QStringLiteral("rows"));
    EXPECT_EQ(window->profileName(), QStringLiteral("Ana Lima"));

    // Five rows are the full set. A tags or live value of "false", in any mix of case, removes its
    // row; an unset value or "0" keeps it. So tags "0" with live "false" gives four rows, and both
    // "false" gives three.
    const struct {
        const char *name;
        std::optional<QString> tags;
        std::optional<QString> live;
        bool noConfig;
        int rows;
    } configs[] = {
        {"no configuration", std::nullopt, std::nullopt, true, 5},
        {"tags off in capitals", QStringLiteral("FALSE"), std::nullopt, false, 4},
        {"tags 0 keeps the row", QStringLiteral("0"), QStringLiteral("false"), false, 4},
        {"both off", QStringLiteral("false"), QStringLiteral("False"), false, 3},
    };
    for (const auto &c : configs) {
        SCOPED_TRACE(c.name);
        // Set in every round, so one case's values do not carry over into the next.
        config.list = c.noConfig ? std::nullopt : std::optional<ConfigList>(ConfigList{});
        if (config.list) {
            config.list->tagsEnabled = c.tags;
            config.list->liveTranscriptionEnabled = c.live;
        }
        EXPECT_EQ(window->aiRows().size(), c.rows);
    }

    // Offline: preferences and account actions are off, the notice says why.
    online = false;
    EXPECT_FALSE(window->aiTogglesEnabled());
    EXPECT_FALSE(window->accountActionsEnabled());
    EXPECT_TRUE(window->showsOfflineNotice());
    window->askSignOut();
    // While offline the request to sign out is ignored, so no question appears.
    EXPECT_FALSE(window->confirmSignOut());
    // Signed out and offline: the signed-out state, no offline notice.
    signedIn = false;
    // Being signed out takes priority over being offline, and over the profile loaded earlier,
    // which the view model has not been told to drop.
    EXPECT_FALSE(window->showsOfflineNotice());
    EXPECT_EQ(window->aiState(), QStringLiteral("signedOut"));
    EXPECT_FALSE(window->hasProfile());
}

// Confirming sends the request, and only a successful answer ends the local session and closes the
// window. A failure leaves the window open with an error, and the user can try again.
TEST_F(SettingsWindowTest, SignOutAndDeletionEndHereOnlyAfterTheServerDid) {
    auto window = make();
    // Attached before any action, so that an early close would be counted too.
    QSignalSpy closed(window.get(), &SettingsWindowModel::closeRequested);

    losesWork = true;
    window->askSignOut();
    ASSERT_TRUE(window->confirmSignOut());
    EXPECT_TRUE(window->signOutMessage().contains(QStringLiteral("finished syncing")));
    losesWork = false; // the message was taken when asked
    // The text must not change while the question is on screen, so it is fixed by askSignOut() and
    // not worked out again when read.
    EXPECT_TRUE(window->signOutMessage().contains(QStringLiteral("finished syncing")));
    window->cancelConfirmation();
    // Cancelling drops the question without any request to the server.
    EXPECT_TRUE(ends.isEmpty());

    endFails = true;
    window->askDeleteAccount();
    window->confirmEnding();
    // Both conditions are needed: the model is also idle before the request begins, so only an
    // entry in ends shows that the attempt was really made.
    ASSERT_TRUE(waitUntil([&] { return !viewModel->isBusy() && !ends.isEmpty(); }));
    EXPECT_EQ(ends, QList<bool>{true});
    EXPECT_TRUE(steps.isEmpty());
    EXPECT_EQ(closed.count(), 0);
    // The failure is shown to the user, while the checks above prove that nothing was ended
    // locally and the window stayed open.
    EXPECT_FALSE(window->error().isEmpty());

    endFails = false;
    window->askSignOut();
    // A new question takes a new message, and losesWork is false by now, so the warning about
    // syncing is gone.
    EXPECT_FALSE(window->signOutMessage().contains(QStringLiteral("finished syncing")));
    window->confirmEnding();
    // Closing is the signal to wait for here, because a successful end also closes the window.
    ASSERT_TRUE(waitUntil([&] { return closed.count() == 1; }));
    EXPECT_EQ(ends, (QList<bool>{true, false}));
    EXPECT_EQ(steps, QStringList{QStringLiteral("endLocalSession")});
}

// Without a configuration the support list has one entry and the legal links use the built-in
// pages. A community link and a support address bring the support list to four entries.
TEST_F(SettingsWindowTest, LinksAndTheTrash) {
    auto window = make();
    EXPECT_EQ(titles(window->supportLinks()).size(), 1);
    const QVariantList legal = window->legalLinks();
    EXPECT_EQ(legal.at(0).toMap().value(QStringLiteral("url")).toUrl(),
              QUrl(QStringLiteral("https://corvane.example/en/terms.html")));

    config.list = ConfigList{};
    // Given without a scheme on purpose: the window is expected to put https in front of it.
    config.list->discordUrl = QStringLiteral("community.example/join");
    config.list->appSupportEmail = QStringLiteral("help@corvane.example");
    config.list->urlPrivacy = QStringLiteral("https://legal.example/privacy");
    const QVariantList support = window->supportLinks();
    ASSERT_EQ(support.size(), 4);
    EXPECT_EQ(support.at(1).toMap().value(QStringLiteral("url")).toUrl(),
              QUrl(QStringLiteral("https://community.example/join")));
    EXPECT_EQ(support.at(3).toMap().value(QStringLiteral("url")).toUrl(),
              QUrl(QStringLiteral("mailto:help@corvane.example")));
    // Only the privacy page is configured, so this link changes to the remote page on its own.
    EXPECT_EQ(window->legalLinks().at(1).toMap().value(QStringLiteral("url")).toUrl(),
              QUrl(QStringLiteral("https://legal.example/privacy")));
    // The dependencies set a version but no build, and a missing build is shown as a dash.
    EXPECT_EQ(window->buildText(), QStringLiteral("—"));

    QSignalSpy closed(window.get(), &SettingsWindowModel::closeRequested);
    window->openTrash();
    // The main window has to be open before the trash is requested in it, so the order matters
    // here.
    EXPECT_EQ(steps, (QStringList{"openMainWindow", "openTrash"}));
    EXPECT_EQ(closed.count(), 1);
}

// Adds a real QML view and a theme to the window fixture. The theme is shared through a static
// pointer, so it must be installed before a view loads and withdrawn before the theme is
// destroyed.
class SettingsViewTest : public SettingsWindowTest {
protected:
    // An item anywhere in the window's visual tree (repeated rows and alerts included).
    QQuickItem *item(const QString &name) const { return harness->findVisual(name); }
    SettingsViewTest() { Theme::setShared(&theme); }
    ~SettingsViewTest() override {
        // The view goes first, while the theme and the window model it uses still exist. Only then
        // is the shared pointer cleared, ahead of the members' own destruction.
        harness.reset();
        Theme::setShared(nullptr);
    }

    // Kept apart from the window's defaults, so choosing a theme for the view does not touch the
    // settings under test.
    MemoryDefaults themeDefaults;
    FakeColorSchemeSource desktop;
    Theme theme{&themeDefaults, &desktop, [] {
                    return false;
                }};
    std::unique_ptr<SettingsWindowModel> window;
    // Declared after the window model, because the loaded view refers to it and has to be
    // destroyed before it.
    std::unique_ptr<QmlHarness> harness;
};

// Clicks through all tabs in both appearances, saves a picture of each and fails on any QML
// warning. The clicks go through the real items, so a tab that is covered or misplaced fails as
// well.
TEST_F(SettingsViewTest, EveryTabInLightAndDark) {
    permissions.statuses = {{Permission::Microphone, PermissionStatus::Authorized},
                            {Permission::SystemAudio, PermissionStatus::NotDetermined},
                            {Permission::Accessibility, PermissionStatus::Denied},
                            {Permission::Notifications, PermissionStatus::Authorized}};
    // Used only in picture names, and listed in tab order because the loop below indexes it by
    // tab. A new tab needs an entry here and a higher loop bound.
    const char *tabs[] = {"general", "dictation", "ai-preferences", "account", "support"};
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        // The view from the previous round still points to the old window model, so it is removed
        // before make() builds new ones.
        harness.reset();
        themeDefaults.set(Theme::appearanceKey, dark ? QStringLiteral("dark") : QStringLiteral("light"));
        // The value was written straight to defaults, so the theme has to be told to read it again
        // before the view loads.
        theme.refresh();
        window = make();
        QStringList warnings;
        harness = std::make_unique<QmlHarness>();
        UiKit::prepare(harness->engine());
        // Collection starts before the load, so warnings raised while the view is being created
        // are caught too.
        harness->collectWarnings(warnings);
        ASSERT_NE(harness->load(QUrl(QStringLiteral("qrc:/Corvane/Settings/qml/SettingsView.qml")),
                                {{QStringLiteral("model"), QVariant::fromValue<QObject *>(window.get())}},
                                QSize(640, 660)),
                  nullptr)
            << harness->errors().join('\n').toStdString();
        // The test never calls load() itself, so this wait ends only after showing the view has
        // led to a loaded profile.
        ASSERT_TRUE(waitUntil([&] { return window->aiState() == QLatin1String("rows"); }));
        for (int i = 0; i < 5; ++i) {
            auto *tab = item(QStringLiteral("settingsTab%1").arg(i));
            ASSERT_NE(tab, nullptr);
            // Mouse events use window coordinates, so the middle of the tab is mapped from the
            // item to the scene. A tab 100 by 40 placed at (10, 20) is clicked at (60, 40).
            const QPoint centre = tab->mapToScene(QPointF(tab->width() / 2, tab->height() / 2)).toPoint();
            QTest::mouseClick(harness->window(), Qt::LeftButton, Qt::NoModifier, centre);
            EXPECT_EQ(window->selection(), i);
            // Keeps processing events for 400 ms, so changes set off by the click can reach the
            // screen before the picture is taken.
            QTest::qWait(400);
            EXPECT_FALSE(harness
                             ->grab(QStringLiteral("settings/settings-%1-%2")
                                        .arg(QLatin1String(tabs[i]),
                                             dark ? QLatin1String("dark") : QLatin1String("light")))
                             .isEmpty());
        }
        // The sign-out question over the account tab.
        window->setSelection(int(SettingsTab::Account));
        auto *signOut = item(QStringLiteral("signOutButton"));
        ASSERT_NE(signOut, nullptr);
        QTest::mouseClick(
            harness->window(), Qt::LeftButton, Qt::NoModifier,
            signOut->mapToScene(QPointF(signOut->width() / 2, signOut->height() / 2)).toPoint());
        EXPECT_TRUE(window->confirmSignOut());
        QTest::qWait(250);
        harness->grab(QStringLiteral("settings/settings-sign-out-alert-%1").arg(dark ? "dark" : "light"));
        // Closes the question without confirming it, so no session is ended during this test.
        window->cancelConfirmation();
        EXPECT_TRUE(warnings.isEmpty()) << warnings.join('\n').toStdString();
    }
}

} // namespace

namespace {

// Records the note commands the menu bar hands to the window's actions.
class RecordingActions : public QObject {
    Q_OBJECT
public:
    // Keeps the order of the calls, so one comparison covers which actions ran, how often and in
    // what sequence.
    QStringList calls;
    // Q_INVOKABLE puts these methods in the meta-object, so they can be called by name on a plain
    // QObject. Their names are therefore part of the contract with HomeCommands.
    Q_INVOKABLE void newNote() { calls << QStringLiteral("newNote"); }
    Q_INVOKABLE void importAudio() { calls << QStringLiteral("importAudio"); }
    Q_INVOKABLE void focusSearch() { calls << QStringLiteral("focusSearch"); }
    Q_INVOKABLE void retry() { calls << QStringLiteral("retry"); }
    Q_INVOKABLE void showPhoneApp() { calls << QStringLiteral("showPhoneApp"); }
};

// The profile's name and address, however much they look like markup, are
// shown as written on the account tab and fetch nothing.
// Each tab, once laid out, draws nothing more.
TEST_F(SettingsViewTest, EachTabAtRestDrawsNoFrame) {
    // Something that keeps animating or repainting would go on producing frames after layout, so
    // each tab is opened, left to settle and then watched.
    window = make();
    QStringList warnings;
    harness = std::make_unique<QmlHarness>();
    UiKit::prepare(harness->engine());
    harness->collectWarnings(warnings);
    ASSERT_NE(harness->load(QUrl(QStringLiteral("qrc:/Corvane/Settings/qml/SettingsView.qml")),
                            {{QStringLiteral("model"), QVariant::fromValue<QObject *>(window.get())}},
                            QSize(640, 660)),
              nullptr)
        << harness->errors().join('\n').toStdString();
    // Needs the window the harness has created, so it can only be built after the load succeeded.
    FrameCounter frames(harness->window());
    ASSERT_TRUE(waitUntil([&] { return window->aiState() == QLatin1String("rows"); }));
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        auto *tab = item(QStringLiteral("settingsTab%1").arg(i));
        ASSERT_NE(tab, nullptr);
        const QPoint centre = tab->mapToScene(QPointF(tab->width() / 2, tab->height() / 2)).toPoint();
        QTest::mouseClick(harness->window(), Qt::LeftButton, Qt::NoModifier, centre);
        // An assertion and not an expectation: if the click missed, the frame count below would
        // belong to the wrong tab.
        ASSERT_EQ(window->selection(), i);
        // Frames caused by the click itself are allowed. Counting starts only after the window has
        // come to rest, and from then on the limit is zero.
        frames.waitForRest();
        EXPECT_EQ(frames.framesDuring(), 0);
    }
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join('\n').toStdString();
}

TEST_F(SettingsViewTest, AProfileThatLooksLikeMarkupIsShownAsWritten) {
    MarkupProbe probe;
    // Set before the view is loaded, because the fake copies both values into its answer when the
    // profile is fetched.
    users.fullName = probe.text(QStringLiteral("fullName"));
    users.email = probe.text(QStringLiteral("email"));
    window = make();
    QStringList warnings;
    harness = std::make_unique<QmlHarness>();
    UiKit::prepare(harness->engine());
    harness->collectWarnings(warnings);
    ASSERT_NE(harness->load(QUrl(QStringLiteral("qrc:/Corvane/Settings/qml/SettingsView.qml")),
                            {{QStringLiteral("model"), QVariant::fromValue<QObject *>(window.get())}},
                            QSize(640, 660)),
              nullptr)
        << harness->errors().join('\n').toStdString();
    ASSERT_TRUE(waitUntil([&] { return window->aiState() == QLatin1String("rows"); }));
    // The account tab is the one that shows the name and the address, so it must be open before
    // the probe searches the window.
    window->setSelection(int(SettingsTab::Account));
    QQuickWindow *shown = harness->window();
    // Waits up to five seconds for each text to appear as written. On failure the texts that the
    // probe did find are printed, which helps tell a missing label from altered text.
    for (const QString &data : {users.fullName, users.email}) {
        EXPECT_TRUE(waitUntil([&] { return probe.shows(shown, data); }, std::chrono::seconds(5)))
            << data.toStdString() << "\nshown:\n"
            << probe.shownProbeTexts(shown).join('\n').toStdString();
    }
    EXPECT_EQ(probe.problems(shown), QStringList());
    // Checked after both texts are on screen, since a fetch caused by markup could only begin once
    // the text is rendered.
    EXPECT_EQ(probe.requestsAfter(), QStringList());
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join('\n').toStdString();
}

// Note commands are passed to whatever actions object is set, and the help links are worked out
// from the configuration at the time of use.
TEST(HomeCommands, NoteCommandsNeedAWindowAndHelpLinksFallBackToTheWebsite) {
    CachedConfig config;
    QList<QUrl> opened;
    HomeCommandsDependencies deps;
    deps.config = &config;
    deps.openUrl = [&](const QUrl &url) {
        opened.append(url);
    };
    deps.website = QUrl(QStringLiteral("https://corvane.example/"));
    HomeCommands commands(deps);

    // No window: nothing happens and the commands read as off.
    EXPECT_FALSE(commands.hasActions());
    // Dropped and not kept for later: the list checked below holds one "newNote", which comes from
    // the call made after the actions were set.
    commands.newNote();
    RecordingActions actions;
    commands.setActions(&actions);
    commands.newNote();
    commands.importAudio();
    // The last three commands reach actions with other names: findNotes calls focusSearch,
    // refreshNotes calls retry, and phoneApp calls showPhoneApp.
    commands.findNotes();
    commands.refreshNotes();
    commands.phoneApp();
    EXPECT_EQ(actions.calls, (QStringList{"newNote", "importAudio", "focusSearch", "retry", "showPhoneApp"}));

    // Without a configuration, support and the community open the web site.
    commands.contactSupport();
    commands.openCommunity();
    EXPECT_EQ(opened, (QList<QUrl>{deps.website, deps.website}));
    config.list = ConfigList{};
    config.list->appSupportEmail = QStringLiteral("help@corvane.example");
    // The scheme is in capitals to show that it is recognised regardless of case, so no second
    // https is put in front.
    config.list->discordUrl = QStringLiteral("HTTPS://community.example/join");
    EXPECT_EQ(commands.supportAddress(), QUrl(QStringLiteral("mailto:help@corvane.example")));
    EXPECT_EQ(commands.communityAddress(), QUrl(QStringLiteral("HTTPS://community.example/join")));
}

} // namespace

#include "SettingsWindowTest.moc"
