/*
 * Tests how attachment names and addresses are checked and how a file is fetched into its private
 * folder, using a local HTTP server and temporary folders. A typical test routes a path, points
 * the attachment at it, runs fetch() to its end and then looks at the file, the folder and the
 * server's request count. That count shows whether a copy was reused, or an address or folder
 * refused before any network use. Cases that hand files to another user run only as root. The last
 * test destroys the network manager during a download.
 */
#include "note/AttachmentDownloadError.h"
#include "note/AttachmentDownloader.h"

#include "library/NoteAttachment.h"
#include "platform/core/AppError.h"
#include "platform/core/Paths.h"

#include "LocalHttpServer.h"
#include "RunSync.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <iostream>
#include <unistd.h>

namespace {

// "nobody": an owner other than the one running the tests.
constexpr uid_t otherUser = 65534;

} // namespace

TEST(AttachmentNames, HostileNamesBecomeSafeBaseNames) {
    struct Case {
        QString name;
        QString safe;
    };
    // Only the part after the last slash or backslash is kept, control and direction characters
    // are dropped and outer spaces are trimmed. If that leaves nothing, a single dot or two dots,
    // the name becomes "attachment"; "docs/" ends in an empty part, for example. A leading dot
    // alone is no reason to change a name. The NUL case passes its length of 13, since a C string
    // would otherwise end after "evil".
    const Case cases[] = {
        {QStringLiteral("report.pdf"), QStringLiteral("report.pdf")},
        {QStringLiteral("../../etc/passwd"), QStringLiteral("passwd")},
        {QStringLiteral("..\\..\\boot.ini"), QStringLiteral("boot.ini")},
        {QStringLiteral("/"), QStringLiteral("attachment")},
        {QStringLiteral("docs/"), QStringLiteral("attachment")},
        {QStringLiteral(".."), QStringLiteral("attachment")},
        {QStringLiteral("."), QStringLiteral("attachment")},
        {QStringLiteral(""), QStringLiteral("attachment")},
        {QStringLiteral(" .. "), QStringLiteral("attachment")},
        {QString::fromUtf8("evil\0name.txt", 13), QStringLiteral("evilname.txt")},
        {QStringLiteral("line\nbreak\t.txt"), QStringLiteral("linebreak.txt")},
        {QString::fromUtf8("\u202Efdp.exe"), QStringLiteral("fdp.exe")},
        {QStringLiteral("  spaced.txt "), QStringLiteral("spaced.txt")},
        {QStringLiteral(".hidden"), QStringLiteral(".hidden")},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(AttachmentDownloader::safeFileName(c.name), c.safe) << c.name.toStdString();
    }

    // The limit counts UTF-8 bytes, not characters: 300 letters of two bytes, a four-byte emoji
    // and ".pdf" make 608 bytes from a string of only 306 UTF-16 units.
    const QString longName = QString(300, QChar(0x00E9)) + QString::fromUtf8("\U0001F600.pdf");
    const QString cut = AttachmentDownloader::safeFileName(longName);
    EXPECT_LE(cut.toUtf8().size(), AttachmentDownloader::maxNameBytes);
    EXPECT_TRUE(cut.endsWith(QStringLiteral(".pdf"))) << "the extension survives the cut";
    // A character cut in half would turn into a replacement character on the way through UTF-8,
    // and the round trip would no longer give the same string.
    EXPECT_EQ(QString::fromUtf8(cut.toUtf8()), cut) << "no character split";
    // Builds 150 emoji by replacing each placeholder unit with a whole surrogate pair, which gives
    // 300 UTF-16 units and 600 bytes. A cut between the two halves of a pair would leave a lone
    // surrogate, which doesn't survive the round trip.
    const QString emoji = AttachmentDownloader::safeFileName(
        QString(150, QChar(0xD83D)).replace(QString(QChar(0xD83D)), QString::fromUtf8("\U0001F600")));
    EXPECT_EQ(QString::fromUtf8(emoji.toUtf8()), emoji) << "surrogate pairs stay whole";

    const QUuid id = QUuid::fromString(QStringLiteral("{0f2d3c4b-1111-2222-3333-444455556666}"));
    // The id is written in upper case without braces and put before the cleaned name, so
    // attachments with equal file names don't share a copy.
    EXPECT_EQ(AttachmentDownloader::copyName(id, QStringLiteral("../x.pdf")),
              QStringLiteral("0F2D3C4B-1111-2222-3333-444455556666-x.pdf"));
}

