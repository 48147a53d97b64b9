/*
 * Implements the shell's interfaces in memory, so a test can set state directly and read back what
 * was asked of it. State goes in through plain public fields; writing one tells nobody, so a test
 * changes the fields first and then calls announce() or setState(), whose signal makes listeners
 * read the getters again. Results come out as counters, flags and, for the app model, a list of
 * strings in call order. The app model holds both session fakes by value and hands out pointers to
 * them, so they live exactly as long as it does.
 */
#pragma once

#include "account/DefaultsSessionStore.h"
#include "app/NotePageWriting.h"
#include "app/NotesPageSource.h"
#include "app/NotificationCoordinator.h"
#include "app/PushProcessing.h"
#include "app/ShellAppModel.h"
#include "app/ShellDictationSession.h"
#include "app/ShellRecordingSession.h"
#include "app/UpdateDriver.h"
#include "platform/async/ManualClock.h"
#include "platform/core/AppError.h"
#include "platform/defaults/MemoryDefaults.h"

#include <QStringList>

// A recording session whose state the test sets.
struct FakeRecordingSession : ShellRecordingSession {
    bool busy = false;
    bool saving = false;
    bool capturing = false;
    int panelShown = 0;
    int discarded = 0;
    // Saving counts as busy, so setting only `saving` is enough. Capturing does not: a test that
    // wants a live recording sets both `busy` and `capturing`.
    bool isBusy() const override { return busy || saving; }
    bool isSaving() const override { return saving; }
    bool isCapturing() const override { return capturing; }
    void showPanel() override { ++panelShown; }
    void discard() override {
        // `saving` is left alone, so a session that was saving still reports busy after a discard.
        ++discarded;
        busy = capturing = false;
    }
};

struct FakeDictationSession : ShellDictationSession {
    bool busy = false;
    bool pendingRecording = false;
    int cancelled = 0;
    bool isBusy() const override { return busy; }
    bool hasPendingRecording() const override { return pendingRecording; }
    // Only counts. `busy` and `pendingRecording` keep their values, so a test that wants the
    // session idle afterwards clears them itself.
    void cancel() override { ++cancelled; }
    // Not derived from the app model's container: a test that opens or closes the library changes
    // this flag along with it.
    bool account = true;
    bool enabled = false;
    bool idlePill = true;
    bool hasAccount() const override { return account; }
    bool isEnabled() const override { return enabled; }
    void setEnabled(bool value) override { enabled = value; }
    bool showsIdlePill() const override { return idlePill; }
    void setShowIdlePill(bool value) override { idlePill = value; }
};

// The app model as the shell sees it; every call is recorded in `calls`.
class FakeAppModel : public ShellAppModel {
public:
    Route currentRoute = Route::Startup;
    FakeRecordingSession recording;
    FakeDictationSession dictation;
    // When false both session getters return null, while the fakes keep their state for when it is
    // set back.
    bool sessionsWired = true;
    QSharedPointer<StoreContainer> container;
    bool syncModel = false;
    // A bare QObject that serves only by its address: tests compare pointers to see that this very
    // object was passed on.
    QObject syncModelObject;
    std::optional<QString> maintenance;
    bool sessionEnded = false;
    std::optional<QString> signedOutDevice;
    bool started = false;
    // Filled by the flow calls such as start, sign-in and sync. The methods that clear notices or
    // store hooks change their fields and add nothing here.
    QStringList calls;
    std::function<void()> openMainWindow;
    std::function<void()> onSignOut;

    // Emits even when the route stays the same, so a listener has to cope with a repeated signal.
    // Fields written just before the call are seen under the same signal.
    void setState(Route route) {
        currentRoute = route;
        Q_EMIT changed();
    }
    void announce() { Q_EMIT changed(); }

    Route route() const override { return currentRoute; }
    ShellRecordingSession *recordingSession() const override {
        // The getter is const but the interface wants a mutable session. The cast is valid as long
        // as the model itself was not created const, as writing to a member of a const object is
        // undefined.
        return sessionsWired ? const_cast<FakeRecordingSession *>(&recording) : nullptr;
    }
    ShellDictationSession *dictationSession() const override {
        return sessionsWired ? const_cast<FakeDictationSession *>(&dictation) : nullptr;
    }
    QSharedPointer<StoreContainer> libraryContainer() const override { return container; }
    QObject *syncViewModel() const override {
        return syncModel ? const_cast<QObject *>(&syncModelObject) : nullptr;
    }
    std::optional<QString> maintenanceMessage() const override { return maintenance; }
    bool sessionEndedByServer() const override { return sessionEnded; }
    void setSessionEndedByServer(bool ended) override {
        sessionEnded = ended;
        Q_EMIT changed();
    }
    std::optional<QString> signedOutDeviceNotice() const override { return signedOutDevice; }
    void clearSignedOutDeviceNotice() override {
        signedOutDevice.reset();
        // The signal makes a listener ask again, so an alert bound to this notice goes away
        // without a separate announce().
        Q_EMIT changed();
    }
    bool replacedLibrary = false;
    bool libraryReplaced() const override { return replacedLibrary; }
    void clearLibraryReplaced() override {
        replacedLibrary = false;
        Q_EMIT changed();
    }
    // Records the first call only. restart() adds the same "start" without looking at `started`,
    // so {"start", "start"} after a startOnce() means that a restart followed.
    void startOnce() override {
        if (!started) {
            started = true;
            calls << QStringLiteral("start");
        }
    }
    void restart() override { calls << QStringLiteral("start"); }
    void retryLibrary() override { calls << QStringLiteral("retryLibrary"); }
    void signInAgain() override { calls << QStringLiteral("signInAgain"); }
    void finishOnboarding() override { calls << QStringLiteral("finishOnboarding"); }
    bool signOutLosesWork() const override { return false; }
    void endSessionLocally() override { calls << QStringLiteral("endSessionLocally"); }
    void didAuthenticate(bool notesExist, std::optional<QString> device) override {
        // A device that is not given is written as "-", so no device and an empty name stay apart:
        // "(false,-)" against "(false,)". Both values go into one arg() call, so a "%2" inside a
        // device name is not replaced in turn.
        calls << QStringLiteral("didAuthenticate(%1,%2)")
                     .arg(notesExist ? "true" : "false", device.value_or(QStringLiteral("-")));
    }
    void finishSync() override { calls << QStringLiteral("finishSync"); }
    void handleSessionExpired() override { calls << QStringLiteral("handleSessionExpired"); }
    // Kept but not called by the fake; a test runs the stored function itself to act as the app
    // model.
    void setOpenMainWindow(std::function<void()> open) override { openMainWindow = std::move(open); }
    void setOnSignOut(std::function<void()> hook) override { onSignOut = std::move(hook); }
};

