/*
 * Accepts loopback connections, parses HTTP/1.1 requests out of a per-connection buffer, records
 * them and writes back scripted answers. Bytes flow from readyRead into the buffer, then through
 * process, which cuts off one complete request at a time, to respond, which picks the handler and
 * sends. The busy flag ties the two together: while an answer is pending, further requests on that
 * connection wait in the buffer, so answers leave in request order. Everything runs from the event
 * loop, so a test must let it spin for requests to be served.
 */
#include "LocalHttpServer.h"

#include "RunSync.h"

#include <QHostAddress>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

namespace {

// The phrase is only informative, clients go by the number. A status not listed, such as 304, is
// sent as "304 Status".
QByteArray reasonPhrase(int status) {
    switch (status) {
    case 200: return "OK";
    case 201: return "Created";
    case 204: return "No Content";
    case 302: return "Found";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 500: return "Internal Server Error";
    case 503: return "Service Unavailable";
    default: return "Status";
    }
}

// These answers end at the blank line. Body bytes after it would be taken for the start of the
// next answer on a connection kept alive.
bool hasNoBody(int status, const QByteArray &method) {
    return method == "HEAD" || status == 204 || status == 304 || (status >= 100 && status < 200);
}

} // namespace

// Stored names are already lower-cased by process, so only the wanted name needs converting. An
// absent header and an empty one both give an empty value; hasHeader tells them apart.
QByteArray RecordedRequest::header(const QByteArray &name) const {
    const QByteArray wanted = name.toLower();
    for (const auto &[key, value] : headers) {
        if (key == wanted) {
            return value;
        }
    }
    return {};
}

bool RecordedRequest::hasHeader(const QByteArray &name) const {
    const QByteArray wanted = name.toLower();
    for (const auto &header : headers) {
        if (header.first == wanted) {
            return true;
        }
    }
    return false;
}

ScriptedResponse ScriptedResponse::json(int status, const QByteArray &body) {
    ScriptedResponse response;
    response.status = status;
    response.body = body;
    response.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("application/json")));
    return response;
}

ScriptedResponse ScriptedResponse::dropped() {
    ScriptedResponse response;
    response.dropConnection = true;
    return response;
}

// Lives as long as its socket: it is deleted when the socket is destroyed, so code that runs later
// must check the socket before touching it.
struct LocalHttpServer::Connection {
    QPointer<QTcpSocket> socket;
    QByteArray buffer;
    bool busy = false; // answering a request (possibly after a delay)
};

LocalHttpServer::LocalHttpServer(QObject *parent) : QObject(parent) {
    connect(&m_server, &QTcpServer::newConnection, this, &LocalHttpServer::onNewConnection);
    // Port 0 lets the system pick a free port, which port() then reports.
    if (!m_server.listen(QHostAddress::LocalHost, 0)) {
        qFatal("LocalHttpServer: cannot listen on 127.0.0.1: %s", qPrintable(m_server.errorString()));
    }
}

LocalHttpServer::~LocalHttpServer() = default;

quint16 LocalHttpServer::port() const {
    return m_server.serverPort();
}

QUrl LocalHttpServer::baseUrl() const {
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(port()));
}

// Setting a route again for the same method and path replaces the earlier handler.
void LocalHttpServer::route(const QByteArray &method, const QString &path, const ScriptedResponse &response) {
    m_routes.insert({method, path}, [response](const RecordedRequest &) { return response; });
}

void LocalHttpServer::routeSequence(const QByteArray &method, const QString &path,
                                    const QList<ScriptedResponse> &responses) {
    // Shared, so that copies of the handler advance one common position. With two answers,
    // requests 1, 2 and 3 use indexes 0, 1 and min(2, 1) = 1.
    auto index = std::make_shared<qsizetype>(0);
    m_routes.insert({method, path}, [responses, index](const RecordedRequest &) {
        if (responses.isEmpty()) {
            return ScriptedResponse{404, "no scripted response", {}, {}};
        }
        const qsizetype i = std::min(*index, responses.size() - 1);
        ++*index;
        return responses.at(i);
    });
}

void LocalHttpServer::routeHandler(const QByteArray &method, const QString &path, Handler handler) {
    m_routes.insert({method, path}, std::move(handler));
}

void LocalHttpServer::routeFallback(Handler handler) {
    m_fallback = std::move(handler);
}

QList<RecordedRequest> LocalHttpServer::requests(const QByteArray &method, const QString &path) const {
    QList<RecordedRequest> out;
    for (const auto &request : m_requests) {
        if (request.method == method && request.path == path) {
            out.append(request);
        }
    }
    return out;
}

// The count covers all recorded requests since the last clearRequests(), not just those arriving
// during the wait.
bool LocalHttpServer::waitForRequests(int count, std::chrono::milliseconds timeout) {
    return waitUntil([&] { return m_requests.size() >= count; }, timeout);
}

void LocalHttpServer::onNewConnection() {
    // One signal may stand for several waiting connections, so the queue is emptied.
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        auto *connection = new Connection{socket, {}, false};
        connect(socket, &QTcpSocket::readyRead, this, [this, connection] {
            if (connection->socket) {
                connection->buffer += connection->socket->readAll();
                process(connection);
            }
        });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QObject::destroyed, this, [connection] { delete connection; });
    }
}

