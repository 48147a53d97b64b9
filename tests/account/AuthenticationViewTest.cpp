/*
 * Loads the sign-in screen in a QML harness over the real view model and walks it through its
 * visible states in a light and a dark theme. SignInScreen ties together the theme, the fake
 * browser, the repository and the model. The tests trigger signals on named items, let events run,
 * and compare what the items show with the model's state. A second test checks the brand panel,
 * the footer links and the wording. QML warnings are gathered from before the screen loads and
 * have to be empty at the end of both tests.
 */
#include "account/AuthenticationError.h"
#include "account/AuthenticationViewModel.h"
#include "account/WebSignInSession.h"
#include "platform/async/ManualClock.h"
#include "platform/defaults/MemoryDefaults.h"
#include "platform/ui/FakeColorSchemeSource.h"
#include "platform/ui/Theme.h"
#include "platform/ui/UiKit.h"
#include "platform/web_auth/MemoryWebAuthBrowser.h"

#include "QmlHarness.h"
#include "RunSync.h"

#include <QCoreApplication>
#include <QQmlEngine>
#include <QQuickItem>
#include <QRegularExpression>
#include <QtQml/qqmlextensionplugin.h>

#include <gtest/gtest.h>

// A statically linked QML plugin needs this reference, or the linker can drop it and the import
// fails when the screen loads. It stays outside the anonymous namespace because it names a global
// symbol.
Q_IMPORT_QML_PLUGIN(Corvane_UiPlugin)
Q_IMPORT_QML_PLUGIN(Corvane_AccountPlugin)

namespace {

const QUrl kTerms(QStringLiteral("https://corvane.example/en/terms.html"));
const QUrl kPrivacy(QStringLiteral("https://corvane.example/en/privacy.html"));

// Holds every exchange until the clock moves, then refuses it.
class PendingRepository : public AuthenticationRepositoryProtocol {
public:
    QCoro::Task<void> prepareSignIn() override { co_return; }
    QCoro::Task<LoginResponseData> exchangeWebCode(QString, QString, CancelToken cancel) override {
        auto waiting = clock.sleep(std::chrono::seconds(1), cancel);
        co_await std::move(waiting);
        // Ends the exchange with a failure, which is how the rendering test gets from Loading to
        // Error.
        throw AuthenticationError(AuthenticationError::Kind::tooManyAttempts);
    }
    ManualClock clock;
};

// Items a Repeater made are reached through the item tree only.
QQuickItem *findItem(QQuickItem *from, const QString &name) {
    // Lets the search start from an item that was not found; the result is then null as well.
    if (!from) {
        return nullptr;
    }
    if (from->objectName() == name) {
        return from;
    }
    // Depth first, so with duplicate names the match in the earliest branch wins.
    for (QQuickItem *child : from->childItems()) {
        if (QQuickItem *found = findItem(child, name)) {
            return found;
        }
    }
    return nullptr;
}

void settle() {
    // Several passes, because handling one event can queue the next.
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::processEvents();
    }
}

// The sign-in screen over its real model, in light or dark; any QML warning fails the test.
class SignInScreen {
public:
    explicit SignInScreen(bool dark)
        : desktop(dark ? DesktopColorScheme::PreferDark : DesktopColorScheme::PreferLight),
          theme(&defaults, &desktop, [] { return false; }), suffix(dark ? "-dark" : "-light") {
        // Set before the QML is loaded, since the screen binds to the shared theme.
        Theme::setShared(&theme);
        model.setLegalPages(kTerms, kPrivacy, [this](const QUrl &url) { opened.append(url); });
        UiKit::prepare(harness.engine());
        // Connected before load() so that warnings raised while the screen is being built count
        // too. The lambda uses `this`, which is sound because the destructor ends the harness
        // while `warnings` still exists.
        QObject::connect(&harness.engine(), &QQmlEngine::warnings, [this](const QList<QQmlError> &list) {
            for (const QQmlError &warning : list) {
                warnings.append(warning.toString());
            }
        });
        // Stays null when the QML does not load, so each test asserts on it first and prints the
        // harness errors.
        root = harness.load(
            QUrl::fromLocalFile(QStringLiteral(CORVANE_ACCOUNT_QML_DIR "/AuthenticationView.qml")),
            {{QStringLiteral("viewModel"), QVariant::fromValue<QObject *>(&model)}}, QSize(1040, 680));
        settle();
    }
    ~SignInScreen() {
        // The screen goes before the theme it binds to.
        harnessOwner.reset();
        // Cleared here, while the theme member still exists, so that no shared pointer to a
        // destroyed theme is left for the next screen.
        Theme::setShared(nullptr);
    }
    QQuickItem *item(const char *name) { return harness.find<QQuickItem>(QString::fromUtf8(name)); }
    // Builds names such as "account/signin-idle-dark", so the light and dark runs do not overwrite
    // each other.
    void grab(const char *state) { harness.grab(QStringLiteral("account/signin-") + state + suffix); }

