/*
 * Turns the app model's route and notices into what the main window shows, and passes the window's
 * buttons back to it. The app model's change signal runs onModelChanged(), which renews the
 * sign-in and home models when due, decides on the keyring notice and then emits changed(), at
 * which bindings read the getters again. The route and alert getters keep no copies and ask the
 * app model at each read. The app model is started from appeared(), after the window's first frame
 * or a three-second timer.
 */
#include "AppRootModel.h"

#include "app/Updates.h"
#include "app/Website.h"
#include "services/L10n.h"
#include "services/LanguageManager.h"

#include <QQuickWindow>
#include <QTimer>
#include <chrono>
#include <utility>

namespace {

// A window that is shown but never drawn (no compositor answering) starts the app after this.
constexpr std::chrono::seconds notDrawnStartDelay{3};

} // namespace

// The app model is watched, not owned, and getters such as route() read it unchecked, so it must
// outlive the views bound to this object.
AppRootModel::AppRootModel(ShellAppModel &model, Updates *updates,
                           AuthenticationModelFactory makeAuthentication, OpenUrl openUrl, QObject *parent)
    : QObject(parent), m_model(&model), m_updates(updates),
      m_makeAuthentication(std::move(makeAuthentication)), m_openUrl(std::move(openUrl)) {
    connect(&model, &ShellAppModel::changed, this, &AppRootModel::onModelChanged);
    // The maintenance and signed-out texts are read again in the new language.
    connect(&LanguageManager::shared(), &LanguageManager::retranslate, this, &AppRootModel::changed);
    // Takes in the state the model already has, since no signal announces it. The token check and
    // the home factory are set later, and their setters update again.
    onModelChanged();
}

AppRootModel::~AppRootModel() = default;

void AppRootModel::onModelChanged() {
    const bool showsAuthentication = m_model && m_model->route() == ShellAppModel::Route::Authentication;
    if (showsAuthentication && !m_authenticationShown && m_makeAuthentication) {
        // Each visit gets a new sign-in model. The previous one stays until
        // now: its screen, which cancelled its sign-in when it went away, may
        // have been released only after the route changed.
        std::unique_ptr<QObject> previous = std::exchange(m_authentication, m_makeAuthentication());
        // Sent while the previous model still exists, so bindings move to the new one before the
        // old one is deleted.
        Q_EMIT authenticationModelChanged();
        if (previous) {
            previous.release()->deleteLater();
        }
    }
    // Remembered so that further changes during the same visit keep the sign-in model; leaving the
    // route clears it and the next visit makes a new one.
    m_authenticationShown = showsAuthentication;
    updateKeyringNotice();
    updateHome();
    Q_EMIT changed();
}

void AppRootModel::setTokenSurvivesRestart(std::function<bool()> survives) {
    m_tokenSurvivesRestart = std::move(survives);
    keyringChanged();
}

void AppRootModel::keyringChanged() {
    const bool wasVisible = m_keyringNoticeVisible;
    updateKeyringNotice();
    if (m_keyringNoticeVisible != wasVisible) {
        Q_EMIT changed();
    }
}

void AppRootModel::updateKeyringNotice() {
    // The shown flag stays set after dismissal, which is what limits the notice to once per run.
    if (m_keyringNoticeShown || !m_model || !m_tokenSurvivesRestart) {
        return;
    }
    const ShellAppModel::Route route = m_model->route();
    const bool signedIn = route == ShellAppModel::Route::Sync || route == ShellAppModel::Route::Home;
    if (signedIn && !m_tokenSurvivesRestart()) {
        m_keyringNoticeShown = true;
        m_keyringNoticeVisible = true;
    }
}

void AppRootModel::dismissKeyringNotice() {
    if (m_keyringNoticeVisible) {
        m_keyringNoticeVisible = false;
        Q_EMIT changed();
    }
}

void AppRootModel::setHomeModelFactory(HomeModelFactory factory) {
    m_makeHome = std::move(factory);
    updateHome();
}

void AppRootModel::updateHome() {
    // A new model for each library opened; none off the home route.
    const QSharedPointer<StoreContainer> library =
        showsHomeScreen() && m_makeHome ? m_model->libraryContainer() : QSharedPointer<StoreContainer>();
    // Unchanged library, nothing to do, unless the factory gave no model for it last time; then
    // the next change tries again.
    if (library == m_homeLibrary && (library.isNull() || m_home)) {
        return;
    }
    m_homeLibrary = library;
    std::unique_ptr<QObject> previous =
        std::exchange(m_home, library.isNull() ? std::unique_ptr<QObject>() : m_makeHome(library));
    // Announced before the old model is scheduled for deletion, so bindings let go of it first.
    Q_EMIT homeViewModelChanged();
    if (previous) {
        // Its view may still be tearing down.
        previous.release()->deleteLater();
    }
}

