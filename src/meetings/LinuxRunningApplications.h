#pragma once

#include "meetings/RunningApplications.h"
#include "platform/processes/ProcessTable.h"
#include "platform/windows/EwmhWindowTitles.h"

#include <chrono>

// Running applications from the process table, named through the Linux alias
// table; window titles from the X11 window manager's client list. One scan of
// the process table serves every question asked within half a second (one
// evaluation asks several).
class LinuxRunningApplications : public RunningApplications {
public:
    explicit LinuxRunningApplications(ProcessTable table = ProcessTable(),
                                      EwmhWindowTitles windows = EwmhWindowTitles());

    bool isApplicationRunning(const QString &key) override;
    std::optional<QStringList> browserWindowTitles(const QString &key) override;
    bool isTrusted() override;

    // The lowest pid running under `key`; 0 when none.
    qint64 firstInstance(const QString &key);

private:
    const QList<QPair<qint64, QString>> &scan();

    ProcessTable m_table;
    EwmhWindowTitles m_windows;
    QList<QPair<qint64, QString>> m_keys; // pid and key, ascending pid
    std::chrono::steady_clock::time_point m_scannedAt{};
};
