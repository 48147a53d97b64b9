/*
 * Works out which meetings are going on from the processes that use the microphone. match() maps
 * each process to an application through the catalogue's identifier prefixes and checks that the
 * application runs. A call application then counts at once, while a browser needs a window title
 * that browserMeetingName() recognises, or a meeting the caller already knows. Both tables depend
 * on their order, since the first match wins.
 */
#include "meetings/MeetingApp.h"

#include <QSet>
#include <algorithm>

// The key is the identifier asked for in RunningApplications, while the prefixes also catch helper
// processes: an identifier such as com.google.Chrome.helper leads to the key com.google.Chrome.
// Prefixes are compared case-sensitively. The list is built on the first call and then shared by
// reference.
const QList<MeetingApp::CatalogueEntry> &MeetingApp::catalogue() {
    // A user goes to the first entry that matches, so the newer Teams client
    // stands before the older one whose prefix also begins its identifier.
    static const QList<CatalogueEntry> entries{
        {QStringLiteral("us.zoom.xos"), {QStringLiteral("us.zoom.")}, QStringLiteral("Zoom"), false},
        {QStringLiteral("com.microsoft.teams2"),
         {QStringLiteral("com.microsoft.teams2")},
         QStringLiteral("Microsoft Teams"),
         false},
        {QStringLiteral("com.microsoft.teams"),
         {QStringLiteral("com.microsoft.teams")},
         QStringLiteral("Microsoft Teams"),
         false},
        {QStringLiteral("com.tinyspeck.slackmacgap"),
         {QStringLiteral("com.tinyspeck.slackmacgap")},
         QStringLiteral("Slack"),
         false},
        {QStringLiteral("Cisco-Systems.Spark"),
         {QStringLiteral("Cisco-Systems.Spark")},
         QStringLiteral("Webex"),
         false},
        {QStringLiteral("com.webex.meetingmanager"),
         {QStringLiteral("com.webex.meetingmanager")},
         QStringLiteral("Webex"),
         false},
        {QStringLiteral("com.apple.FaceTime"),
         {QStringLiteral("com.apple.FaceTime"), QStringLiteral("com.apple.avconferenced")},
         QStringLiteral("FaceTime"),
         false},
        {QStringLiteral("com.hnc.Discord"),
         {QStringLiteral("com.hnc.Discord")},
         QStringLiteral("Discord"),
         false},
        {QStringLiteral("net.whatsapp.WhatsApp"),
         {QStringLiteral("net.whatsapp.WhatsApp")},
         QStringLiteral("WhatsApp"),
         false},
        {QStringLiteral("com.skype.skype"),
         {QStringLiteral("com.skype.skype")},
         QStringLiteral("Skype"),
         false},
        {QStringLiteral("com.google.Chrome"),
         {QStringLiteral("com.google.Chrome")},
         QStringLiteral("Chrome"),
         true},
        {QStringLiteral("com.microsoft.edgemac"),
         {QStringLiteral("com.microsoft.edgemac")},
         QStringLiteral("Edge"),
         true},
        {QStringLiteral("com.brave.Browser"),
         {QStringLiteral("com.brave.Browser")},
         QStringLiteral("Brave"),
         true},
        {QStringLiteral("company.thebrowser.Browser"),
         {QStringLiteral("company.thebrowser.Browser")},
         QStringLiteral("Arc"),
         true},
        {QStringLiteral("com.vivaldi.Vivaldi"),
         {QStringLiteral("com.vivaldi.Vivaldi")},
         QStringLiteral("Vivaldi"),
         true},
        {QStringLiteral("com.operasoftware.Opera"),
         {QStringLiteral("com.operasoftware.Opera")},
         QStringLiteral("Opera"),
         true},
        {QStringLiteral("org.mozilla.firefox"),
         {QStringLiteral("org.mozilla.firefox"), QStringLiteral("org.mozilla.plugincontainer")},
         QStringLiteral("Firefox"),
         true},
        {QStringLiteral("com.apple.Safari"),
         {QStringLiteral("com.apple.Safari"), QStringLiteral("com.apple.WebKit.")},
         QStringLiteral("Safari"),
         true},
    };
    return entries;
}