QString AppRootModel::maintenanceDescription() const {
    if (const std::optional<QString> message = m_model->maintenanceMessage()) {
        return *message;
    }
    return L10n::text(QStringLiteral("mac.app.maintenance.message"),
                      QStringLiteral("Corvane is undergoing maintenance. Please try again shortly."));
}

bool AppRootModel::showsSyncScreen() const {
    return m_model->route() == ShellAppModel::Route::Sync && m_model->syncViewModel() != nullptr;
}

QObject *AppRootModel::syncViewModel() const {
    return showsSyncScreen() ? m_model->syncViewModel() : nullptr;
}

bool AppRootModel::showsHomeScreen() const {
    // The home route alone is not enough: without an open library there is nothing for the screen
    // to show.
    return m_model->route() == ShellAppModel::Route::Home && !m_model->libraryContainer().isNull();
}

bool AppRootModel::sessionExpiredAlertVisible() const {
    return m_model->route() == ShellAppModel::Route::Authentication && m_model->sessionEndedByServer();
}

bool AppRootModel::signedOutDeviceAlertVisible() const {
    return showsHomeScreen() && m_model->signedOutDeviceNotice().has_value();
}

bool AppRootModel::libraryReplacedAlertVisible() const {
    const ShellAppModel::Route route = m_model->route();
    return (route == ShellAppModel::Route::Sync || route == ShellAppModel::Route::Home) &&
           m_model->libraryReplaced();
}

QString AppRootModel::signedOutDeviceTitle() const {
    return L10n::formatWithDefault(QStringLiteral("mac.auth.signedOutDevice"),
                                   QStringLiteral("You were signed out on %@ to sign in here."),
                                   m_model->signedOutDeviceNotice().value_or(QString()));
}

QString AppRootModel::placeholderName() const {
    switch (m_model->route()) {
    case ShellAppModel::Route::Onboarding:
        return QStringLiteral("Onboarding");
    case ShellAppModel::Route::Sync:
        // The first-download screen once its model exists, else nothing.
        return {};
    case ShellAppModel::Route::Home:
        // Named only while the library is open but no home model was made, for example before
        // setHomeModelFactory() is called.
        return showsHomeScreen() && !m_home ? QStringLiteral("Home") : QString();
    default:
        return {};
    }
}

void AppRootModel::appeared(QQuickWindow *window) {
    // No window, or a hidden one, will not draw a frame, so the start goes ahead at once.
    if (!window || !window->isVisible()) {
        firstFrameDone();
        return;
    }
    // After the first frame, or after a while where the window is never drawn.
    const QPointer<AppRootModel> self(this);
    const auto done = [self] {
        if (self) {
            self->firstFrameDone();
        }
    };
    // Qt Quick may emit frameSwapped on its render thread; the queued connection brings the call
    // to this object's thread. One frame is enough, hence the single shot.
    connect(window, &QQuickWindow::frameSwapped, this, done,
            Qt::ConnectionType(Qt::QueuedConnection | Qt::SingleShotConnection));
    // The timer also fires after a drawn frame; the second firstFrameDone() then finds
    // m_firstFrameShown set and emits nothing.
    QTimer::singleShot(notDrawnStartDelay, this, done);
}

void AppRootModel::firstFrameDone() {
    if (m_model) {
        m_model->startOnce();
    }
    if (!m_firstFrameShown) {
        m_firstFrameShown = true;
        Q_EMIT firstFrameShownChanged();
    }
}

void AppRootModel::retryStart() {
    m_model->restart();
}

void AppRootModel::updateNow() {
    Updates *updates = m_updates;
    // The updater is used when it can check, or when a version is ready, can be installed now and
    // it is not busy. A ready version with a busy updater that cannot check opens the website
    // instead.
    if (updates && updates->isAvailable() &&
        (updates->canCheckForUpdates() ||
         (updates->readyVersion() && updates->hasInstallNow() && !updates->isBusy()))) {
        updates->checkOrInstall();
        return;
    }
    if (m_openUrl) {
        m_openUrl(Website::root());
    }
}

void AppRootModel::retryLibrary() {
    m_model->retryLibrary();
}

void AppRootModel::signInAgain() {
    m_model->signInAgain();
}

void AppRootModel::authenticated(bool notesExist, const QString &signedOutDevice) {
    m_model->didAuthenticate(notesExist, signedOutDevice.isEmpty() ? std::nullopt
                                                                   : std::optional<QString>(signedOutDevice));
}

void AppRootModel::dismissSessionExpired() {
    m_model->setSessionEndedByServer(false);
}

void AppRootModel::dismissSignedOutDevice() {
    m_model->clearSignedOutDeviceNotice();
}

void AppRootModel::dismissLibraryReplaced() {
    m_model->clearLibraryReplaced();
}

void AppRootModel::finishOnboarding() {
    m_model->finishOnboarding();
}

void AppRootModel::finishSync() {
    m_model->finishSync();
}

void AppRootModel::syncSessionExpired() {
    m_model->handleSessionExpired();
}