TEST(AttachmentNames, OnlyHttpsIsFetchedAndPlainHttpOnlyToLoopbackWhenAllowed) {
    struct Case {
        const char *url;
        bool allowed;
        bool allowedWithLoopback;
    };
    // The second flag widens the rule only for plain http to this machine, by address or by name
    // and with or without a port. The scheme's case doesn't matter, and https without a host is
    // refused either way.
    const Case cases[] = {
        {"https://files.example/a.pdf", true, true},  {"HTTPS://files.example/a.pdf", true, true},
        {"http://files.example/a.pdf", false, false}, {"http://127.0.0.1:8080/a", false, true},
        {"http://localhost/a", false, true},          {"file:///etc/passwd", false, false},
        {"ftp://files.example/a", false, false},      {"https:///nohost", false, false},
        {"javascript:alert(1)", false, false},
    };
    for (const Case &c : cases) {
        const QUrl url(QString::fromLatin1(c.url));
        EXPECT_EQ(AttachmentDownloader::isAllowedUrl(url, false), c.allowed) << c.url;
        EXPECT_EQ(AttachmentDownloader::isAllowedUrl(url, true), c.allowedWithLoopback) << c.url;
    }
}

class AttachmentDownload : public ::testing::Test {
protected:
    AttachmentDownload() {
        // A fixed id makes the name of the saved copy predictable, so tests can compare whole
        // paths.
        attachment.setId(QUuid::fromString(QStringLiteral("{0f2d3c4b-1111-2222-3333-444455556666}")));
        attachment.setFileName(QStringLiteral("slides.pdf"));
    }
    QString serverUrl(const QString &path) const { return server.baseUrl().toString() + path; }
    QStringList folderEntries() const {
        // Hidden entries are listed as well, so a partial file with a leading dot would be
        // counted.
        return QDir(options.folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }
    // The kind of AttachmentDownloadError a fetch throws; nullopt when it succeeds.
    std::optional<AttachmentDownloadError::Kind> failure() {
        try {
            // Only download errors are turned into a kind. Any other exception leaves this
            // function and fails the test.
            runSync(downloader.fetch(attachment));
        } catch (const AttachmentDownloadError &error) {
            return error.kind();
        }
        return std::nullopt;
    }

    static AttachmentDownloadOptions optionsIn(const QTemporaryDir &root) {
        AttachmentDownloadOptions options;
        // The folder is only named here, not created, so the downloader has to make it and a test
        // can put a link or a folder of its own in that place first.
        options.folder = root.filePath(QStringLiteral("CorvaneAttachments"));
        // Small enough for the tests to serve bodies of 1000 and 1001 bytes, one on each side of
        // the limit.
        options.maxBytes = 1000;
        // The test server speaks plain http on this machine, which is refused without this option.
        options.allowLoopbackHttp = true;
        return options;
    }

    // Initialised from top to bottom: the options take their folder from root, and the downloader
    // takes the network manager and the options, so these have to stay in this order.
    QTemporaryDir root;
    LocalHttpServer server;
    QNetworkAccessManager network;
    AttachmentDownloadOptions options = optionsIn(root);
    AttachmentDownloader downloader{network, options};
    NoteAttachment attachment;
};

TEST_F(AttachmentDownload, ACopyIsSavedPrivatelyUnderItsIdAndReusedWhileItExists) {
    server.route("GET", "/files/slides.pdf", {200, "PDF-BYTES", {}, {}});
    attachment.setFileUrl(serverUrl(QStringLiteral("/files/slides.pdf")));
    // The path parts must not lead out of the folder; the copy's name below keeps only
    // "slides.pdf" after the id.
    attachment.setFileName(QStringLiteral("../../slides.pdf"));

    const QString path = runSync(downloader.fetch(attachment));
    EXPECT_EQ(
        path,
        QDir(options.folder).filePath(QStringLiteral("0F2D3C4B-1111-2222-3333-444455556666-slides.pdf")));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "PDF-BYTES");
    // Keeps only the bits that let the group read or others read and enter the folder, and expects
    // none of them to be set.
    EXPECT_EQ(QFile::permissions(options.folder) & (QFile::ReadGroup | QFile::ReadOther | QFile::ExeOther),
              QFile::Permissions());
    EXPECT_EQ(folderEntries().size(), 1) << "no partial file left behind";
    EXPECT_TRUE(server.requests().at(0).header("authorization").isEmpty())
        << "no credentials go to file hosts";

