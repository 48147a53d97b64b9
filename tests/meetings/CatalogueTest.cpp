/*
 * Checks how processes using the microphone are turned into meetings. MeetingApp::match() takes
 * their identifiers, asks a RunningApplications object what runs and which titles a browser's
 * windows show, and returns catalogue apps. A fake stands in for that object and logs title reads,
 * so the tests cover when titles are read as well as the result. The remaining tests cover service
 * names found in titles, Linux identities resolved to catalogue keys, and running applications
 * found in a directory shaped like a process table.
 */
#include "Printers.h"
#include "meetings/LinuxAppAliases.h"
#include "meetings/LinuxRunningApplications.h"
#include "meetings/MeetingApp.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class FakeRunningApplications : public RunningApplications {
public:
    bool isApplicationRunning(const QString &key) override { return running.contains(key); }
    std::optional<QStringList> browserWindowTitles(const QString &key) override {
        // Logged before the trust check, so a refused attempt counts too and an empty log proves
        // that nobody asked. When trusted, a key without titles gives an empty list, not nullopt.
        titleReads.append(key);
        if (!trusted) {
            return std::nullopt;
        }
        return titles.value(key);
    }
    bool isTrusted() override { return trusted; }

    QSet<QString> running;
    QHash<QString, QStringList> titles;
    bool trusted = true;
    QStringList titleReads;
};

MeetingApp app(const char *key, const char *name) {
    return {QString::fromUtf8(key), QString::fromUtf8(name), std::nullopt};
}
MeetingApp browserMeeting(const char *key, const char *name, const char *browser) {
    return {QString::fromUtf8(key), QString::fromUtf8(name), QString::fromUtf8(browser)};
}

// Differs from the pids 11 to 41 used for other microphone users, so only the case that names it
// meets the own-process rule.
constexpr qint32 ownPid = 4000;

// Filled by position. `expected` is compared in order, and `titleReads` holds one key per title
// request, repeats included.
struct MatchCase {
    const char *name;
    QList<MicrophoneUser> users;
    QStringList running;
    QHash<QString, QStringList> titles;
    QList<MeetingApp> expected;
    QStringList titleReads;
};

} // namespace

TEST(MeetingCatalogue, MatchesUsersAgainstTheCatalogue) {
    const QString chrome = QStringLiteral("com.google.Chrome");
    const QString safari = QStringLiteral("com.apple.Safari");
    // A helper counts only through its app: us.zoom.CptHost gives Zoom while us.zoom.xos runs,
    // otherwise nothing. Discord's pids 11 and 12 collapse into one entry. For Safari "Inbox" is
    // passed over and the next title decides; for Chrome "Team ZOOM MEETING" matches whatever its
    // case. A miss is not remembered, so users 31 and 32 each cause a read.
    const QList<MatchCase> cases{
        {"zoom helper while zoom runs",
         {{11, QStringLiteral("us.zoom.CptHost")}},
         {QStringLiteral("us.zoom.xos")},
         {},
         {app("us.zoom.xos", "Zoom")},
         {}},
        {"zoom helper alone", {{11, QStringLiteral("us.zoom.CptHost")}}, {}, {}, {}, {}},
        {"two processes of one app",
         {{11, QStringLiteral("com.hnc.Discord")}, {12, QStringLiteral("com.hnc.Discord.helper")}},
         {QStringLiteral("com.hnc.Discord")},
         {},
         {app("com.hnc.Discord", "Discord")},
         {}},
        {"teams2 before teams, sorted by key",
         {{12, QStringLiteral("com.microsoft.teams2")}, {11, QStringLiteral("com.microsoft.teams")}},
         {QStringLiteral("com.microsoft.teams"), QStringLiteral("com.microsoft.teams2")},
         {},
         {app("com.microsoft.teams", "Microsoft Teams"), app("com.microsoft.teams2", "Microsoft Teams")},
         {}},
        {"own process and unknown identifiers",
         {{ownPid, QStringLiteral("us.zoom.xos")}, {13, QString()}, {14, QStringLiteral("linux:pacat")}},
         {QStringLiteral("us.zoom.xos")},
         {},
         {},
         {}},
        {"safari webkit process in a meet tab",
         {{21, QStringLiteral("com.apple.WebKit.GPU")}},
         {safari},
         {{safari, {QStringLiteral("Inbox"), QStringLiteral("Meet - abc-defg-hij")}}},
         {browserMeeting("com.apple.Safari", "Google Meet", "Safari")},
         {safari}},
        {"first matching window decides",
         {{31, chrome}},
         {chrome},
         {{chrome, {QStringLiteral("Team ZOOM MEETING"), QStringLiteral("Huddle with Ana")}}},
         {browserMeeting("com.google.Chrome", "Zoom", "Chrome")},
         {chrome}},
        {"browser without a meeting title; a later user reads again",
         {{31, chrome}, {32, chrome}},
         {chrome},
         {{chrome, {QStringLiteral("Weather")}}},
         {},
         {chrome, chrome}},
        {"browser not running", {{31, chrome}}, {}, {{chrome, {QStringLiteral("Google Meet")}}}, {}, {}},
    };
    for (const MatchCase &c : cases) {
        FakeRunningApplications apps;
        apps.running = QSet<QString>(c.running.cbegin(), c.running.cend());
        apps.titles = c.titles;
        // No meeting is passed in as already active, so a browser meeting can get its name only
        // from the titles.
        EXPECT_EQ(MeetingApp::match(c.users, ownPid, {}, apps), c.expected) << c.name;
        EXPECT_EQ(apps.titleReads, c.titleReads) << c.name;
    }
}

