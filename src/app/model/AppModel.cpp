/*
 * Moves the app between its routes, from start-up through sign-in and the first download to the
 * open library, and ties the recording, dictation and meeting-detection sessions to that state.
 * Start-up, sign-in and retry lead into enterLibrary, which opens the account's library and picks
 * the next route; setRoute then applies what the route implies for the sessions and uploads. The
 * route, the library container and the stored account settings are shared by nearly all of it, so
 * the order in which they change matters. Coroutines and session hooks can outlast the model and
 * check for that before they touch it.
 */
#include "app/model/AppModel.h"

#include "account/AccountFileManager.h"
#include "account/AccountStorage.h"
#include "account/AuthTokenStore.h"
#include "account/GuestToken.h"
#include "app/model/StartupService.h"
#include "library/LibrarySchema.h"
#include "library/Note.h"
#include "platform/async/Clock.h"
#include "platform/async/LifetimeGuard.h"
#include "platform/async/Sleeper.h"
#include "platform/core/AppNotices.h"
#include "platform/core/Log.h"
#include "platform/core/Paths.h"
#include "platform/defaults/JsonFileDefaults.h"
#include "platform/json/Rfc3339.h"
#include "platform/store/StoreContainer.h"
#include "platform/store/StoreContext.h"
#include "platform/store/StoreError.h"
#include "services/AnalyticsManager.h"
#include "services/Connectivity.h"
#include "services/PrivacyConsentManager.h"

#include <QDir>
#include <QGuiApplication>

namespace {

const QString logTag = QStringLiteral("App Model");

// Fills every empty option with the application's own.
AppModel::Options withDefaults(AppModel::Options options) {
    if (!options.defaults) {
        options.defaults = &JsonFileDefaults::standard();
    }
    // Taken after the default is filled in, because the hooks below capture this pointer.
    Defaults *defaults = options.defaults;
    if (!options.startupService) {
        options.startupService = StartupService::makeDefault();
    }
    if (!options.openLibrary) {
        options.openLibrary = [](qint64 userID) {
            return AccountStorage::openAccountLibrary(userID, LibrarySchema::accountSchema());
        };
    }
    if (!options.clock) {
        options.clock = &SystemClock::shared();
    }
    if (!options.setAsideLibrary) {
        // Captures the clock filled in just above, so this default has to come after the clock's.
        options.setAsideLibrary = [clock = options.clock](qint64 userID) {
            return AccountStorage::setAsideDamagedLibrary(
                       userID, AccountStorage::applicationSupportDirectory(), clock->now())
                .has_value();
        };
    }
    if (!options.resetIfServerChanged) {
        // Accounts holding unsent work are set aside for their backend, not removed.
        options.resetIfServerChanged = [defaults, openLibrary = options.openLibrary] {
            // The lambda holds a copy of openLibrary as it stands now, so an opener given by the
            // caller also serves the test for unsent work.
            return AccountStorage::resetAccountsIfServerChanged(
                AuthTokenStore::currentServerHost(), AccountStorage::applicationSupportDirectory(), *defaults,
                AccountFileManager::standard(), [openLibrary, defaults](qint64 userID) {
                    return AppModel::holdsUnsentWork(openLibrary, *defaults, userID);
                });
        };
    }
    if (!options.replaceSignedOutToken) {
        // Drops the ended session's token, then registers for a guest token.
        options.replaceSignedOutToken = [] {
            GuestToken::shared().replaceToken();
        };
    }
    if (!options.accountRefresh) {
        options.accountRefresh = ActiveAccountRefresh::accountServiceRefresh();
    }
    if (!options.analytics) {
        options.analytics = &AnalyticsManager::shared();
    }
    if (!options.consent) {
        options.consent = &PrivacyConsentManager::shared();
    }
    if (!options.connectivity) {
        options.connectivity = &Connectivity::shared();
    }
    if (!options.notices) {
        options.notices = &AppNotices::instance();
    }
    if (!options.sleeper) {
        options.sleeper = &SystemSleeper::shared();
    }
    return options;
}

} // namespace

