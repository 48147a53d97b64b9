#pragma once

#include "platform/processes/ProcessIdentity.h"

#include <QList>
#include <optional>

// Reads process identities from a procfs tree ("/proc" unless told otherwise).
class ProcessTable {
public:
    explicit ProcessTable(QString procRoot = QStringLiteral("/proc"));

    // One process; none when it does not exist (or has gone).
    std::optional<ProcessIdentity> identity(qint64 pid) const;
    // Every process that can be read, in ascending pid order.
    QList<ProcessIdentity> all() const;

    // The sandbox app named by a /proc/<pid>/cgroup text.
    static QString flatpakIdFromCgroup(const QString &cgroup);
    static QString snapNameFromCgroup(const QString &cgroup);

private:
    QString m_root;
};