TEST(MeetingCatalogue, AnActiveBrowserMeetingKeepsItsNameWithoutReadingTitles) {
    FakeRunningApplications apps;
    const QString firefox = QStringLiteral("org.mozilla.firefox");
    apps.running = {firefox};
    apps.titles = {{firefox, {QStringLiteral("Recipes")}}};
    // With trust off and a title that names no service, "Jitsi Meet" can come only from the
    // meeting passed in as active.
    apps.trusted = false;
    const MeetingApp known = browserMeeting("org.mozilla.firefox", "Jitsi Meet", "Firefox");
    const QList<MicrophoneUser> users{{41, QStringLiteral("org.mozilla.plugincontainer")}};

    EXPECT_EQ(MeetingApp::match(users, ownPid, {{firefox, known}}, apps), QList<MeetingApp>{known});
    EXPECT_TRUE(apps.titleReads.isEmpty());
    // Untrusted, a new browser meeting can't be found.
    EXPECT_TRUE(MeetingApp::match(users, ownPid, {}, apps).isEmpty());
}

TEST(MeetingCatalogue, ServiceNamesFromTitles) {
    // Later titles are tried when earlier ones fail: "Recipes" is passed over and "JITSI call"
    // decides. "Meeting notes" shows that merely starting with "Meet" is not enough.
    const QList<std::pair<QStringList, std::optional<QString>>> cases{
        {{QStringLiteral("Meet \u2013 Weekly")}, QStringLiteral("Google Meet")},
        {{QStringLiteral("meet.google.com/abc")}, QStringLiteral("Google Meet")},
        {{QStringLiteral("Chat | Teams")}, QStringLiteral("Microsoft Teams")},
        {{QStringLiteral("Recipes"), QStringLiteral("JITSI call")}, QStringLiteral("Jitsi Meet")},
        // Full Unicode lowering: "İ" is not ASCII, the rest still matches.
        {{QStringLiteral("WHEREBY İ")}, QStringLiteral("Whereby")},
        {{QStringLiteral("Meeting notes"), QString()}, std::nullopt},
    };
    for (const auto &[titles, expected] : cases) {
        EXPECT_EQ(MeetingApp::browserMeetingName(titles), expected)
            << titles.join(QLatin1Char('/')).toStdString();
    }
}

