/*
 * Maps a Linux process to a meeting catalogue key, and a key back to its window classes, through
 * one constant table. A process is matched by its sandbox ids first and by its executable name
 * second, and the first matching row wins. A name that matches nothing still gets a key of its
 * own, so callers can tell such processes apart.
 */
#include "meetings/LinuxAppAliases.h"

namespace LinuxAppAliases {

// Helper processes of these applications (Zoom's web view, the browsers' audio
// and content processes) run the same executable or sit in the same sandbox,
// so they resolve to the same key. Chromium counts as Chrome.
const QList<Row> &rows() {
    // Built on the first call and kept for the rest of the program, so references and iterators
    // into it stay valid. Each row lists the key, executables, Flatpak ids, Snap names and window
    // classes in that order; empty braces mean none are known here. Matching is case-sensitive:
    // Discord's executable is "Discord" but its Snap is "discord".
    static const QList<Row> table{
        {QStringLiteral("us.zoom.xos"),
         {QStringLiteral("zoom"), QStringLiteral("zoom.real"), QStringLiteral("ZoomWebviewHost")},
         {QStringLiteral("us.zoom.Zoom")},
         {QStringLiteral("zoom-client")},
         {QStringLiteral("zoom")}},
        {QStringLiteral("com.microsoft.teams2"),
         {QStringLiteral("teams-for-linux")},
         {QStringLiteral("com.github.IsmaelMartinez.teams_for_linux")},
         {QStringLiteral("teams-for-linux")},
         {QStringLiteral("teams-for-linux")}},
        {QStringLiteral("com.microsoft.teams"), {QStringLiteral("teams")}, {}, {QStringLiteral("teams")}, {}},
        {QStringLiteral("com.tinyspeck.slackmacgap"),
         {QStringLiteral("slack")},
         {QStringLiteral("com.slack.Slack")},
         {QStringLiteral("slack")},
         {QStringLiteral("slack")}},
        {QStringLiteral("Cisco-Systems.Spark"), {QStringLiteral("CiscoCollabHost")}, {}, {}, {}},
        {QStringLiteral("com.hnc.Discord"),
         {QStringLiteral("Discord")},
         {QStringLiteral("com.discordapp.Discord")},
         {QStringLiteral("discord")},
         {QStringLiteral("discord")}},
        {QStringLiteral("com.skype.skype"),
         {QStringLiteral("skypeforlinux")},
         {QStringLiteral("com.skype.Client")},
         {QStringLiteral("skype")},
         {QStringLiteral("skype")}},
        {QStringLiteral("com.google.Chrome"),
         {QStringLiteral("chrome"), QStringLiteral("chromium"), QStringLiteral("chromium-browser")},
         {QStringLiteral("com.google.Chrome"), QStringLiteral("org.chromium.Chromium")},
         {QStringLiteral("chromium")},
         {QStringLiteral("google-chrome"), QStringLiteral("chromium"), QStringLiteral("chromium-browser")}},
        {QStringLiteral("com.microsoft.edgemac"),
         {QStringLiteral("msedge")},
         {QStringLiteral("com.microsoft.Edge")},
         {},
         {QStringLiteral("microsoft-edge")}},
        {QStringLiteral("com.brave.Browser"),
         {QStringLiteral("brave")},
         {QStringLiteral("com.brave.Browser")},
         {QStringLiteral("brave")},
         {QStringLiteral("brave-browser")}},
        {QStringLiteral("com.vivaldi.Vivaldi"),
         {QStringLiteral("vivaldi-bin")},
         {QStringLiteral("com.vivaldi.Vivaldi")},
         {QStringLiteral("vivaldi")},
         {QStringLiteral("vivaldi-stable")}},
        {QStringLiteral("com.operasoftware.Opera"),
         {QStringLiteral("opera")},
         {QStringLiteral("com.opera.Opera")},
         {QStringLiteral("opera")},
         {QStringLiteral("opera")}},
        {QStringLiteral("org.mozilla.firefox"),
         {QStringLiteral("firefox"), QStringLiteral("firefox-esr"), QStringLiteral("firefox-bin")},
         {QStringLiteral("org.mozilla.firefox")},
         {QStringLiteral("firefox")},
         {QStringLiteral("firefox"), QStringLiteral("firefox-esr")}},
    };
    return table;
}

QString bundleIdentifier(const ProcessIdentity &process) {
    // The sandbox names the app more surely than the executable inside it.
    for (const Row &row : rows()) {
        // The empty checks keep a process outside a sandbox from being compared by a blank id.
        // This pass covers the whole table before any executable is looked at, so a Snap named
        // "chromium" gives com.google.Chrome whatever program runs inside it.
        if ((!process.flatpakId.isEmpty() && row.flatpakIds.contains(process.flatpakId)) ||
            (!process.snapName.isEmpty() && row.snapNames.contains(process.snapName))) {
            return row.key;
        }
    }
    // The comm name stands in only when the executable is unknown.
    const QString name = process.executable.isEmpty() ? process.comm : process.executable;
    if (name.isEmpty()) {
        return {};
    }
    for (const Row &row : rows()) {
        if (row.executables.contains(name)) {
            return row.key;
        }
    }
    // The prefix keeps unlisted programs apart from catalogue keys: "gedit" becomes "linux:gedit".
    // An unlisted sandboxed application also ends here, under its executable's name.
    return QStringLiteral("linux:") + name;
}

QStringList windowClasses(const QString &key) {
    for (const Row &row : rows()) {
        if (row.key == key) {
            return row.windowClasses;
        }
    }
    // An unknown key gives an empty list, but so does a listed one without classes, such as
    // com.microsoft.teams.
    return {};
}

} // namespace LinuxAppAliases