AppModel::AppModel(QObject *parent) : AppModel(AppModelParts::makeDefault(), Options{}, parent) {}

// The settings reference and the session store are built from m_options. Members are initialised
// in the order of their declaration, so m_options has to be declared before both.
AppModel::AppModel(AppModelParts parts, Options options, QObject *parent)
    : QObject(parent), m_parts(std::move(parts)), m_options(withDefaults(std::move(options))),
      m_defaults(*m_options.defaults), m_sessionStore(m_defaults) {
    if (m_parts.makeMeetingDetection) {
        m_meetingDetection =
            m_parts.makeMeetingDetection(m_parts.recordingSession.get(), m_parts.dictationSession.get());
    }
    m_activeAccountRefresh =
        std::make_unique<ActiveAccountRefresh>(m_options.accountRefresh, *m_options.clock);
    // Both calls look at m_meetingDetection, so it has to be made before them.
    installObservers();
    installSessionHooks();
}

AppModel::~AppModel() {
    if (m_syncViewModel) {
        // Cancels directly: dropSyncViewModel would also emit a change signal while the object is
        // being destroyed.
        m_syncViewModel->cancel();
    }
}

void AppModel::installObservers() {
    const auto announce = [this] {
        Q_EMIT sessionsChanged();
    };
    if (m_parts.recordingSession) {
        m_parts.recordingSession->observeChanges(this, announce);
    }
    if (m_parts.dictationSession) {
        m_parts.dictationSession->observeChanges(this, announce);
    }
    if (m_meetingDetection) {
        m_meetingDetection->observeChanges(this, announce);
    }
    // Uploads that failed for want of a network get another try here. The call may come on any
    // route, as uploadPending ignores it outside Home.
    connect(m_options.connectivity, &Connectivity::reconnected, this, &AppModel::uploadPending);
    // The cast gives null under a plain QCoreApplication, and the activation hook is then left
    // out.
    if (auto *application = qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        connect(application, &QGuiApplication::applicationStateChanged, this,
                [this](Qt::ApplicationState state) {
                    if (state == Qt::ApplicationActive) {
                        applicationDidBecomeActive();
                    }
                });
    }
    m_options.notices->observe(AppNotices::RemoteAccountChanged, this,
                               [this](const QVariantMap &) { uploadPending(); });
    // The backend refused to renew the session, whichever request found out.
    // Handled from the event loop: the request that asked is still unwinding
    // and may belong to what the sign-out releases.
    m_options.notices->observe(AppNotices::TokenRefreshRefused, this, [this](const QVariantMap &) {
        QMetaObject::invokeMethod(this, &AppModel::handleSessionExpired, Qt::QueuedConnection);
    });
}

void AppModel::installSessionHooks() {
    // The hooks live in the sessions. Called after the model is gone, they answer false or do
    // nothing.
    const QPointer<AppModel> self(this);
    if (m_meetingDetection) {
        m_meetingDetection->setStartRecording([self] {
            if (self) {
                self->startRecording(RecordingMode::Meeting);
            }
        });
    }
    if (m_parts.dictationSession) {
        m_parts.dictationSession->setCanStartRecording([self] { return self && !self->isRecordingBusy(); });
    }
    if (RecordingSessionProtocol *recording = m_parts.recordingSession.get()) {
        // The counterpart of the dictation rule above, so that the two do not capture at once. It
        // is the stricter one: a capture also waits while a dictation recording is pending,
        // whereas a dictation asks only whether the recording is busy.
        recording->setCanStartCapture([self] {
            if (!self) {
                return false;
            }
            const DictationSessionProtocol *dictation = self->dictationSession();
            return !dictation || (!dictation->isBusy() && !dictation->hasPendingRecording());
        });
        // Answers whether the dictation session took the activity. On false the fallback has not
        // been kept; on true the dictation session holds it together with the recording's row
        // view.
        recording->setShowInNotch([self](std::function<void()> fallback) {
            DictationSessionProtocol *dictation = self ? self->dictationSession() : nullptr;
            if (!dictation || !dictation->canUseNotch()) {
                return false;
            }
            RecordingSessionProtocol *recording = self->m_parts.recordingSession.get();
            dictation->setNotchActivity(DictationSessionProtocol::NotchActivity{
                recording ? recording->notchRowView() : QVariant(), std::move(fallback)});
            dictation->updatePresentation();
            return true;
        });
        recording->setHideFromNotch([self] {
            DictationSessionProtocol *dictation = self ? self->dictationSession() : nullptr;
            if (dictation && dictation->hasNotchActivity()) {
                dictation->setNotchActivity(std::nullopt);
                dictation->updatePresentation();
            }
        });
    }
}

