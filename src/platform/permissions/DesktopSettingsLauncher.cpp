/*
 * Picks the settings program for a pane from a fixed table and starts it. launch reads the current
 * desktop and passes command a finder that searches PATH; command walks the table and returns the
 * first row that fits the pane and the desktop and whose program is installed. Because the search
 * is passed in, command itself depends on neither the environment nor the installed programs.
 */
#include "platform/permissions/DesktopSettingsLauncher.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>

namespace DesktopSettingsLauncher {

namespace {

struct Candidate {
    const char *desktop; // an XDG_CURRENT_DESKTOP entry, lower case; "" for any desktop
    SettingsPane pane;
    QStringList command;
};

// Row order is priority: on KDE, systemsettings is tried before systemsettings5. The row for any
// desktop must stay last, or it would win over a desktop's own program.
const QList<Candidate> &candidates() {
    static const QList<Candidate> list{
        {"gnome", SettingsPane::Sound, {"gnome-control-center", "sound"}},
        {"gnome", SettingsPane::Notifications, {"gnome-control-center", "notifications"}},
        {"unity", SettingsPane::Sound, {"gnome-control-center", "sound"}},
        {"unity", SettingsPane::Notifications, {"gnome-control-center", "notifications"}},
        {"kde", SettingsPane::Sound, {"systemsettings", "kcm_pulseaudio"}},
        {"kde", SettingsPane::Sound, {"systemsettings5", "kcm_pulseaudio"}},
        {"kde", SettingsPane::Notifications, {"systemsettings", "kcm_notifications"}},
        {"kde", SettingsPane::Notifications, {"systemsettings5", "kcm_notifications"}},
        {"x-cinnamon", SettingsPane::Sound, {"cinnamon-settings", "sound"}},
        {"x-cinnamon", SettingsPane::Notifications, {"cinnamon-settings", "notifications"}},
        {"mate", SettingsPane::Sound, {"mate-volume-control"}},
        {"mate", SettingsPane::Notifications, {"mate-notification-properties"}},
        {"xfce", SettingsPane::Sound, {"pavucontrol"}},
        {"xfce", SettingsPane::Notifications, {"xfce4-notifyd-config"}},
        {"lxqt", SettingsPane::Sound, {"pavucontrol-qt"}},
        {"lxqt", SettingsPane::Notifications, {"lxqt-config-notificationd"}},
        // Any desktop: the PulseAudio mixer when it is installed.
        {"", SettingsPane::Sound, {"pavucontrol"}},
    };
    return list;
}

} // namespace

std::optional<QStringList> command(SettingsPane pane, const QString &desktop, const Finder &find) {
    // The variable can hold several names: "ubuntu:GNOME" becomes "ubuntu" and "gnome", and the
    // second matches the table's lower-case entries.
    const QStringList desktops = desktop.toLower().split(QLatin1Char(':'), Qt::SkipEmptyParts);
    for (const auto &candidate : candidates()) {
        const QString name = QString::fromUtf8(candidate.desktop);
        // The table's order decides, not the order of the names in the variable.
        if (candidate.pane != pane || (!name.isEmpty() && !desktops.contains(name))) {
            continue;
        }
        const QString program = find(candidate.command.first());
        if (!program.isEmpty()) {
            QStringList resolved = candidate.command;
            // Only the program is replaced by the path that was found; the arguments stay as in
            // the table.
            resolved[0] = program;
            return resolved;
        }
    }
    return std::nullopt;
}

bool launch(SettingsPane pane) {
    const QString desktop =
        QProcessEnvironment::systemEnvironment().value(QStringLiteral("XDG_CURRENT_DESKTOP"));
    const auto found =
        command(pane, desktop, [](const QString &name) { return QStandardPaths::findExecutable(name); });
    if (!found) {
        return false;
    }
    // True means that the process started, not that it showed the page.
    return QProcess::startDetached(found->first(), found->mid(1));
}

} // namespace DesktopSettingsLauncher