// Reads the kind of a payload from its "notification_type" alone (library
// sync's decoding of the rest is tested there) and records token uploads.
struct RecordingPushProcessing : PushProcessing {
    QList<QPair<QString, bool>> tokenUploads;
    Event process(const QVariantMap &userInfo) const override {
        static const QMap<QString, Event> kinds{
            {QStringLiteral("GENERATED_AI_CRAFTS"), Event::aiCrafts},
            {QStringLiteral("GENERATED_TITLE_AND_SUMMARY"), Event::titleAndSummary},
            {QStringLiteral("GENERATED_TRANSCRIPTION"), Event::transcription},
            {QStringLiteral("GENERATED_TASKS"), Event::tasks}};
        // An absent key gives an invalid QVariant, whose type is not QString, so it ends in the
        // same throw as a number or an unknown kind.
        const QVariant type = userInfo.value(QStringLiteral("notification_type"));
        if (type.typeId() != QMetaType::QString || !kinds.contains(type.toString())) {
            throw AppError(QStringLiteral("No known notification type"));
        }
        return kinds.value(type.toString());
    }
    // There is nothing to await, so the task finishes without suspending. The token and the force
    // flag are kept as a pair, in call order.
    QCoro::Task<void> syncDeviceToken(QString token, bool force) override {
        tokenUploads.append({token, force});
        co_return;
    }
};

// Keeps every page handed to it; fails on the page number in `failOnPage`.
struct MemoryPageWriter : NotePageWriting {
    // Not owned: the list belongs to the test and has to outlive the writer.
    QList<QList<qint64>> *pages = nullptr;
    int failOnPage = 0;
    void upsert(const QList<FetchNoteDTO> &items) override;
};

// The updater side of Updates, recording what it was asked.
class FakeUpdateDriver : public UpdateDriver {
public:
    bool controller = true;
    bool automatic = false;
    // The updater may keep its own value (a policy): what it reports back wins.
    std::optional<bool> pinnedAutomatic;
    int userChecks = 0;
    int backgroundChecks = 0;
    bool hasController() const override { return controller; }
    // With `pinnedAutomatic` set to false, setting true still stores true in `automatic`, but
    // false is reported. Once the pin is reset, the stored value shows again.
    bool automaticallyDownloadsUpdates() const override { return pinnedAutomatic.value_or(automatic); }
    void setAutomaticallyDownloadsUpdates(bool value) override { automatic = value; }
    void checkForUpdates() override { ++userChecks; }
    void checkInBackground() override { ++backgroundChecks; }
};

// A backend that is never reached.
struct NoPages : NotesPageSource {
    // Having no co_await or co_return, this is an ordinary function: it throws at the call itself,
    // not when a returned task is awaited.
    QCoro::Task<FetchNotesResponse> fetchNotes(int, int, std::optional<QString>, CancelToken) override {
        throw AppError(QStringLiteral("offline"));
    }
};

// What every delegate needs, in memory; the optional hooks stay empty.
struct DelegateBasics {
    // Declared before `session`, which is built on it: members are constructed in this order and
    // destroyed in reverse.
    MemoryDefaults defaults;
    DefaultsSessionStore session{defaults};
    ManualClock clock;
    NoPages pages;
    RecordingPushProcessing push;

    // The result holds raw pointers into this object, so it must stay in place and outlive
    // whatever is built from them.
    NotificationCoordinator::Dependencies dependencies() {
        NotificationCoordinator::Dependencies deps;
        deps.defaults = &defaults;
        deps.session = &session;
        deps.clock = &clock;
        // One clock serves both roles, so the time that is read and the waits that are slept move
        // together.
        deps.sleeper = &clock;
        deps.pages = &pages;
        // The factory is set but yields a null writer. A test that expects pages to be stored puts
        // its own factory here.
        deps.makePageWriter = [](QSharedPointer<StoreContainer>) {
            return std::unique_ptr<NotePageWriting>();
        };
        deps.push = &push;
        return deps;
    }
};