    // The theme takes the addresses of `defaults` and `desktop`, so these two have to be declared
    // before it.
    MemoryDefaults defaults;
    FakeColorSchemeSource desktop;
    Theme theme;
    QString suffix;
    MemoryWebAuthBrowser browser;
    // Fixed random bytes make the state predictable; the callback in the rendering test spells it
    // out.
    WebSignInSession session{
        browser, [](int count) { return std::optional<QByteArray>(QByteArray(count, char(0xFF))); },
        QStringLiteral("https://auth.example.test/authorize")};
    PendingRepository repository;
    AuthenticationViewModel model{&repository, &session};
    QList<QUrl> opened;
    QStringList warnings;
    // Held by pointer so that the destructor can end it ahead of the other members. The reference
    // below is bound by dereferencing it, so it has to come second, and it must not be used after
    // the reset.
    std::unique_ptr<QmlHarness> harnessOwner = std::make_unique<QmlHarness>();
    QmlHarness &harness = *harnessOwner;
    QObject *root = nullptr;
};

TEST(AuthenticationViewTest, RendersIdleWaitingLoadingAndError) {
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        SignInScreen screen(dark);
        ASSERT_NE(screen.root, nullptr) << screen.harness.errors().join('\n').toStdString();
        auto *button = screen.item("browserButton");
        auto *waiting = screen.item("waitingLine");
        auto *spinner = screen.item("browserSpinner");
        auto *cancelWaiting = screen.item("cancelWaitingButton");
        // The items are dereferenced from here on, so a renamed or missing one has to stop the
        // test.
        ASSERT_TRUE(button && waiting && spinner && cancelWaiting);
        EXPECT_TRUE(button->isEnabled());
        EXPECT_FALSE(waiting->isVisible());
        EXPECT_FALSE(cancelWaiting->isVisible());
        screen.grab("idle");

        // The cancel control ends a wait the browser will never report.
        QMetaObject::invokeMethod(button, "clicked");
        // Invoking "clicked" raises the signal without a mouse event, so it would work on a
        // disabled or hidden button too. That is why visibility and enabled state are checked
        // separately.
        settle();
        EXPECT_TRUE(waiting->isVisible() && cancelWaiting->isVisible());
        QMetaObject::invokeMethod(cancelWaiting, "clicked");
        settle();
        EXPECT_FALSE(waiting->isVisible());
        EXPECT_EQ(screen.model.state(), AuthenticationViewModel::State::Idle);

        QMetaObject::invokeMethod(button, "clicked");
        settle();
        EXPECT_TRUE(waiting->isVisible());
        // One page from the cancelled wait and one from this click: cancelling does not keep the
        // button from starting a new attempt.
        EXPECT_EQ(screen.browser.opened.size(), 2);
        screen.grab("waiting");

        screen.browser.complete(QUrl(QStringLiteral("com.corvanehq.mac:/auth/callback?code=c&state=") +
                                     QString(42, QLatin1Char('_')) + QLatin1Char('8')),
                                WebAuthBrowser::Ending::callback);
        settle();
        EXPECT_EQ(screen.model.state(), AuthenticationViewModel::State::Loading);
        // The button is locked while the exchange sleeps on the manual clock, and is free again
        // once the error is shown.
        EXPECT_FALSE(button->isEnabled());
        EXPECT_TRUE(spinner->isVisible());
        screen.grab("loading");

        // Releases the exchange, which then throws, so the model goes to Error.
        screen.repository.clock.advance(std::chrono::seconds(1));
        settle();
        EXPECT_EQ(screen.model.state(), AuthenticationViewModel::State::Error);
        EXPECT_TRUE(button->isEnabled());
        QObject *alert = screen.root->findChild<QObject *>(QStringLiteral("errorAlert"));
        ASSERT_NE(alert, nullptr);
        // Polled, because the alert need not report itself open at the moment the model enters
        // Error.
        EXPECT_TRUE(waitUntil([alert] { return alert->property("opened").toBool(); }));
        screen.grab("error");
        QMetaObject::invokeMethod(alert, "confirmed");
        settle();
        // Confirming the alert has to clear the error in the model as well, not just close the
        // alert.
        EXPECT_EQ(screen.model.state(), AuthenticationViewModel::State::Idle);
        EXPECT_TRUE(screen.warnings.isEmpty()) << screen.warnings.join('\n').toStdString();
    }
}

