#pragma once

#include "capture/MicrophoneOption.h"
#include "platform/async/CancelToken.h"
#include "platform/audio/AudioInputDevice.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QVariantList>
#include <optional>

class AudioDevices;
class Defaults;
class Sleeper;

// The microphones of this machine, the user's choice among them and the
// system default. The choice is a device id stored under
// "mac.recording.microphoneID" (absent = automatic, following the default).
// Main-thread object; the list follows the sound server's device events and
// is looked at again 0.3 s and 1.0 s after each change.
class MicrophoneCatalog : public QObject {
    Q_OBJECT
    Q_PROPERTY(QVariantList options READ optionList NOTIFY optionsChanged)
    Q_PROPERTY(QString selectedID READ selectedIDText WRITE setSelectedIDText NOTIFY selectedIDChanged)
    Q_PROPERTY(QString automaticName READ automaticNameText NOTIFY automaticNameChanged)
    Q_PROPERTY(QString availableSelectedID READ availableSelectedIDText NOTIFY availableSelectedIDChanged)
public:
    static inline const QString selectionKey = QStringLiteral("mac.recording.microphoneID");

    MicrophoneCatalog(AudioDevices &devices, Defaults &defaults, Sleeper &sleeper, QObject *parent = nullptr);
    ~MicrophoneCatalog() override;

    // The process-wide catalogue over the sound server and the standard defaults.
    static MicrophoneCatalog &shared();

    const QList<MicrophoneOption> &options() const { return m_options; }
    const std::optional<QString> &selectedID() const { return m_selectedID; }
    // Every assignment is written to the defaults.
    void setSelectedID(const std::optional<QString> &id);
    const std::optional<QString> &automaticName() const { return m_automaticName; }
    // The selection when it is among the options, else absent (shown as automatic).
    std::optional<QString> availableSelectedID() const;

    // Rebuilds options and automaticName (observers hear only real changes).
    Q_INVOKABLE void refresh();
    // Refreshes now and again 0.3 s and 1.0 s later (a newer change restarts that).
    void devicesChanged();
    void persistSelection();

    // The microphones the server lists, in its order.
    static QList<AudioInputDevice> discoveredDevices(const AudioDevices &devices);
    // The device to record from: the stored choice when connected, else the
    // connected default, else the first connected one; never `exclude`.
    static std::optional<AudioInputDevice>
    preferredDevice(const AudioDevices &devices, const Defaults &defaults,
                    const std::optional<QString> &exclude = std::nullopt);

Q_SIGNALS:
    void optionsChanged();
    void selectedIDChanged();
    void automaticNameChanged();
    void availableSelectedIDChanged();

private:
    QCoro::Task<void> recheck(CancelToken cancel);
    QVariantList optionList() const;
    QString selectedIDText() const { return m_selectedID.value_or(QString()); }
    void setSelectedIDText(const QString &id);
    QString automaticNameText() const { return m_automaticName.value_or(QString()); }
    QString availableSelectedIDText() const { return availableSelectedID().value_or(QString()); }

    AudioDevices &m_devices;
    Defaults &m_defaults;
    Sleeper &m_sleeper;
    QList<MicrophoneOption> m_options;
    std::optional<QString> m_selectedID;
    std::optional<QString> m_automaticName;
    std::optional<CancelToken> m_recheck;
};
