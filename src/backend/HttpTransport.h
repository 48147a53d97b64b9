#pragma once

#include "backend/HttpReply.h"
#include "backend/PreparedRequest.h"
#include "platform/async/CancelToken.h"

#include <QCoroTask>
#include <QPointer>

class QNetworkAccessManager;

// Sends prepared requests on a QNetworkAccessManager (main thread) and hands
// back any HTTP answer, whatever its status. Throws NetworkError when no HTTP
// answer came (the request's transfer time-out included, as TimeoutError) and
// CancelledError when `cancel` fired, which aborts the reply.
class HttpTransport {
public:
    explicit HttpTransport(QNetworkAccessManager *manager);

    // Over one manager owned by the application object.
    static HttpTransport &shared();

    QCoro::Task<HttpReply> send(PreparedRequest prepared, CancelToken cancel = {});

private:
    QPointer<QNetworkAccessManager> m_manager;
};