// Patterns must be lowercase, because titles are lowercased before the comparison. Earlier
// services win within one title: "Meet - Webex sync" contains both "meet - " and "webex" and is
// taken as Google Meet.
const QList<MeetingApp::BrowserService> &MeetingApp::browserServices() {
    static const QList<BrowserService> services{
        {QStringLiteral("Google Meet"),
         {QStringLiteral("meet - "), QStringLiteral("meet \u2013 "), QStringLiteral("google meet"),
          QStringLiteral("meet.google.com")}},
        {QStringLiteral("Zoom"),
         {QStringLiteral("zoom meeting"), QStringLiteral("zoom workplace"), QStringLiteral("app.zoom.us")}},
        {QStringLiteral("Microsoft Teams"), {QStringLiteral("microsoft teams"), QStringLiteral("| teams")}},
        {QStringLiteral("Webex"), {QStringLiteral("webex")}},
        {QStringLiteral("Slack"), {QStringLiteral("huddle")}},
        {QStringLiteral("Whereby"), {QStringLiteral("whereby")}},
        {QStringLiteral("Jitsi Meet"), {QStringLiteral("jitsi")}},
        {QStringLiteral("Discord"), {QStringLiteral("discord")}},
    };
    return services;
}

QList<MeetingApp> MeetingApp::match(const QList<MicrophoneUser> &users, qint32 ownPid,
                                    const QMap<QString, MeetingApp> &known, RunningApplications &apps) {
    QMap<QString, MeetingApp> result;
    for (const MicrophoneUser &user : users) {
        // The program's own recording must not count as a meeting.
        if (user.pid == ownPid) {
            continue;
        }
        const auto &entries = catalogue();
        // A user with an empty identifier matches no entry, since no prefix in the catalogue is
        // empty.
        const auto entry =
            std::find_if(entries.cbegin(), entries.cend(), [&](const CatalogueEntry &candidate) {
                return std::any_of(candidate.prefixes.cbegin(), candidate.prefixes.cend(),
                                   [&](const QString &prefix) { return user.bundleID.startsWith(prefix); });
            });
        // The end check must come first, as entry cannot be dereferenced there. Several processes
        // of one application share a key, and once one has produced a meeting the rest are
        // skipped.
        if (entry == entries.cend() || result.contains(entry->key)) {
            continue;
        }
        // A helper process alone is no meeting: the application itself must run.
        if (!apps.isApplicationRunning(entry->key)) {
            continue;
        }
        if (!entry->isBrowser) {
            result.insert(entry->key, {entry->key, entry->name, std::nullopt});
            continue;
        }
        // A known browser meeting stays while the browser still uses the microphone, even if its
        // title no longer shows, for example after a switch to another tab. It also keeps the
        // service name it was first given.
        if (known.contains(entry->key)) {
            result.insert(entry->key, known.value(entry->key));
            continue;
        }
        // When no titles can be had, the list is empty, no service is found and the browser is
        // left out.
        const std::optional<QString> service =
            browserMeetingName(apps.browserWindowTitles(entry->key).value_or(QStringList()));
        if (service) {
            // The name is the service and the third field the browser, for example "Google Meet"
            // and "Chrome"; the key stays that of the browser, so a browser has at most one
            // meeting.
            result.insert(entry->key, {entry->key, *service, entry->name});
        }
    }
    // QMap keeps its keys in code-point order.
    return result.values();
}

std::optional<QString> MeetingApp::browserMeetingName(const QStringList &titles) {
    // Titles form the outer loop, so their order outweighs that of the services: "Jitsi call"
    // before "Google Meet" gives Jitsi Meet, although Google Meet stands first in the table.
    for (const QString &title : titles) {
        const QString lowered = title.toLower();
        for (const BrowserService &service : browserServices()) {
            for (const QString &pattern : service.patterns) {
                if (lowered.contains(pattern)) {
                    return service.name;
                }
            }
        }
    }
    return std::nullopt;
}
