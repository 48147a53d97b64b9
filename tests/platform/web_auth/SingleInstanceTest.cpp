/*
 * Checks that a second launch passes its arguments over a local socket to the running instance and
 * ends, or carries on by itself when nobody listens. The fixture supplies the socket path, runs a
 * probe program as the second launch and can leave a dead socket file behind. The test process
 * plays the running instance with a SingleInstance object, so its event loop has to turn while the
 * probe talks to it; what arrives is collected from the argumentsReceived signal. The last two
 * tests cover the message format without a running instance.
 */
#include "platform/web_auth/InstanceForwarding.h"
#include "platform/web_auth/SingleInstance.h"

#include "RunSync.h"

#include <QFile>
#include <QLocalSocket>
#include <QProcess>
#include <QTemporaryDir>

#include <cstring>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

class SingleInstanceTest : public ::testing::Test {
protected:
    QString socketPath() const { return m_folder.filePath(QStringLiteral("corvane.instance")); }

    // Runs a second launch with `arguments`; its exit code (-1: it did not end).
    int launchSecond(const QStringList &arguments) {
        QProcess process;
        process.setProgram(QStringLiteral(CORVANE_FORWARD_PROBE));
        // The probe expects the socket path first; what follows it stands for the command line of
        // the launch.
        process.setArguments(QStringList{socketPath()} + arguments);
        process.start();
        // The event loop runs meanwhile, so a primary in this process can read.
        if (!waitUntil([&] { return process.state() == QProcess::NotRunning; })) {
            // A probe still running after the wait is killed, and its end awaited, so that no
            // process outlives the test.
            process.kill();
            process.waitForFinished();
            return -1;
        }
        // An exit code means something only after a normal end, so a crash gives -1 just like the
        // timeout.
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    }

    // A socket file whose owner is gone: what a crashed instance leaves behind.
    void leaveStaleSocket() {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        ASSERT_GE(fd, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray path = QFile::encodeName(socketPath());
        // sun_path is an array of fixed size. The strict comparison keeps one byte free for the
        // terminating zero, which the empty braces above have already put there.
        ASSERT_LT(size_t(path.size()), sizeof(address.sun_path));
        std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
        // bind creates the socket file, and closing the descriptor does not remove it. As nobody
        // listens on it, a later connect is refused although the path exists.
        ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof(address)), 0);
        ::close(fd);
        ASSERT_TRUE(QFile::exists(socketPath()));
    }

    // Removed with its contents when the fixture is destroyed. Each test gets a new fixture, so it
    // never meets a socket file from another test.
    QTemporaryDir m_folder;
};

TEST_F(SingleInstanceTest, ASecondLaunchHandsItsUrlsToTheRunningInstanceAndEnds) {
    SingleInstance first(socketPath());
    ASSERT_EQ(first.claim({}), SingleInstance::Role::primary);
    QList<QStringList> received;
    QObject::connect(&first, &SingleInstance::argumentsReceived,
                     [&](const QStringList &arguments) { received.append(arguments); });

    const QStringList urls{QStringLiteral("com.corvanehq.mac:/auth/callback?code=c%20d&state=s"),
                           QStringLiteral("https://corvane.example/open?x=1")};
    EXPECT_EQ(launchSecond(urls), 0);
    // The probe may end before the signal is delivered here, so the arrival is awaited separately.
    // The comparison then expects both URLs in a single signal, in order and with %20 still
    // encoded.
    ASSERT_TRUE(waitUntil([&] { return !received.isEmpty(); }));
    EXPECT_EQ(received, QList<QStringList>{urls});

    // A plain second start (no URL) reaches it as well.
    EXPECT_EQ(launchSecond({}), 0);
    ASSERT_TRUE(waitUntil([&] { return received.size() == 2; }));
    EXPECT_TRUE(received.last().isEmpty());
}

// The hand-over main() tries before the application object exists.
TEST_F(SingleInstanceTest, AHandOverBeforeTheApplicationObjectReachesTheRunningInstance) {
    // Puts --before-start ahead of the launch's own arguments. In this mode the probe ends with 0
    // when the message was handed over and with 4 when the launch has to go on by itself.
    const auto launchEarly = [this](const QStringList &arguments) {
        return launchSecond(QStringList{QStringLiteral("--before-start")} + arguments);
    };
    // Nothing listens, then only a crash's socket file: the launch goes on.
    EXPECT_EQ(launchEarly({QStringLiteral("https://a.example")}), 4);
    leaveStaleSocket();
    EXPECT_EQ(launchEarly({QStringLiteral("https://a.example")}), 4);

    SingleInstance first(socketPath());
    ASSERT_EQ(first.claim({}), SingleInstance::Role::primary);
    QList<QStringList> received;
    QObject::connect(&first, &SingleInstance::argumentsReceived,
                     [&](const QStringList &arguments) { received.append(arguments); });
    const QStringList urls{QStringLiteral("com.corvanehq.mac:/auth/callback?code=c%20d&state=s"),
                           QStringLiteral("https://corvane.example/öffnen?x=1")};
    EXPECT_EQ(launchEarly(urls), 0);
    ASSERT_TRUE(waitUntil([&] { return received.size() == 1; }));
    EXPECT_EQ(launchEarly({}), 0);
    ASSERT_TRUE(waitUntil([&] { return received.size() == 2; }));
    // An option is left to the application object: no hand-over is tried.
    EXPECT_EQ(launchEarly({QStringLiteral("-platform"), QStringLiteral("offscreen")}), 4);
    // A message that must not come cannot be awaited, so the event loop just runs for 50 ms, which
    // gives a wrong third entry the time to appear before the list is compared.
    waitUntil([] { return false; }, std::chrono::milliseconds(50));
    EXPECT_EQ(received, (QList<QStringList>{urls, {}}));
}