QObject *AppModel::syncViewModelObject() const {
    return m_syncViewModel ? m_syncViewModel->viewModel() : nullptr;
}

bool AppModel::isRecordingBusy() const {
    return m_parts.recordingSession && m_parts.recordingSession->isBusy();
}

bool AppModel::isDictationBusy() const {
    return m_parts.dictationSession && m_parts.dictationSession->isBusy();
}

void AppModel::setOpenMainWindow(std::function<void()> open) {
    m_openMainWindow = std::move(open);
}

void AppModel::setOnSignOut(std::function<void()> hook) {
    m_onSignOut = std::move(hook);
}

void AppModel::openMainWindow() {
    if (m_openMainWindow) {
        m_openMainWindow();
    }
}

// MARK: - Start-up

QCoro::Task<void> AppModel::start() {
    // A start that is still running wins: a restart during it returns here and leaves the first
    // one to finish.
    if (m_startupInProgress) {
        co_return;
    }
    setStartupInProgress(true);
    // The model can be destroyed during either wait below, so this guard is checked after each one
    // before a member is touched.
    LifetimeGuard alive(this);

    // Comes before the purge, the start-up service and the login check, so that these work on what
    // the reset has left.
    if (m_options.resetIfServerChanged()) {
        forgetSyncedPushToken();
        m_options.analytics->reset();
        if (m_parts.removeAllNotifications) {
            m_parts.removeAllNotifications();
        }
    }
    purgePendingAccounts();
    setRoute(Route::Startup);

    auto running = m_options.startupService->run();
    const StartupOutcome outcome = co_await std::move(running);
    if (!alive) {
        co_return;
    }

    // Done before the switch, for every outcome: the signed-out account is dealt with even when
    // the app ends on the update or maintenance screen.
    if (const std::optional<qint64> signedOut = m_options.startupService->signedOutUserID()) {
        forgetSyncedPushToken();
        m_options.analytics->reset();
        removeSignedOutAccountData(*signedOut);
    }

    switch (outcome.kind) {
    case StartupOutcome::Kind::Ready:
        if (m_sessionStore.isLoggedIn()) {
            enterLibrary(!initialSyncComplete());
        } else {
            setRoute(Route::Onboarding);
        }
        break;
    case StartupOutcome::Kind::ForceUpdate:
        setRoute(Route::ForceUpdate);
        break;
    case StartupOutcome::Kind::Maintenance:
        setMaintenanceMessage(outcome.maintenanceMessage);
        setRoute(Route::Maintenance);
        break;
    }

    // The route is set by now, so the user already has a screen while this runs. The in-progress
    // flag stays up until it ends, and a restart in the meantime does nothing.
    auto warming = m_options.startupService->warmUp();
    co_await std::move(warming);
    if (!alive) {
        co_return;
    }
    setStartupInProgress(false);
}

void AppModel::startOnce() {
    if (m_hasStarted) {
        return;
    }
    // Set before the signal, so a slot that calls startOnce again returns at once.
    m_hasStarted = true;
    Q_EMIT hasStartedChanged();
    restart();
}

void AppModel::restart() {
    // A QCoro task begins running when it is called and goes on after its task object is dropped,
    // which is why start guards its own lifetime.
    auto starting = start();
    Q_UNUSED(starting)
}

void AppModel::purgePendingAccounts() {
    // A stored user ID counts only together with the logged-in flag; without the flag the purge is
    // told that nobody is signed in.
    const std::optional<qint64> signedIn =
        m_sessionStore.isLoggedIn() ? m_sessionStore.userID() : std::optional<qint64>();
    if (m_options.removePendingAccountData) {
        m_options.removePendingAccountData(signedIn);
        return;
    }
    AccountStorage::removePendingAccounts(signedIn, AccountStorage::applicationSupportDirectory(), m_defaults,
                                          AccountFileManager::standard());
}

