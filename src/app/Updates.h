#pragma once

#include "app/UpdateDriver.h"

#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QString>
#include <functional>
#include <optional>

class ShellAppModel;

// The app's view of software updates: whether they are available at all,
// whether a check can start, the automatic-download setting, a downloaded
// version waiting for a restart, and whether a recording or dictation makes
// the app busy. Automatic checks refused while busy run once the app is idle
// again. Main thread.
class Updates : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the app")
    Q_PROPERTY(bool isAvailable READ isAvailable NOTIFY changed)
    Q_PROPERTY(bool canCheckForUpdates READ canCheckForUpdates NOTIFY changed)
    Q_PROPERTY(bool automaticallyDownloadsUpdates READ automaticallyDownloadsUpdates NOTIFY changed)
    Q_PROPERTY(QString readyVersion READ readyVersionText NOTIFY changed)
    Q_PROPERTY(bool isBusy READ isBusy NOTIFY changed)
    // The menu entry: "Restart to Update" once a version is ready, else "Check for Updates…".
    Q_PROPERTY(QString menuTitle READ menuTitle NOTIFY changed)
    Q_PROPERTY(bool menuEnabled READ menuEnabled NOTIFY changed)
    // The settings section.
    Q_PROPERTY(bool showsReadyRow READ showsReadyRow NOTIFY changed)
    Q_PROPERTY(QString readyText READ readyText NOTIFY changed)
    Q_PROPERTY(bool canInstall READ canInstall NOTIFY changed)
    Q_PROPERTY(bool showsWaitCaption READ showsWaitCaption NOTIFY changed)
    Q_PROPERTY(bool canCheck READ canCheck NOTIFY changed)

public:
    // The error text of a refused automatic check.
    static inline const QString busyCheckError =
        QStringLiteral("Waiting until the recording or dictation ends.");

    explicit Updates(QObject *parent = nullptr);
    ~Updates() override;

    bool isAvailable() const { return m_isAvailable; }
    bool canCheckForUpdates() const { return m_canCheckForUpdates; }
    bool automaticallyDownloadsUpdates() const { return m_automaticallyDownloadsUpdates; }
    std::optional<QString> readyVersion() const { return m_readyVersion; }
    QString readyVersionText() const { return m_readyVersion.value_or(QString()); }
    bool isBusy() const { return m_isBusy; }
    bool skippedCheck() const { return m_skippedCheck; }
    bool hasInstallNow() const { return bool(m_installNow); }

    QString menuTitle() const;
    bool menuEnabled() const;
    bool showsReadyRow() const { return m_readyVersion.has_value(); }
    QString readyText() const;
    bool canInstall() const { return m_installNow && !m_isBusy; }
    bool showsWaitCaption() const { return m_readyVersion.has_value() && m_isBusy; }
    bool canCheck() const { return m_isAvailable && m_canCheckForUpdates; }

    // The updater side (held weakly), and its state as it reports it.
    void setDriver(UpdateDriver *driver);
    void setAvailable();
    void setCanCheckForUpdates(bool value);
    // A downloaded update that installs on quit, with the handler that installs it now.
    void setReadyUpdate(const QString &version, std::function<void()> installNow);
    // The updater asks whether a check may run; kind 0 is the user's own. A
    // refused automatic check is remembered and runs once the app is idle.
    bool mayCheck(int kind);

    // Follows the app model: busy while a recording or dictation runs or a
    // dictation recording waits for its transcription.
    void observe(ShellAppModel *model);

    // "Update now" / "Check for Updates…": checks when nothing is ready, installs a ready update.
    Q_INVOKABLE void checkOrInstall();
    // "Restart to Update".
    Q_INVOKABLE void installIfReady();
    // The menu entry's action.
    Q_INVOKABLE void menuAction();
    Q_INVOKABLE void refreshAutomaticDownloads();
    Q_INVOKABLE void setAutomaticDownloads(bool value);
    void setBusy(bool busy);

Q_SIGNALS:
    void changed();

private:
    void evaluateBusy();

    bool m_isAvailable = false;
    bool m_canCheckForUpdates = false;
    bool m_automaticallyDownloadsUpdates = false;
    std::optional<QString> m_readyVersion;
    bool m_isBusy = false;
    QPointer<UpdateDriver> m_driver;
    std::function<void()> m_installNow;
    bool m_skippedCheck = false;
    QPointer<ShellAppModel> m_model;
    QMetaObject::Connection m_modelObservation;
};
