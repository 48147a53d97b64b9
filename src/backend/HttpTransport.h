#pragma once

#include "backend/HttpReply.h"
#include "backend/PreparedRequest.h"
#include "platform/async/CancelToken.h"

#include <QCoroTask>
#include <QPointer>
#include <chrono>
#include <functional>

class QNetworkAccessManager;

// Receives the share of a request body sent so far (sent / total, 0 to 1.0),
// on the thread of the transport, as often as the network layer reports.
using UploadProgress = std::function<void(double)>;

// Sends prepared requests on a QNetworkAccessManager (main thread) and hands
// back any HTTP answer, whatever its status. Throws NetworkError when no HTTP
// answer came (the request's transfer time-out included, as TimeoutError) and
// CancelledError when `cancel` fired, which aborts the reply. `onProgress`, when
// set, follows the upload of the body; each send reports from the start.
// A request whose method is not idempotent (POST, PATCH) goes out at most once:
// when its connection drops before the answer, Qt's own resend is refused and
// the send throws NetworkError with RemoteHostClosedError.
// An answer body past `maxBodyBytes` is not read on: the reply is aborted and
// the send throws NetworkError (ProtocolFailure).
class HttpTransport {
public:
    explicit HttpTransport(QNetworkAccessManager *manager, qint64 maxBodyBytes = defaultMaxBodyBytes);

    // Far above the largest page the backend sends (a few megabytes).
    static constexpr qint64 defaultMaxBodyBytes = qint64(64) * 1024 * 1024;

    // Over one manager owned by the application object.
    static HttpTransport &shared();

    QCoro::Task<HttpReply> send(PreparedRequest prepared, CancelToken cancel = {},
                                UploadProgress onProgress = {});

    // Ends the requests still running before the application goes: they are
    // aborted (their sends throw as cancelled or dropped), then the event loop
    // runs for `grace` so that the manager's network thread lets go of them.
    // Qt drops an abort that reaches that thread together with its stop, and
    // the request's connection is then never freed. Returns at once when
    // nothing is running.
    void endRequests(std::chrono::milliseconds grace = std::chrono::milliseconds(300));

private:
    QPointer<QNetworkAccessManager> m_manager;
    qint64 m_maxBodyBytes;
};
