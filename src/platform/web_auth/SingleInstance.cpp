#include "SingleInstance.h"

#include "platform/core/Log.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>

#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

SingleInstance::SingleInstance(QString serverName, QObject *parent)
    : QObject(parent), m_serverName(std::move(serverName)) {}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::defaultServerName() {
    QString folder = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (folder.isEmpty() || !QDir(folder).exists()) {
        folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    }
    return QDir(folder).filePath(QStringLiteral("corvane.instance"));
}

SingleInstance::Role SingleInstance::claim(const QStringList &arguments) {
    if (forward(arguments)) {
        return Role::forwarded;
    }
    auto *server = new QLocalServer(this);
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server->listen(m_serverName)) {
        // Nobody answered, so a socket file left behind by a crash is in the way.
        QLocalServer::removeServer(m_serverName);
        if (!server->listen(m_serverName)) {
            Log::tagged(QStringLiteral("⚠️"), QStringLiteral("Single Instance"),
                        QStringLiteral("Cannot listen: ") + server->errorString());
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
    while (socket.bytesToWrite() > 0 && socket.waitForBytesWritten(kForwardTimeoutMs)) {
    }
    const bool written = socket.bytesToWrite() == 0;
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState) {
        socket.waitForDisconnected(kForwardTimeoutMs);
    }
    return written;
}

bool SingleInstance::forwardBeforeStart(const QString &serverName, const QStringList &arguments) {
    for (const QString &argument : arguments) {
        if (argument.startsWith(QLatin1Char('-'))) {
            return false;
        }
    }
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray path = QFile::encodeName(serverName);
    if (path.isEmpty() || size_t(path.size()) >= sizeof(address.sun_path)) {
        return false;
    }
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return false;
    }
    // Bounds both a connection to an instance too busy to accept and the write.
    const timeval timeout{kForwardTimeoutMs / 1000, (kForwardTimeoutMs % 1000) * 1000};
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof(timeout));
    bool written = false;
    if (::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof(address)) == 0) {
        const QByteArray message = encode(arguments);
        qsizetype sent = 0;
        while (sent < message.size()) {
            const ssize_t count =
                ::send(fd, message.constData() + sent, size_t(message.size() - sent), MSG_NOSIGNAL);
            if (count < 0 && errno == EINTR) {
                continue;
            }
            if (count <= 0) {
                break;
            }
            sent += count;
        }
        written = sent == message.size();
    }
    ::close(fd); // the running instance reads the message when the connection ends
    return written;
}

QByteArray SingleInstance::encode(const QStringList &arguments) {
    return QJsonDocument(QJsonArray::fromStringList(arguments)).toJson(QJsonDocument::Compact);
}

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
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        m_buffers.insert(socket, {});
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        connect(socket, &QLocalSocket::disconnected, this, [this, socket] { onDisconnected(socket); });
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
    if (found->size() > kMaxMessageBytes) {
        Log::tagged(QStringLiteral("⚠️"), QStringLiteral("Single Instance"),
                    QStringLiteral("Dropped an oversized message"));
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
