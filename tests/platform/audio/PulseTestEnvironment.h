#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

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
