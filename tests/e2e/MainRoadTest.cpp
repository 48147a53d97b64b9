// The main road through the real app binary, as a user walks it: start signed
// out, sign in through the browser hand-off, first library download, the
// home dashboard, a three-second meeting recording saved and uploaded, and
// the backend's processed note opened. The app runs against the development
// backend (tools/dev_backend) with the private daemons of
// with-e2e-daemons.sh; the test reads and presses what is on screen through
// the accessibility bus and asks the backend what it received.

#include "AtSpiDriver.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

using Element = AtSpiDriver::Element;
using Screen = QList<Element>;

// Generous: a loaded two-core machine starts the app, its QML and its daemons
// slowly, and a sanitized build runs several times slower still. Every wait
// ends as soon as its condition holds.
constexpr int kSlowness = CORVANE_TEST_SLOWNESS;
constexpr int kStepTimeoutMs = 60000 * kSlowness;
constexpr int kProcessTimeoutMs = 30000 * kSlowness;

const QStringList kSampleTitles{QStringLiteral("Quarterly planning sync"), QStringLiteral("Weekly stand-up"),
                                QStringLiteral("Garden club ideas")};

std::optional<Element> withText(const Screen &screen, const QString &text) {
    for (const Element &element : screen) {
        if (element.name == text || element.text == text) {
            return element;
        }
    }
    return std::nullopt;
}

std::optional<Element> matching(const Screen &screen, const QRegularExpression &pattern) {
    for (const Element &element : screen) {
        if (pattern.match(element.name).hasMatch() || pattern.match(element.text).hasMatch()) {
            return element;
        }
    }
    return std::nullopt;
}

std::optional<Element> withRole(const Screen &screen, quint32 role, const QRegularExpression &name) {
    for (const Element &element : screen) {
        if (element.role == role && name.match(element.name).hasMatch()) {
            return element;
        }
    }
    return std::nullopt;
}

std::optional<Element> withRole(const Screen &screen, quint32 role, const QString &name) {
    return withRole(
        screen, role,
        QRegularExpression(QLatin1Char('^') + QRegularExpression::escape(name) + QLatin1Char('$')));
}

std::optional<Element> button(const Screen &screen, const QString &name) {
    return withRole(screen, AtSpiDriver::kRolePushButton, name);
}

QString tail(const QString &path, int lines) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    const QStringList all = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    return all.mid(std::max<qsizetype>(0, all.size() - lines)).join(QLatin1Char('\n'));
}

// The first report a sanitized process wrote to the log at `path`, from its
// heading on; empty when there is none.
QString sanitizerReport(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    const QString log = QString::fromUtf8(file.readAll());
    static const QRegularExpression heading(
        QStringLiteral("ERROR: (AddressSanitizer|LeakSanitizer)|runtime error: "));
    const QRegularExpressionMatch match = heading.match(log);
    if (!match.hasMatch()) {
        return {};
    }
    const qsizetype start = log.lastIndexOf(QLatin1Char('\n'), match.capturedStart()) + 1;
    return log.mid(start, 6000);
}

} // namespace

class MainRoadTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        m_backend.setStandardOutputFile(m_dir.filePath(QStringLiteral("backend.log")));
        m_backend.setStandardErrorFile(m_dir.filePath(QStringLiteral("backend.log")));
        const QString portFile = m_dir.filePath(QStringLiteral("port"));
        m_backend.start(QStringLiteral(CORVANE_DEV_BACKEND_PATH),
                        {QStringLiteral("--port-file"), portFile});
        ASSERT_TRUE(m_backend.waitForStarted(kProcessTimeoutMs));
        ASSERT_TRUE(waitUntil([&] { return QFileInfo(portFile).size() > 0; }, kProcessTimeoutMs))
            << "the development backend did not start";
        QFile port(portFile);
        ASSERT_TRUE(port.open(QIODevice::ReadOnly));
        m_origin = QStringLiteral("http://127.0.0.1:%1").arg(QString::fromLatin1(port.readAll().trimmed()));
    }

    void TearDown() override {
        // The app and the backend end as on a logout or shutdown, so that a
        // sanitized build checks their exit for leaks too.
        for (QProcess *process : {&m_app, &m_backend}) {
            if (process->state() != QProcess::NotRunning) {
                process->terminate();
                if (!process->waitForFinished(kProcessTimeoutMs)) {
                    process->kill();
                    process->waitForFinished(kProcessTimeoutMs);
                }
            }
        }
        for (const char *log : {"app.log", "backend.log"}) {
            const QString report = sanitizerReport(m_dir.filePath(QString::fromLatin1(log)));
            EXPECT_TRUE(report.isEmpty()) << "a sanitizer report in " << log << ":\n" << qPrintable(report);
        }
        if (HasFailure()) {
            std::fprintf(stderr, "--- app log (last lines) ---\n%s\n--- backend log (last lines) ---\n%s\n",
                         qPrintable(tail(m_dir.filePath(QStringLiteral("app.log")), 60)),
                         qPrintable(tail(m_dir.filePath(QStringLiteral("backend.log")), 30)));
        }
    }

    // Runs the event loop until `condition` holds or `timeoutMs` pass.
    static bool waitUntil(const std::function<bool()> &condition, int timeoutMs) {
        QElapsedTimer elapsed;
        elapsed.start();
        while (!condition()) {
            if (elapsed.elapsed() > timeoutMs) {
                return false;
            }
            QTest::qWait(100);
        }
        return true;
    }

    void startApp() {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        environment.insert(QStringLiteral("CORVANE_API_BASE_URL"), m_origin + QStringLiteral("/api/v1"));
        environment.insert(QStringLiteral("CORVANE_AUTH_ORIGIN"), m_origin);
        // The xdg-open of the development backend answers the browser sign-in
        // and hands its callback to a second launch of the app.
        environment.insert(QStringLiteral("CORVANE_DEV_ORIGIN"), m_origin);
        environment.insert(QStringLiteral("CORVANE_DEV_BACKEND"), QStringLiteral(CORVANE_DEV_BACKEND_PATH));
        environment.insert(QStringLiteral("CORVANE_DEV_APP"), QStringLiteral(CORVANE_APP_PATH));
        const QString path = environment.value(QStringLiteral("PATH"));
        environment.insert(QStringLiteral("CORVANE_DEV_PATH"), path);
        environment.insert(QStringLiteral("PATH"), QStringLiteral(CORVANE_DEV_BIN_DIR ":") + path);
        // A sanitized app unwinds every allocation's stack in full (so that a
        // leak inside a system library shows who called it). Mesa's llvmpipe
        // registers the unwind tables of the code it compiles, and an
        // allocation the unwinder makes while it holds its own lock would
        // unwind again and wait on that lock for ever: a sanitized app is
        // told its OpenGL is softpipe, which compiles nothing (the app then
        // draws with Qt Quick's software renderer).
        if (!environment.value(QStringLiteral("ASAN_OPTIONS")).isEmpty()) {
            environment.insert(QStringLiteral("GALLIUM_DRIVER"), QStringLiteral("softpipe"));
        }
        m_app.setProcessEnvironment(environment);
        m_app.setStandardOutputFile(m_dir.filePath(QStringLiteral("app.log")));
        m_app.setStandardErrorFile(m_dir.filePath(QStringLiteral("app.log")));
        m_app.start(QStringLiteral(CORVANE_APP_PATH), {});
        ASSERT_TRUE(m_app.waitForStarted(kProcessTimeoutMs));
        m_ui = std::make_unique<AtSpiDriver>(m_app.processId());
    }

    // The screen once `found` holds for it; the last screen seen otherwise
    // (with the failure recorded, naming `what` and what was on screen).
    Screen waitForScreen(const char *what, const std::function<bool(const Screen &)> &found,
                         int timeoutMs = kStepTimeoutMs) {
        Screen screen;
        const bool seen = waitUntil(
            [&] {
                if (m_app.state() == QProcess::NotRunning) {
                    return true;
                }
                screen = m_ui->showing();
                return found(screen);
            },
            timeoutMs);
        EXPECT_NE(m_app.state(), QProcess::NotRunning) << "the app ended while waiting for " << what;
        EXPECT_TRUE(seen && found(screen)) << "not on screen: " << what << "\nwhat was on screen:\n"
                                           << qPrintable(AtSpiDriver::describe(screen));
        return screen;
    }

    Screen waitForTexts(const char *what, const QStringList &texts, int timeoutMs = kStepTimeoutMs) {
        return waitForScreen(
            what,
            [&](const Screen &screen) {
                return std::all_of(texts.cbegin(), texts.cend(),
                                   [&](const QString &text) { return withText(screen, text).has_value(); });
            },
            timeoutMs);
    }

    // Clicks the button named `name` once it shows and stays in place (a
    // sheet may still be sliding in).
    void clickButton(const QString &name) {
        std::optional<QRect> previous;
        std::optional<Element> target;
        waitForScreen(qPrintable(QStringLiteral("the button \"%1\" at rest").arg(name)), [&](const Screen &screen) {
            target = button(screen, name);
            const bool atRest = target && previous == target->extents;
            previous = target ? std::optional<QRect>(target->extents) : std::nullopt;
            return atRest;
        });
        ASSERT_TRUE(target.has_value());
        ASSERT_TRUE(AtSpiDriver::click(*target)) << "could not click " << qPrintable(name);
    }

    // GET of the backend's `path`, as JSON.
    QJsonObject backendJson(const QString &path) {
        QNetworkAccessManager manager;
        QNetworkRequest request(QUrl(m_origin + path));
        request.setTransferTimeout(30000);
        QNetworkReply *reply = manager.get(request);
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec();
        const QJsonObject body = QJsonDocument::fromJson(reply->readAll()).object();
        reply->deleteLater();
        return body;
    }

    QByteArray backendBytes(const QString &url) {
        QNetworkAccessManager manager;
        QNetworkRequest request{QUrl(url)};
        request.setTransferTimeout(30000);
        QNetworkReply *reply = manager.get(request);
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec();
        const QByteArray bytes = reply->readAll();
        reply->deleteLater();
        return bytes;
    }

    // The playing time of `bytes` in seconds (ffprobe); negative when it
    // cannot be read.
    double playingSeconds(const QByteArray &bytes) {
        const QString path = m_dir.filePath(QStringLiteral("upload.bin"));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
            return -1;
        }
        file.close();
        QProcess probe;
        probe.start(QStringLiteral("ffprobe"), {QStringLiteral("-v"), QStringLiteral("error"),
                                                 QStringLiteral("-show_entries"), QStringLiteral("format=duration"),
                                                 QStringLiteral("-of"), QStringLiteral("csv=p=0"), path});
        if (!probe.waitForFinished(kStepTimeoutMs) || probe.exitCode() != 0) {
            return -1;
        }
        bool ok = false;
        const double seconds = QString::fromUtf8(probe.readAllStandardOutput()).trimmed().toDouble(&ok);
        return ok ? seconds : -1;
    }

    QTemporaryDir m_dir;
    QProcess m_backend;
    QProcess m_app;
    QString m_origin;
    std::unique_ptr<AtSpiDriver> m_ui;
};

