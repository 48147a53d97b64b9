#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPair>
#include <QString>
#include <QTcpServer>
#include <QUrl>
#include <QUrlQuery>
#include <chrono>
#include <functional>

// One request as it arrived.
struct RecordedRequest {
    QByteArray method;
    QByteArray target;  // as sent: path and query, percent-encoded
    QString path;       // decoded path
    QString rawPath;    // percent-encoded path
    QUrlQuery query;
    QList<QPair<QByteArray, QByteArray>> headers; // names lower-cased, in order
    QByteArray body;

    // The first header called `name` (any case); empty when absent.
    QByteArray header(const QByteArray &name) const;
    bool hasHeader(const QByteArray &name) const;
};

struct ScriptedResponse {
    int status = 200;
    QByteArray body;
    QList<QPair<QByteArray, QByteArray>> headers;
    std::chrono::milliseconds delay{0};
    // Closes the connection once the whole request was read, without answering.
    bool dropConnection = false;

    static ScriptedResponse json(int status, const QByteArray &body);
    static ScriptedResponse dropped();
};

// A scripted HTTP/1.1 server on 127.0.0.1 with a free port. Routes are matched
// on method and decoded path; an unrouted request gets 404. Every request is
// recorded. Runs on the calling thread's event loop.
class LocalHttpServer : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<ScriptedResponse(const RecordedRequest &)>;

    explicit LocalHttpServer(QObject *parent = nullptr);
    ~LocalHttpServer() override;

    quint16 port() const;
    // "http://127.0.0.1:<port>"
    QUrl baseUrl() const;

    // The same answer every time.
    void route(const QByteArray &method, const QString &path, const ScriptedResponse &response);
    // One answer per request in order; the last one repeats.
    void routeSequence(const QByteArray &method, const QString &path, const QList<ScriptedResponse> &responses);
    // Computes the answer from the request.
    void routeHandler(const QByteArray &method, const QString &path, Handler handler);
    // Answers every request that no route matches (instead of 404).
    void routeFallback(Handler handler);

    QList<RecordedRequest> requests() const { return m_requests; }
    QList<RecordedRequest> requests(const QByteArray &method, const QString &path) const;
    void clearRequests() { m_requests.clear(); }

    // Spins the event loop until `count` requests have arrived.
    bool waitForRequests(int count, std::chrono::milliseconds timeout = std::chrono::seconds(10));

Q_SIGNALS:
    void requestReceived(const RecordedRequest &request);

private:
    struct Connection;
    void onNewConnection();
    void process(Connection *connection);
    void respond(Connection *connection, const RecordedRequest &request);

    QTcpServer m_server;
    QMap<QPair<QByteArray, QString>, Handler> m_routes;
    Handler m_fallback;
    QList<RecordedRequest> m_requests;
};
