#include "account/MacAuthenticationError.h"
#include "account/MacAuthenticationViewModel.h"
#include "account/MacWebSignInSession.h"
#include "platform/async/ManualClock.h"
#include "platform/defaults/MemoryDefaults.h"
#include "platform/ui/FakeColorSchemeSource.h"
#include "platform/ui/Theme.h"
#include "platform/ui/UiKit.h"
#include "platform/web_auth/MemoryWebAuthBrowser.h"

#include "QmlHarness.h"

#include <QCoreApplication>
#include <QQuickItem>
#include <QtQml/qqmlextensionplugin.h>

#include <gtest/gtest.h>

Q_IMPORT_QML_PLUGIN(Corvane_UiPlugin)
Q_IMPORT_QML_PLUGIN(Corvane_AccountPlugin)

namespace {

// Holds every exchange until the clock moves, then refuses it.
class PendingRepository : public MacAuthenticationRepositoryProtocol {
public:
    QCoro::Task<void> prepareSignIn() override { co_return; }
    QCoro::Task<MacLoginResponseData> exchangeWebCode(QString, QString, CancelToken cancel) override {
        auto waiting = clock.sleep(std::chrono::seconds(1), cancel);
        co_await std::move(waiting);
        throw MacAuthenticationError(MacAuthenticationError::Kind::tooManyAttempts);
    }
    ManualClock clock;
};

void settle() {
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::processEvents();
    }
}

TEST(AuthenticationViewTest, RendersIdleWaitingLoadingAndError) {
    MemoryDefaults defaults;
    FakeColorSchemeSource desktop;
    Theme theme(&defaults, &desktop, [] { return false; });
    Theme::setShared(&theme);
    MemoryWebAuthBrowser browser;
    MacWebSignInSession session{
        browser, [](int count) { return std::optional<QByteArray>(QByteArray(count, char(0xFF))); },
        QStringLiteral("https://auth.example.test/authorize")};
    PendingRepository repository;
    MacAuthenticationViewModel model{&repository, &session};
    {
        QmlHarness harness;
        UiKit::prepare(harness.engine());
        QObject *root = harness.load(
            QUrl::fromLocalFile(QStringLiteral(CORVANE_ACCOUNT_QML_DIR "/MacAuthenticationView.qml")),
            {{QStringLiteral("viewModel"), QVariant::fromValue<QObject *>(&model)}}, QSize(1040, 680));
        ASSERT_NE(root, nullptr) << harness.errors().join('\n').toStdString();
        auto *button = harness.find<QQuickItem>(QStringLiteral("browserButton"));
        auto *waiting = harness.find<QQuickItem>(QStringLiteral("waitingLine"));
        auto *spinner = harness.find<QQuickItem>(QStringLiteral("browserSpinner"));
        ASSERT_TRUE(button && waiting && spinner);
        EXPECT_TRUE(button->isEnabled());
        EXPECT_FALSE(waiting->isVisible());
        harness.grab(QStringLiteral("signin-idle"));

        auto *cancelWaiting = harness.find<QQuickItem>(QStringLiteral("cancelWaitingButton"));
        ASSERT_NE(cancelWaiting, nullptr);
        EXPECT_FALSE(cancelWaiting->isVisible());

        // The cancel control ends a wait the browser will never report.
        QMetaObject::invokeMethod(button, "clicked");
        settle();
        EXPECT_TRUE(waiting->isVisible() && cancelWaiting->isVisible());
        QMetaObject::invokeMethod(cancelWaiting, "clicked");
        settle();
        EXPECT_FALSE(waiting->isVisible());
        EXPECT_EQ(model.state(), MacAuthenticationViewModel::State::Idle);

        QMetaObject::invokeMethod(button, "clicked");
        settle();
        EXPECT_TRUE(waiting->isVisible());
        EXPECT_EQ(browser.opened.size(), 2);
        harness.grab(QStringLiteral("signin-waiting"));

        browser.complete(QUrl(QStringLiteral("com.corvanehq.mac:/auth/callback?code=c&state=") +
                              QString(42, QLatin1Char('_')) + QLatin1Char('8')),
                         WebAuthBrowser::Ending::callback);
        settle();
        EXPECT_EQ(model.state(), MacAuthenticationViewModel::State::Loading);
        EXPECT_FALSE(button->isEnabled());
        EXPECT_TRUE(spinner->isVisible());
        harness.grab(QStringLiteral("signin-loading"));

        repository.clock.advance(std::chrono::seconds(1));
        settle();
        EXPECT_EQ(model.state(), MacAuthenticationViewModel::State::Error);
        EXPECT_TRUE(button->isEnabled());
        harness.grab(QStringLiteral("signin-error"));
        QObject *alert = root->findChild<QObject *>(QStringLiteral("errorAlert"));
        ASSERT_NE(alert, nullptr);
        QMetaObject::invokeMethod(alert, "confirmed");
        settle();
        EXPECT_EQ(model.state(), MacAuthenticationViewModel::State::Idle);
    }
    Theme::setShared(nullptr);
}

} // namespace
