#pragma once

#include "platform/web_auth/InstanceForwarding.h"

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <optional>

class QLocalServer;
class QLocalSocket;

// One running app per user. The first launch listens on a per-user local
// socket; a later launch hands its arguments (the URLs the desktop started it
// with) to the running one and ends. Main thread.
//
//   SingleInstance instance;
//   if (instance.claim(arguments) == SingleInstance::Role::forwarded) return 0;
//   connect(&instance, &SingleInstance::argumentsReceived, ...);
class SingleInstance : public QObject {
    Q_OBJECT
public:
    enum class Role {
        primary,   // this process listens; later launches reach it
        forwarded, // another instance runs and got the arguments
        alone,     // neither listening nor forwarding worked: run without the channel
    };

    // A message larger than this is dropped unread.
    static constexpr qint64 kMaxMessageBytes = 64 * 1024;
    // How long a forwarding launch waits for the running instance.
    static constexpr int kForwardTimeoutMs = InstanceForwarding::kForwardTimeoutMs;

    explicit SingleInstance(QString serverName = defaultServerName(), QObject *parent = nullptr);
    ~SingleInstance() override;

    // "<runtime dir>/corvane.instance": XDG_RUNTIME_DIR is private to the
    // user; without it Qt's per-user runtime folder is used.
    static QString defaultServerName();

    // Forwards `arguments` when another instance listens, otherwise starts
    // listening (replacing a socket file that a crashed instance left).
    Role claim(const QStringList &arguments);

    // The same hand-over for the start of main(), before the application
    // object exists: plain socket calls, no event loop, no Qt objects. True
    // when a running instance took `arguments`; false when none listens or
    // the hand-over failed (the launch then goes on to claim()). Tries nothing
    // when an argument begins with '-': the application object may take such
    // options out of the list first.
    static bool forwardBeforeStart(const QString &serverName, const QStringList &arguments);

    // The wire form of one message, and back (nullopt for anything else).
    static QByteArray encode(const QStringList &arguments);
    static std::optional<QStringList> decode(const QByteArray &message);

Q_SIGNALS:
    // A later launch forwarded these arguments (possibly none).
    void argumentsReceived(const QStringList &arguments);

private:
    bool forward(const QStringList &arguments);
    void onNewConnection();
    void onReadyRead(QLocalSocket *socket);
    void onDisconnected(QLocalSocket *socket);

    QString m_serverName;
    QLocalServer *m_server = nullptr;
    QHash<QLocalSocket *, QByteArray> m_buffers;
};
