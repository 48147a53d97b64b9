#pragma once

#include <QProcessEnvironment>
#include <QStringList>
#include <chrono>
#include <optional>

// Titles of an application's top-level windows on an X11 display, read from
// the window manager's client list (EWMH). Each read opens its own connection
// and gives up when its time budget is spent.
class EwmhWindowTitles {
public:
    explicit EwmhWindowTitles(QProcessEnvironment environment = QProcessEnvironment::systemEnvironment());

    // True on an X11 session whose window manager publishes its client list.
    // A Wayland session is never trusted: its native windows are not listed.
    bool isTrusted() const;

    // Titles of the windows whose _NET_WM_PID is `pid`, front-most first; when
    // no window names that pid (a sandbox reports its own pid namespace), the
    // windows whose WM_CLASS is one of `windowClasses` (compared without case).
    // None when not trusted; an empty list when the windows can't be read in
    // `budget`. A window whose title can't be read is left out.
    std::optional<QStringList>
    titles(qint64 pid, const QStringList &windowClasses = {},
           std::chrono::milliseconds budget = std::chrono::milliseconds(250)) const;

private:
    bool isWaylandSession() const;
    QProcessEnvironment m_environment;
};