bool AppModel::initialSyncComplete() const {
    return m_defaults.boolValue(m_sessionStore.accountKey(DefaultsSessionStore::initialSyncCompleteItem));
}

// MARK: - Library

void AppModel::enterLibrary(bool needsSync) {
    // Callers of this form have not just written the sync state, so the library's identity is
    // checked against the stored one.
    enterLibrary(needsSync, false);
}

// Opens the account's library and picks the route: Authentication without a user ID, StorageError
// when no library opens, Sync when its content has to be downloaded, else Home. needsSync may be
// raised from false to true on the way, but is not lowered.
void AppModel::enterLibrary(bool needsSync, bool syncStateJustWritten) {
    // Cancels the first download of an earlier entry before another library is opened.
    dropSyncViewModel();
    const std::optional<qint64> userID = m_sessionStore.userID();
    if (!userID) {
        setRoute(Route::Authentication);
        return;
    }
    QSharedPointer<StoreContainer> container;
    bool replaced = false;
    try {
        container = m_options.openLibrary(*userID);
    } catch (const StoreError &error) {
        // A file that is no library any more is kept aside and the account's
        // library downloaded afresh; a full disk or a permission is not
        // mended that way and keeps the storage-error screen.
        if (error.kind() == StoreError::Kind::Damaged && m_options.setAsideLibrary(*userID)) {
            // Tried once more, and only after the damaged file was set aside. A second failure, or
            // a null library, ends on the storage-error screen.
            try {
                container = m_options.openLibrary(*userID);
                replaced = container != nullptr;
            } catch (const std::exception &) {
                container.reset();
            }
        }
    } catch (const std::exception &) {
        container.reset();
    }
    if (!container) {
        setLibraryContainer({});
        setRoute(Route::StorageError);
        return;
    }
    if (replaced) {
        Log::tagged(QStringLiteral("⚠️"), logTag,
                    QStringLiteral("The library was damaged: set aside, downloading it afresh"));
        setLibraryReplaced(true);
    }
    // Called even when needsSync is already true, because it also records the library's identity.
    if (!adoptLibrary(*container, *userID, syncStateJustWritten)) {
        needsSync = true;
    }
    // Has to come before the route is set: on Home, routeDidChange reads the container to switch
    // on meeting detection, start uploads and offer leftovers.
    setLibraryContainer(container);

    if (needsSync) {
        if (m_parts.firstDownloads) {
            const QPointer<AppModel> self(this);
            // Kept by value, so that a late callback can be matched against the user signed in by
            // then.
            const qint64 account = *userID;
            setSyncViewModel(m_parts.firstDownloads->makeFirstDownload(
                container, [self, account](const QDateTime &startedAt) {
                    if (self) {
                        self->firstDownloadFinished(account, startedAt);
                    }
                }));
        }
        setRoute(Route::Sync);
        return;
    }
    setRoute(Route::Home);
}

// Answers whether the stored sync state fits this library. Stored A and library A: true, nothing
// written. Stored A and library B: false, the sync date is removed, the completed flag is cleared
// and B is recorded, unless the state was just written. Nothing stored: an existing library is
// adopted, while a new one is downloaded afresh. An empty identity cannot be compared and passes.
bool AppModel::adoptLibrary(const StoreContainer &library, qint64 userID, bool syncStateJustWritten) {
    const QString key = DefaultsSessionStore::accountKey(userID, DefaultsSessionStore::libraryIdentityItem);
    const std::optional<QString> described = m_defaults.string(key);
    const QString identity = library.identity();
    if (identity.isEmpty() || described == identity) {
        return true;
    }
    // Settings from before libraries had an identity grew up with the library
    // they find, unless that library was made just now.
    const bool describes = syncStateJustWritten || (!described && !library.isNew());
    if (!describes) {
        Log::tagged(
            QStringLiteral("ℹ️"), logTag,
            QStringLiteral("The library is not the one the sync state describes: downloading it afresh"));
        m_defaults.remove(DefaultsSessionStore::accountKey(userID, DefaultsSessionStore::lastSyncDateItem));
        m_defaults.set(
            DefaultsSessionStore::accountKey(userID, DefaultsSessionStore::initialSyncCompleteItem), false);
    }
    // Recorded in both cases, so the next opening finds a match. If the download was not finished
    // by then, the cleared flag still asks for it.
    m_defaults.set(key, identity);
    return describes;
}