// Returning early for want of bytes leaves the buffer untouched, and the next readyRead parses the
// request again from its start. The loop also serves requests that arrived back to back.
void LocalHttpServer::process(Connection *connection) {
    while (!connection->busy) {
        const qsizetype headerEnd = connection->buffer.indexOf("\r\n\r\n");
        if (headerEnd < 0) {
            return;
        }
        // Splitting at the line feed leaves a carriage return on each line, which trimmed()
        // removes.
        const QList<QByteArray> lines = connection->buffer.left(headerEnd).split('\n');
        const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
        RecordedRequest request;
        request.method = requestLine.value(0);
        request.target = requestLine.value(1);
        qsizetype contentLength = 0;
        bool chunked = false;
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines.at(i).trimmed();
            const qsizetype colon = line.indexOf(':');
            if (colon <= 0) {
                continue;
            }
            const QByteArray name = line.left(colon).trimmed().toLower();
            const QByteArray value = line.mid(colon + 1).trimmed();
            request.headers.append(qMakePair(name, value));
            if (name == "content-length") {
                contentLength = value.toLongLong();
            } else if (name == "transfer-encoding" && value.toLower().contains("chunked")) {
                chunked = true;
            }
        }
        qsizetype consumed = headerEnd + 4;
        if (chunked) {
            QByteArray body;
            qsizetype pos = consumed;
            // For "5, CRLF, hello, CRLF, 0, CRLF, CRLF" counted from 0, the first size line ends
            // at 1, data starts at 3 and pos moves to 10. The zero chunk moves it to 13 and the
            // closing CRLF to 15, which is where the next request begins.
            for (;;) {
                const qsizetype lineEnd = connection->buffer.indexOf("\r\n", pos);
                if (lineEnd < 0) {
                    return; // need more bytes
                }
                bool ok = false;
                // Sizes are hexadecimal and anything after a semicolon is dropped: "1a;x=y" means
                // 26 bytes.
                const qsizetype size =
                    connection->buffer.mid(pos, lineEnd - pos).split(';').value(0).trimmed().toLongLong(&ok, 16);
                if (!ok) {
                    connection->socket->abort();
                    return;
                }
                pos = lineEnd + 2;
                if (size == 0) {
                    const qsizetype trailerEnd = connection->buffer.indexOf("\r\n", pos);
                    if (trailerEnd < 0) {
                        return;
                    }
                    pos = trailerEnd + 2;
                    break;
                }
                if (connection->buffer.size() < pos + size + 2) {
                    return;
                }
                body += connection->buffer.mid(pos, size);
                pos += size + 2;
            }
            request.body = body;
            consumed = pos;
        } else {
            // Without a Content-Length header the length is 0 and the body is empty.
            if (connection->buffer.size() < consumed + contentLength) {
                return;
            }
            request.body = connection->buffer.mid(consumed, contentLength);
            consumed += contentLength;
        }
        // Must come before respond, which can call process again and expects the buffer to start
        // at the next request.
        connection->buffer.remove(0, consumed);

        const QByteArray target = request.target;
        // The query is split off before decoding, so an encoded question mark stays part of the
        // path. "/a%20b?x=1" gives rawPath "/a%20b", path "/a b" and a query with x = 1.
        const qsizetype question = target.indexOf('?');
        request.rawPath = QString::fromLatin1(question < 0 ? target : target.left(question));
        request.path = QUrl::fromPercentEncoding(request.rawPath.toLatin1());
        if (question >= 0) {
            request.query = QUrlQuery(QString::fromLatin1(target.mid(question + 1)));
        }
        // Recorded before the signal and the answer, so slots and handlers already find the
        // request in requests().
        m_requests.append(request);
        Q_EMIT requestReceived(request);
        respond(connection, request);
    }
}

// An exact route wins, then the fallback, then a 404 whose body names the method and path.
void LocalHttpServer::respond(Connection *connection, const RecordedRequest &request) {
    ScriptedResponse response{404, "no route for " + request.method + " " + request.path.toUtf8(), {}, {}};
    const auto route = m_routes.constFind({request.method, request.path});
    if (route != m_routes.constEnd()) {
        response = route.value()(request);
    } else if (m_fallback) {
        response = m_fallback(request);
    }
    if (response.dropConnection) {
        connection->buffer.clear();
        connection->busy = true; // nothing more is read from this connection
        connection->socket->disconnectFromHost();
        return;
    }
    QByteArray bytes = "HTTP/1.1 " + QByteArray::number(response.status) + " " + reasonPhrase(response.status) + "\r\n";
    for (const auto &[name, value] : response.headers) {
        bytes += name + ": " + value + "\r\n";
    }
    if (!hasNoBody(response.status, request.method)) {
        // The length is added here from the body, so scripted headers need not carry it.
        bytes += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
    }
    bytes += "Connection: keep-alive\r\n\r\n";
    if (!hasNoBody(response.status, request.method)) {
        bytes += response.body;
    }

    connection->busy = true;
    // Clears busy before calling process, whose loop would otherwise not run for the requests
    // buffered meanwhile.
    auto send = [this, connection, bytes] {
        connection->busy = false;
        if (!connection->socket) {
            return;
        }
        connection->socket->write(bytes);
        process(connection);
    };
    if (response.delay.count() > 0) {
        // The socket is held separately because the connection may be deleted during the delay.
        // The timer checks this copy first, and send, which uses the connection, runs only if the
        // socket still exists.
        QPointer<QTcpSocket> socket = connection->socket;
        QTimer::singleShot(response.delay, this, [socket, send] {
            if (socket) {
                send();
            }
        });
    } else {
        send();
    }
}
