#pragma once

#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <coroutine>
#include <memory>
#include <utility>

// Waits until a network reply has finished or is gone: `co_await ReplyEnd{reply};`.
// `finished` resumes from the event loop; a reply deleted before that call is
// delivered (its manager was destroyed, with the reply still running or with
// the call still queued) would drop it and leave the waiting coroutine
// suspended for good, so the deletion ends the wait too, at once. After the
// wait, `reply` is null when the reply is gone.
struct ReplyEnd {
    struct Wait {
        std::coroutine_handle<> waiting;
        QMetaObject::Connection finished;
        QMetaObject::Connection destroyed;

        ~Wait() { disconnect(); }
        void disconnect() {
            QObject::disconnect(finished);
            QObject::disconnect(destroyed);
        }
        void end() {
            disconnect();
            if (waiting) {
                std::exchange(waiting, {}).resume();
            }
        }
    };

    QPointer<QNetworkReply> reply;
    std::shared_ptr<Wait> wait = std::make_shared<Wait>();

    bool await_ready() const noexcept { return !reply || reply->isFinished(); }
    void await_suspend(std::coroutine_handle<> waiting) {
        wait->waiting = waiting;
        wait->finished = QObject::connect(reply, &QNetworkReply::finished, reply, [w = wait] { w->end(); },
                                          Qt::QueuedConnection);
        wait->destroyed = QObject::connect(reply, &QObject::destroyed, [w = wait] { w->end(); });
    }
    void await_resume() const noexcept {}
};
