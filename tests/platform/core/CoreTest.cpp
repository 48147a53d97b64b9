#include "platform/core/AppError.h"
#include "platform/core/AppNotices.h"
#include "platform/core/Log.h"
#include "platform/core/Paths.h"

#include "RunSync.h"

#include <QDir>
#include <QFileInfo>
#include <QThread>
#include <gtest/gtest.h>

namespace {

// Captures log lines for the life of the object.
class LogCapture {
public:
    LogCapture() {
        m_previous = Log::setSink([this](const QString &line) { lines.append(line); });
    }
    ~LogCapture() { Log::setSink(m_previous); }
    QStringList lines;

private:
    Log::Sink m_previous;
};

} // namespace

TEST(Log, WritesTaggedAndPlainLinesInTheAppFormat) {
    LogCapture capture;
    Log::tagged(QStringLiteral("✅"), QStringLiteral("Mac Startup"), QStringLiteral("Config fetched"));
    Log::line(QStringLiteral("Network Error: timed out"));
    EXPECT_EQ(capture.lines, (QStringList{QStringLiteral("✅ [Mac Startup] Config fetched"),
                                          QStringLiteral("Network Error: timed out")}));
}

TEST(AppError, WhatCarriesTheLocalizedDescription) {
    const AppError error(QStringLiteral("Ünïcode failure"));
    EXPECT_STREQ(error.what(), "Ünïcode failure");
    EXPECT_EQ(CancelledError().localizedDescription(), QStringLiteral("Cancelled"));
}

TEST(AppNotices, ObserversSeeOnlyTheirNameAndStopWithTheirContext) {
    QStringList seen;
    auto *context = new QObject;
    AppNotices::instance().observe(AppNotices::RemoteContentChanged, context,
                                   [&](const QVariantMap &info) { seen.append(info.value("noteId").toString()); });
    AppNotices::instance().post(AppNotices::RemoteContentChanged, {{"noteId", "n1"}});
    AppNotices::instance().post(AppNotices::RemoteAccountChanged, {{"noteId", "other"}});
    delete context;
    AppNotices::instance().post(AppNotices::RemoteContentChanged, {{"noteId", "n2"}});
    EXPECT_EQ(seen, QStringList{QStringLiteral("n1")});
}

TEST(AppNotices, APostFromAnotherThreadIsDeliveredOnTheMainThread) {
    QObject context;
    QThread *deliveredOn = nullptr;
    AppNotices::instance().observe(AppNotices::OpenTrashRequested, &context,
                                   [&](const QVariantMap &) { deliveredOn = QThread::currentThread(); });
    QThread *worker = QThread::create([] { AppNotices::instance().post(AppNotices::OpenTrashRequested); });
    worker->start();
    worker->wait();
    delete worker;
    ASSERT_TRUE(waitUntil([&] { return deliveredOn != nullptr; }));
    EXPECT_EQ(deliveredOn, QThread::currentThread());
}

TEST(Paths, TestsLiveUnderTheirOwnTemporaryRoot) {
    const QString data = Paths::productDataDir();
    EXPECT_TRUE(data.endsWith(QStringLiteral("/Corvane")));
    EXPECT_TRUE(QFileInfo(data).isDir());
    EXPECT_FALSE(data.startsWith(QDir::homePath() + QStringLiteral("/.local")));
    EXPECT_NE(Paths::tempDir(), data);
}
