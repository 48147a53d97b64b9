#include "platform/web_auth/InstanceForwarding.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QStandardPaths>

#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

namespace InstanceForwarding {

QString defaultServerName() {
    QString folder = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (folder.isEmpty() || !QDir(folder).exists()) {
        folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    }
    return QDir(folder).filePath(QStringLiteral("corvane.instance"));
}

bool forward(const QString &serverName, const QStringList &arguments) {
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

QByteArray encode(const QStringList &arguments) {
    return QJsonDocument(QJsonArray::fromStringList(arguments)).toJson(QJsonDocument::Compact);
}

} // namespace InstanceForwarding
