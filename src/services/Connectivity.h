#pragma once

#include "platform/connectivity/ReachabilitySource.h"

#include <QObject>
#include <QQmlEngine>
#include <memory>

// Whether the computer is online. Starts online and follows the reachability
// source from its first update on; `isOnlineChanged` fires only on a real
// change, and `reconnected` once each time the state turns from offline to online.
class Connectivity : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool isOnline READ isOnline NOTIFY isOnlineChanged)
public:
    explicit Connectivity(std::unique_ptr<ReachabilitySource> source, QObject *parent = nullptr);
    ~Connectivity() override;

    // The one monitor of the app, over the system's network information.
    static Connectivity &shared();
    static Connectivity *create(QQmlEngine *, QJSEngine *);

    bool isOnline() const { return m_isOnline; }

Q_SIGNALS:
    void isOnlineChanged(bool isOnline);
    void reconnected();

private:
    void apply(bool online);

    bool m_isOnline = true;
    std::unique_ptr<ReachabilitySource> m_source;
};