void AppModel::firstDownloadFinished(qint64 userID, const QDateTime &startedAt) {
    // A download that finished for an account no longer signed in writes nothing.
    if (m_sessionStore.userID() != userID) {
        return;
    }
    // The start of the download is stored, not its end. With a download from 10:00 to 10:05, a
    // note changed on the server at 10:02 is still newer than the stored date.
    m_defaults.set(m_sessionStore.accountKey(DefaultsSessionStore::lastSyncDateItem),
                   Rfc3339::format(startedAt.toUTC()));
    m_defaults.set(m_sessionStore.accountKey(DefaultsSessionStore::initialSyncCompleteItem), true);
}

void AppModel::retryLibrary() {
    enterLibrary(!initialSyncComplete());
}

void AppModel::signInAgain() {
    // Keeps the account's data on disk. signOut ends on Onboarding, so the route is set once more
    // after it.
    signOut(false);
    setRoute(Route::Authentication);
}

void AppModel::finishSync() {
    if (!m_syncViewModel || !m_syncViewModel->hasSucceeded()) {
        return;
    }
    // No cancel is needed here, as the download has already succeeded.
    setSyncViewModel(nullptr);
    setRoute(Route::Home);
}

void AppModel::finishOnboarding() {
    if (m_sessionStore.isLoggedIn()) {
        enterLibrary(!initialSyncComplete());
    } else {
        setRoute(Route::Authentication);
    }
}

void AppModel::didAuthenticate(bool notesExist, const QString &signedOutDevice) {
    setSignedOutDeviceNotice(signedOutDevice.isEmpty() ? std::nullopt
                                                       : std::optional<QString>(signedOutDevice));
    m_defaults.set(DefaultsSessionStore::loggedInKey, true);
    forgetSyncedPushToken();
    // Written before the library opens. An account without notes stores true and goes straight to
    // Home; one with notes stores false, so a download broken off by a quit is asked for again at
    // the next start.
    m_defaults.set(m_sessionStore.accountKey(DefaultsSessionStore::initialSyncCompleteItem), !notesExist);
    // Whatever library opens now, the state just written describes it.
    enterLibrary(notesExist, true);
}

// MARK: - Route

void AppModel::setRoute(Route route) {
    const bool changed = m_route != route;
    m_route = route;
    if (changed) {
        Q_EMIT routeChanged();
    }
    // Runs for an unchanged route too: entering Home again can come with another library or user,
    // which the sessions have to learn.
    routeDidChange();
}

void AppModel::routeDidChange() {
    const bool home = m_route == Route::Home;
    if (m_parts.dictationSession) {
        // Leaving Home takes the account away from dictation, and the lines below make meeting
        // detection unavailable.
        m_parts.dictationSession->setAccount(home ? m_sessionStore.userID() : std::nullopt);
    }
    const bool available = home && m_libraryContainer;
    if (m_meetingDetection && m_meetingDetection->isAvailable() != available) {
        m_meetingDetection->setAvailable(available);
        m_meetingDetection->updateMonitoring();
    }
    if (home) {
        uploadPending();
        offerLeftoverRecordings();
    }
}

void AppModel::offerLeftoverRecordings() {
    // Once per run, when the library first opens: what an earlier run left
    // behind needs a library to be saved into.
    if (m_leftoversOffered || !m_libraryContainer || !m_parts.homeModels || !m_parts.recordingSession) {
        return;
    }
    // Set only once the checks above have passed, so a visit to Home that lacks one of the parts
    // does not use up the offer.
    m_leftoversOffered = true;
    // The callback keeps its own reference to the library open now and makes the home model only
    // when it is called.
    m_parts.recordingSession->offerLeftoverRecordings(
        [homeModels = m_parts.homeModels, library = m_libraryContainer] { return homeModels->makeHomeModel(library); });
}

