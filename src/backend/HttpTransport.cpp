#include "HttpTransport.h"

#include "backend/NetworkError.h"
#include "backend/OneShotBody.h"
#include "backend/ReplyEnd.h"
#include "backend/ReplyOwner.h"
#include "platform/core/AppError.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>
#include <coroutine>
#include <memory>
#include <utility>

namespace {

// Qt reports 4xx/5xx answers as reply errors too; only these codes mean
// that no usable HTTP answer arrived.
bool isTransportFailure(QNetworkReply::NetworkError error) {
    return error != QNetworkReply::NoError && error < QNetworkReply::ContentAccessDenied;
}

// Methods that HTTP lets a client repeat: Qt may send these again on its own.
bool isIdempotent(const QByteArray &method) {
    static const QList<QByteArray> idempotent = {"GET", "HEAD", "PUT", "DELETE", "OPTIONS"};
    return idempotent.contains(method);
}

QNetworkReply *startSending(QNetworkAccessManager &manager, const PreparedRequest &prepared) {
    if (!isIdempotent(prepared.method)) {
        // Sent once at most: the body (an empty one when there is none) cannot
        // be rewound, so Qt cannot repeat the request after a dropped connection.
        auto *body = new OneShotBody(prepared.body.value_or(QByteArray()));
        QNetworkReply *reply = manager.sendCustomRequest(prepared.request, prepared.method, body);
        body->setParent(reply);
        return reply;
    }
    return prepared.body ? manager.sendCustomRequest(prepared.request, prepared.method, *prepared.body)
                         : manager.sendCustomRequest(prepared.request, prepared.method);
}

} // namespace

HttpTransport::HttpTransport(QNetworkAccessManager *manager, qint64 maxBodyBytes)
    : m_manager(manager), m_maxBodyBytes(maxBodyBytes) {}

HttpTransport &HttpTransport::shared() {
    static HttpTransport transport(new QNetworkAccessManager(QCoreApplication::instance()));
    return transport;
}

void HttpTransport::endRequests(std::chrono::milliseconds grace) {
    if (!m_manager) {
        return;
    }
    QList<QPointer<QNetworkReply>> running;
    for (QNetworkReply *reply : m_manager->findChildren<QNetworkReply *>()) {
        if (reply->isRunning()) {
            running.append(reply);
        }
    }
    if (running.isEmpty()) {
        return;
    }
    // Aborts already asked for by cancelled sends run first, as queued.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
    for (const QPointer<QNetworkReply> &reply : running) {
        if (reply && reply->isRunning()) {
            reply->abort();
        }
    }
    QEventLoop loop;
    QTimer::singleShot(grace, &loop, &QEventLoop::quit);
    loop.exec();
}

QCoro::Task<HttpReply> HttpTransport::send(PreparedRequest prepared, CancelToken cancel,
                                           UploadProgress onProgress) {
    cancel.throwIfCancelled();
    if (!m_manager) {
        throw NetworkError(QNetworkReply::UnknownNetworkError, QStringLiteral("No network access"));
    }
    QNetworkReply *raw = startSending(*m_manager, prepared);
    ReplyOwner owner{raw};
    if (onProgress) {
        // Qt may close with (0, 0) when it never counted the body: no share to report.
        QObject::connect(raw, &QNetworkReply::uploadProgress, raw, [onProgress](qint64 sent, qint64 total) {
            if (total > 0) {
                onProgress(double(sent) / double(total));
            }
        });
    }

    // Our own abort is told apart from the transfer time-out, which Qt also
    // reports as a cancelled operation.
    auto cancelled = std::make_shared<bool>(false);
    QPointer<QNetworkReply> target(raw);
    const int callback = cancel.onCancel([target, cancelled] {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [target, cancelled] {
                if (target && target->isRunning()) {
                    *cancelled = true;
                    target->abort();
                }
            },
            Qt::QueuedConnection);
    });

    // The answer is held in memory: one announced or growing past the cap is cut off.
    const qint64 limit = m_maxBodyBytes;
    auto tooLarge = std::make_shared<bool>(false);
    QObject::connect(raw, &QNetworkReply::downloadProgress, raw,
                     [raw, tooLarge, limit](qint64 received, qint64 total) {
                         if (!*tooLarge && (received > limit || total > limit) && raw->isRunning()) {
                             *tooLarge = true;
                             raw->abort();
                         }
                     });

    ReplyEnd end{raw};
    co_await end;
    cancel.removeCallback(callback);

    if (*cancelled) {
        throw CancelledError();
    }
    QNetworkReply *reply = owner.reply;
    if (!reply) {
        // The manager went away and took the reply with it, possibly before a
        // queued abort could run.
        cancel.throwIfCancelled();
        throw NetworkError(QNetworkReply::OperationCanceledError,
                           QStringLiteral("The request was dropped before its answer came."));
    }
    if (*tooLarge || reply->bytesAvailable() > limit) {
        throw NetworkError(QNetworkReply::ProtocolFailure, QStringLiteral("The answer is too large."));
    }
    const QNetworkReply::NetworkError error = reply->error();
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (isTransportFailure(error) || (!status.isValid() && error != QNetworkReply::NoError)) {
        if (error == QNetworkReply::OperationCanceledError || error == QNetworkReply::TimeoutError) {
            throw NetworkError(QNetworkReply::TimeoutError, QStringLiteral("The request timed out."));
        }
        if (error == QNetworkReply::ContentReSendError) {
            // Qt wanted to send a one-time request again: the connection dropped.
            throw NetworkError(QNetworkReply::RemoteHostClosedError,
                               QStringLiteral("The connection closed before the answer came."));
        }
        throw NetworkError(error, reply->errorString());
    }
    HttpReply answer;
    answer.statusCode = status.isValid() ? status.toInt() : -1;
    answer.headers = reply->rawHeaderPairs();
    answer.body = reply->readAll();
    co_return answer;
}
