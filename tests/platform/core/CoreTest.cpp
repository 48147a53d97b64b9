/*
 * Exercises the core helpers one by one: log lines, errors, notices between objects, product
 * folders, private files and the rule for web addresses. The log sink, the notice centre, the
 * folder root and the umask are shared by the whole process, so tests that replace one put the
 * earlier value back for those that follow. The file tests work in temporary folders and look at
 * real permission bits.
 */
#include "platform/core/AppError.h"
#include "platform/core/AppNotices.h"
#include "platform/core/Log.h"
#include "platform/core/Paths.h"
#include "platform/core/PrivateFiles.h"
#include "platform/core/WebAddress.h"

#include "RunSync.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

// Captures log lines for the life of the object.
class LogCapture {
public:
    LogCapture() {
        // The sink captures this object, so the destructor must put the previous sink back before
        // the list of lines goes away.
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
    Log::tagged(QStringLiteral("✅"), QStringLiteral("Startup"), QStringLiteral("Config fetched"));
    Log::line(QStringLiteral("Network Error: timed out"));
    EXPECT_EQ(capture.lines, (QStringList{QStringLiteral("✅ [Startup] Config fetched"),
                                          QStringLiteral("Network Error: timed out")}));
}

TEST(AppError, WhatCarriesTheLocalizedDescription) {
    const AppError error(QStringLiteral("Ünïcode failure"));
    // Compares bytes, so what() must give the description as UTF-8, with its accented letters
    // intact.
    EXPECT_STREQ(error.what(), "Ünïcode failure");
    EXPECT_EQ(CancelledError().localizedDescription(), QStringLiteral("Cancelled"));
}

TEST(AppNotices, ObserversSeeOnlyTheirNameAndStopWithTheirContext) {
    QStringList seen;
    auto *context = new QObject;
    // The context bounds the observer's life: n1 arrives, the post under another name is passed
    // over, and n2 comes after the context is deleted, leaving just n1.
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
    // Waiting blocks this thread without running its events, so a delivery here can only come
    // later, while waitUntil runs.
    worker->wait();
    delete worker;
    ASSERT_TRUE(waitUntil([&] { return deliveredOn != nullptr; }));
    // The worker is already deleted, but its address is only compared, never followed; a delivery
    // made on the worker would show up as a different pointer.
    EXPECT_EQ(deliveredOn, QThread::currentThread());
}

TEST(Paths, TestsLiveUnderTheirOwnTemporaryRoot) {
    const QString data = Paths::productDataDir();
    EXPECT_TRUE(data.endsWith(QStringLiteral("/Corvane")));
    EXPECT_TRUE(QFileInfo(data).isDir());
    EXPECT_FALSE(data.startsWith(QDir::homePath() + QStringLiteral("/.local")));
    EXPECT_NE(Paths::tempDir(), data);
    const QString cache = Paths::productCacheDir();
    EXPECT_TRUE(QFileInfo(cache).isDir());
    EXPECT_NE(cache, data);
    EXPECT_FALSE(cache.startsWith(Paths::tempDir()));
}

// Under a umask that lets others read, the product folders (and the missing
// folders above them) are still made for the owner only, and one an earlier
// version made readable is tightened.
TEST(Paths, ProductFoldersAreTheOwnersOnly) {
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    // The process's own root: <root>/data/Corvane.
    const QString previousRoot = QFileInfo(QFileInfo(Paths::productDataDir()).absolutePath()).absolutePath();
    // With this mask a plain mkdir gives 0777 less 022, which is 0755, so a folder made without
    // explicit care would fail the check for 0700.
    const mode_t previousMask = ::umask(022);
    Paths::setRootForTesting(root.path());
    const auto mode = [](const QString &path) {
        struct stat info {};
        // The mask drops the file type bits, and -1 for a failed stat can't equal any expected
        // mode, so a missing folder fails too.
        return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 0777) : -1;
    };
    const QString data = Paths::productDataDir();
    const QString config = Paths::productConfigDir();
    const QString cache = Paths::productCacheDir();
    // The last entry is the parent of the product data folder, which had to be created on the way.
    for (const QString &folder : {data, config, cache, QFileInfo(data).absolutePath()}) {
        SCOPED_TRACE(folder.toStdString());
        EXPECT_EQ(mode(folder), 0700);
    }
    ASSERT_EQ(::chmod(QFile::encodeName(data).constData(), 0755), 0);
    // Asking for the path again must repair a folder that already exists; setting the mode only at
    // creation would leave 0755.
    EXPECT_EQ(mode(Paths::productDataDir()), 0700);
    Paths::setRootForTesting(previousRoot);
    ::umask(previousMask);
}

TEST(PrivateFiles, FoldersAreThisUsersRealFoldersWithNoAccessForOthers) {
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString fresh = root.filePath(QStringLiteral("a/b/private"));
    ASSERT_TRUE(PrivateFiles::ensureFolder(fresh));
    // Qt reports the current user's rights in the 0x0700 digit besides the owner's in 0x7000. The
    // mask leaves that digit out and keeps owner, group and others, so equality means full owner
    // access and nothing for the rest.
    EXPECT_EQ(QFile::permissions(fresh) & 0x7077, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    const QString loose = root.filePath(QStringLiteral("loose"));
    ASSERT_TRUE(QDir().mkdir(loose));
    QFile::setPermissions(loose, QFile::Permissions(0x7777));
    EXPECT_TRUE(PrivateFiles::ensureFolder(loose));
    EXPECT_EQ(QFile::permissions(loose) & 0x7077, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    const QString link = root.filePath(QStringLiteral("link"));
    ASSERT_TRUE(QFile::link(fresh, link));
    const QString file = root.filePath(QStringLiteral("file"));
    {
        QFile plain(file);
        ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    }
    // The link leads to a folder that passes by itself, so the refusal comes from the path being a
    // link.
    EXPECT_FALSE(PrivateFiles::ensureFolder(link));
    EXPECT_FALSE(PrivateFiles::ensureFolder(file));
    EXPECT_FALSE(PrivateFiles::ensureFolder(QString()));

    EXPECT_TRUE(PrivateFiles::isOwnFile(file));
    const QString fileLink = root.filePath(QStringLiteral("file-link"));
    ASSERT_TRUE(QFile::link(file, fileLink));
    EXPECT_FALSE(PrivateFiles::isOwnFile(fileLink));
    // A folder is refused even though it belongs to this user, because only a plain file counts.
    EXPECT_FALSE(PrivateFiles::isOwnFile(fresh));
    EXPECT_FALSE(PrivateFiles::isOwnFile(root.filePath(QStringLiteral("missing"))));
}

TEST(WebAddress, HttpsAnywhereAndHttpOnlyToThisComputer) {
    const struct {
        const char *url;
        bool allowed;
    } cases[] = {
        {"https://media.example/a.m4a", true},
        {"HTTPS://media.example/a.m4a", true},
        {"http://127.0.0.1:8080/a", true},
        {"http://127.4.5.6/a", true},
        {"http://[::1]:8080/a", true},
        {"http://LocalHost/a", true},
        {"http://media.example/a", false},
        {"http://127.0.0.1.media.example/a", false},
        {"http://128.0.0.1/a", false},
        {"httpfoo://media.example/a", false},
        {"https:///no-host", false},
        {"https:media.example", false},
        {"file:///etc/passwd", false},
        {"smb://host/share", false},
        {"data:text/plain,hi", false},
        {"javascript:alert(1)", false},
        {"", false},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(WebAddress::isAllowedRemote(QUrl(QString::fromLatin1(c.url))), c.allowed) << c.url;
    }
}
