/*
 * Drives the app model through route changes, notices, sign-outs and expired sessions, and watches
 * what reaches the recording, dictation and detection sessions, the upload passes and the
 * account's data. The fakes write into a shared journal, so the order of steps can be compared as
 * well as their results. Delays run on a manual clock, which lets a test stop just short of one.
 * Notes and stored settings are prepared before the library is opened, because the model decides
 * from what it finds there.
 */
#include "AppModelFixture.h"

#include "QStringPrinter.h"
#include "RunSync.h"

#include <QSignalSpy>

namespace {

using Route = AppModel::Route;

class AppModelEventsTest : public AppModelFixture {};

TEST_F(AppModelEventsTest, ConstructionWiresTheSessionsAndForwardsTheirChanges) {
    build();
    EXPECT_EQ(model->route(), Route::Startup);
    // These compare pointers: detection must watch the very sessions the model hands out, not
    // others of the same kind.
    EXPECT_EQ(detectionBuiltOver.first, model->recordingSession());
    EXPECT_EQ(detectionBuiltOver.second, model->dictationSession());
    EXPECT_EQ(model->meetingDetection(), detection);

    // One announcement from each of the three sessions must give one signal each, so 3 in all.
    QSignalSpy changes(model.get(), &AppModel::sessionsChanged);
    recording->changes.announce();
    dictation->changes.announce();
    detection->changes.announce();
    EXPECT_EQ(changes.count(), 3);
}

TEST_F(AppModelEventsTest, RouteChangesTellDictationDetectionAndStartTheUploadPass) {
    struct Step {
        const char *name;
        std::function<void(AppModel &)> action;
        std::optional<qint64> dictationAccount;
        bool detectionAvailable;
        int homeModelsMade; // upload passes started so far
    };
    signIn(42);
    build();
    // The rows share one model, and each starts from the route the row before it left.
    // enterLibrary(true) leads to the first download and enterLibrary(false) to home. During the
    // first download dictation has no account and detection is off, just as after a sign-out,
    // although the library is open.
    const QList<Step> steps = {
        {"home with the library", [](AppModel &m) { m.enterLibrary(false); }, 42, true, 1},
        {"first download", [](AppModel &m) { m.enterLibrary(true); }, std::nullopt, false, 1},
        {"home again", [](AppModel &m) { m.enterLibrary(false); }, 42, true, 2},
        {"sign-out", [](AppModel &m) { m.signOut(false); }, std::nullopt, false, 2},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.name);
        step.action(*model);
        // Calling last() on an empty list is undefined, so the test stops here if dictation was
        // told nothing.
        ASSERT_FALSE(dictation->accounts.isEmpty());
        EXPECT_EQ(dictation->accounts.last(), step.dictationAccount);
        EXPECT_EQ(detection->available, step.detectionAvailable);
        EXPECT_EQ(detection->monitoringUpdates.last(), step.detectionAvailable);
        EXPECT_EQ(homeModels->made, step.homeModelsMade);
    }
    // Monitoring is re-evaluated only when availability changes.
    EXPECT_EQ(detection->monitoringUpdates, (QList<bool>{true, false, true, false}));
}

// What an earlier run left behind is offered once per run, when the library
// first opens (it needs a home model to be saved into).
TEST_F(AppModelEventsTest, LeftoverRecordingsAreOfferedOnceWhenTheLibraryFirstOpens) {
    signIn(42);
    build();
    recording->hasLeftovers = true;
    model->enterLibrary(true);
    EXPECT_EQ(recording->leftoverOffers, 0) << "not during the first download";
    model->enterLibrary(false);
    EXPECT_EQ(recording->leftoverOffers, 1);
    EXPECT_EQ(recording->leftoverHomesMade, 1);
    // The flag for leftovers is still set, so only the model's own memory of the earlier offer
    // keeps this from making a second one.
    model->enterLibrary(false);
    EXPECT_EQ(recording->leftoverOffers, 1);
}

