/*
 * Holds the update state that the menu and the settings bind to, and passes the user's update
 * actions to the driver or to the stored install handler. The updater side reports its state
 * through the setters and asks mayCheck before a check, while the app model's change signal leads
 * through evaluateBusy to setBusy. Both sides meet in the busy flag: it holds back installs and
 * automatic checks, and its return to idle releases a skipped check. One changed signal serves all
 * the properties.
 */
#include "Updates.h"

#include "app/ShellAppModel.h"
#include "app/ShellDictationSession.h"
#include "app/ShellRecordingSession.h"
#include "services/L10n.h"

Updates::Updates(QObject *parent) : QObject(parent) {}

Updates::~Updates() = default;

QString Updates::menuTitle() const {
    if (m_readyVersion) {
        return L10n::text(QStringLiteral("mac.update.restartToUpdate"), QStringLiteral("Restart to Update"));
    }
    return L10n::text(QStringLiteral("mac.update.checkForUpdates"), QStringLiteral("Check for Updates…"));
}

bool Updates::menuEnabled() const {
    return m_readyVersion ? canInstall() : canCheck();
}

QString Updates::readyText() const {
    if (!m_readyVersion) {
        return {};
    }
    return L10n::formatWithDefault(QStringLiteral("mac.update.ready"),
                                   QStringLiteral("Version %@ is ready to install."), *m_readyVersion);
}

void Updates::setDriver(UpdateDriver *driver) {
    m_driver = driver;
}

void Updates::setAvailable() {
    if (!m_isAvailable) {
        m_isAvailable = true;
        Q_EMIT changed();
    }
}

void Updates::setCanCheckForUpdates(bool value) {
    if (m_canCheckForUpdates != value) {
        m_canCheckForUpdates = value;
        Q_EMIT changed();
    }
}

// Emits without comparing, since two std::function handlers cannot be tested for equality.
void Updates::setReadyUpdate(const QString &version, std::function<void()> installNow) {
    m_readyVersion = version;
    m_installNow = std::move(installNow);
    Q_EMIT changed();
}

bool Updates::mayCheck(int kind) {
    if (kind == 0) {
        return true;
    }
    if (m_isBusy) {
        // One flag stands for any number of refusals: three automatic checks refused during a
        // recording lead to one background check afterwards.
        m_skippedCheck = true;
        return false;
    }
    return true;
}

void Updates::observe(ShellAppModel *model) {
    // Dropping the earlier connection keeps a second call from leaving two models driving the busy
    // state.
    disconnect(m_modelObservation);
    m_model = model;
    if (!model) {
        return;
    }
    // Queued: each evaluation sees the change that was announced.
    m_modelObservation =
        connect(model, &ShellAppModel::changed, this, &Updates::evaluateBusy, Qt::QueuedConnection);
    // The connection reports later changes only, so a session already running is picked up here.
    evaluateBusy();
}

void Updates::evaluateBusy() {
    if (!m_model) {
        return;
    }
    const ShellRecordingSession *recording = m_model->recordingSession();
    const ShellDictationSession *dictation = m_model->dictationSession();
    setBusy((recording && recording->isBusy()) ||
            (dictation && (dictation->isBusy() || dictation->hasPendingRecording())));
}

void Updates::setBusy(bool busy) {
    if (busy == m_isBusy) {
        return;
    }
    m_isBusy = busy;
    Q_EMIT changed();
    if (!busy && m_skippedCheck) {
        // Cleared before the driver is called, so that a refusal during that call can set it
        // again. Without a controller the skipped check is dropped.
        m_skippedCheck = false;
        if (m_driver && m_driver->hasController()) {
            m_driver->checkInBackground();
        }
    }
}

void Updates::checkOrInstall() {
    if (!m_readyVersion) {
        if (m_driver && m_driver->hasController()) {
            m_driver->checkForUpdates();
        }
        return;
    }
    if (m_installNow && !m_isBusy) {
        m_installNow();
    }
}

void Updates::installIfReady() {
    if (m_readyVersion && m_installNow && !m_isBusy) {
        m_installNow();
    }
}

void Updates::menuAction() {
    if (m_readyVersion) {
        installIfReady();
    } else {
        checkOrInstall();
    }
}

void Updates::refreshAutomaticDownloads() {
    // Without a driver or controller the setting reads as off.
    const bool value = m_driver && m_driver->hasController() && m_driver->automaticallyDownloadsUpdates();
    if (value != m_automaticallyDownloadsUpdates) {
        m_automaticallyDownloadsUpdates = value;
        Q_EMIT changed();
    }
}

void Updates::setAutomaticDownloads(bool value) {
    if (m_driver && m_driver->hasController()) {
        m_driver->setAutomaticallyDownloadsUpdates(value);
    }
    refreshAutomaticDownloads();
    // The switch shows what the updater reports back, even when it kept the old value.
    Q_EMIT changed();
}
