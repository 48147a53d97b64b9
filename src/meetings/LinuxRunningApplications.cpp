/*
 * Answers questions about running applications from a short-lived list of pids and keys, which
 * scan() refills when it is too old. Window titles are then asked for by pid and window class.
 */
#include "meetings/LinuxRunningApplications.h"

#include "meetings/LinuxAppAliases.h"

namespace {
constexpr auto scanLifetime = std::chrono::milliseconds(500);
}

LinuxRunningApplications::LinuxRunningApplications(ProcessTable table, EwmhWindowTitles windows)
    : m_table(std::move(table)), m_windows(std::move(windows)) {}

const QList<QPair<qint64, QString>> &LinuxRunningApplications::scan() {
    const auto now = std::chrono::steady_clock::now();
    // The default time point means no scan has been made yet. The returned list is the member
    // itself, so a later scan changes it under anyone still holding the reference.
    if (m_scannedAt != std::chrono::steady_clock::time_point{} && now - m_scannedAt < scanLifetime) {
        return m_keys;
    }
    m_keys.clear();
    const QList<ProcessIdentity> processes = m_table.all();
    for (const ProcessIdentity &process : processes) {
        m_keys.append({process.pid, LinuxAppAliases::bundleIdentifier(process)});
    }
    m_scannedAt = now;
    return m_keys;
}

qint64 LinuxRunningApplications::firstInstance(const QString &key) {
    for (const auto &[pid, processKey] : scan()) {
        if (processKey == key) {
            return pid;
        }
    }
    return 0;
}

bool LinuxRunningApplications::isApplicationRunning(const QString &key) {
    return firstInstance(key) != 0;
}

std::optional<QStringList> LinuxRunningApplications::browserWindowTitles(const QString &key) {
    const qint64 pid = firstInstance(key);
    if (pid == 0) {
        // Without a process the empty list means no windows, while nullopt means the titles can't
        // be known.
        return m_windows.isTrusted() ? std::optional<QStringList>(QStringList()) : std::nullopt;
    }
    return m_windows.titles(pid, LinuxAppAliases::windowClasses(key));
}

bool LinuxRunningApplications::isTrusted() {
    return m_windows.isTrusted();
}
