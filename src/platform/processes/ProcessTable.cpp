/*
 * Builds process identities from the files under a procfs root. identity reads one pid's
 * directory, and all lists the numeric directories and calls identity for each. Processes can end
 * at any moment, so a file that can't be read leaves its field empty, and a directory that is gone
 * gives no identity.
 */
#include "platform/processes/ProcessTable.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>

namespace {

// Reads at most 64 KiB; an unreadable file gives the same empty text as an empty one.
QString readSmallFile(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return QString::fromUtf8(file.read(64 * 1024));
}

} // namespace

ProcessTable::ProcessTable(QString procRoot) : m_root(std::move(procRoot)) {}

std::optional<ProcessIdentity> ProcessTable::identity(qint64 pid) const {
    if (pid <= 0) {
        return std::nullopt;
    }
    const QString dir = m_root + QLatin1Char('/') + QString::number(pid);
    if (!QFileInfo(dir).isDir()) {
        return std::nullopt;
    }
    ProcessIdentity identity;
    identity.pid = pid;
    // The link target of a deleted (upgraded) executable ends in " (deleted)".
    QString target = QFile::symLinkTarget(dir + QStringLiteral("/exe"));
    // "/usr/bin/foo (deleted)" becomes "/usr/bin/foo", so the name below is "foo" and still
    // matches after an upgrade.
    target.remove(QRegularExpression(QStringLiteral(" \\(deleted\\)$")));
    identity.executable = target.isEmpty() ? QString() : QFileInfo(target).fileName();
    // The kernel ends the name with a newline, which trimming removes.
    identity.comm = readSmallFile(dir + QStringLiteral("/comm")).trimmed();
    const QString cgroup = readSmallFile(dir + QStringLiteral("/cgroup"));
    identity.flatpakId = flatpakIdFromCgroup(cgroup);
    identity.snapName = snapNameFromCgroup(cgroup);
    return identity;
}

QList<ProcessIdentity> ProcessTable::all() const {
    QList<qint64> pids;
    const QStringList names = QDir(m_root).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &name : names) {
        bool ok = false;
        const qint64 pid = name.toLongLong(&ok);
        // Skips directories such as "sys" that are not processes.
        if (ok && pid > 0) {
            pids.append(pid);
        }
    }
    // The listing is sorted as text, where "10" comes before "9", so the pids are sorted again as
    // numbers.
    std::sort(pids.begin(), pids.end());
    QList<ProcessIdentity> result;
    for (const qint64 pid : std::as_const(pids)) {
        // A process that ended after the listing is left out.
        if (auto one = identity(pid)) {
            result.append(std::move(*one));
        }
    }
    return result;
}

// Flatpak runs each app instance in a scope "app-flatpak-<app id>-<number>.scope".
QString ProcessTable::flatpakIdFromCgroup(const QString &cgroup) {
    // "app-flatpak-org.example.App-1234.scope" gives "org.example.App". The id may contain hyphens
    // itself; the last one before the digits ends it.
    static const QRegularExpression pattern(QStringLiteral("app-flatpak-([A-Za-z0-9_.-]+)-[0-9]+\\.scope"));
    const auto match = pattern.match(cgroup);
    return match.hasMatch() ? match.captured(1) : QString();
}

// Snap puts apps in "snap.<name>.<app>-<uuid>.scope" or "snap.<name>.<app>.service".
QString ProcessTable::snapNameFromCgroup(const QString &cgroup) {
    // "/snap.foo.bar-1f2e.scope" gives "foo": the name can't contain a dot, so it stops at the
    // first. Requiring the text's start or a slash before "snap." rejects names that merely
    // contain it.
    static const QRegularExpression pattern(QStringLiteral("(?:^|/)snap\\.([a-z0-9-]+)\\.[^/\\n]+"));
    const auto match = pattern.match(cgroup);
    return match.hasMatch() ? match.captured(1) : QString();
}
