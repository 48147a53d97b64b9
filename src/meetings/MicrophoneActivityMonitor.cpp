/*
 * Keeps a list of the processes that capture audio input by re-reading the source in full at each
 * notification, so the listeners carry no data of their own. start() registers the listener for
 * the process list, and its presence marks the monitor as started. reload() then matches the
 * per-process listeners to the listed objects, rebuilds the users and publishes them if they
 * differ. stop() takes both kinds of listener off again and empties the state.
 */
#include "meetings/MicrophoneActivityMonitor.h"

#include "meetings/MeetingLog.h"

#include <QCoreApplication>
#include <QPointer>
#include <QSet>

MicrophoneActivityMonitor::MicrophoneActivityMonitor(MicrophoneUseSource &source, QObject *parent)
    : MicrophoneActivityMonitor(source, qint32(QCoreApplication::applicationPid()), parent) {}

MicrophoneActivityMonitor::MicrophoneActivityMonitor(MicrophoneUseSource &source, qint32 ownProcess,
                                                     QObject *parent)
    : QObject(parent), m_source(source), m_ownProcess(ownProcess) {}

// Listeners hold the monitor weakly: one that fires after it is gone does nothing.
MicrophoneUseSource::Listener MicrophoneActivityMonitor::makeListener() {
    return MicrophoneUseSource::makeListener([monitor = QPointer<MicrophoneActivityMonitor>(this)] {
        if (monitor) {
            monitor->reload();
        }
    });
}

void MicrophoneActivityMonitor::start() {
    if (m_listListener) {
        return;
    }
    MicrophoneUseSource::Listener listener = makeListener();
    if (!m_source.addListListener(listener)) {
        return;
    }
    m_listListener = std::move(listener);
    reload();
}

void MicrophoneActivityMonitor::reload() {
    if (!m_listListener) {
        return;
    }
    const std::optional<QList<quint32>> objects = m_source.processObjects();
    if (!objects) {
        return;
    }

    for (const quint32 object : *objects) {
        if (m_processListeners.contains(object)) {
            continue;
        }
        // A refused listener is not stored, so the next reload() tries that object again.
        MicrophoneUseSource::Listener listener = makeListener();
        if (m_source.addRunningInputListener(object, listener)) {
            m_processListeners.insert(object, std::move(listener));
        }
    }
    const QSet<quint32> listed(objects->cbegin(), objects->cend());
    for (auto it = m_processListeners.begin(); it != m_processListeners.end();) {
        if (listed.contains(it.key())) {
            ++it;
            continue;
        }
        // The object has left the list. erase() returns the next entry, so this branch must not
        // advance the iterator itself.
        m_source.removeRunningInputListener(it.key(), it.value());
        it = m_processListeners.erase(it);
    }

    QList<MicrophoneUser> users;
    for (const quint32 object : *objects) {
        // A state that can't be read is nullopt, which differs from 1 too, so such a process is
        // skipped like an idle one.
        if (m_source.runningInput(object) != std::optional<quint32>(1)) {
            continue;
        }
        const std::optional<qint32> pid = m_source.processId(object);
        if (!pid || *pid <= 0 || *pid == m_ownProcess) {
            continue;
        }
        users.append({*pid, m_source.bundleIdentifier(object).value_or(QString())});
    }
    if (users == m_users) {
        return;
    }
    // Stored before onChange runs, so a callback that reads users() or calls reload() works
    // against the new list.
    m_users = users;
    QStringList written;
    for (const MicrophoneUser &user : std::as_const(users)) {
        written.append(QStringLiteral("%1 (%2)").arg(user.bundleID).arg(user.pid));
    }
    MeetingLog::write(QStringLiteral("Mic users: ") + written.join(QStringLiteral(", ")));
    if (onChange) {
        onChange(users);
    }
}

void MicrophoneActivityMonitor::stop() {
    if (m_listListener) {
        m_source.removeListListener(*m_listListener);
    }
    m_listListener.reset();
    for (auto it = m_processListeners.cbegin(); it != m_processListeners.cend(); ++it) {
        m_source.removeRunningInputListener(it.key(), it.value());
    }
    m_processListeners.clear();
    m_users.clear();
}
