/*
 * Runs NotificationCoordinator against fakes and checks the launch steps, the device token,
 * notification taps, URL events and the quit guard. The fixture's acting hooks append a word to
 * `steps`, so one list shows which side effects happened and in what order, while plain flags
 * answer the questions the delegate asks. Notes to open arrive separately, through the shared
 * AppNotices, and console lines through the log sink. Tests put the session into the defaults or
 * set a flag, call the delegate, then compare the records. One delegate serves all rows of a table
 * test, so the loops clear the records before they act.
 */
#include "ShellFakes.h"

#include "account/DefaultsSessionStore.h"
#include "app/NotesPageSource.h"
#include "app/NotificationCoordinator.h"
#include "platform/async/ManualClock.h"
#include "platform/core/AppNotices.h"
#include "platform/core/Log.h"
#include "platform/defaults/MemoryDefaults.h"
#include "platform/notifications/MemoryNotificationCenter.h"
#include "platform/web_auth/UrlOpenRouter.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

// The delegate with every hook recorded in `steps`.
class DelegateTest : public ::testing::Test, protected DelegateBasics {
protected:
    DelegateTest() {
        Log::setSink([this](const QString &line) { logLines.append(line); });
        // The base provides a filled set of dependencies, and the lines below replace those these
        // tests observe or steer. The set is moved into the delegate at the end, so a hook has to
        // be in place before that.
        NotificationCoordinator::Dependencies deps = dependencies();
        deps.notifications = &notifications;
        deps.urlEvents = &urls;
        deps.applyAppearance = [this] {
            steps << QStringLiteral("appearance");
        };
        // The answer decides whether the launch goes on: true stops it after this step. The flag
        // is read when the hook is called, so a test can change it between two launches of the
        // same delegate.
        deps.offerMoveToApplications = [this] {
            steps << QStringLiteral("move");
            return moveTakesOver;
        };
        deps.startAnalytics = [this] {
            steps << QStringLiteral("analytics");
        };
        deps.identify = [this](const QString &id, std::optional<QString> email, std::optional<QString> name) {
            steps << QStringLiteral("identify %1 %2 %3")
                         .arg(id, email.value_or(QStringLiteral("-")), name.value_or(QStringLiteral("-")));
        };
        // The failure is reported back from inside the call, so the whole failure path has run by
        // the time the launch method returns and a test needs no waiting.
        deps.registerForRemoteNotifications = [this](NotificationCoordinator &registering) {
            steps << QStringLiteral("register");
            registering.didFailToRegisterForRemoteNotifications(QStringLiteral("no push service"));
        };
        deps.refreshProfile = [this] {
            steps << QStringLiteral("profile");
        };
        deps.activateApp = [this] {
            steps << QStringLiteral("activate");
        };
        deps.hasVisibleMainWindow = [this] {
            return windowVisible;
        };
        deps.terminate = [this] {
            steps << QStringLiteral("terminate");
        };
        // Decides what closing the main window means: with false it is a quit request, with true
        // the window may simply close.
        deps.keepsRunningInStatusArea = [this] {
            return trayShown;
        };
        delegate = std::make_unique<NotificationCoordinator>(std::move(deps));
        // The window opener is not one of the dependencies; it is set on the finished delegate,
        // and it shares `steps` so its place among the other hooks can be checked.
        delegate->setOpenMainWindow([this] { steps << QStringLiteral("openMainWindow"); });
        AppNotices::instance().observe(AppNotices::OpenNoteRequested, &observer,
                                       [this](const QVariantMap &info) { openedNotes.append(info); });
    }
    // The sink's lambda captures this fixture, so it has to be replaced before the fixture goes; a
    // later log line would otherwise append to a destroyed list.
    ~DelegateTest() override { Log::setSink({}); }

    // Writes the session straight into the defaults. Tests call it after the delegate was built,
    // so they rely on the delegate reading the session when it needs it and not at construction.
    void signIn() {
        defaults.set(DefaultsSessionStore::userIDKey, 42);
        defaults.set(DefaultsSessionStore::loggedInKey, true);
    }

    MemoryNotificationCenter notifications;
    // The function given to the router reports success for a URL and does nothing with it, so no
    // browser starts from a test.
    UrlOpenRouter urls{QStringLiteral("com.corvanehq.mac"), [](const QUrl &) {
                           return true;
                       }};
    FakeRecordingSession recording;
    FakeDictationSession dictation;
    bool moveTakesOver = false;
    bool windowVisible = false;
    bool trayShown = false;
    QStringList steps;
    QStringList logLines;
    QObject observer;
    QList<QVariantMap> openedNotes;
    // Declared last and therefore destroyed first, while the fakes and lists that its hooks point
    // to still exist. Keep new members that hooks use above it.
    std::unique_ptr<NotificationCoordinator> delegate;
};

