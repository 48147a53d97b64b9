/*
 * Decides at launch whether this process hands its arguments over or becomes the listener, and
 * then receives the messages of later launches. claim() tries forward() first and listens only
 * when that fails. For each incoming connection a buffer in m_buffers collects bytes until the
 * sender disconnects; only then is the message decoded and argumentsReceived emitted. An entry in
 * m_buffers means the connection is still open for handling, and both socket handlers ignore a
 * socket without one.
 */
#include "SingleInstance.h"

#include "platform/core/Log.h"
#include "platform/web_auth/InstanceForwarding.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>

SingleInstance::SingleInstance(QString serverName, QObject *parent)
    : QObject(parent), m_serverName(std::move(serverName)) {}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::defaultServerName() {
    // The launcher's place when the runtime folder exists; Qt's per-user runtime folder otherwise.
    QString folder = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (folder.isEmpty() || !QDir(folder).exists()) {
        folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    }
    return QDir(folder).filePath(QString::fromLatin1(InstanceForwarding::kSocketName));
}

namespace {

std::vector<std::string> utf8(const QStringList &arguments) {
    std::vector<std::string> converted;
    converted.reserve(size_t(arguments.size()));
    for (const QString &argument : arguments) {
        converted.push_back(argument.toStdString());
    }
    return converted;
}

} // namespace

SingleInstance::Role SingleInstance::claim(const QStringList &arguments) {
    if (forward(arguments)) {
        return Role::forwarded;
    }
    auto *server = new QLocalServer(this);
    // Has to be set before listen(), because the access rights are applied when the socket is
    // created.
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server->listen(m_serverName)) {
        // Nobody answered, so a socket file left behind by a crash is in the way.
        QLocalServer::removeServer(m_serverName);
        if (!server->listen(m_serverName)) {
            Log::tagged(QStringLiteral("⚠️"), QStringLiteral("Single Instance"),
                        QStringLiteral("Cannot listen: ") + server->errorString());
            // m_server is still null here, so an instance in the `alone` role holds no server.
            delete server;
            return Role::alone;
        }
    }
    m_server = server;
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::onNewConnection);
    return Role::primary;
}

bool SingleInstance::forward(const QStringList &arguments) {
    // Blocking waits: this runs before the event loop of a launch that is about to end.
    QLocalSocket socket;
    socket.connectToServer(m_serverName);
    if (!socket.waitForConnected(kForwardTimeoutMs)) {
        return false;
    }
    socket.write(encode(arguments));
    socket.flush();
    // Ends when the buffer is empty or a wait fails. The time limit applies to each wait, not to
    // the whole loop.
    while (socket.bytesToWrite() > 0 && socket.waitForBytesWritten(kForwardTimeoutMs)) {
    }
    const bool written = socket.bytesToWrite() == 0;
    socket.disconnectFromServer();
    // The disconnect may already have completed, and then there is nothing to wait for.
    if (socket.state() != QLocalSocket::UnconnectedState) {
        socket.waitForDisconnected(kForwardTimeoutMs);
    }
    return written;
}

bool SingleInstance::forwardBeforeStart(const QString &serverName, const QStringList &arguments) {
    // encodeName() gives the path in the file system's encoding, which is what the socket address
    // needs; the arguments travel as UTF-8.
    return InstanceForwarding::forward(QFile::encodeName(serverName).toStdString(), utf8(arguments));
}

QByteArray SingleInstance::encode(const QStringList &arguments) {
    // Text from a QString is always well-formed UTF-8.
    return QByteArray::fromStdString(InstanceForwarding::encode(utf8(arguments)).value_or(std::string()));
}

// Accepts a message as a whole or not at all: ["a",1] gives nullopt, while [] gives an empty list.
std::optional<QStringList> SingleInstance::decode(const QByteArray &message) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(message, &error);
    if (error.error != QJsonParseError::NoError || !document.isArray()) {
        return std::nullopt;
    }
    QStringList arguments;
    for (const QJsonValue &value : document.array()) {
        if (!value.isString()) {
            return std::nullopt;
        }
        arguments.append(value.toString());
    }
    return arguments;
}

void SingleInstance::onNewConnection() {
    // One signal may stand for several waiting connections, so the queue is emptied each time.
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        // The entry must exist before a handler can run, or the handler would ignore the socket.
        m_buffers.insert(socket, {});
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        connect(socket, &QLocalSocket::disconnected, this, [this, socket] { onDisconnected(socket); });
        // Data or the disconnect may have arrived before the signals were connected, so both
        // handlers are run by hand. A repeated onDisconnected() does nothing, as the first one
        // removed the entry.
        if (socket->bytesAvailable() > 0) {
            onReadyRead(socket);
        }
        if (socket->state() == QLocalSocket::UnconnectedState) {
            onDisconnected(socket);
        }
    }
}

void SingleInstance::onReadyRead(QLocalSocket *socket) {
    auto found = m_buffers.find(socket);
    if (found == m_buffers.end()) {
        return;
    }
    found->append(socket->readAll());
    // Exactly 65536 bytes still pass; one more drops the message.
    if (found->size() > kMaxMessageBytes) {
        Log::tagged(QStringLiteral("⚠️"), QStringLiteral("Single Instance"),
                    QStringLiteral("Dropped an oversized message"));
        // Erase before abort(): abort() can emit disconnected, and onDisconnected() would
        // otherwise decode the partial message and schedule the deletion itself.
        m_buffers.erase(found);
        socket->abort();
        socket->deleteLater();
    }
}

void SingleInstance::onDisconnected(QLocalSocket *socket) {
    auto found = m_buffers.find(socket);
    if (found == m_buffers.end()) {
        return;
    }
    QByteArray message = std::move(*found);
    // Picks up bytes that no readyRead has delivered yet, which is why the size is checked again
    // below.
    message.append(socket->readAll());
    m_buffers.erase(found);
    socket->deleteLater();
    if (message.size() > kMaxMessageBytes) {
        return;
    }
    if (const auto arguments = decode(message)) {
        Q_EMIT argumentsReceived(*arguments);
    } else {
        Log::tagged(QStringLiteral("⚠️"), QStringLiteral("Single Instance"),
                    QStringLiteral("Dropped an unreadable message"));
    }
}
