/*
 * Holds an online flag that tests flip: a real change emits isOnlineChanged, and a change to
 * online then emits reconnected; setting the same value again emits nothing.
 */
#pragma once

#include <QObject>

// Stands for the network monitor: online until told otherwise.
class FakeConnectivity : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isOnline READ isOnline NOTIFY isOnlineChanged)
public:
    bool isOnline() const { return m_online; }
    void setOnline(bool online) {
        if (online != m_online) {
            // Stored before the signals go out, so a slot that reads isOnline() sees the new
            // value.
            m_online = online;
            Q_EMIT isOnlineChanged(online);
            if (online) {
                Q_EMIT reconnected();
            }
        }
    }

Q_SIGNALS:
    void isOnlineChanged(bool isOnline);
    void reconnected();

private:
    bool m_online = true;
};
