/*
 * Writes the error that ends the process to a file as small JSON and reads it back in a later run.
 * `install()` saves the path and the handlers it replaces in one shared state; the terminate and
 * message handlers pass their error to `record()` and then hand over to the replaced ones.
 * `take()` reads such a file and deletes it, so call it before `install()`, after which a new
 * error could overwrite the old one.
 */
#include "platform/analytics/UncaughtErrorRecorder.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtGlobal>
#include <cstdlib>
#include <cxxabi.h>
#include <exception>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <typeinfo>
#include <unistd.h>

namespace {

struct Installed {
    std::mutex lock;
    QByteArray file; // encoded path; empty until installed
    std::terminate_handler previousTerminate = nullptr;
    QtMessageHandler previousMessages = nullptr;
    bool handlersInstalled = false;
};

Installed &installed() {
    static Installed *state = new Installed; // outlives every static destructor
    return *state;
}

QString demangled(const char *name) {
    int status = 0;
    // `__cxa_demangle` allocates with malloc, hence `std::free`. If it fails, the mangled name is
    // used.
    std::unique_ptr<char, void (*)(void *)> readable(abi::__cxa_demangle(name, nullptr, nullptr, &status),
                                                     std::free);
    return QString::fromUtf8(status == 0 && readable ? readable.get() : name);
}

[[noreturn]] void onTerminate() {
    // Stands when no exception is in flight, as when a joinable `std::thread` is destroyed.
    UncaughtErrorRecorder::Error error{QStringLiteral("std::terminate"),
                                       QStringLiteral("terminate called without an active exception")};
    if (const std::exception_ptr current = std::current_exception()) {
        try {
            // Rethrowing is how the type and text of an `exception_ptr` are reached. `typeid` on
            // the reference gives the dynamic type, not `std::exception`.
            std::rethrow_exception(current);
        } catch (const std::exception &exception) {
            error = {demangled(typeid(exception).name()), QString::fromUtf8(exception.what())};
        } catch (...) {
            // Covers values such as `throw 42`, recorded with the type "int".
            const std::type_info *type = abi::__cxa_current_exception_type();
            error = {type ? demangled(type->name()) : QStringLiteral("unknown"),
                     QStringLiteral("an exception that is not a std::exception")};
        }
    }
    // Recorded first, because the previous handler is not expected to return.
    UncaughtErrorRecorder::record(error);
    std::terminate_handler previous = installed().previousTerminate;
    if (previous && previous != &onTerminate) {
        previous();
    }
    std::abort();
}

void onMessage(QtMsgType type, const QMessageLogContext &context, const QString &message) {
    if (type == QtFatalMsg) {
        UncaughtErrorRecorder::record({QStringLiteral("qFatal"), message});
    }
    if (QtMessageHandler previous = installed().previousMessages) {
        previous(type, context, message);
    }
}

} // namespace

void UncaughtErrorRecorder::install(const QString &file) {
    Installed &state = installed();
    std::lock_guard<std::mutex> hold(state.lock);
    state.file = QFile::encodeName(file);
    // Installing twice would save our own handlers as the previous ones, and `onMessage` would
    // then call itself without end.
    if (state.handlersInstalled) {
        return;
    }
    state.handlersInstalled = true;
    state.previousTerminate = std::set_terminate(&onTerminate);
    state.previousMessages = qInstallMessageHandler(&onMessage);
}

void UncaughtErrorRecorder::record(const Error &error) {
    Installed &state = installed();
    // The process is ending: never wait for a lock another thread may hold for good.
    std::unique_lock<std::mutex> hold(state.lock, std::try_to_lock);
    // A busy lock counts as no path, so the error is dropped, as it is before `install()`.
    const QByteArray path = hold.owns_lock() ? state.file : QByteArray();
    if (path.isEmpty()) {
        return;
    }
    const QByteArray body = QJsonDocument(QJsonObject{
                                              {QStringLiteral("type"), error.type},
                                              {QStringLiteral("message"), error.message.left(kMaxMessageLength)},
                                          })
                                .toJson(QJsonDocument::Compact);
    // Plain system calls: the app is in an unknown state. The message may
    // name the user's data, so the file is the user's only.
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        return;
    }
    qsizetype written = 0;
    // `write` may take only part of the data, so each pass continues at the offset. After a
    // failure the file holds cut-off JSON, which `take()` turns into no error.
    while (written < body.size()) {
        const ssize_t step = ::write(fd, body.constData() + written, size_t(body.size() - written));
        if (step <= 0) {
            break;
        }
        written += step;
    }
    ::close(fd);
}

std::optional<UncaughtErrorRecorder::Error> UncaughtErrorRecorder::take(const QString &file) {
    QFile stored(file);
    if (!stored.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    const QByteArray body = stored.read(16 * 1024);
    stored.close();
    // Removed before parsing, so an unreadable file does not come back at the next start.
    QFile::remove(file);
    const QJsonObject object = QJsonDocument::fromJson(body).object();
    const QString type = object.value(QStringLiteral("type")).toString();
    const QString message = object.value(QStringLiteral("message")).toString();
    if (type.isEmpty()) {
        return std::nullopt;
    }
    return Error{type, message.left(kMaxMessageLength)};
}