// The brand panel shows the logo and the four benefits; the footer links the
// terms and the privacy page, and a link opens only when it is https.
TEST(AuthenticationViewTest, ShowsTheBrandAndBenefitsAndLinksTheLegalPages) {
    SignInScreen screen(false);
    ASSERT_NE(screen.root, nullptr) << screen.harness.errors().join('\n').toStdString();
    auto *logo = screen.item("appLogo");
    ASSERT_NE(logo, nullptr);
    EXPECT_TRUE(logo->isVisible());
    EXPECT_EQ(logo->size(), QSizeF(58, 58));

    // The position in this list is both the expected order on screen and the number in the item's
    // name, "benefit0" to "benefit3".
    const QStringList benefits{
        QStringLiteral("Capture meetings while you stay present"),
        QStringLiteral("Dictate polished text into any workflow"),
        QStringLiteral("Turn conversations into summaries and actions"),
        QStringLiteral("Continue on your phone, tablet, or computer"),
    };
    auto *panel = screen.item("brandPanel");
    ASSERT_NE(panel, nullptr);
    // Below zero so that a first row placed at the very top of the panel, y = 0, still passes the
    // strict comparison.
    qreal previousY = -1;
    for (int row = 0; row < benefits.size(); ++row) {
        SCOPED_TRACE(row);
        auto *benefit = findItem(panel, QStringLiteral("benefit%1").arg(row));
        ASSERT_NE(benefit, nullptr);
        EXPECT_TRUE(benefit->isVisible());
        bool shown = false;
        for (QQuickItem *child : benefit->childItems()) {
            // One matching direct child is enough. A child without a `text` property yields an
            // empty string and cannot match.
            shown = shown || child->property("text").toString() == benefits[row];
        }
        EXPECT_TRUE(shown) << benefits[row].toStdString();
        // In order, one under the other, inside the panel.
        const QRectF box = benefit->mapRectToItem(panel, QRectF(QPointF(), benefit->size()));
        // The top is compared with the bottom edge of the row before: if that one ended at 40,
        // this one has to start beyond 40, so rows may neither overlap nor touch.
        EXPECT_GT(box.top(), previousY);
        EXPECT_TRUE(QRectF(QPointF(), panel->size()).contains(box));
        previousY = box.bottom();
    }

    auto *footer = screen.item("footer");
    ASSERT_NE(footer, nullptr);
    const QString footerText = footer->property("text").toString();
    EXPECT_TRUE(footerText.contains(QStringLiteral("<a href=\"%1\">Terms of Service</a>").arg(kTerms.toString())))
        << footerText.toStdString();
    EXPECT_TRUE(footerText.contains(QStringLiteral("<a href=\"%1\">Privacy Policy</a>").arg(kPrivacy.toString())))
        << footerText.toStdString();

    // The signal is raised by hand, so links that the footer text does not contain can be sent to
    // the handler as well.
    QMetaObject::invokeMethod(footer, "linkActivated", Q_ARG(QString, kTerms.toString()));
    QMetaObject::invokeMethod(footer, "linkActivated", Q_ARG(QString, QStringLiteral("javascript:alert(1)")));
    QMetaObject::invokeMethod(footer, "linkActivated", Q_ARG(QString, QStringLiteral("file:///etc/passwd")));
    QMetaObject::invokeMethod(footer, "linkActivated", Q_ARG(QString, kPrivacy.toString()));
    // Compares content and order: the two https pages arrive as sent, and the two other links
    // between them leave no trace.
    EXPECT_EQ(screen.opened, (QList<QUrl>{kTerms, kPrivacy}));

    // The texts read as on Linux.
    QList<QQuickItem *> items{qobject_cast<QQuickItem *>(screen.root)};
    // Walks the item tree by letting the list grow while it is read. It goes by index because
    // appending can move the list's storage, which would break the iterators of a range-based
    // loop.
    for (qsizetype i = 0; i < items.size(); ++i) {
        items += items[i]->childItems();
    }
    // The word boundaries keep a longer word such as "Machine" from matching "Mac".
    const QRegularExpression otherPlatform(QStringLiteral(R"(\b(Mac|Apple|iPhone|iPad|macOS)\b)"));
    for (QQuickItem *shownItem : items) {
        const QString text = shownItem->property("text").toString();
        EXPECT_FALSE(otherPlatform.match(text).hasMatch()) << text.toStdString();
    }
    EXPECT_TRUE(screen.warnings.isEmpty()) << screen.warnings.join('\n').toStdString();
}

} // namespace
