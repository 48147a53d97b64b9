#pragma once

#include "meetings/MicrophoneUser.h"
#include "platform/audio/MicrophoneUseSource.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <functional>
#include <optional>

// Which other processes capture audio input right now, kept current from the
// source's notifications and from the owner's regular reload(). The app's own
// streams (its recorder, its dictation) are left out: the app is never a
// meeting. A new list is logged and handed to onChange only when it differs
// from the previous one (order included). Main thread only.
class MicrophoneActivityMonitor : public QObject {
    Q_OBJECT
public:
    // Leaves out the streams of this process.
    explicit MicrophoneActivityMonitor(MicrophoneUseSource &source, QObject *parent = nullptr);
    // Leaves out the streams of process `ownProcess`.
    MicrophoneActivityMonitor(MicrophoneUseSource &source, qint32 ownProcess, QObject *parent = nullptr);

    std::function<void(const QList<MicrophoneUser> &)> onChange;

    // Begins observing; does nothing when already started. When the source
    // refuses the notification the monitor stays stopped until the next start().
    void start();
    // Brings the per-process notifications and users() up to date; does
    // nothing while stopped. When the list can't be read (the sound server is
    // restarting), everything stays as it was and nothing is published.
    void reload();
    // Removes every notification and forgets the users, without calling onChange.
    void stop();

    bool isStarted() const { return m_listListener.has_value(); }
    const QList<MicrophoneUser> &users() const { return m_users; }

private:
    MicrophoneUseSource::Listener makeListener();

    MicrophoneUseSource &m_source;
    qint32 m_ownProcess;
    QList<MicrophoneUser> m_users;
    std::optional<MicrophoneUseSource::Listener> m_listListener;
    QMap<quint32, MicrophoneUseSource::Listener> m_processListeners;
};