TEST_F(SingleInstanceTest, WithoutARunningInstanceTheLaunchBecomesIt) {
    // Nothing there, then a file left by a crash: both times the launch listens itself.
    EXPECT_EQ(launchSecond({QStringLiteral("https://a.example")}), 2);
    leaveStaleSocket();
    EXPECT_EQ(launchSecond({QStringLiteral("https://a.example")}), 2);

    // bind fails on a path that already exists, so this call works only because the probe that
    // took over the socket has left no file behind.
    leaveStaleSocket();
    SingleInstance here(socketPath());
    EXPECT_EQ(here.claim({}), SingleInstance::Role::primary);
}

TEST_F(SingleInstanceTest, TheSocketIsTheUsersOnly) {
    SingleInstance first(socketPath());
    ASSERT_EQ(first.claim({}), SingleInstance::Role::primary);
    const QFile::Permissions permissions = QFile::permissions(socketPath());
    // Tests the read and write bits of group and others together: mode 0600 passes, while 0660
    // keeps two of them set and fails.
    EXPECT_FALSE(permissions & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther))
        << std::hex << int(permissions);
}

TEST_F(SingleInstanceTest, UnreadableAndOversizedMessagesAreDropped) {
    SingleInstance first(socketPath());
    ASSERT_EQ(first.claim({}), SingleInstance::Role::primary);
    QList<QStringList> received;
    QObject::connect(&first, &SingleInstance::argumentsReceived,
                     [&](const QStringList &arguments) { received.append(arguments); });

    // The text alone has as many letters as the limit allows bytes, so the brackets and quotes
    // around it push the message over. It is well formed otherwise, which leaves its size as the
    // only reason to drop it.
    const QByteArray oversized = SingleInstance::encode({QString(SingleInstance::kMaxMessageBytes, 'x')});
    for (const QByteArray &message : {QByteArray("not json"), QByteArray("[1,2]"), oversized}) {
        QLocalSocket socket;
        socket.connectToServer(socketPath());
        ASSERT_TRUE(socket.waitForConnected(3000));
        socket.write(message);
        socket.flush();
        // Also ends when the receiver hangs up, which it may do in the middle of the oversized
        // message; bytes left in the buffer would then never drain.
        waitUntil(
            [&] { return socket.bytesToWrite() == 0 || socket.state() != QLocalSocket::ConnectedState; });
        socket.disconnectFromServer();
    }
    // A good message after them still arrives, and nothing else did.
    EXPECT_EQ(launchSecond({QStringLiteral("https://b.example")}), 0);
    ASSERT_TRUE(waitUntil([&] { return !received.isEmpty(); }));
    waitUntil([] { return false; }, std::chrono::milliseconds(50));
    EXPECT_EQ(received, QList<QStringList>{{QStringLiteral("https://b.example")}});
}

TEST(SingleInstanceMessage, DecodesOnlyAListOfTexts) {
    // The last text is empty, to show that it is kept as an entry. QString() is null, but Qt
    // treats null and empty strings as equal in comparisons.
    const QStringList arguments{QStringLiteral("a"), QStringLiteral("b c"), QString()};
    EXPECT_EQ(SingleInstance::decode(SingleInstance::encode(arguments)), arguments);
    // Covers empty input, an object instead of a list, entries that are no texts and a list cut
    // short. One wrong entry spoils the whole message: "a" followed by null gives no value, not a
    // list with just "a".
    for (const char *bad : {"", "{}", "[1]", "[\"a\", null]", "[\"a\""}) {
        EXPECT_FALSE(SingleInstance::decode(QByteArray(bad)).has_value()) << bad;
    }
}

// The launcher writes its message without Qt; the running app reads it with Qt's JSON.
TEST(SingleInstanceMessage, TheLaunchersMessageReadsBackAsItsArguments) {
    struct Case {
        const char *name;
        std::string argument;
    };
    // The zero byte is added as a single character, because a literal converted to std::string
    // would end at it.
    const Case wellFormed[] = {
        {"a callback URL", "com.corvanehq.mac://auth/callback?code=a%20b&state=x"},
        {"quotes and backslashes", R"(say "hi" \ C:\path\)"},
        {"control characters", std::string("tab\tline\nnul") + '\0' + "end\x1f\x7f"},
        {"letters beyond ASCII", "ö ß 中 😀"},
        {"nothing", ""},
    };
    for (const Case &c : wellFormed) {
        SCOPED_TRACE(c.name);
        const std::optional<std::string> message = InstanceForwarding::encode({c.argument, "second"});
        ASSERT_TRUE(message.has_value());
        EXPECT_EQ(SingleInstance::decode(QByteArray::fromStdString(*message)),
                  std::optional<QStringList>({QString::fromStdString(c.argument), QStringLiteral("second")}));
    }
    // Text that is not UTF-8 is left to the application, which reads it Qt's way.
    const Case malformed[] = {
        {"a lone continuation byte", "a\x80" "b"},
        {"a cut sequence", "\xc3"},
        {"an overlong slash", "\xc0\xaf"},
        {"a surrogate", "\xed\xa0\x80"},
        {"past U+10FFFF", "\xf4\x90\x80\x80"},
    };
    for (const Case &c : malformed) {
        SCOPED_TRACE(c.name);
        // The bad text comes second, so encode has to check each argument and give up the whole
        // message instead of leaving one out.
        EXPECT_FALSE(InstanceForwarding::encode({"fine", c.argument}).has_value());
        EXPECT_FALSE(InstanceForwarding::forward("/nonexistent/corvane.instance", {c.argument}));
    }
}

} // namespace