// The first step comes from applicationWillFinishLaunching and the other four from
// applicationDidFinishLaunching. Signing in beforehand matters, because the identify step is left
// out for a signed-out user.
TEST_F(DelegateTest, LaunchRunsItsStepsInOrder) {
    signIn();
    defaults.set(QStringLiteral("user_email"), QStringLiteral("ada@example.test"));
    delegate->applicationWillFinishLaunching();
    delegate->applicationDidFinishLaunching();
    EXPECT_EQ(steps,
              (QStringList{"appearance", "move", "analytics", "identify 42 ada@example.test -", "register"}));
    // Registration fails on this desktop: only a console line, no token.
    EXPECT_TRUE(
        logLines.contains(QStringLiteral("Failed to register for remote notifications: no push service")));
    EXPECT_FALSE(defaults.contains(NotificationCoordinator::deviceTokenKey));

    // Notification answers and URL open events are now routed to the delegate.
    steps.clear();
    // Both events enter through the router and the notification center, not through the delegate,
    // so they leave a trace only if the launch connected them. The window counts as hidden, hence
    // "openMainWindow" for the URL; the tap adds "activate", and with no note id in its content it
    // opens nothing.
    urls.open({QStringLiteral("https://corvane.example/x")});
    notifications.respond({QStringLiteral("n"), NotificationResponse::DefaultActionIdentifier, {}, {}});
    EXPECT_EQ(steps, (QStringList{"openMainWindow", "activate"}));
}

// Both halves call only applicationDidFinishLaunching, which is why "appearance" is in neither
// list. The second call on the same delegate shows that a launch stopped by the move leaves
// nothing behind that blocks the next one.
TEST_F(DelegateTest, AMoveThatTakesOverEndsTheLaunch) {
    moveTakesOver = true;
    delegate->applicationDidFinishLaunching();
    EXPECT_EQ(steps, QStringList{"move"});
    // Signed out: no identity either.
    moveTakesOver = false;
    steps.clear();
    delegate->applicationDidFinishLaunching();
    EXPECT_EQ(steps, (QStringList{"move", "analytics", "register"}));
}

TEST_F(DelegateTest, ATokenIsStoredAsHexAndUploadedOnlyWhileSignedIn) {
    // The four bytes 00 ab 0f ff become eight lower-case digits, with the leading zeros kept. The
    // token is stored although nobody is signed in; only the upload is held back.
    delegate->didRegisterForRemoteNotifications(QByteArray::fromHex("00ab0Fff"));
    EXPECT_EQ(defaults.string(NotificationCoordinator::deviceTokenKey), QStringLiteral("00ab0fff"));
    EXPECT_TRUE(push.tokenUploads.isEmpty());
    signIn();
    // Nothing registers again here: configure() finds the stored token and, now that a user is
    // signed in, uploads it once.
    delegate->configure({});
    ASSERT_EQ(push.tokenUploads.size(), 1);
    EXPECT_EQ(push.tokenUploads.first(), qMakePair(QStringLiteral("00ab0fff"), false));
}

TEST_F(DelegateTest, NotificationResponsesOpenTheirNote) {
    struct Case {
        const char *name;
        QVariant noteId;
        std::optional<qint64> opened;
    };
    // 9007199254740993 is 2^53 + 1, which a double cannot hold: a detour through double would give
    // 9007199254740992 and fail that row. The twenty nines exceed the largest qint64,
    // 9223372036854775807, and must be refused, not wrapped or clamped. The boolean is refused
    // too, although QVariant could turn true into 1.
    const QList<Case> cases{
        {"integer", QVariant(42), 42},
        {"64-bit integer", QVariant(qint64(9007199254740993)), qint64(9007199254740993)},
        {"whole JSON number", QVariant(42.0), 42},
        {"text", QVariant(QStringLiteral("42")), 42},
        {"text with plus", QVariant(QStringLiteral("+7")), 7},
        {"negative text", QVariant(QStringLiteral("-3")), -3},
        {"letters", QVariant(QStringLiteral("4a")), std::nullopt},
        {"lone minus", QVariant(QStringLiteral("-")), std::nullopt},
        {"empty text", QVariant(QString()), std::nullopt},
        {"space", QVariant(QStringLiteral(" 4")), std::nullopt},
        {"fraction", QVariant(4.5), std::nullopt},
        {"too large", QVariant(QStringLiteral("99999999999999999999")), std::nullopt},
        {"boolean", QVariant(true), std::nullopt},
        {"absent", QVariant(), std::nullopt},
    };
    for (const Case &row : cases) {
        SCOPED_TRACE(row.name);
        openedNotes.clear();
        steps.clear();
        NotificationContent content;
        // An invalid QVariant marks the "absent" row, where the key is left out altogether. The
        // "empty text" row holds a valid QVariant around an empty string, so there the key is
        // present.
        if (row.noteId.isValid()) {
            content.userInfo.insert(QStringLiteral("note_id"), row.noteId);
        }
        delegate->didReceiveNotificationResponse(
            {QStringLiteral("n"), NotificationResponse::DefaultActionIdentifier, content, {}});
        // Activation comes first whether or not the id can be used: a bad note id costs the user
        // the note, not the app coming forward.
        EXPECT_EQ(steps.first(), QStringLiteral("activate"));
        if (row.opened) {
            ASSERT_EQ(openedNotes.size(), 1);
            EXPECT_EQ(openedNotes.first().value(QStringLiteral("noteId")).toLongLong(), *row.opened);
        } else {
            EXPECT_TRUE(openedNotes.isEmpty());
        }
    }
}