TEST_F(AppModelEventsTest, StorageErrorLeavesDetectionOffAndRunsNoPass) {
    signIn(42);
    // Makes opening the library fail, so the model ends on the storage error route although an
    // account is signed in.
    libraryFails = true;
    build();
    model->enterLibrary(false);
    EXPECT_EQ(model->route(), Route::StorageError);
    EXPECT_FALSE(detection->available);
    EXPECT_EQ(homeModels->made, 0);
    // Without an open library dictation is left without an account too, even though the user id is
    // still stored.
    EXPECT_EQ(dictation->accounts.last(), std::nullopt);
}

TEST_F(AppModelEventsTest, RequestsDuringAPassCollapseIntoOneMorePass) {
    // With a gate, a pass sleeps on the clock instead of finishing at once, which keeps it running
    // while the requests below arrive.
    homeModels->gate = &clock;
    homeModels->uploadsPerPass = 0;
    atHome();
    ASSERT_EQ(homeModels->made, 1);
    EXPECT_TRUE(model->isUploadingPending());

    // Three requests of different origins while the pass runs.
    model->uploadPending();
    // The connection is reported lost first, so that the next report is a real change back to
    // online.
    reachability->report(false);
    reachability->report(true);
    AppNotices::instance().post(AppNotices::RemoteAccountChanged);
    EXPECT_EQ(homeModels->made, 1);

    // The running pass ends here. The three requests that came in meanwhile start one more, so the
    // count goes from 1 to 2 and not to 4.
    clock.advance(std::chrono::seconds(1));
    EXPECT_EQ(homeModels->made, 2);
    // The second pass ends with no request noted during it, so no third one follows.
    clock.advance(std::chrono::seconds(1));
    EXPECT_EQ(homeModels->made, 2);
    EXPECT_FALSE(model->isUploadingPending());
    EXPECT_EQ(homeModels->lastLibrary, model->libraryContainer());
    // Nothing uploaded: the main window is not asked to reload.
    EXPECT_EQ(contentNotices, 0);
}

TEST_F(AppModelEventsTest, APassThatUploadedAnnouncesNewContent) {
    homeModels->uploadsPerPass = 2;
    atHome();
    // Two uploads in one pass give a single notice: it is sent for the pass, not for each upload.
    EXPECT_EQ(contentNotices, 1);
    EXPECT_FALSE(model->isUploadingPending());
}

TEST_F(AppModelEventsTest, PassRunsOnlyOnTheHomeRouteWithALibrary) {
    build();
    // The model is still on the startup route with no library open, so neither a direct request
    // nor a returning connection starts a pass.
    model->uploadPending();
    reachability->report(false);
    reachability->report(true);
    EXPECT_EQ(homeModels->made, 0);
}

TEST_F(AppModelEventsTest, ActivationByRouteWithTheTenSecondRefreshThrottle) {
    build();
    model->finishOnboarding(); // authentication
    model->applicationDidBecomeActive();
    EXPECT_EQ(homeModels->made, 0);
    EXPECT_EQ(refreshes, 0);

    signIn(42);
    model->enterLibrary(false);
    ASSERT_EQ(homeModels->made, 1);
    // Entering home made the first pass, and the two activations make the second and third, as
    // passes are not throttled. The account refresh is: it runs at 0 s and is skipped at 9 s.
    model->applicationDidBecomeActive();
    clock.advance(std::chrono::seconds(9));
    model->applicationDidBecomeActive();
    EXPECT_EQ(homeModels->made, 3);
    EXPECT_EQ(refreshes, 1);

    // It is now exactly 10 s since the last refresh, which is enough. The activation skipped at 9
    // s did not start the interval again; otherwise this one would be skipped too.
    clock.advance(std::chrono::seconds(1));
    model->applicationDidBecomeActive();
    EXPECT_EQ(refreshes, 2);
}

