#pragma once

#include "platform/core/AppError.h"

#include <QNetworkReply>

// A send that produced no HTTP answer: no connection, unreachable host, TLS
// failure, or the request's own time-out (code TimeoutError).
class NetworkError : public AppError {
public:
    NetworkError(QNetworkReply::NetworkError code, QString description);

    QNetworkReply::NetworkError code() const { return m_code; }
    bool isTimeout() const { return m_code == QNetworkReply::TimeoutError; }

private:
    QNetworkReply::NetworkError m_code;
};
