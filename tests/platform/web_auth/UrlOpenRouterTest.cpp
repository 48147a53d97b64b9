#include "platform/web_auth/UrlOpenRouter.h"
#include "platform/web_auth/DesktopWebAuthBrowser.h"

#include <QFile>
#include <QHash>

#include <gtest/gtest.h>

namespace {

TEST(UrlOpenRouter, CallbacksEndTheSignInAndOtherUrlsBecomeOpenEvents) {
    DesktopWebAuthBrowser browser([](const QUrl &) { return true; });
    QList<QUrl> callbacks;
    ASSERT_TRUE(browser.start(QUrl(QStringLiteral("https://auth.example/authorize")),
                              QStringLiteral("com.corvanehq.mac"),
                              [&](std::optional<QUrl> url, WebAuthBrowser::Ending ending) {
                                  EXPECT_EQ(ending, WebAuthBrowser::Ending::callback);
                                  callbacks.append(url.value_or(QUrl()));
                              }));
    UrlOpenRouter router(QStringLiteral("com.corvanehq.mac"),
                         [&](const QUrl &url) { return browser.deliver(url); });
    QStringList opened;
    QObject::connect(&router, &UrlOpenRouter::urlOpened, [&](const QString &text) { opened.append(text); });

    router.open({
        QStringLiteral("--some-flag"),                                     // not a URL
        QStringLiteral("https://corvane.example/n/1"),                     // an open event
        QStringLiteral("COM.CorvaneHQ.mac:/auth/callback?code=1&state=s"), // the sign-in, any case
        QStringLiteral("com.corvanehq.mac:/auth/callback?code=2&state=s"), // nobody waits any more: dropped
        QStringLiteral("corvane-other:thing"),
    });
    EXPECT_EQ(callbacks,
              QList<QUrl>{QUrl(QStringLiteral("COM.CorvaneHQ.mac:/auth/callback?code=1&state=s"))});
    EXPECT_EQ(opened, (QStringList{QStringLiteral("https://corvane.example/n/1"),
                                   QStringLiteral("corvane-other:thing")}));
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
            inGroup = line == QStringLiteral("[Desktop Entry]");
        } else if (inGroup && line.contains('=') && !line.startsWith('#')) {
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
    EXPECT_TRUE(entry.value(QStringLiteral("MimeType"))
                    .split(';')
                    .contains(QStringLiteral("x-scheme-handler/com.corvanehq.mac")))
        << entry.value(QStringLiteral("MimeType")).toStdString();
}

} // namespace