TEST_F(DelegateTest, AContentNotificationTapAlsoReconcilesAndRefreshesTheProfile) {
    NotificationContent content;
    // The id is text here and still arrives as the number 12. The notification type is what adds
    // the profile refresh and the pending flag; a tap with empty content, as in the launch test,
    // gives no "profile" step.
    content.userInfo = {{"notification_type", "GENERATED_TITLE_AND_SUMMARY"}, {"note_id", "12"}};
    delegate->didReceiveNotificationResponse(
        {QStringLiteral("n"), NotificationResponse::DefaultActionIdentifier, content, {}});
    EXPECT_EQ(steps, (QStringList{"activate", "profile"}));
    EXPECT_TRUE(defaults.boolValue(NotificationCoordinator::pendingReconciliationKey));
    ASSERT_EQ(openedNotes.size(), 1);
    EXPECT_EQ(openedNotes.first().value(QStringLiteral("noteId")).toLongLong(), 12);
}

TEST_F(DelegateTest, UrlEventsBringUpTheMainWindowButNotForTheSignInScheme) {
    struct Case {
        const char *text;
        bool visible;
        bool opens;
    };
    // The first two rows differ only in the window's visibility, so that alone decides for an
    // ordinary URL. The upper-case row shows that the scheme is matched without regard to case.
    // Empty or malformed text is ignored and must not open a window.
    const QList<Case> cases{
        {"https://corvane.example/notes/1", false, true},
        {"https://corvane.example/notes/1", true, false},
        {"com.corvanehq.mac:/auth/callback?code=1", false, false},
        {"COM.CORVANEHQ.MAC:/auth/callback?code=1", false, false},
        {"", false, false},
        {"not a url", false, false},
        {"http://[broken", false, false},
    };
    for (const Case &row : cases) {
        SCOPED_TRACE(row.text);
        steps.clear();
        windowVisible = row.visible;
        delegate->handleURLEvent(QString::fromUtf8(row.text));
        EXPECT_EQ(steps.contains(QStringLiteral("openMainWindow")), row.opens);
    }
}

// The callback URL that handleURLEvent leaves alone does open the window when it comes through the
// router, which the launch connected. Counting exactly one, with the window hidden and visible,
// would also catch two handlers both opening it.
TEST_F(DelegateTest, ASignInCallbackBringsTheWindowToTheFront) {
    delegate->applicationDidFinishLaunching();
    for (const bool visible : {false, true}) {
        SCOPED_TRACE(visible);
        windowVisible = visible;
        steps.clear();
        urls.open({QStringLiteral("com.corvanehq.mac:/auth/callback?code=1&state=s")});
        EXPECT_EQ(steps.count(QStringLiteral("openMainWindow")), 1);
    }
    // Other URLs keep their own rule: only a hidden window is opened.
    steps.clear();
    // The loop ended with the window visible, and that is still set here, so the ordinary URL has
    // nothing to open.
    urls.open({QStringLiteral("https://corvane.example/notes/1")});
    EXPECT_FALSE(steps.contains(QStringLiteral("openMainWindow")));
}