TEST_F(AppModelEventsTest, SignOutRunsItsStepsInOrder) {
    signIn(42, false);
    build();
    // The first download is used because it has both an open library and a sync to cancel, so the
    // journal can show both steps.
    model->enterLibrary(true);
    bool libraryReleasedBeforeHook = false;
    // The state has to be read while the hook runs. After the sign-out the library is released in
    // any case and would tell nothing about the order.
    model->setOnSignOut([this, &libraryReleasedBeforeHook] {
        libraryReleasedBeforeHook = !model->isLibraryOpen();
        journal->append(QStringLiteral("onSignOut"));
    });
    // Sign-out has to drop the waiting action together with the alert. Running it would treat the
    // sign-out as an answer to the consent question.
    consent.setPendingAction([] { ADD_FAILURE() << "the pending consent action must not run"; });
    consent.presentPrivacyAlert();
    defaults.set(QStringLiteral("user_name"), QStringLiteral("Ada"));
    // The set-up above wrote into the journal as well, and the exact comparison below only holds
    // from an empty one.
    journal->clear();
    // Connected after the settings are prepared, so that only changes made by the sign-out itself
    // are written down.
    QObject::connect(&defaults, &Defaults::changed, &observer,
                     [this](const QString &key) { journal->append(QStringLiteral("defaults:") + key); });
    QObject::connect(model.get(), &AppModel::routeChanged, &observer,
                     [this] { journal->append(QStringLiteral("route")); });

    model->signOut(false);

    // Dictation loses the account and the recording is stopped before the rest is taken apart. The
    // sign-in settings change ahead of the route, so whatever reacts to the new route already
    // finds the user signed out. The last entry comes from the route change, which tells dictation
    // its account again.
    EXPECT_EQ(*journal,
              (QStringList{
                  QStringLiteral("dictation.setAccount(none)"), QStringLiteral("recording.stopForSignOut"),
                  QStringLiteral("sync.cancel"), QStringLiteral("onSignOut"), QStringLiteral("push.forget"),
                  QStringLiteral("defaults:is_user_logged_in"), QStringLiteral("defaults:user_id_val"),
                  QStringLiteral("route"), QStringLiteral("dictation.setAccount(none)")}));
    EXPECT_TRUE(libraryReleasedBeforeHook);
    EXPECT_EQ(model->route(), Route::Onboarding);
    EXPECT_EQ(model->syncViewModel(), nullptr);
    EXPECT_FALSE(consent.showPrivacyAlert());
    EXPECT_FALSE(consent.hasPendingAction());
    EXPECT_EQ(analyticsResets(), 1);
    EXPECT_FALSE(defaults.boolValue(DefaultsSessionStore::loggedInKey));
    // The flag is stored as false and not removed, whereas the user id is removed altogether.
    EXPECT_TRUE(defaults.contains(DefaultsSessionStore::loggedInKey));
    EXPECT_FALSE(defaults.contains(DefaultsSessionStore::userIDKey));
    // Without data removal the profile, per-account keys and folder stay.
    EXPECT_EQ(defaults.string(QStringLiteral("user_name")), QStringLiteral("Ada"));
    EXPECT_TRUE(defaults.contains(accountKey(42, DefaultsSessionStore::initialSyncCompleteItem)));
    // Longer than the one-second delay of a purge, to show that none was scheduled.
    clock.advance(std::chrono::seconds(2));
    EXPECT_TRUE(QDir(accountFolder(42)).exists());
}

