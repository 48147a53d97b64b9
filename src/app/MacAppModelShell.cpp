/*
 * Presents a MacAppModel through the MacShellAppModel interface, which is what the application
 * object holds. The adapter owns the model and keeps no state of its own: getters read the model
 * at call time, and eight of its change signals are folded into one changed(), so a listener has
 * to reread whatever it shows. Commands mostly pass straight through. Ending the session locally
 * is the exception, since running dictation and recording are stopped before the model signs out.
 */
#include "MacAppModelShell.h"

#include "app/MacShellDictationSession.h"
#include "app/MacShellRecordingSession.h"
#include "app/model/MacAppModel.h"

MacAppModelShell::MacAppModelShell(std::unique_ptr<MacAppModel> model, QObject *parent)
    : MacShellAppModel(parent), m_model(std::move(model)) {
    // Taken from the member because the constructor's parameter is already empty after the move.
    MacAppModel *source = m_model.get();
    // The list deduces a single pointer type, so a signal with different parameters cannot join it
    // and needs its own connect.
    for (auto signal : {&MacAppModel::routeChanged, &MacAppModel::maintenanceMessageChanged,
                        &MacAppModel::signedOutDeviceNoticeChanged, &MacAppModel::sessionEndedByServerChanged,
                        &MacAppModel::syncViewModelChanged, &MacAppModel::libraryContainerChanged,
                        &MacAppModel::hasStartedChanged, &MacAppModel::sessionsChanged}) {
        connect(source, signal, this, &MacShellAppModel::changed);
    }
}

MacAppModelShell::~MacAppModelShell() = default;

namespace {
// Both enumerations list the routes in the same order.
constexpr bool sameRoute(MacAppModel::Route model, MacShellAppModel::Route shell) {
    return int(model) == int(shell);
}
// route() converts by number, so reordering either enumeration must break the build here. A new
// route needs its own line: one appended after Home in the model alone would still compile.
static_assert(sameRoute(MacAppModel::Route::Startup, MacShellAppModel::Route::Startup) &&
              sameRoute(MacAppModel::Route::Maintenance, MacShellAppModel::Route::Maintenance) &&
              sameRoute(MacAppModel::Route::ForceUpdate, MacShellAppModel::Route::ForceUpdate) &&
              sameRoute(MacAppModel::Route::Onboarding, MacShellAppModel::Route::Onboarding) &&
              sameRoute(MacAppModel::Route::Authentication, MacShellAppModel::Route::Authentication) &&
              sameRoute(MacAppModel::Route::Sync, MacShellAppModel::Route::Sync) &&
              sameRoute(MacAppModel::Route::StorageError, MacShellAppModel::Route::StorageError) &&
              sameRoute(MacAppModel::Route::Home, MacShellAppModel::Route::Home));
} // namespace

MacShellAppModel::Route MacAppModelShell::route() const {
    return Route(int(m_model->route()));
}

MacShellRecordingSession *MacAppModelShell::recordingSession() const {
    // Null when no session exists, and also when the model's session does not implement the
    // shell's interface.
    return dynamic_cast<MacShellRecordingSession *>(m_model->recordingSession());
}

MacShellDictationSession *MacAppModelShell::dictationSession() const {
    return dynamic_cast<MacShellDictationSession *>(m_model->dictationSession());
}

QSharedPointer<StoreContainer> MacAppModelShell::libraryContainer() const {
    return m_model->libraryContainer();
}

QObject *MacAppModelShell::syncViewModel() const {
    return m_model->syncViewModelObject();
}

std::optional<QString> MacAppModelShell::maintenanceMessage() const {
    return m_model->maintenanceMessage();
}

bool MacAppModelShell::sessionEndedByServer() const {
    return m_model->sessionEndedByServer();
}

// Passing true changes nothing; false is handed on as the dismissal of the alert.
void MacAppModelShell::setSessionEndedByServer(bool ended) {
    // Only the alert's dismissal sets it from here.
    if (!ended) {
        m_model->dismissSessionExpiredAlert();
    }
}

std::optional<QString> MacAppModelShell::signedOutDeviceNotice() const {
    return m_model->signedOutDeviceNotice();
}

void MacAppModelShell::clearSignedOutDeviceNotice() {
    m_model->dismissSignedOutDeviceNotice();
}

void MacAppModelShell::startOnce() {
    m_model->startOnce();
}

void MacAppModelShell::restart() {
    m_model->restart();
}

void MacAppModelShell::retryLibrary() {
    m_model->retryLibrary();
}

void MacAppModelShell::signInAgain() {
    m_model->signInAgain();
}

void MacAppModelShell::finishOnboarding() {
    m_model->finishOnboarding();
}

bool MacAppModelShell::signOutLosesWork() const {
    return m_model->signOutLosesWork();
}

void MacAppModelShell::endSessionLocally() {
    if (MacShellDictationSession *dictation = dictationSession()) {
        dictation->cancel();
    }
    // Asks the model directly instead of recordingSession(), so a session that fails that cast is
    // still stopped.
    if (auto *recording = m_model->recordingSession()) {
        recording->stopForSignOut();
    }
    m_model->signOut(true);
}

void MacAppModelShell::didAuthenticate(bool notesExist, std::optional<QString> signedOutDevice) {
    // The model takes a plain string: no device and an empty device name both arrive as empty
    // text.
    m_model->didAuthenticate(notesExist, signedOutDevice.value_or(QString()));
}

void MacAppModelShell::finishSync() {
    m_model->finishSync();
}

void MacAppModelShell::handleSessionExpired() {
    m_model->handleSessionExpired();
}

void MacAppModelShell::setOpenMainWindow(std::function<void()> open) {
    m_model->setOpenMainWindow(std::move(open));
}

void MacAppModelShell::setOnSignOut(std::function<void()> hook) {
    m_model->setOnSignOut(std::move(hook));
}