TEST_F(DelegateTest, TheQuitGuardDecidesByTheRecordingSession) {
    struct Case {
        const char *name;
        bool wired;
        bool busy;
        bool saving;
        NotificationCoordinator::TerminateReply reply;
        std::optional<NotificationCoordinator::QuitAlert> alert;
        int panelShown;
    };
    using Reply = NotificationCoordinator::TerminateReply;
    using Alert = NotificationCoordinator::QuitAlert;
    // The unwired row sets both flags to true on purpose: without a session they must have no say.
    // Saving and recording both refuse to quit, but only recording brings the recorder panel
    // forward, because its alert is the one about losing something.
    const QList<Case> cases{
        {"no session wired", false, true, true, Reply::terminateNow, std::nullopt, 0},
        {"no recording", true, false, false, Reply::terminateNow, std::nullopt, 0},
        {"saving", true, false, true, Reply::cancel, Alert::Saving, 0},
        {"recording", true, true, false, Reply::cancel, Alert::LoseRecording, 1},
    };
    for (const Case &row : cases) {
        SCOPED_TRACE(row.name);
        // Assigning in place clears the counters of the row before and keeps the object's address,
        // so a pointer the delegate still holds from that row stays valid.
        recording = {};
        recording.busy = row.busy;
        recording.saving = row.saving;
        delegate->setRecordingSession(row.wired ? &recording : nullptr);
        QSignalSpy alerts(delegate.get(), &NotificationCoordinator::quitAlertRequested);
        steps.clear();
        // The spy counts alerts but cannot tell whether the window came first, so this second
        // connection writes into `steps` next to the hooks. It is undone after the call; left in
        // place, it would add another "alert" in later rows.
        const QMetaObject::Connection marking = QObject::connect(
            delegate.get(), &NotificationCoordinator::quitAlertRequested, [this] { steps << "alert"; });
        EXPECT_EQ(delegate->applicationShouldTerminate(), row.reply);
        QObject::disconnect(marking);
        // An assertion and not an expectation, because the next lines read the first alert, which
        // an empty spy does not have.
        ASSERT_EQ(alerts.size(), row.alert ? 1 : 0);
        if (row.alert) {
            EXPECT_EQ(alerts.first().first().value<Alert>(), *row.alert);
            // The alert lives in the main window: it is brought up (from the
            // status area it is hidden) before the question is asked.
            EXPECT_EQ(steps, (QStringList{"openMainWindow", "alert"}));
        } else {
            EXPECT_TRUE(steps.isEmpty());
        }
        EXPECT_EQ(recording.panelShown, row.panelShown);
    }
}

TEST_F(DelegateTest, EveryQuitPathGoesThroughTheGuard) {
    // The recording stays busy through the refused attempts, so the panel count goes up by one for
    // each route: 1, 2, 3. A route that went past the guard would leave the count behind or record
    // "terminate".
    delegate->setRecordingSession(&recording);
    delegate->setDictationSession(&dictation);
    recording.busy = true;

    // Ctrl+Q and the status-area Quit.
    delegate->requestQuit();
    EXPECT_FALSE(steps.contains(QStringLiteral("terminate")));
    EXPECT_EQ(recording.panelShown, 1);
    // Closing the last window without a status-area item is a quit request.
    EXPECT_FALSE(delegate->mainWindowClosing());
    EXPECT_EQ(recording.panelShown, 2);
    // The desktop session ending is asked to wait, with the recorder in front.
    EXPECT_FALSE(delegate->sessionMayEnd());
    EXPECT_EQ(recording.panelShown, 3);
    EXPECT_FALSE(steps.contains(QStringLiteral("terminate")));
    // With a status-area item the window just closes; the recording goes on.
    trayShown = true;
    // The flag is read at the moment of closing. The count stays at 3, which shows that the guard
    // was not asked at all.
    EXPECT_TRUE(delegate->mainWindowClosing());
    EXPECT_EQ(recording.panelShown, 3);

    // "Keep Corvane Open" keeps it; "Quit and Lose Recording" discards and quits.
    steps.clear();
    delegate->answerQuitAlert(false);
    EXPECT_FALSE(steps.contains(QStringLiteral("terminate")));
    delegate->answerQuitAlert(true);
    EXPECT_EQ(recording.discarded, 1);
    EXPECT_EQ(steps, QStringList{"terminate"});

    // Without a recording the quit happens at once, and the end cancels dictation.
    steps.clear();
    delegate->requestQuit();
    EXPECT_EQ(steps, QStringList{"terminate"});
    EXPECT_TRUE(delegate->sessionMayEnd());
    // Called by hand, because the terminate hook only records a word and ends nothing.
    delegate->applicationWillTerminate();
    EXPECT_EQ(dictation.cancelled, 1);
}

} // namespace