TEST(MeetingCatalogue, LinuxIdentitiesResolveToCatalogueKeys) {
    // One telling field is enough: pid 2 resolves through its fourth field although its process
    // name says nothing, and pid 8 has only the third. An unknown name becomes "linux:" plus that
    // name, and a bare pid gives an empty string; match() ignores both forms in the first test.
    const QList<std::pair<ProcessIdentity, QString>> cases{
        {{1, QStringLiteral("zoom"), QStringLiteral("zoom"), {}, {}}, QStringLiteral("us.zoom.xos")},
        {{2, QStringLiteral("bwrap-wrapped"), {}, QStringLiteral("us.zoom.Zoom"), {}},
         QStringLiteral("us.zoom.xos")},
        {{3, QStringLiteral("chromium"), {}, {}, {}}, QStringLiteral("com.google.Chrome")},
        {{4, QStringLiteral("firefox"), {}, {}, QStringLiteral("firefox")},
         QStringLiteral("org.mozilla.firefox")},
        {{5, QStringLiteral("firefox-esr"), {}, {}, {}}, QStringLiteral("org.mozilla.firefox")},
        {{6, QStringLiteral("teams-for-linux"), {}, {}, {}}, QStringLiteral("com.microsoft.teams2")},
        {{7, QStringLiteral("pacat"), {}, {}, {}}, QStringLiteral("linux:pacat")},
        {{8, {}, QStringLiteral("Discord"), {}, {}}, QStringLiteral("com.hnc.Discord")},
        {{9, {}, {}, {}, {}}, QString()},
    };
    for (const auto &[identity, key] : cases) {
        EXPECT_EQ(LinuxAppAliases::bundleIdentifier(identity), key) << identity.pid;
    }
    // Every row names a catalogue entry.
    for (const LinuxAppAliases::Row &row : LinuxAppAliases::rows()) {
        const auto &catalogue = MeetingApp::catalogue();
        EXPECT_TRUE(std::any_of(catalogue.cbegin(), catalogue.cend(),
                                [&](const MeetingApp::CatalogueEntry &e) { return e.key == row.key; }))
            << row.key.toStdString();
    }
}

TEST(MeetingCatalogue, RunningApplicationsFromTheProcessTable) {
    QTemporaryDir proc;
    // Builds one process entry, a directory named after the pid with an `exe` link in it. The
    // link's target need not exist on the test machine, since creating a symbolic link doesn't
    // check it.
    const auto add = [&](qint64 pid, const QString &exe) {
        const QString dir = proc.path() + QLatin1Char('/') + QString::number(pid);
        QDir().mkpath(dir);
        QFile::link(exe, dir + QStringLiteral("/exe"));
    };
    // 930 is added before 88, so the 88 expected below shows that the lower pid wins, not the
    // first one added. Pid 12 is lower still but runs bash.
    add(930, QStringLiteral("/usr/lib/firefox-esr/firefox-esr"));
    add(88, QStringLiteral("/usr/lib/firefox-esr/firefox-esr"));
    add(12, QStringLiteral("/usr/bin/bash"));

    // No display: window titles may not be read.
    LinuxRunningApplications apps{ProcessTable(proc.path()), EwmhWindowTitles(QProcessEnvironment())};
    EXPECT_TRUE(apps.isApplicationRunning(QStringLiteral("org.mozilla.firefox")));
    EXPECT_FALSE(apps.isApplicationRunning(QStringLiteral("us.zoom.xos")));
    EXPECT_EQ(apps.firstInstance(QStringLiteral("org.mozilla.firefox")), 88);
    EXPECT_FALSE(apps.isTrusted());
    // nullopt says that titles can't be read, unlike an empty list from a browser without windows.
    // Chrome, which is not in the table, gets the same answer.
    EXPECT_EQ(apps.browserWindowTitles(QStringLiteral("org.mozilla.firefox")), std::nullopt);
    EXPECT_EQ(apps.browserWindowTitles(QStringLiteral("com.google.Chrome")), std::nullopt);
}
