/*
 * Runs the real launcher executable as a child process and checks its two outcomes: it hands its
 * arguments to an instance listening on a socket, or it becomes the application lying next to it.
 * The fixture has one temporary directory for the programs and one as XDG_RUNTIME_DIR, which keeps
 * a copy running on the desktop out of the test. The test process itself plays the running app
 * through SingleInstance, so its event loop must keep turning while the launcher runs. A shell
 * script plays the application and leaves a file and an exit code as evidence.
 */
#include "platform/web_auth/SingleInstance.h"

#include "RunSync.h"

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The launcher executable, copied next to a stand-in application that notes
// its arguments: what the launcher does when it starts the app can be seen.
class LauncherTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_bin.isValid() && m_runtime.isValid());
        // The XDG base directory specification wants a runtime directory that only its owner can
        // use, mode 0700.
        QFile::setPermissions(m_runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        const QString launcher = m_bin.filePath(QStringLiteral("corvane"));
        ASSERT_TRUE(QFile::copy(QStringLiteral(CORVANE_LAUNCHER), launcher));
        QFile app(m_bin.filePath(QStringLiteral("corvane-app")));
        ASSERT_TRUE(app.open(QIODevice::WriteOnly));
        // The script writes one argument per line beside itself, found through its own path and
        // not the working directory. The redirection creates the file even without arguments, so
        // "started with none" differs from "never started". Exit code 7 cannot be confused with 0
        // for a handover or 127 for a missing application.
        app.write("#!/bin/sh\n"
                  "for argument in \"$@\"; do printf '%s\\n' \"$argument\"; done >\"$(dirname \"$0\")/started\"\n"
                  "exit 7\n");
        // Must be closed before the launch: this writes out buffered data, and Linux refuses to
        // execute a file that is still open for writing.
        app.close();
        const auto executable = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
        ASSERT_TRUE(QFile::setPermissions(launcher, executable) && QFile::setPermissions(app.fileName(), executable));
    }

    // Has to be the path the launcher works out from XDG_RUNTIME_DIR, or the two would never meet.
    QString socketPath() const { return m_runtime.filePath(QStringLiteral("corvane.instance")); }

    // Runs the launcher with `arguments`; its exit code (-1: it did not end).
    int launch(const QStringList &arguments) {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime.path());
        process.setProcessEnvironment(environment);
        process.setProgram(m_bin.filePath(QStringLiteral("corvane")));
        process.setArguments(arguments);
        process.start();
        // The event loop runs meanwhile, so a running instance in this process can read.
        if (!waitUntil([&] { return process.state() == QProcess::NotRunning; })) {
            process.kill();
            process.waitForFinished();
            return -1;
        }
        // A crash also gives -1, so it cannot pass for one of the expected codes.
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    }

    // The arguments the stand-in application was started with (nullopt: never started).
    std::optional<QStringList> startedWith() const {
        QFile file(m_bin.filePath(QStringLiteral("started")));
        if (!file.open(QIODevice::ReadOnly)) {
            return std::nullopt;
        }
        // Skipping empty parts drops the piece after the last line break. An empty argument would
        // vanish as well, so the cases use none.
        return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    QTemporaryDir m_bin;
    QTemporaryDir m_runtime;
};

TEST_F(LauncherTest, HandsUrlsToTheRunningAppOrStartsTheApp) {
    // The escaped space, the ampersand and the non-ASCII letter must arrive unchanged: nothing on
    // the way may decode them or pass them through a shell.
    const QString callback = QStringLiteral("com.corvanehq.mac://auth/callback?code=a%20b&state=ö");
    struct Case {
        const char *name;
        bool appRunning;
        QStringList arguments;
        bool forwarded; // the running app got the arguments and the launcher ended with 0
    };
    const Case cases[] = {
        {"a callback reaches the running app", true, {callback}, true},
        {"a plain launch reaches the running app", true, {}, true},
        {"without a running app the app starts", false, {callback}, false},
        {"an option goes to the app, which takes it out first", true, {QStringLiteral("--verbose"), callback}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A file left by an earlier row would look like a start in this one.
        QFile::remove(m_bin.filePath(QStringLiteral("started")));
        QList<QStringList> received;
        // Lives for one row, so the next row begins without a listener. It is declared after
        // `received`, which its handler fills, and so goes first.
        std::unique_ptr<SingleInstance> running;
        if (c.appRunning) {
            running = std::make_unique<SingleInstance>(socketPath());
            ASSERT_EQ(running->claim({}), SingleInstance::Role::primary);
            QObject::connect(running.get(), &SingleInstance::argumentsReceived,
                             [&](const QStringList &arguments) { received.append(arguments); });
        }
        const int exitCode = launch(c.arguments);
        if (c.forwarded) {
            EXPECT_EQ(exitCode, 0);
            // The launcher may end before the handler in this process has run, so its exit alone
            // does not prove delivery.
            ASSERT_TRUE(waitUntil([&] { return !received.isEmpty(); }));
            EXPECT_EQ(received, QList<QStringList>{c.arguments});
            EXPECT_FALSE(startedWith().has_value());
        } else {
            EXPECT_EQ(exitCode, 7); // the application's own exit code: the launcher became it
            EXPECT_EQ(startedWith(), std::optional<QStringList>(c.arguments));
            // In the option row an instance is listening and still gets nothing: the launcher
            // starts the application instead.
            EXPECT_TRUE(received.isEmpty());
        }
    }
}

// No instance listens here, so starting the application is the only way left. 127 is the code a
// shell gives for a command it cannot find.
TEST_F(LauncherTest, WithoutTheApplicationNextToItTheLauncherFails) {
    ASSERT_TRUE(QFile::remove(m_bin.filePath(QStringLiteral("corvane-app"))));
    EXPECT_EQ(launch({QStringLiteral("com.corvanehq.mac://x")}), 127);
}

} // namespace
