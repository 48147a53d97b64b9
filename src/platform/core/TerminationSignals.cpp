/*
 * Carries signals from a handler into the Qt event loop through a pipe. handle() writes the signal
 * number as one byte, the notifier wakes readPending(), and that emits received() for each byte. A
 * static handler has no object to use, so the write end sits in an atomic at file level, which
 * also shows whether an instance exists.
 */
#include "TerminationSignals.h"

#include <QSocketNotifier>
#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <stdexcept>
#include <unistd.h>

namespace {

constexpr int handledSignals[3] = {SIGTERM, SIGINT, SIGHUP};

// The write end of the pipe, read by the handler.
std::atomic<int> writeEnd{-1};

} // namespace

TerminationSignals::TerminationSignals(QObject *parent) : QObject(parent) {
    if (writeEnd.load() != -1) {
        throw std::logic_error("TerminationSignals is installed already");
    }
    // Both ends are non-blocking: the handler cannot hang on a full pipe, and readPending() stops
    // once the pipe is empty.
    if (::pipe2(m_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        throw std::runtime_error("TerminationSignals: no pipe");
    }
    // Set before the handlers are installed, so a signal arriving at once finds the pipe.
    writeEnd.store(m_pipe[1]);
    m_notifier = new QSocketNotifier(m_pipe[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &TerminationSignals::readPending);

    struct sigaction action {};
    action.sa_handler = &TerminationSignals::handle;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int i = 0; i < 3; ++i) {
        ::sigaction(handledSignals[i], &action, &m_previous[i]);
    }
    m_installed = true;
}

TerminationSignals::~TerminationSignals() {
    if (m_installed) {
        for (int i = 0; i < 3; ++i) {
            ::sigaction(handledSignals[i], &m_previous[i], nullptr);
        }
    }
    // By now the old handlers are back; the notifier goes before the descriptor it watches is
    // closed.
    writeEnd.store(-1);
    delete m_notifier;
    ::close(m_pipe[0]);
    ::close(m_pipe[1]);
}

void TerminationSignals::restoreDefaults() {
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    for (int signalNumber : handledSignals) {
        ::sigaction(signalNumber, &action, nullptr);
    }
}

void TerminationSignals::handle(int signalNumber) {
    // Only async-signal-safe calls here.
    const int savedErrno = errno;
    const int fd = writeEnd.load();
    if (fd != -1) {
        const unsigned char byte = static_cast<unsigned char>(signalNumber);
        [[maybe_unused]] const ssize_t written = ::write(fd, &byte, 1);
    }
    // write() may have changed errno under the code the signal interrupted.
    errno = savedErrno;
}

void TerminationSignals::readPending() {
    unsigned char bytes[16];
    ssize_t count = 0;
    while ((count = ::read(m_pipe[0], bytes, sizeof bytes)) > 0) {
        for (ssize_t i = 0; i < count; ++i) {
            Q_EMIT received(bytes[i]);
        }
    }
}