// MARK: - Upload-waiting pass

void AppModel::uploadPending() {
    if (m_route != Route::Home || !m_libraryContainer || !m_parts.homeModels) {
        return;
    }
    // Calls during a pass collapse into one: five triggers while uploading lead to a single
    // further pass.
    if (m_uploadingPending) {
        m_uploadPendingAgain = true;
        return;
    }
    // Set before the pass begins, because the coroutine runs at once up to its first wait. It may
    // even finish and clear the flag before runUploadPass returns.
    m_uploadingPending = true;
    m_uploadPendingAgain = false;
    std::shared_ptr<HomeModelProtocol> home = m_parts.homeModels->makeHomeModel(m_libraryContainer);
    auto pass = runUploadPass(QPointer<AppModel>(this), std::move(home), m_options.notices);
    Q_UNUSED(pass)
}

// Gets the home model and the notices as arguments, so the upload can finish and be announced even
// when the model is destroyed meanwhile. The model itself is touched only after self has been
// checked.
QCoro::Task<void> AppModel::runUploadPass(QPointer<AppModel> self, std::shared_ptr<HomeModelProtocol> home,
                                          AppNotices *notices) {
    int uploaded = 0;
    // A failed pass is logged and counts as no uploads. Letting the exception out would leave
    // m_uploadingPending set, and no later pass could start.
    try {
        auto uploading = home->uploadPendingRecordings();
        uploaded = co_await std::move(uploading);
    } catch (const std::exception &error) {
        Log::tagged(QStringLiteral("⚠️"), logTag,
                    QStringLiteral("Upload pass failed: ") + QString::fromUtf8(error.what()));
    }
    if (uploaded > 0) {
        notices->post(AppNotices::RemoteContentChanged);
    }
    if (!self) {
        co_return;
    }
    self->m_uploadingPending = false;
    if (self->m_uploadPendingAgain) {
        // The route and the library are checked anew there, so after a sign-out during the pass no
        // further one begins.
        self->uploadPending();
    }
}

// MARK: - Events

void AppModel::applicationDidBecomeActive() {
    uploadPending();
    if (m_route == Route::Home) {
        m_activeAccountRefresh->refreshIfNeeded();
    }
}

void AppModel::handleSessionExpired() {
    // Several requests can be refused together, and each refusal queues a call. The first one
    // leaves Home or Sync, so the others stop here.
    if (m_route != Route::Home && m_route != Route::Sync) {
        return;
    }
    // Posted first, while the user ID and the library are still in place for the listeners.
    m_options.notices->post(AppNotices::SessionEnding);
    // The server ended the session, the user did not ask to leave: the
    // account's data goes only when nothing unsent would go with it. Kept, it
    // reopens when the same user signs in again.
    bool removeData = true;
    if (const std::optional<qint64> userID = m_sessionStore.userID()) {
        std::optional<qint64> unsent;
        if (m_libraryContainer) {
            unsent = unsentNoteCount(m_libraryContainer);
        }
        // An empty count, from a library that is not open or cannot be read, is treated like
        // unsent work. The data goes only with a count of exactly 0 and no drafts.
        if (!unsent || *unsent > 0 || holdsDrafts(m_defaults, *userID)) {
            Log::tagged(QStringLiteral("ℹ️"), logTag,
                        QStringLiteral("Session ended; keeping local data with unsent work"));
            removeData = false;
        }
    }
    signOut(removeData);
    m_options.replaceSignedOutToken();
    // Replaces the Onboarding route that signOut has just set.
    setRoute(Route::Authentication);
    setSessionEndedByServer(true);
}

void AppModel::removeSignedOutAccountData(qint64 userID) {
    // The backend signed this computer out: remove the account's data unless
    // it holds work that never reached the backend (or cannot be checked).
    if (holdsUnsentWork(m_options.openLibrary, m_defaults, userID)) {
        Log::tagged(QStringLiteral("ℹ️"), logTag,
                    QStringLiteral("Signed out by the backend; keeping local data with unsent work"));
        return;
    }
    removeAccountData(userID);
}

