#pragma once

#include <QObject>
#include <csignal>

class QSocketNotifier;

// Turns SIGTERM, SIGINT and SIGHUP (a logout, a shutdown, Ctrl+C, a closed
// terminal) into received() on the thread that made this object, so the app
// can end the way it ends on Quit: recordings in progress are completed
// rather than cut off. The signal handler itself only writes the signal's
// number into a pipe (async-signal-safe); a socket notifier reads it on the
// event loop. One instance per process; the previous handlers come back when
// it is destroyed.
class TerminationSignals : public QObject {
    Q_OBJECT
public:
    explicit TerminationSignals(QObject *parent = nullptr);
    ~TerminationSignals() override;

    TerminationSignals(const TerminationSignals &) = delete;
    TerminationSignals &operator=(const TerminationSignals &) = delete;

    // Gives the three signals their default action again, so a second one
    // ends the process at once.
    void restoreDefaults();

Q_SIGNALS:
    void received(int signalNumber);

private:
    static void handle(int signalNumber);
    void readPending();

    int m_pipe[2] = {-1, -1};
    QSocketNotifier *m_notifier = nullptr;
    struct sigaction m_previous[3] {};
    bool m_installed = false;
};
