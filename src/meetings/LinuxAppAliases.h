#pragma once

#include "platform/processes/ProcessIdentity.h"

#include <QStringList>

// How the call applications and browsers of the meeting catalogue appear on
// Linux: executable names, Flatpak ids, Snap names and window classes, per
// catalogue key. Catalogue entries without a Linux client have no row.
namespace LinuxAppAliases {

struct Row {
    QString key;
    QStringList executables;
    QStringList flatpakIds;
    QStringList snapNames;
    QStringList windowClasses;
};
const QList<Row> &rows();

// The catalogue key of a process, or "linux:<executable>" when it is none of
// them; empty when the process can't be named at all.
QString bundleIdentifier(const ProcessIdentity &process);
// The window classes of a key's application (for sandboxed windows).
QStringList windowClasses(const QString &key);

} // namespace LinuxAppAliases