TEST_F(MainRoadTest, SignInSyncRecordUploadAndOpenTheProcessedNote) {
    startApp();
    ASSERT_TRUE(waitUntil([&] { return m_ui->applicationFound() || m_app.state() == QProcess::NotRunning; },
                          kStepTimeoutMs))
        << "the app never appeared on the accessibility bus";

    // A first start: the introduction, as a screen reader reads it: the
    // page's heading and its texts. Then skipped.
    waitForScreen("the introduction's heading and features", [](const Screen &screen) {
        return withRole(screen, AtSpiDriver::kRoleHeading,
                        QStringLiteral("Capture every thought.\nKeep it within reach.")) &&
               withText(screen, QStringLiteral("WELCOME TO CORVANE")) &&
               withText(screen, QStringLiteral("One-click voice notes")) &&
               withText(screen, QStringLiteral("Private and secure"));
    });
    ASSERT_FALSE(HasFailure());
    clickButton(QStringLiteral("Skip"));
    ASSERT_FALSE(HasFailure());

    // Signed out: the sign-in screen.
    waitForScreen("the sign-in screen, its headings, texts and links", [](const Screen &screen) {
        return withRole(screen, AtSpiDriver::kRoleHeading, QStringLiteral("Welcome to Corvane")) &&
               withText(screen, QStringLiteral(
                                    "Sign in to access your notes and start capturing on this computer.")) &&
               button(screen, QStringLiteral("Sign in with browser")) &&
               withRole(screen, AtSpiDriver::kRoleHeading,
                        QStringLiteral("Your thoughts, meetings,\nand ideas\u2014always within reach.")) &&
               withText(screen, QStringLiteral("Capture meetings while you stay present")) &&
               withRole(screen, AtSpiDriver::kRoleLink, QStringLiteral("Terms of Service")) &&
               withRole(screen, AtSpiDriver::kRoleLink, QStringLiteral("Privacy Policy"));
    });
    ASSERT_FALSE(HasFailure());

    // The browser hand-off: the page's callback reaches the app through a
    // second launch, then the first library download leads home.
    clickButton(QStringLiteral("Sign in with browser"));
    ASSERT_FALSE(HasFailure());
    waitForScreen("the first library download", [](const Screen &screen) {
        return withText(screen, QStringLiteral("Right where you left off.")) &&
               button(screen, QStringLiteral("Open my notes"));
    });
    ASSERT_FALSE(HasFailure());
    clickButton(QStringLiteral("Open my notes"));
    ASSERT_FALSE(HasFailure());
    waitForTexts("the home dashboard with the sample notes", kSampleTitles);
    ASSERT_FALSE(HasFailure());
    // Home as a screen reader reads it: the greeting, the section headings,
    // the named sidebar.
    waitForScreen("the home's greeting, headings and sidebar", [](const Screen &screen) {
        return withRole(screen, AtSpiDriver::kRoleHeading,
                        QRegularExpression(QStringLiteral("^Good (morning|afternoon|evening)"))) &&
               withRole(screen, AtSpiDriver::kRoleHeading, QStringLiteral("Due soon")) &&
               withRole(screen, AtSpiDriver::kRoleList, QStringLiteral("Corvane"));
    });
    ASSERT_FALSE(HasFailure());

    // A meeting recording of three seconds: the sheet's clock runs.
    clickButton(QStringLiteral("Record meeting"));
    ASSERT_FALSE(HasFailure());
    waitForScreen("the recording sheet", [](const Screen &screen) {
        return withText(screen, QStringLiteral("Duration 0 seconds")) &&
               button(screen, QStringLiteral("Start Recording"));
    });
    ASSERT_FALSE(HasFailure());
    clickButton(QStringLiteral("Meeting"));
    ASSERT_FALSE(HasFailure());
    clickButton(QStringLiteral("Start Recording"));
    ASSERT_FALSE(HasFailure());
    // Meeting mode asks first: the microphone and everything other apps play.
    waitForTexts("the meeting question", {QStringLiteral("Record microphone and all system audio?")});
    ASSERT_FALSE(HasFailure());
    // The recording can hold no more than the time from this press to the
    // stop (a slow build takes far longer than three seconds between them).
    QElapsedTimer recording;
    recording.start();
    clickButton(QStringLiteral("Continue"));
    ASSERT_FALSE(HasFailure());
    const QRegularExpression threeSeconds(QStringLiteral("^Duration ([3-9]|[1-9][0-9]+) seconds$"));
    waitForScreen("the running clock at three seconds", [&](const Screen &screen) {
        return matching(screen, threeSeconds) && button(screen, QStringLiteral("Finish & Save"));
    });
    ASSERT_FALSE(HasFailure());

    // Stop and save: the sheet closes on the list, where the meeting waits
    // for its processing.
    clickButton(QStringLiteral("Finish & Save"));
    const double recordingSeconds = recording.elapsed() / 1000.0;
    ASSERT_FALSE(HasFailure());
    const QRegularExpression savedMeeting(QStringLiteral("^Meeting"));
    waitForScreen("the saved meeting in the list", [&](const Screen &screen) {
        return withRole(screen, AtSpiDriver::kRolePushButton, savedMeeting) &&
               !button(screen, QStringLiteral("Finish & Save"));
    });
    ASSERT_FALSE(HasFailure());

    // What the backend received: one recording of about three seconds, sent
    // as audio, which its processing then completes.
    QJsonObject upload;
    ASSERT_TRUE(waitUntil(
        [&] {
            const QJsonArray uploads = backendJson(QStringLiteral("/dev/uploads")).value(QStringLiteral("uploads")).toArray();
            upload = uploads.isEmpty() ? QJsonObject() : uploads.last().toObject();
            return uploads.size() == 1 && upload.value(QStringLiteral("status")).toString() == QLatin1String("COMPLETED");
        },
        kStepTimeoutMs))
        << "uploads: " << QJsonDocument(upload).toJson().toStdString();
    EXPECT_EQ(upload.value(QStringLiteral("type")).toString(), QStringLiteral("AUDIO"));
    EXPECT_TRUE(upload.value(QStringLiteral("fileName")).toString().endsWith(QLatin1String(".m4a")))
        << upload.value(QStringLiteral("fileName")).toString().toStdString();
    const double seconds = playingSeconds(backendBytes(upload.value(QStringLiteral("url")).toString()));
    EXPECT_GE(seconds, 2.5);
    EXPECT_LT(seconds, recordingSeconds + 1.0);
    const QString title = upload.value(QStringLiteral("title")).toString();
    const QString summary = upload.value(QStringLiteral("summary")).toString();
    ASSERT_TRUE(title.startsWith(QLatin1String("Recording of "))) << title.toStdString();

    // The processing reaches the app by itself: while a note is being
    // processed the app reconciles on its own, so the user only waits.
    waitForScreen("the processed note in the list",
                  [&](const Screen &screen) { return button(screen, title).has_value(); });
    ASSERT_FALSE(HasFailure());
    clickButton(title);
    ASSERT_FALSE(HasFailure());

    // The note opens with the backend's title and summary.
    waitForTexts("the processed note", {title, summary});
}