TEST_F(AppModelEventsTest, SignOutWithDataRemovalPurgesOneSecondLater) {
    atHome(42);
    // This per-account value has to be gone once the purge has run; the profile value below has to
    // go at once, with the sign-out itself.
    defaults.set(accountKey(42, QStringLiteral("selected_note")), 3);
    defaults.set(QStringLiteral("user_email"), QStringLiteral("ada@example.com"));
    const QString attachments = Paths::tempDir() + QLatin1Char('/') + AppModel::attachmentsFolderName;
    QDir().mkpath(attachments);
    journal->clear();

    model->signOut(true);

    // The id is noted in the settings before the delay begins and struck off after the purge, so a
    // removal that was asked for is not forgotten in between.
    EXPECT_EQ(AccountStorage::pendingAccountRemovals(defaults), QList<qint64>{42});
    EXPECT_FALSE(defaults.contains(QStringLiteral("user_email")));
    EXPECT_TRUE(journal->contains(QStringLiteral("notifications.removeAll")));
    EXPECT_FALSE(QDir(attachments).exists());
    EXPECT_EQ(clock.requestedSleeps().last(), std::chrono::milliseconds(1000));

    // The folder is still there at 999 ms and gone one millisecond later, which pins the delay to
    // exactly one second.
    clock.advance(std::chrono::milliseconds(999));
    EXPECT_TRUE(QDir(accountFolder(42)).exists());
    clock.advance(std::chrono::milliseconds(1));
    EXPECT_FALSE(QDir(accountFolder(42)).exists());
    EXPECT_FALSE(defaults.contains(accountKey(42, QStringLiteral("selected_note"))));
    EXPECT_FALSE(defaults.contains(AccountStorage::pendingRemovalKey));
}

TEST_F(AppModelEventsTest, DelayedPurgeDoesNothingOnceTheModelIsGone) {
    atHome(42);
    model->signOut(true);
    // The delay is still running when the model goes. When it ends, nothing may reach for the
    // model: the folder stays, and so does the noted id, which keeps the removal on record.
    model.reset();
    clock.advance(std::chrono::seconds(1));
    EXPECT_TRUE(QDir(accountFolder(42)).exists());
    EXPECT_EQ(AccountStorage::pendingAccountRemovals(defaults), QList<qint64>{42});
}

TEST_F(AppModelEventsTest, SignOutWithoutAUserStartsNoRemoval) {
    build();
    // No user id is stored, so there is no account to remove: nothing is noted and no delay
    // begins.
    model->signOut(true);
    EXPECT_FALSE(defaults.contains(AccountStorage::pendingRemovalKey));
    EXPECT_TRUE(clock.requestedSleeps().isEmpty());
}

TEST_F(AppModelEventsTest, SessionEndedByTheServer) {
    struct Case {
        const char *name;
        // Empty as long as the backend has not taken the note.
        std::optional<QString> serverNoteId;
        std::optional<QDateTime> deletedAt;
        bool draft; // text typed into a note that the backend has not taken
        // The expected outcome: whether the account's folder is purged after the delay.
        bool dataRemoved;
    };
    const QDateTime deleted(QDate(2026, 1, 1), QTime(8, 0), Qt::UTC);
    // The data goes only when nothing would be lost with it. A note without a server id or a draft
    // keeps it; an unsent note that was deleted does not count.
    const QList<Case> cases = {
        {"all notes sent", QStringLiteral("17"), std::nullopt, false, true},
        {"only a deleted note unsent", std::nullopt, deleted, false, true},
        {"a note waiting for upload", std::nullopt, std::nullopt, false, false},
        {"a draft not sent", QStringLiteral("17"), std::nullopt, true, false},
    };
    const QString drafts = accountKey(42, DefaultsSessionStore::noteDraftsItem);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one account and one set of settings. A note, a draft or a noted removal
        // left by the case before would change the outcome of the next.
        QDir(accountFolder(42)).removeRecursively();
        defaults.remove(AccountStorage::pendingRemovalKey);
        defaults.remove(drafts);
        if (c.draft) {
            // A draft is filed under its note's server id, so "server:17" belongs to the note with
            // id 17 that this row adds.
            defaults.set(drafts,
                         QVariantMap{{QStringLiteral("server:17"),
                                      QVariantMap{{QStringLiteral("text"), QStringLiteral("typed")}}}});
        }
        // The note has to be in the account's library before atHome() opens it.
        addNote(42, c.serverNoteId, c.deletedAt);
        AuthTokenStore::forDefaults(defaults).saveToken(QStringLiteral("user-token"));
        atHome(42);
        journal->clear();

        model->handleSessionExpired();

        EXPECT_FALSE(defaults.boolValue(DefaultsSessionStore::loggedInKey));
        EXPECT_FALSE(defaults.contains(DefaultsSessionStore::userIDKey));
        EXPECT_EQ(AuthTokenStore::forDefaults(defaults).token(), QStringLiteral("guest-token"));
        EXPECT_EQ(model->route(), Route::Authentication);
        EXPECT_TRUE(model->sessionEndedByServer());
        // The token is replaced after the sign-out let go of the account.
        EXPECT_GT(journal->indexOf(QStringLiteral("token.replace")),
                  journal->indexOf(QStringLiteral("push.forget")));
        EXPECT_EQ(AccountStorage::pendingAccountRemovals(defaults),
                  c.dataRemoved ? QList<qint64>{42} : QList<qint64>{});

        clock.advance(std::chrono::seconds(1));
        EXPECT_EQ(QDir(accountFolder(42)).exists(), !c.dataRemoved);
        // Holds for both outcomes: the entry was struck off by the purge, or it was never written.
        EXPECT_FALSE(defaults.contains(AccountStorage::pendingRemovalKey));
        EXPECT_EQ(defaults.contains(drafts), c.draft) << "kept with the account's data";

        model->dismissSessionExpiredAlert();
        EXPECT_FALSE(model->sessionEndedByServer());
    }
}

