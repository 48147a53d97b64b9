/*
 * Adapts the app model to the interface that the shell's windows and status-area item use. Calls
 * go through to the owned model, with routes and sessions cast to the shell's types, and the
 * model's separate change signals come back as the single changed(). Ending a session locally adds
 * steps of its own: dictation and recording are stopped before the sign-out.
 */
#include "AppModelShell.h"

#include "app/ShellDictationSession.h"
#include "app/ShellRecordingSession.h"
#include "app/model/AppModel.h"

// The model must not be null: the connections below start from it and the methods use it
// unchecked.
AppModelShell::AppModelShell(std::unique_ptr<AppModel> model, QObject *parent)
    : ShellAppModel(parent), m_model(std::move(model)) {
    AppModel *source = m_model.get();
    for (auto signal :
         {&AppModel::routeChanged, &AppModel::maintenanceMessageChanged,
          &AppModel::signedOutDeviceNoticeChanged, &AppModel::sessionEndedByServerChanged,
          &AppModel::libraryReplacedChanged, &AppModel::syncViewModelChanged,
          &AppModel::libraryContainerChanged, &AppModel::hasStartedChanged, &AppModel::sessionsChanged}) {
        // The signals are folded into one, so a listener cannot tell what changed and has to read
        // again whatever it shows.
        connect(source, signal, this, &ShellAppModel::changed);
    }
}

// Defined here, where AppModel is a complete type; the header only declares it, and the unique_ptr
// needs the full type to delete it.
AppModelShell::~AppModelShell() = default;

namespace {
// Both enumerations list the routes in the same order.
constexpr bool sameRoute(AppModel::Route model, ShellAppModel::Route shell) {
    return int(model) == int(shell);
}
// route() converts by number, so reordering either enumeration has to fail the build here. Only
// listed pairs are checked: a new route needs its own pair.
static_assert(sameRoute(AppModel::Route::Startup, ShellAppModel::Route::Startup) &&
              sameRoute(AppModel::Route::Maintenance, ShellAppModel::Route::Maintenance) &&
              sameRoute(AppModel::Route::ForceUpdate, ShellAppModel::Route::ForceUpdate) &&
              sameRoute(AppModel::Route::Onboarding, ShellAppModel::Route::Onboarding) &&
              sameRoute(AppModel::Route::Authentication, ShellAppModel::Route::Authentication) &&
              sameRoute(AppModel::Route::Sync, ShellAppModel::Route::Sync) &&
              sameRoute(AppModel::Route::StorageError, ShellAppModel::Route::StorageError) &&
              sameRoute(AppModel::Route::Home, ShellAppModel::Route::Home));
} // namespace

ShellAppModel::Route AppModelShell::route() const {
    return Route(int(m_model->route()));
}

ShellRecordingSession *AppModelShell::recordingSession() const {
    // Null both when there is no session and when the session does not implement the shell's
    // interface.
    return dynamic_cast<ShellRecordingSession *>(m_model->recordingSession());
}

ShellDictationSession *AppModelShell::dictationSession() const {
    return dynamic_cast<ShellDictationSession *>(m_model->dictationSession());
}

QSharedPointer<StoreContainer> AppModelShell::libraryContainer() const {
    return m_model->libraryContainer();
}

QObject *AppModelShell::syncViewModel() const {
    return m_model->syncViewModelObject();
}

std::optional<QString> AppModelShell::maintenanceMessage() const {
    return m_model->maintenanceMessage();
}

bool AppModelShell::sessionEndedByServer() const {
    return m_model->sessionEndedByServer();
}

void AppModelShell::setSessionEndedByServer(bool ended) {
    // Only the alert's dismissal sets it from here.
    if (!ended) {
        m_model->dismissSessionExpiredAlert();
    }
}

std::optional<QString> AppModelShell::signedOutDeviceNotice() const {
    return m_model->signedOutDeviceNotice();
}

void AppModelShell::clearSignedOutDeviceNotice() {
    m_model->dismissSignedOutDeviceNotice();
}

bool AppModelShell::libraryReplaced() const {
    return m_model->libraryReplaced();
}

void AppModelShell::clearLibraryReplaced() {
    m_model->dismissLibraryReplacedNotice();
}

void AppModelShell::startOnce() {
    m_model->startOnce();
}

void AppModelShell::restart() {
    m_model->restart();
}

void AppModelShell::retryLibrary() {
    m_model->retryLibrary();
}

void AppModelShell::signInAgain() {
    m_model->signInAgain();
}

void AppModelShell::finishOnboarding() {
    m_model->finishOnboarding();
}

bool AppModelShell::signOutLosesWork() const {
    return m_model->signOutLosesWork();
}

void AppModelShell::endSessionLocally() {
    if (ShellDictationSession *dictation = dictationSession()) {
        dictation->cancel();
    }
    // Taken from the model, not through recordingSession(), so a session that lacks the shell's
    // interface is stopped as well.
    if (auto *recording = m_model->recordingSession()) {
        recording->stopForSignOut();
    }
    m_model->signOut(true);
}

void AppModelShell::didAuthenticate(bool notesExist, std::optional<QString> signedOutDevice) {
    // No device becomes an empty string here, the reverse of AppRootModel::authenticated(), which
    // turns an empty string into no value.
    m_model->didAuthenticate(notesExist, signedOutDevice.value_or(QString()));
}

void AppModelShell::finishSync() {
    m_model->finishSync();
}

void AppModelShell::handleSessionExpired() {
    m_model->handleSessionExpired();
}

void AppModelShell::setOpenMainWindow(std::function<void()> open) {
    m_model->setOpenMainWindow(std::move(open));
}

void AppModelShell::setOnSignOut(std::function<void()> hook) {
    m_model->setOnSignOut(std::move(hook));
}
