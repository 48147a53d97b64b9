#pragma once

#include <QString>

// Who a running process is, as far as the system tells without its command
// line: the executable's file name, the kernel's short name, and the sandbox
// app it belongs to (Flatpak application id or Snap name), when any.
struct ProcessIdentity {
    qint64 pid = 0;
    QString executable; // base name of the exe link; empty when unreadable
    QString comm;       // kernel short name (at most 15 characters)
    QString flatpakId;
    QString snapName;

    bool operator==(const ProcessIdentity &) const = default;
};