TEST_F(AppModelEventsTest, ARefusedRenewalAnywhereEndsTheSessionKeepingUnsentWork) {
    // A note without a server id counts as unsent work, so the account's data has to survive the
    // end of the session.
    addNote(42, std::nullopt, std::nullopt);
    AuthTokenStore::forDefaults(defaults).saveToken(QStringLiteral("user-token"));
    atHome(42);

    AppNotices::instance().post(AppNotices::TokenRefreshRefused);

    // The model may act on the notice from the event loop and not within post(), so the route is
    // waited for.
    ASSERT_TRUE(waitUntil([&] { return model->route() == Route::Authentication; }));
    EXPECT_TRUE(model->sessionEndedByServer());
    EXPECT_FALSE(defaults.boolValue(DefaultsSessionStore::loggedInKey));
    EXPECT_EQ(AuthTokenStore::forDefaults(defaults).token(), QStringLiteral("guest-token"));
    clock.advance(std::chrono::seconds(1));
    EXPECT_TRUE(QDir(accountFolder(42)).exists());
    EXPECT_FALSE(defaults.contains(AccountStorage::pendingRemovalKey));

    // Signed out already: a later refusal (of the guest token) changes nothing.
    model->dismissSessionExpiredAlert();
    journal->clear();
    AppNotices::instance().post(AppNotices::TokenRefreshRefused);
    // Gives a queued reaction the chance to run. Without it the checks below could pass merely
    // because nothing had been delivered yet.
    QCoreApplication::processEvents();
    EXPECT_EQ(model->route(), Route::Authentication);
    EXPECT_FALSE(model->sessionEndedByServer());
    EXPECT_FALSE(journal->contains(QStringLiteral("token.replace")));
}

TEST_F(AppModelEventsTest, SessionExpiryOffTheLibraryRoutesIsIgnored) {
    signIn(42);
    libraryFails = true;
    build();
    model->enterLibrary(false);
    ASSERT_EQ(model->route(), Route::StorageError);

    // With the storage error showing, this call must change nothing: the user stays signed in, the
    // token is not replaced and no alert is raised.
    model->handleSessionExpired();

    EXPECT_EQ(model->route(), Route::StorageError);
    EXPECT_TRUE(defaults.boolValue(DefaultsSessionStore::loggedInKey));
    EXPECT_FALSE(journal->contains(QStringLiteral("token.replace")));
    EXPECT_FALSE(model->sessionEndedByServer());
}