    // The second fetch finds the copy by its id and name and sends no request. Once the file is
    // removed, the same call has to download it again to the same path.
    EXPECT_EQ(runSync(downloader.fetch(attachment)), path);
    EXPECT_EQ(server.requests().size(), 1) << "the copy is reused";
    QFile::remove(path);
    EXPECT_EQ(runSync(downloader.fetch(attachment)), path);
    EXPECT_EQ(server.requests().size(), 2) << "a removed copy is fetched again";
}

TEST_F(AttachmentDownload, AnExistingLocalFileIsUsedWithoutAnyRequest) {
    const QString local = root.filePath(QStringLiteral("mine.pdf"));
    QFile file(local);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The file stays empty: that it exists is enough, its content isn't looked at.
    file.close();
    attachment.setLocalFilePath(local);
    // An address is set as well, and the server has no route for it, so the test shows that the
    // local file takes precedence.
    attachment.setFileUrl(serverUrl(QStringLiteral("/files/slides.pdf")));
    EXPECT_EQ(runSync(downloader.fetch(attachment)), local);
    EXPECT_EQ(downloader.localCopy(attachment), local);
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(AttachmentDownload, RefusedAddressesAndAnswersLeaveNoFile) {
    server.route("GET", "/missing", {404, "not here", {}, {}});
    server.route("GET", "/huge", {200, QByteArray(1001, 'x'), {}, {}});
    server.route("GET", "/limit", {200, QByteArray(1000, 'x'), {}, {}});
    struct Case {
        const char *name;
        std::optional<QString> url;
        std::optional<AttachmentDownloadError::Kind> kind;
        int requests;
    };
    // The last column tells where a case is stopped. Bad addresses end with 0 requests, before the
    // network is used, while a 404 or a body that is too large takes one. The limit is inclusive:
    // 1000 bytes are saved and 1001 are refused.
    const Case cases[] = {
        {"no address", std::nullopt, AttachmentDownloadError::Kind::invalidUrl, 0},
        {"empty address", QStringLiteral(""), AttachmentDownloadError::Kind::invalidUrl, 0},
        {"not a URL", QStringLiteral("::::"), AttachmentDownloadError::Kind::invalidUrl, 0},
        {"plain http elsewhere", QStringLiteral("http://files.example/a.pdf"),
         AttachmentDownloadError::Kind::invalidUrl, 0},
        {"local file address", QStringLiteral("file:///etc/passwd"),
         AttachmentDownloadError::Kind::invalidUrl, 0},
        {"404", serverUrl(QStringLiteral("/missing")), AttachmentDownloadError::Kind::badServerResponse, 1},
        {"over the size limit", serverUrl(QStringLiteral("/huge")), AttachmentDownloadError::Kind::tooLarge,
         1},
        {"at the size limit", serverUrl(QStringLiteral("/limit")), std::nullopt, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        server.clearRequests();
        attachment.setFileUrl(c.url);
        // A new id for each case, so no copy saved earlier can be reused in place of the request
        // being tested.
        attachment.setId(QUuid::createUuid());
        EXPECT_EQ(failure(), c.kind);
        EXPECT_EQ(server.requests().size(), c.requests);
        // The cases share one folder, so the successful one has to stay last; its file would
        // otherwise be counted in the failing cases after it.
        EXPECT_EQ(folderEntries().size(), c.kind ? 0 : 1) << folderEntries().join(u',').toStdString();
    }
    EXPECT_FALSE(AttachmentDownloadError(AttachmentDownloadError::Kind::badServerResponse)
                     .localizedDescription()
                     .isEmpty());
}

TEST_F(AttachmentDownload, AFolderThatIsALinkElsewhereIsNeverWrittenThrough) {
    QTemporaryDir elsewhere;
    // The link takes the place of the download folder itself, so anything written through it would
    // end up in the other folder.
    ASSERT_TRUE(QFile::link(elsewhere.path(), options.folder));
    server.route("GET", "/files/slides.pdf", {200, "PDF-BYTES", {}, {}});
    attachment.setFileUrl(serverUrl(QStringLiteral("/files/slides.pdf")));
    // The save error comes with no request on the server, so the folder is checked before the
    // download begins.
    EXPECT_EQ(failure(), AttachmentDownloadError::Kind::saveFailed);
    EXPECT_TRUE(QDir(elsewhere.path()).isEmpty());
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST(AttachmentFolder, CopiesLiveInThePrivateCacheFolder) {
    QNetworkAccessManager network;
    // Built without options, so this checks the default folder and not the one the fixture sets.
    const AttachmentDownloader downloader(network);
    EXPECT_EQ(downloader.folder(), QDir(Paths::productCacheDir()).filePath(QStringLiteral("Attachments")));
    EXPECT_FALSE(downloader.folder().startsWith(Paths::tempDir()));
}

TEST_F(AttachmentDownload, AFolderOfAnotherUserIsNeverUsed) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "handing a folder to another user needs root";
    }
    ASSERT_TRUE(QDir().mkpath(options.folder));
    // The folder exists with the expected name, so only its owner can be the reason for the
    // refusal.
    ASSERT_EQ(::chown(QFile::encodeName(options.folder).constData(), otherUser, otherUser), 0);
    server.route("GET", "/files/slides.pdf", {200, "PDF-BYTES", {}, {}});
    attachment.setFileUrl(serverUrl(QStringLiteral("/files/slides.pdf")));
    EXPECT_EQ(failure(), AttachmentDownloadError::Kind::saveFailed);
    EXPECT_TRUE(folderEntries().isEmpty());
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(AttachmentDownload, ACopySwappedForALinkOrAnotherUsersFileIsNotUsed) {
    server.route("GET", "/files/slides.pdf", {200, "PDF-BYTES", {}, {}});
    attachment.setFileUrl(serverUrl(QStringLiteral("/files/slides.pdf")));
    // Its content differs from what the server sends, so reading the file at the end shows which
    // of the two is in place.
    const QString planted = root.filePath(QStringLiteral("planted.pdf"));
    {
        QFile file(planted);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("PLANTED");
    }
    struct Case {
        const char *name;
        std::function<bool(const QString &)> swap;
        bool needsRoot;
    };
    // Each swap changes the copy that was just downloaded and returns whether that worked, so a
    // swap that failed can't pass for a copy that was refused.
    const Case cases[] = {
        {"a link", [&](const QString &path) { return QFile::remove(path) && QFile::link(planted, path); }, false},
        {"another user's file",
         [](const QString &path) { return ::chown(QFile::encodeName(path).constData(), otherUser, otherUser) == 0; },
         true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.needsRoot && ::geteuid() != 0) {
            std::cout << "skipped without root: " << c.name << '\n';
            // GTEST_SKIP would leave the whole test and report it as skipped, although the link
            // case has run without root.
            continue;
        }
        server.clearRequests();
        const QString path = runSync(downloader.fetch(attachment));
        ASSERT_TRUE(c.swap(path));
        // The path is still occupied, but what lies there must not count as a copy, neither here
        // nor in the fetch that follows.
        EXPECT_EQ(downloader.localCopy(attachment), std::nullopt);
        // A fresh download takes the place of what was planted.
        EXPECT_EQ(runSync(downloader.fetch(attachment)), path);
        // One request for the first download and one for the replacement; a count of 1 would mean
        // that the swapped file had been used.
        EXPECT_EQ(server.requests().size(), 2);
        EXPECT_FALSE(QFileInfo(path).isSymLink());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), "PDF-BYTES");
        // The cases share an id, so a copy left here would be reused by the first fetch of the
        // next case, and its count would be 1 instead of 2.
        QFile::remove(path);
    }
}

