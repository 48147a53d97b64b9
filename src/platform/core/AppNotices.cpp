/*
 * Delivers named notices through a single signal on one shared object. A post from another thread
 * is queued to that object's thread, and each observer's connection compares the name before it
 * calls the handler.
 */
#include "AppNotices.h"

#include <QCoreApplication>
#include <QThread>

AppNotices &AppNotices::instance() {
    static AppNotices *notices = [] {
        auto *created = new AppNotices;
        if (auto *app = QCoreApplication::instance()) {
            // The first call may come from a worker thread; without the move, notices would be
            // delivered there. This needs the application object to exist by then.
            created->moveToThread(app->thread());
        }
        return created;
    }();
    return *notices;
}

void AppNotices::post(const QString &name, const QVariantMap &userInfo) {
    if (QThread::currentThread() == thread()) {
        Q_EMIT posted(name, userInfo);
        return;
    }
    QMetaObject::invokeMethod(
        this, [this, name, userInfo] { Q_EMIT posted(name, userInfo); }, Qt::QueuedConnection);
}

QMetaObject::Connection AppNotices::observe(const QString &name, const QObject *context,
                                            std::function<void(const QVariantMap &)> handler) {
    return connect(this, &AppNotices::posted, context,
                   [name, handler = std::move(handler)](const QString &posted, const QVariantMap &info) {
                       if (posted == name) {
                           handler(info);
                       }
                   });
}
