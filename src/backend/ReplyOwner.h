#pragma once

#include <QNetworkReply>
#include <QPointer>

// Hands a network reply to the event loop for deletion when it goes out of
// scope, unless its manager has already deleted it.
struct ReplyOwner {
    QPointer<QNetworkReply> reply;

    ReplyOwner() = default;
    explicit ReplyOwner(QNetworkReply *owned) : reply(owned) {}
    ReplyOwner(const ReplyOwner &) = delete;
    ReplyOwner &operator=(const ReplyOwner &) = delete;
    ~ReplyOwner() {
        if (reply) {
            reply->deleteLater();
        }
    }
};