void AppModel::signOut(bool removeData) {
    // Read first, because the stored ID is removed below and the data removal at the end still
    // needs it. Dictation, recording, first download and library are let go in between, so that
    // the removal starts after this model has released them.
    const std::optional<qint64> userID = m_sessionStore.userID();
    if (m_parts.dictationSession) {
        m_parts.dictationSession->setAccount(std::nullopt);
    }
    if (m_parts.recordingSession) {
        m_parts.recordingSession->stopForSignOut();
    }
    dropSyncViewModel();
    setLibraryContainer({});
    if (m_onSignOut) {
        m_onSignOut();
    }
    m_options.consent->dismiss();
    forgetSyncedPushToken();
    m_defaults.set(DefaultsSessionStore::loggedInKey, false);
    m_defaults.remove(DefaultsSessionStore::userIDKey);
    m_options.analytics->reset();
    setRoute(Route::Onboarding);
    if (removeData && userID) {
        removeAccountData(*userID);
    }
}

// Goes from the state of the sessions over the stored drafts to a count in the library, so the
// store is queried only when nothing before it has given the answer.
bool AppModel::signOutLosesWork() const {
    if (isRecordingBusy()) {
        return true;
    }
    if (m_parts.dictationSession && m_parts.dictationSession->hasPendingRecording()) {
        return true;
    }
    if (const std::optional<qint64> userID = m_sessionStore.userID();
        userID && holdsDrafts(m_defaults, *userID)) {
        return true;
    }
    if (!m_libraryContainer) {
        return false;
    }
    return unsentNoteCount(m_libraryContainer).value_or(0) > 0;
}

bool AppModel::holdsDrafts(const Defaults &defaults, qint64 userID) {
    const std::optional<QVariantMap> drafts =
        defaults.dictionary(DefaultsSessionStore::accountKey(userID, DefaultsSessionStore::noteDraftsItem));
    // An empty dictionary counts as no drafts, just like a missing one.
    return drafts && !drafts->isEmpty();
}

// Needs no model, only an opener and the settings, so the server-change hook can ask about any
// account. Drafts come first, which spares opening the library. A library that fails to open,
// comes back null or cannot be counted answers true, and the callers keep the data.
bool AppModel::holdsUnsentWork(const std::function<QSharedPointer<StoreContainer>(qint64)> &openLibrary,
                               const Defaults &defaults, qint64 userID) {
    if (holdsDrafts(defaults, userID)) {
        return true;
    }
    std::optional<qint64> unsent;
    try {
        if (const QSharedPointer<StoreContainer> library = openLibrary(userID)) {
            unsent = unsentNoteCount(library);
        }
    } catch (const std::exception &) {
        unsent.reset();
    }
    return !unsent || *unsent > 0;
}

std::optional<qint64> AppModel::unsentNoteCount(const QSharedPointer<StoreContainer> &library) {
    try {
        StoreContext context(library);
        // A note is unsent when it has no server ID and is not marked deleted; one created and
        // deleted before it was sent does not count. A store error gives nullopt, which callers
        // can tell from a count of 0.
        const Store::FetchDescriptor unsent(Store::Predicate::isNull(QStringLiteral("serverNoteId")) &&
                                            Store::Predicate::isNull(QStringLiteral("deletedAt")));
        return context.fetchCount<Note>(unsent);
    } catch (const StoreError &) {
        return std::nullopt;
    }
}

void AppModel::startRecording(std::optional<RecordingMode> mode) {
    // A recording needs an open library to be saved into. Meeting detection can ask at other times
    // too, and the request is then dropped.
    if (!m_libraryContainer || !m_parts.homeModels || !m_parts.recordingSession) {
        return;
    }
    std::shared_ptr<HomeModelProtocol> home = m_parts.homeModels->makeHomeModel(m_libraryContainer);
    auto starting = m_parts.recordingSession->start(std::move(home), true, mode);
    Q_UNUSED(starting)
}

