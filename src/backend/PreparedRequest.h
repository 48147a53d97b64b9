#pragma once

#include <QByteArray>
#include <QNetworkRequest>
#include <optional>

// A request ready to send: URL, headers and time-out in `request`, the method
// as sent ("GET", "POST", "PUT", "PATCH", "DELETE") and the body, if any
// (DELETE may carry one).
struct PreparedRequest {
    QNetworkRequest request;
    QByteArray method;
    std::optional<QByteArray> body;
};
