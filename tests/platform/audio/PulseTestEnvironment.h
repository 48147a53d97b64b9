#pragma once

#include <QElapsedTimer>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QThread>
#include <gtest/gtest.h>
#include <signal.h>

// For tests that need the private PulseAudio daemon started by
// with-pulseaudio.sh: skips visibly when it is not there.
#define REQUIRE_PRIVATE_PULSEAUDIO()                                                                         \
    do {                                                                                                     \
        if (!qEnvironmentVariableIsSet("CORVANE_TEST_PULSE")) {                                              \
            GTEST_SKIP() << "No private PulseAudio daemon: "                                                 \
                         << (qEnvironmentVariableIsSet("CORVANE_PULSE_UNAVAILABLE")                          \
                                 ? qgetenv("CORVANE_PULSE_UNAVAILABLE").toStdString()                        \
                                 : std::string("not run under with-pulseaudio.sh"));                         \
        }                                                                                                    \
    } while (false)

// Runs pactl against the private daemon; true when it succeeded.
inline bool pactl(const QStringList &arguments) {
    QProcess process;
    process.start(QStringLiteral("pactl"), arguments);
    return process.waitForFinished(5000) && process.exitStatus() == QProcess::NormalExit &&
           process.exitCode() == 0;
}

// Unloads the module that created `sourceName` (as unplugging it would).
inline bool removeSource(const QString &sourceName) {
    QProcess process;
    process.start(QStringLiteral("pactl"),
                  {QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("modules")});
    if (!process.waitForFinished(5000)) {
        return false;
    }
    const QStringList lines = QString::fromUtf8(process.readAllStandardOutput()).split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        if (line.contains(QStringLiteral("source_name=") + sourceName + QLatin1Char(' ')) ||
            line.endsWith(QStringLiteral("source_name=") + sourceName) ||
            line.contains(QStringLiteral("source_name=") + sourceName + QLatin1Char('\t'))) {
            return pactl({QStringLiteral("unload-module"), line.section(QLatin1Char('\t'), 0, 0)});
        }
    }
    return false;
}

// Waits until the server answers (or stops answering) pactl.
inline bool waitForPulseAnswer(bool answering, int timeoutMs = 5000) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < timeoutMs) {
        QProcess process;
        process.start(QStringLiteral("pactl"), {QStringLiteral("info")});
        const bool answered = process.waitForFinished(2000) && process.exitCode() == 0;
        if (answered == answering) {
            return true;
        }
        QThread::msleep(20);
    }
    return false;
}

// Stops the wrapper's daemon as a restart of the sound server would.
inline bool stopPrivatePulseAudio() {
    const qint64 pid = qgetenv("CORVANE_PULSE_DAEMON_PID").toLongLong();
    return pid > 0 && ::kill(static_cast<pid_t>(pid), SIGTERM) == 0 && waitForPulseAnswer(false);
}

// Starts a daemon like the wrapper's as a child of `daemon` (which stops it when destroyed).
inline bool startPrivatePulseAudio(QProcess &daemon) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), qEnvironmentVariable("XDG_RUNTIME_DIR"));
    daemon.setProcessEnvironment(environment);
    daemon.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    daemon.setStandardOutputFile(QProcess::nullDevice());
    daemon.start(QStringLiteral("pulseaudio"),
                 {QStringLiteral("-n"), QStringLiteral("--daemonize=no"),
                  QStringLiteral("--exit-idle-time=-1"), QStringLiteral("--disallow-exit"),
                  QStringLiteral("--use-pid-file=no"), QStringLiteral("--system=false"), QStringLiteral("-F"),
                  qEnvironmentVariable("CORVANE_PULSE_CONFIG")});
    return daemon.waitForStarted(5000) && waitForPulseAnswer(true);
}

// A helper process holding a record stream on `source` (e.g. "mic", "speakers.monitor").
inline bool startRecorder(QProcess &recorder, const QString &source) {
    recorder.setStandardOutputFile(QProcess::nullDevice());
    recorder.start(QStringLiteral("pacat"),
                   {QStringLiteral("--record"), QStringLiteral("--raw"), QStringLiteral("-d"), source});
    return recorder.waitForStarted(5000);
}