// Works in two steps: the account is queued in the settings now, and its files are purged about a
// second later. If the app ends in between, the purge at the next start finds the account still
// queued. A removal function given in the options replaces all of this, notifications and
// attachments included.
void AppModel::removeAccountData(qint64 userID) {
    if (m_options.removeAccountData) {
        m_options.removeAccountData(userID);
        return;
    }
    AccountStorage::queueAccountRemoval(userID, m_defaults);
    AccountStorage::clearAccountSessionKeys(m_defaults);
    if (m_parts.removeAllNotifications) {
        m_parts.removeAllNotifications();
    }
    QDir(Paths::tempDir() + QLatin1Char('/') + attachmentsFolderName).removeRecursively();
    auto purging = purgeLater(QPointer<AppModel>(this), m_options.sleeper);
    Q_UNUSED(purging)
}

QCoro::Task<void> AppModel::purgeLater(QPointer<AppModel> self, Sleeper *sleeper) {
    try {
        auto waiting = sleeper->sleep(std::chrono::seconds(1));
        co_await std::move(waiting);
    } catch (const CancelledError &) {
        // A cancelled wait goes on at once.
    }
    if (self) {
        // Looks up the signed-in user only now, so somebody who signed in during the wait is
        // passed to the purge as the current one.
        self->purgePendingAccounts();
    }
}

// MARK: - Alerts

void AppModel::dismissSessionExpiredAlert() {
    setSessionEndedByServer(false);
}

void AppModel::dismissSignedOutDeviceNotice() {
    setSignedOutDeviceNotice(std::nullopt);
}

void AppModel::dismissLibraryReplacedNotice() {
    setLibraryReplaced(false);
}

// MARK: - Setters

void AppModel::setMaintenanceMessage(std::optional<QString> message) {
    if (m_maintenanceMessage == message) {
        return;
    }
    m_maintenanceMessage = std::move(message);
    Q_EMIT maintenanceMessageChanged();
}

void AppModel::setSignedOutDeviceNotice(std::optional<QString> notice) {
    if (m_signedOutDeviceNotice == notice) {
        return;
    }
    m_signedOutDeviceNotice = std::move(notice);
    Q_EMIT signedOutDeviceNoticeChanged();
}

void AppModel::setLibraryReplaced(bool replaced) {
    if (m_libraryReplaced == replaced) {
        return;
    }
    m_libraryReplaced = replaced;
    Q_EMIT libraryReplacedChanged();
}

void AppModel::setSessionEndedByServer(bool ended) {
    if (m_sessionEndedByServer == ended) {
        return;
    }
    m_sessionEndedByServer = ended;
    Q_EMIT sessionEndedByServerChanged();
}

void AppModel::setSyncViewModel(std::unique_ptr<FirstDownloadProtocol> model) {
    // Only null to null is skipped; exchanging one model for another has to reach the views as
    // well.
    if (!m_syncViewModel && !model) {
        return;
    }
    // Released after the views have let go of it.
    std::unique_ptr<FirstDownloadProtocol> previous = std::exchange(m_syncViewModel, std::move(model));
    Q_EMIT syncViewModelChanged();
    previous.reset();
}

void AppModel::dropSyncViewModel() {
    if (m_syncViewModel) {
        // Cancelled before the views are told, while the object still exists.
        m_syncViewModel->cancel();
    }
    setSyncViewModel(nullptr);
}

void AppModel::setLibraryContainer(QSharedPointer<StoreContainer> container) {
    // Compares the pointers, not the accounts: the same library opened again as a new container is
    // a change and is announced.
    if (m_libraryContainer == container) {
        return;
    }
    m_libraryContainer = std::move(container);
    Q_EMIT libraryContainerChanged();
}

void AppModel::setStartupInProgress(bool inProgress) {
    if (m_startupInProgress == inProgress) {
        return;
    }
    m_startupInProgress = inProgress;
    Q_EMIT startupInProgressChanged();
}

void AppModel::forgetSyncedPushToken() {
    if (m_parts.forgetSyncedPushToken) {
        m_parts.forgetSyncedPushToken();
    }
}
