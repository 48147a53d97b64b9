/*
 * Lays out a small procfs-shaped tree and checks what ProcessTable makes of it: the executable's
 * file name, the comm text, and the Flatpak id or Snap name found in the cgroup path. The other
 * tests give cgroup lines straight to the two parsers and look up the running test process through
 * a table with its default root.
 */
#include "platform/processes/ProcessTable.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

void writeFile(const QString &path, const QByteArray &content) {
    QFile file(path);
    // ASSERT_TRUE returns from this helper only; the calling test records the failure and goes on.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
}

// A procfs-shaped tree: one directory per process with exe, comm and cgroup.
class FakeProc {
public:
    void add(qint64 pid, const QString &exeTarget, const QByteArray &comm, const QByteArray &cgroup) {
        const QString dir = root.path() + QLatin1Char('/') + QString::number(pid);
        QDir().mkpath(dir);
        if (!exeTarget.isEmpty()) {
            // The target need not exist: the name is taken from where the link points. An empty
            // target leaves the process without an exe link.
            QFile::link(exeTarget, dir + QStringLiteral("/exe"));
        }
        // The kernel ends comm with a newline too. The expected names have none, so the table must
        // strip it.
        writeFile(dir + QStringLiteral("/comm"), comm + '\n');
        writeFile(dir + QStringLiteral("/cgroup"), cgroup);
    }
    QTemporaryDir root;
};

} // namespace

TEST(ProcessTable, ReadsExecutableAndSandboxIdentity) {
    FakeProc proc;
    proc.add(
        4100, QStringLiteral("/opt/google/chrome/chrome"), "chrome",
        "0::/user.slice/user-1000.slice/user@1000.service/app.slice/app-gnome-google-chrome-4100.scope\n");
    // The Flatpak id is what stands between "app-flatpak-" and the last "-118", here us.zoom.Zoom.
    proc.add(
        52, QStringLiteral("/app/extra/zoom/zoom"), "zoom",
        "0::/user.slice/user-1000.slice/user@1000.service/app.slice/app-flatpak-us.zoom.Zoom-118.scope\n");
    // Linux adds " (deleted)" to the link once the program's file is gone; the name must still
    // read firefox. The Snap name is the part between "snap." and the next dot.
    proc.add(900, QStringLiteral("/snap/firefox/3600/usr/lib/firefox/firefox (deleted)"), "firefox",
             "0::/user.slice/user-1000.slice/user@1000.service/app.slice/"
             "snap.firefox.firefox-2b0d4c1e-6e5a-4c7a-9f19-0f4f8b0e3a11.scope\n");
    proc.add(77, QString(), "kworker/0:1", "0::/\n"); // exe unreadable
    // Folders whose names are not numbers are no processes, so the count below stays at 4.
    QDir().mkpath(proc.root.path() + QStringLiteral("/self"));
    QDir().mkpath(proc.root.path() + QStringLiteral("/sys"));

    const ProcessTable table(proc.root.path());
    const QList<ProcessIdentity> all = table.all();
    ASSERT_EQ(all.size(), 4);
    // The list is ordered by pid as a number, not as added and not as text, where "4100" would
    // come before "52".
    EXPECT_EQ(all[0], (ProcessIdentity{52, QStringLiteral("zoom"), QStringLiteral("zoom"),
                                       QStringLiteral("us.zoom.Zoom"), QString()}));
    EXPECT_EQ(all[1], (ProcessIdentity{77, QString(), QStringLiteral("kworker/0:1"), QString(), QString()}));
    EXPECT_EQ(all[2], (ProcessIdentity{900, QStringLiteral("firefox"), QStringLiteral("firefox"), QString(),
                                       QStringLiteral("firefox")}));
    EXPECT_EQ(all[3], (ProcessIdentity{4100, QStringLiteral("chrome"), QStringLiteral("chrome"), QString(),
                                       QString()}));
    EXPECT_FALSE(table.identity(4101).has_value());
    EXPECT_FALSE(table.identity(0).has_value());
}

TEST(ProcessTable, SnapServicesAndNonSandboxScopes) {
    EXPECT_EQ(
        ProcessTable::snapNameFromCgroup(QStringLiteral("0::/system.slice/snap.discord.discord.service")),
        QStringLiteral("discord"));
    // "snapd.service" starts with the same four letters but lacks the dot after "snap", and
    // "app-flatpak.scope" has no id to give.
    EXPECT_EQ(ProcessTable::snapNameFromCgroup(QStringLiteral("0::/system.slice/snapd.service")), QString());
    EXPECT_EQ(ProcessTable::flatpakIdFromCgroup(QStringLiteral("0::/app.slice/app-flatpak.scope")),
              QString());
}

TEST(ProcessTable, ReadsThisProcess) {
    const auto self = ProcessTable().identity(::getpid());
    ASSERT_TRUE(self.has_value());
    EXPECT_EQ(self->executable, QFileInfo(QCoreApplication::applicationFilePath()).fileName());
}
