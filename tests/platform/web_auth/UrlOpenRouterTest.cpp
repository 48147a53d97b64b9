/*
 * Checks how URLs handed to the app are sorted, which callback ends a sign-in, and that the
 * desktop entry file registers the callback scheme. The router passes URLs of the sign-in scheme
 * to a function, here the browser's deliver, and reports other URLs through urlOpened. The browser
 * takes a callback only while a session runs and only with the state of the page it opened. Its
 * opener is a stub that returns true, so no real browser is started.
 */
#include "platform/web_auth/UrlOpenRouter.h"
#include "platform/web_auth/DesktopWebAuthBrowser.h"

#include <QFile>
#include <QHash>

#include <gtest/gtest.h>

namespace {

TEST(UrlOpenRouter, CallbacksEndTheSignInAndOtherUrlsBecomeOpenEvents) {
    DesktopWebAuthBrowser browser([](const QUrl &) { return true; });
    QList<QUrl> callbacks;
    ASSERT_TRUE(browser.start(QUrl(QStringLiteral("https://auth.example/authorize?state=s")),
                              QStringLiteral("com.corvanehq.mac"),
                              [&](std::optional<QUrl> url, WebAuthBrowser::Ending ending) {
                                  EXPECT_EQ(ending, WebAuthBrowser::Ending::callback);
                                  callbacks.append(url.value_or(QUrl()));
                              }));
    UrlOpenRouter router(QStringLiteral("com.corvanehq.mac"),
                         [&](const QUrl &url) { return browser.deliver(url); });
    QStringList opened;
    QObject::connect(&router, &UrlOpenRouter::urlOpened, [&](const QString &text) { opened.append(text); });
    int arrivals = 0;
    QObject::connect(&router, &UrlOpenRouter::signInCallbackArrived, [&] { ++arrivals; });

    // The order matters: the callback with code=1 ends the session, so the one with code=2 finds
    // none running.
    router.open({
        QStringLiteral("--some-flag"),                                     // not a URL
        QStringLiteral("https://corvane.example/n/1"),                     // an open event
        QStringLiteral("COM.CorvaneHQ.mac:/auth/callback?code=1&state=s"), // the sign-in, any case
        QStringLiteral("com.corvanehq.mac:/auth/callback?code=2&state=s"), // nobody waits any more: dropped
        QStringLiteral("corvane-other:thing"),
    });
    EXPECT_EQ(callbacks,
              QList<QUrl>{QUrl(QStringLiteral("COM.CorvaneHQ.mac:/auth/callback?code=1&state=s"))});
    // The flag is missing because it is no URL, and the late callback with code=2 is not turned
    // into an open event either. The other two keep their order.
    EXPECT_EQ(opened, (QStringList{QStringLiteral("https://corvane.example/n/1"),
                                   QStringLiteral("corvane-other:thing")}));
    // Each callback, taken or not, is the user coming back from the browser.
    EXPECT_EQ(arrivals, 2);
}

// Another tab, an old tab or any local program can open a callback URL: only
// the one with the state of the opened page ends the session.
TEST(DesktopWebAuthBrowser, OnlyTheCallbackWithTheStateOfTheOpenedPageEndsTheSession) {
    DesktopWebAuthBrowser browser([](const QUrl &) { return true; });
    QList<QUrl> callbacks;
    // The page's state is written abc%2D1, where %2D is an encoded hyphen, while the matching
    // callback below carries abc-1. The two are equal only after decoding.
    ASSERT_TRUE(browser.start(QUrl(QStringLiteral("https://auth.example/authorize?client_id=c&state=abc%2D1")),
                              QStringLiteral("com.corvanehq.mac"),
                              [&](std::optional<QUrl> url, WebAuthBrowser::Ending ending) {
                                  EXPECT_EQ(ending, WebAuthBrowser::Ending::callback);
                                  callbacks.append(url.value_or(QUrl()));
                              }));
    struct Case {
        const char *url;
        bool taken;
    };
    // All rows go to the same browser in turn, so the rejected ones must come before the one that
    // is taken. ABC-1 is rejected because the state is compared with regard to case, and an error
    // callback needs the right state as well.
    const QList<Case> cases{
        {"com.corvanehq.mac:/auth/callback?code=1&state=other", false},
        {"com.corvanehq.mac:/auth/callback?code=1", false},
        {"com.corvanehq.mac:/auth/callback?code=1&state", false},
        {"com.corvanehq.mac:/auth/callback?code=1&state=", false},
        {"com.corvanehq.mac:/auth/callback?error=access_denied&state=ABC-1", false},
        {"com.corvanehq.mac:/auth/callback", false},
        // The first "state" decides.
        {"com.corvanehq.mac:/auth/callback?code=1&state=other&state=abc-1", false},
        {"other-scheme:/auth/callback?code=1&state=abc-1", false},
        {"com.corvanehq.mac:/auth/callback?code=2&state=abc-1", true},
        // Ended: nothing more is taken.
        {"com.corvanehq.mac:/auth/callback?code=3&state=abc-1", false},
    };
    for (const Case &row : cases) {
        SCOPED_TRACE(row.url);
        const bool wasRunning = browser.isRunning();
        EXPECT_EQ(browser.deliver(QUrl(QString::fromUtf8(row.url))), row.taken);
        // A rejected callback must leave a running session running. Once one is taken the result
        // is false, and it stays false for the last row, where wasRunning is already false.
        EXPECT_EQ(browser.isRunning(), wasRunning && !row.taken);
    }
    EXPECT_EQ(callbacks, QList<QUrl>{QUrl(QStringLiteral("com.corvanehq.mac:/auth/callback?code=2&state=abc-1"))});
}

// The keys of the "[Desktop Entry]" group.
QHash<QString, QString> desktopEntry(const QString &path) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text)) << path.toStdString();
    QHash<QString, QString> keys;
    bool inGroup = false;
    for (const QByteArray &raw : file.readAll().split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.startsWith('[')) {
            // Any other heading switches this off again, so an Exec key in a later group cannot
            // replace the one of the main group.
            inGroup = line == QStringLiteral("[Desktop Entry]");
        } else if (inGroup && line.contains('=') && !line.startsWith('#')) {
            // Splits at the first equals sign only, as section from 1 returns all the rest:
            // "Exec=app --x=1 %u" gives the key Exec and the value "app --x=1 %u". If a key is
            // repeated, its last value stays.
            keys.insert(line.section('=', 0, 0).trimmed(), line.section('=', 1).trimmed());
        }
    }
    return keys;
}

TEST(DesktopEntry, StartsTheAppWithTheCallbackUrlOfTheSignInScheme) {
    const QHash<QString, QString> entry = desktopEntry(QStringLiteral(CORVANE_DESKTOP_ENTRY));
    EXPECT_EQ(entry.value(QStringLiteral("Type")), QStringLiteral("Application"));
    // The desktop passes the URL only where the command line asks for it.
    EXPECT_TRUE(entry.value(QStringLiteral("Exec")).endsWith(QStringLiteral(" %u")));
    // The value is a list separated by semicolons. Splitting it compares whole entries, so a
    // longer scheme name that merely begins the same does not pass, and a semicolon at the end
    // only adds an empty entry.
    EXPECT_TRUE(entry.value(QStringLiteral("MimeType"))
                    .split(';')
                    .contains(QStringLiteral("x-scheme-handler/com.corvanehq.mac")))
        << entry.value(QStringLiteral("MimeType")).toStdString();
}

} // namespace