TEST(AttachmentDownloadEnd, ADownloadEndsWhenItsNetworkManagerGoesAway) {
    // The manager deletes its replies with it, so a download waiting on one
    // must end all the same: as a failed transfer while the downloader lives,
    // as cancelled when the downloader went first (its abort still queued).
    using namespace std::chrono_literals;
    struct Case {
        const char *name;
        bool downloaderGoesFirst;
    };
    const Case cases[] = {{"the downloader still there", false}, {"the downloader gone first", true}};
    LocalHttpServer server;
    ScriptedResponse slow{200, "PDF-BYTES", {}, {}};
    // Keeps the answer outstanding for 5 s, so the objects below are destroyed while the download
    // is still waiting.
    slow.delay = 5s;
    server.route("GET", "/files/slides.pdf", slow);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        server.clearRequests();
        QTemporaryDir root;
        AttachmentDownloadOptions options;
        options.folder = root.filePath(QStringLiteral("CorvaneAttachments"));
        options.allowLoopbackHttp = true;
        auto network = std::make_unique<QNetworkAccessManager>();
        auto downloader = std::make_unique<AttachmentDownloader>(*network, options);
        NoteAttachment attachment;
        attachment.setId(QUuid::createUuid());
        attachment.setFileName(QStringLiteral("slides.pdf"));
        attachment.setFileUrl(server.baseUrl().toString() + QStringLiteral("/files/slides.pdf"));
        Started<QString> running(downloader->fetch(attachment));
        // Destroying the manager before the request is out would test a download that has no reply
        // to wait for yet.
        ASSERT_TRUE(server.waitForRequests(1));
        if (c.downloaderGoesFirst) {
            // Has to happen before the manager is destroyed: this order alone decides between a
            // cancelled and a failed transfer.
            downloader.reset();
        }
        network.reset();
        ASSERT_TRUE(waitUntil([&] { return running.done(); }, 10s)) << "the download never ended";
        try {
            // Rethrows what ended the download. Returning normally would mean a path was delivered
            // although the answer never came.
            running.result();
            ADD_FAILURE() << "a file without its answer";
        } catch (const CancelledError &) {
            // Ties the kind of exception to the case, so a cancelled download fails the test if
            // the downloader was still alive.
            EXPECT_TRUE(c.downloaderGoesFirst);
        } catch (const AttachmentDownloadError &error) {
            EXPECT_FALSE(c.downloaderGoesFirst);
            EXPECT_EQ(error.kind(), AttachmentDownloadError::Kind::transferFailed);
        }
        // Also holds if the folder was never created, since listing a folder that doesn't exist
        // gives an empty list.
        EXPECT_TRUE(QDir(options.folder).entryList(QDir::Files | QDir::Hidden).isEmpty()) << "no partial file left";
    }
}