TEST_F(AppModelEventsTest, StorageErrorSignInAgainKeepsTheData) {
    signIn(42);
    // The note has a server id, so nothing is unsent, and a session ended by the server would
    // purge this account. Signing in again from the storage error must keep it all the same.
    addNote(42, QStringLiteral("5"), std::nullopt);
    libraryFails = true;
    build();
    model->enterLibrary(false);
    model->signInAgain();
    // Past the one-second purge delay, so a purge that had been scheduled would have run by now.
    clock.advance(std::chrono::seconds(2));
    EXPECT_EQ(model->route(), Route::Authentication);
    EXPECT_TRUE(QDir(accountFolder(42)).exists());
    EXPECT_FALSE(defaults.contains(AccountStorage::pendingRemovalKey));
}

TEST_F(AppModelEventsTest, SignOutLosesWork) {
    struct Case {
        const char *name;
        bool libraryOpen;
        bool recordingBusy;
        bool dictationPending;
        std::optional<QString> serverNoteId;
        std::optional<QDateTime> deletedAt;
        bool draft;
        bool losesWork;
    };
    const QDateTime deleted(QDate(2026, 1, 1), QTime(8, 0), Qt::UTC);
    // With the library closed its notes are not looked at: the first row has an unsent note and
    // still loses nothing. A busy recording or a waiting dictation counts even then. With the
    // library open, a note without a server id counts unless it was deleted, and a draft counts
    // even for a note the backend already has.
    const QList<Case> cases = {
        {"nothing open", false, false, false, std::nullopt, std::nullopt, false, false},
        {"recording busy", false, true, false, std::nullopt, std::nullopt, false, true},
        {"dictation waiting", false, false, true, std::nullopt, std::nullopt, false, true},
        {"unsent note deleted", true, false, false, std::nullopt, deleted, false, false},
        {"unsent note", true, false, false, std::nullopt, std::nullopt, false, true},
        {"sent note", true, false, false, QStringLiteral("9"), std::nullopt, false, false},
        {"sent note with a draft not sent", true, false, false, QStringLiteral("9"), std::nullopt, true,
         true},
    };
    const QString drafts = accountKey(42, DefaultsSessionStore::noteDraftsItem);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QDir(accountFolder(42)).removeRecursively();
        defaults.remove(drafts);
        if (c.draft) {
            defaults.set(drafts,
                         QVariantMap{{QStringLiteral("server:9"),
                                      QVariantMap{{QStringLiteral("text"), QStringLiteral("typed")}}}});
        }
        addNote(42, c.serverNoteId, c.deletedAt);
        signIn(42);
        build();
        if (c.libraryOpen) {
            model->enterLibrary(false);
        }
        recording->busy = c.recordingBusy;
        dictation->pendingRecording = c.dictationPending;
        EXPECT_EQ(model->signOutLosesWork(), c.losesWork);
    }
}

TEST_F(AppModelEventsTest, RecordingsStartOnlyWithAnOpenLibrary) {
    build();
    // No library is open on the startup route, so the request must not reach the recording
    // session.
    model->startRecording(AppModel::RecordingMode::VoiceNote);
    EXPECT_TRUE(recording->starts.isEmpty());

    signIn(42, false);
    model->enterLibrary(true); // the first-download route has the library open
    model->startRecording(AppModel::RecordingMode::VoiceNote);
    // Detection starts its recording through the model as well, but in meeting mode, which is the
    // second entry below.
    detection->startRecording();
    ASSERT_EQ(recording->starts.size(), 2);
    EXPECT_TRUE(recording->starts.at(0).withHomeModel);
    EXPECT_TRUE(recording->starts.at(0).showPanelIfBusy);
    EXPECT_EQ(recording->starts.at(0).mode, AppModel::RecordingMode::VoiceNote);
    EXPECT_EQ(recording->starts.at(1).mode, AppModel::RecordingMode::Meeting);
    // The recording gets a home model made over the library that is open at that moment.
    EXPECT_EQ(homeModels->lastLibrary, model->libraryContainer());
}

