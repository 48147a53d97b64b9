#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QPair>
#include <optional>

// An answer as received: the HTTP status (-1 when the answer was not HTTP),
// the headers in order and the complete body (possibly empty).
struct HttpReply {
    int statusCode = -1;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;

    // The first header called `name`, matched without regard to case.
    std::optional<QByteArray> header(QByteArrayView name) const {
        for (const auto &[key, value] : headers) {
            if (QByteArrayView(key).compare(name, Qt::CaseInsensitive) == 0) {
                return value;
            }
        }
        return std::nullopt;
    }
};
