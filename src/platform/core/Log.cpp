/*
 * Writes log lines to a replaceable sink, or to stderr while none is set; a mutex guards the sink.
 */
#include "Log.h"

#include <QMutex>
#include <cstdio>

namespace {
QMutex &sinkMutex() {
    static QMutex mutex;
    return mutex;
}
Log::Sink &currentSink() {
    static Log::Sink sink;
    return sink;
}
} // namespace

namespace Log {

void line(const QString &text) {
    // Copied under the lock but called after it is released, so a sink may itself log or replace
    // the sink without a deadlock. A replaced sink can therefore still be running when setSink()
    // returns.
    Sink sink;
    {
        QMutexLocker lock(&sinkMutex());
        sink = currentSink();
    }
    if (sink) {
        sink(text);
        return;
    }
    const QByteArray bytes = text.toUtf8();
    std::fprintf(stderr, "%s\n", bytes.constData());
    std::fflush(stderr);
}

void tagged(const QString &emoji, const QString &tag, const QString &text) {
    line(emoji + QStringLiteral(" [") + tag + QStringLiteral("] ") + text);
}

Sink setSink(Sink sink) {
    QMutexLocker lock(&sinkMutex());
    Sink previous = std::move(currentSink());
    currentSink() = std::move(sink);
    return previous;
}

} // namespace Log
