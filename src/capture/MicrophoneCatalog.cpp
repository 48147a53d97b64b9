/*
 * Keeps the list of microphones, the stored choice and the default's name in step with the sound
 * server, and picks the device to record from. Device events run through devicesChanged() into
 * refresh(), which emits on real differences, and recheck() repeats it later. preferredDevice() is
 * static and reads the choice from the defaults, not from an instance, so a selection affects
 * recording because setSelectedID() persists it.
 */
#include "MicrophoneCatalog.h"

#include "platform/async/LifetimeGuard.h"
#include "platform/async/Sleeper.h"
#include "platform/audio/AudioDevices.h"
#include "platform/audio/PulseAudioDevices.h"
#include "platform/core/AppError.h"
#include "platform/defaults/Defaults.h"
#include "platform/defaults/JsonFileDefaults.h"

#include <QVariantMap>

MicrophoneCatalog::MicrophoneCatalog(AudioDevices &devices, Defaults &defaults, Sleeper &sleeper,
                                     QObject *parent)
    : QObject(parent), m_devices(devices), m_defaults(defaults), m_sleeper(sleeper) {
    // Loaded before the first refresh(), which compares the usable selection before and after the
    // list changes.
    m_selectedID = m_defaults.string(selectionKey);
    refresh();
    connect(&m_devices, &AudioDevices::devicesChanged, this, &MicrophoneCatalog::devicesChanged);
}

MicrophoneCatalog::~MicrophoneCatalog() {
    if (m_recheck) {
        m_recheck->cancel();
    }
}

MicrophoneCatalog &MicrophoneCatalog::shared() {
    // Created once on first use and not deleted, so no destructor runs for it at exit.
    static MicrophoneCatalog *instance = new MicrophoneCatalog(
        PulseAudioDevices::shared(), JsonFileDefaults::standard(), SystemSleeper::shared());
    return *instance;
}

void MicrophoneCatalog::setSelectedID(const std::optional<QString> &id) {
    // Compared separately from the selection itself: going from automatic to a device that is not
    // listed changes selectedID, while the available one stays absent.
    const std::optional<QString> available = availableSelectedID();
    const bool changed = id != m_selectedID;
    m_selectedID = id;
    // Stored before the signals, so a slot that calls preferredDevice() already gets the new
    // choice.
    persistSelection();
    if (changed) {
        Q_EMIT selectedIDChanged();
    }
    if (available != availableSelectedID()) {
        Q_EMIT availableSelectedIDChanged();
    }
}

void MicrophoneCatalog::setSelectedIDText(const QString &id) {
    // The string property cannot be absent, so empty text stands for automatic, matching
    // selectedIDText().
    setSelectedID(id.isEmpty() ? std::nullopt : std::optional<QString>(id));
}

std::optional<QString> MicrophoneCatalog::availableSelectedID() const {
    if (!m_selectedID) {
        return std::nullopt;
    }
    for (const MicrophoneOption &option : m_options) {
        if (option.id == *m_selectedID) {
            return m_selectedID;
        }
    }
    // The stored choice itself is kept, so it counts again as soon as its device is back in the
    // list.
    return std::nullopt;
}

void MicrophoneCatalog::refresh() {
    QList<MicrophoneOption> options;
    for (const AudioInputDevice &device : discoveredDevices(m_devices)) {
        options.append({device.id, device.name});
    }
    // The comparison covers ids, names and order, so a renamed device also counts as a change.
    if (options != m_options) {
        const std::optional<QString> available = availableSelectedID();
        m_options = options;
        Q_EMIT optionsChanged();
        if (available != availableSelectedID()) {
            Q_EMIT availableSelectedIDChanged();
        }
    }
    // Looked at even when the list is unchanged, because the default can move between devices that
    // stay connected.
    const std::optional<AudioInputDevice> fallback = m_devices.defaultInput();
    const std::optional<QString> name = fallback ? std::optional<QString>(fallback->name) : std::nullopt;
    if (name != m_automaticName) {
        m_automaticName = name;
        Q_EMIT automaticNameChanged();
    }
}

void MicrophoneCatalog::devicesChanged() {
    refresh();
    // The previous round is cancelled before its token is replaced, so a burst of events leaves
    // one round of repeats.
    if (m_recheck) {
        m_recheck->cancel();
    }
    m_recheck = CancelToken();
    recheck(*m_recheck);
}

// The sleeps add up: 300 ms, then 700 ms more, give the looks at 0.3 s and 1.0 s. Being cancelled
// by a newer event is a normal end, so that exception is swallowed.
QCoro::Task<void> MicrophoneCatalog::recheck(CancelToken cancel) {
    LifetimeGuard alive(this);
    try {
        co_await m_sleeper.sleep(std::chrono::milliseconds(300), cancel);
        if (!alive || cancel.isCancelled()) {
            co_return;
        }
        refresh();
        co_await m_sleeper.sleep(std::chrono::milliseconds(700), cancel);
        if (!alive || cancel.isCancelled()) {
            co_return;
        }
        refresh();
    } catch (const CancelledError &) {
    }
}

void MicrophoneCatalog::persistSelection() {
    if (m_selectedID) {
        m_defaults.set(selectionKey, *m_selectedID);
    } else {
        m_defaults.remove(selectionKey);
    }
}

QList<AudioInputDevice> MicrophoneCatalog::discoveredDevices(const AudioDevices &devices) {
    return devices.inputs();
}

// With A and B connected, A the default and B stored, the result is B; with B excluded, the stored
// choice finds no match and the default A is returned.
std::optional<AudioInputDevice> MicrophoneCatalog::preferredDevice(const AudioDevices &devices,
                                                                   const Defaults &defaults,
                                                                   const std::optional<QString> &exclude) {
    QList<AudioInputDevice> candidates;
    for (const AudioInputDevice &device : discoveredDevices(devices)) {
        // An absent `exclude` differs from every id, so it filters nothing.
        if (device.isConnected && device.id != exclude) {
            candidates.append(device);
        }
    }
    if (const std::optional<QString> chosen = defaults.string(selectionKey)) {
        for (const AudioInputDevice &device : candidates) {
            if (device.id == *chosen) {
                return device;
            }
        }
    }
    const std::optional<AudioInputDevice> fallback = devices.defaultInput();
    // The default comes from a separate query, not from the candidates, so it has to pass the same
    // two tests again.
    if (fallback && fallback->isConnected && fallback->id != exclude) {
        return fallback;
    }
    if (!candidates.isEmpty()) {
        return candidates.first();
    }
    return std::nullopt;
}

QVariantList MicrophoneCatalog::optionList() const {
    QVariantList list;
    for (const MicrophoneOption &option : m_options) {
        list.append(QVariantMap{{QStringLiteral("id"), option.id}, {QStringLiteral("name"), option.name}});
    }
    return list;
}
