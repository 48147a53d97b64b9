#pragma once

#include <QMap>
#include <QString>

// Header name to value; names compare exactly.
using HeaderMap = QMap<QString, QString>;

// The source of the client headers of each request.
class HeaderProviding {
public:
    virtual ~HeaderProviding() = default;
    // A fresh set for every request, with a new "x-request-id" each time.
    virtual HeaderMap requestHeaders() = 0;
};
