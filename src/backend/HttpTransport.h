#pragma once

#include "backend/HttpReply.h"
#include "backend/PreparedRequest.h"
#include "platform/async/CancelToken.h"

#include <QCoroTask>
#include <QPointer>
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
class HttpTransport {
public:
    explicit HttpTransport(QNetworkAccessManager *manager);

    // Over one manager owned by the application object.
    static HttpTransport &shared();

    QCoro::Task<HttpReply> send(PreparedRequest prepared, CancelToken cancel = {},
                                UploadProgress onProgress = {});

private:
    QPointer<QNetworkAccessManager> m_manager;
};