TEST_F(AppModelEventsTest, SessionHooksAskEachOther) {
    build();
    struct Case {
        const char *name;
        bool recordingBusy;
        bool dictationBusy;
        bool dictationPending;
        bool canStartRecording;
        bool canStartCapture;
    };
    // The hooks are crossed. Dictation's hook asks whether the recording is idle, so a busy
    // recording turns only that one to false. The recording's hook asks whether dictation is idle
    // and has no file waiting, so either of these turns only the other to false.
    const QList<Case> cases = {
        {"all idle", false, false, false, true, true},
        {"recording busy", true, false, false, false, true},
        {"dictation busy", false, true, false, true, false},
        {"dictation file waiting", false, false, true, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        recording->busy = c.recordingBusy;
        dictation->busy = c.dictationBusy;
        dictation->pendingRecording = c.dictationPending;
        EXPECT_EQ(dictation->canStartRecording(), c.canStartRecording);
        EXPECT_EQ(recording->canStartCapture(), c.canStartCapture);
        EXPECT_EQ(model->isRecordingBusy(), c.recordingBusy);
        // A waiting file does not make dictation busy, although it does block a capture.
        EXPECT_EQ(model->isDictationBusy(), c.dictationBusy);
    }
}

TEST_F(AppModelEventsTest, RecordingRowGoesIntoTheNotchOnlyWhenItCanShow) {
    build();
    int fallbacks = 0;
    dictation->notch = false;
    // A refusal only returns false and leaves the fallback alone: the count is still 0 after this
    // and reaches 1 through the activity below.
    EXPECT_FALSE(recording->showInNotch([&fallbacks] { ++fallbacks; }));
    EXPECT_FALSE(dictation->activity.has_value());
    EXPECT_EQ(dictation->presentationUpdates, 0);

    dictation->notch = true;
    EXPECT_TRUE(recording->showInNotch([&fallbacks] { ++fallbacks; }));
    ASSERT_TRUE(dictation->activity.has_value());
    // The activity carries the recording's own row and the fallback passed in just above, so
    // dictation can hand the row back later.
    EXPECT_EQ(dictation->activity->view, recording->notchRow);
    dictation->activity->fallback();
    EXPECT_EQ(fallbacks, 1);
    EXPECT_EQ(dictation->presentationUpdates, 1);

    recording->hideFromNotch();
    EXPECT_FALSE(dictation->activity.has_value());
    EXPECT_EQ(dictation->presentationUpdates, 2);
    // Nothing is shown any more, so hiding again is no change and the presentation is not updated
    // a third time.
    recording->hideFromNotch();
    EXPECT_EQ(dictation->presentationUpdates, 2);

    // Hooks kept past the model answer no.
    const auto canStartCapture = recording->canStartCapture;
    const auto canStartRecording = dictation->canStartRecording;
    const auto showInNotch = recording->showInNotch;
    // The copied hooks outlive the model they ask, so each has to notice that it is gone instead
    // of using it.
    model.reset();
    EXPECT_FALSE(canStartCapture());
    EXPECT_FALSE(canStartRecording());
    EXPECT_FALSE(showInNotch([] {}));
}

TEST_F(AppModelEventsTest, WithoutSessionsTheModelStillRoutes) {
    signIn(42);
    // Built without recording, dictation and detection sessions. The calls below have to get by
    // without them: the questions answer false, and startRecording() returns with nothing to
    // start.
    build(false);
    // Here start() finds the signed-in account and goes home by itself, where other tests call
    // enterLibrary().
    runSync(model->start());
    EXPECT_EQ(model->route(), Route::Home);
    EXPECT_FALSE(model->isRecordingBusy());
    EXPECT_FALSE(model->signOutLosesWork());
    model->startRecording(AppModel::RecordingMode::Meeting);
    model->signOut(false);
    EXPECT_EQ(model->route(), Route::Onboarding);
}

} // namespace
