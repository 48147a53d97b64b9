#include "account/AuthenticationViewModel.h"
#include "account/AuthenticationError.h"
#include "account/WebSignInSession.h"
#include "platform/async/ManualClock.h"
#include "platform/web_auth/DesktopWebAuthBrowser.h"
#include "platform/web_auth/MemoryWebAuthBrowser.h"
#include "platform/web_auth/UrlOpenRouter.h"

#include "RunSync.h"

#include "QStringPrinter.h"
#include <QCoreApplication>

#include <gtest/gtest.h>

namespace {

using State = AuthenticationViewModel::State;
using Ending = WebAuthBrowser::Ending;
using Kind = AuthenticationError::Kind;

// Equals the unpadded base64url text of 32 bytes of 0xFF: the 256 one-bits fill 42 six-bit groups,
// each written '_', and the last four bits padded to 111100 give '8'. The sessions here get their
// random bytes from a lambda that returns 0xFF, so the state can be a constant.
const QString kState = QString(42, QLatin1Char('_')) + QLatin1Char('8');

// Answers each exchange after the test advances the clock, with what it was given.
class ScriptedRepository : public AuthenticationRepositoryProtocol {
public:
    QCoro::Task<void> prepareSignIn() override {
        // Compared with the number of opened pages to show that an ignored start does neither
        // step.
        ++prepareCalls;
        co_return;
    }
    QCoro::Task<LoginResponseData> exchangeWebCode(QString code, QString, CancelToken cancel) override {
        // Recorded before the sleep, so a test can tell that an exchange began even if it never
        // lets it finish.
        codes.append(code);
        auto waiting = clock.sleep(std::chrono::seconds(1), cancel);
        co_await std::move(waiting);
        // Read after the sleep, so the outcome may be set at any time before the clock is
        // advanced.
        if (failure) {
            throw AuthenticationError(*failure);
        }
        LoginResponseData copy = answer;
        co_return copy;
    }

    ManualClock clock;
    int prepareCalls = 0;
    QStringList codes;
    // No value means the exchange succeeds and returns `answer`.
    std::optional<Kind> failure;
    LoginResponseData answer;
};

class AuthenticationViewModelTest : public ::testing::Test {
protected:
    static QUrl callback(const QString &query) {
        return QUrl(QStringLiteral("com.corvanehq.mac:/auth/callback?") + query);
    }
    // Lets queued completions and resumed tasks run.
    static void settle() {
        // A resumed task may queue further events, so one pass is not enough for a chain of awaits
        // to run through.
        for (int i = 0; i < 5; ++i) {
            QCoreApplication::processEvents();
        }
    }
    // `page` is the index of the opened page that answers, 0 being the first; tests with one
    // attempt leave the default.
    void answerWithCode(qsizetype page = -1) {
        browser.complete(callback(QStringLiteral("code=c1&state=") + kState), Ending::callback, page);
        settle();
    }

    // Declaration order matters from here: the session refers to the browser, and the model points
    // to the repository and the session. Members are destroyed in reverse, so the model goes
    // first.
    MemoryWebAuthBrowser browser;
    WebSignInSession session{
        browser, [](int count) { return std::optional<QByteArray>(QByteArray(count, char(0xFF))); },
        QStringLiteral("https://auth.example.test/authorize")};
    ScriptedRepository repository;
    AuthenticationViewModel model{&repository, &session};
};

// One model runs through all rows in turn, so each row has to leave it Idle and no longer waiting
// for the next one to start cleanly.
TEST_F(AuthenticationViewModelTest, BrowserResultsTable) {
    struct Case {
        const char *name;
        // No value means the browser reports an ending without a callback URL.
        std::optional<QString> query;
        Ending ending;
        State state;
        QString message;
    };
    const QString failed = QStringLiteral("Couldn’t sign in. Please try again.");
    // Closing the page, refusing access and a callback with a foreign state all end quietly in
    // Idle; a server error or a browser failure shows the message. With this browser the foreign
    // callback does end the attempt, unlike on the desktop path tested further down.
    const Case cases[] = {
        {"sheet closed", std::nullopt, Ending::userCancelled, State::Idle, {}},
        {"access denied", "error=access_denied&state=" + kState, Ending::callback, State::Idle, {}},
        {"foreign callback", QStringLiteral("code=c&state=other"), Ending::callback, State::Idle, {}},
        {"server error", "error=server_error&state=" + kState, Ending::callback, State::Error, failed},
        {"browser failed", std::nullopt, Ending::failed, State::Error, failed},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        model.startBrowserSignIn();
        settle();
        // Waiting for the page is not a state of its own: the model stays Idle and a separate flag
        // tells that an attempt is open.
        EXPECT_EQ(model.state(), State::Idle);
        EXPECT_TRUE(model.isWaitingForBrowser());
        browser.complete(c.query ? std::optional<QUrl>(callback(*c.query)) : std::nullopt, c.ending);
        settle();
        EXPECT_EQ(model.state(), c.state);
        EXPECT_EQ(model.errorMessage(), c.message);
        EXPECT_FALSE(model.isWaitingForBrowser());
        // Called on the quiet rows too, where it must leave Idle as it is.
        model.clearError();
        EXPECT_EQ(model.state(), State::Idle);
    }
    // No row may reach the exchange, not even the foreign callback, which does carry a code.
    EXPECT_TRUE(repository.codes.isEmpty());
}

TEST_F(AuthenticationViewModelTest, ExchangeOutcomes) {
    struct Case {
        const char *name;
        std::optional<Kind> failure;
        // A missing flag in the answer must read as false in the model, which is why the expected
        // `notes` is a plain bool.
        std::optional<bool> notesExist;
        std::optional<QString> device;
        State state;
        QString message;
        bool notes;
        std::optional<QString> signedOutDevice;
    };
    // The device name is trimmed before it is kept: "  Old Mac\n" becomes "Old Mac", while " \n\t"
    // trims to nothing and so counts as no device.
    const Case cases[] = {
        {"notes, device trimmed",
         std::nullopt,
         true,
         QStringLiteral("  Old Mac\n"),
         State::Authenticated,
         {},
         true,
         QStringLiteral("Old Mac")},
        {"blank device, no notes flag",
         std::nullopt,
         std::nullopt,
         QStringLiteral(" \n\t"),
         State::Authenticated,
         {},
         false,
         std::nullopt},
        {"expired", Kind::signInExpired, std::nullopt, std::nullopt, State::Error,
         QStringLiteral("Sign-in expired. Please try again."), false, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new model per row, since the row before ended in Authenticated or Error. The session,
        // browser and repository are shared, so their counters keep growing across rows.
        AuthenticationViewModel fresh{&repository, &session};
        repository.failure = c.failure;
        repository.answer.isNotesExist = c.notesExist;
        repository.answer.signedOutDevice = c.device;
        fresh.startBrowserSignIn();
        settle();
        answerWithCode();
        // The callback was accepted and the exchange now sleeps on the manual clock, so Loading
        // holds until the advance below.
        EXPECT_EQ(fresh.state(), State::Loading);
        EXPECT_FALSE(fresh.isWaitingForBrowser());
        fresh.startBrowserSignIn(); // ignored while loading
        // Both counts grow by one per row, so they stay equal as long as the second start opened
        // no page and prepared nothing.
        EXPECT_EQ(browser.opened.size(), repository.prepareCalls);

        repository.clock.advance(std::chrono::seconds(1));
        settle();
        EXPECT_EQ(fresh.state(), c.state);
        EXPECT_EQ(fresh.errorMessage(), c.message);
        EXPECT_EQ(fresh.notesExist(), c.notes);
        EXPECT_EQ(fresh.signedOutDevice(), c.signedOutDevice);
    }
}

TEST_F(AuthenticationViewModelTest, NewAttemptReplacesTheOpenOneAndOnlyItsResultCounts) {
    model.startBrowserSignIn();
    settle();
    model.startBrowserSignIn();
    settle();
    // Stops here if a page is missing, because the answers below address the pages by index 0 and
    // 1.
    ASSERT_EQ(browser.opened.size(), 2);
    EXPECT_TRUE(model.isWaitingForBrowser());

    // The first page's late answer is dropped; the second one's is taken.
    browser.complete(std::nullopt, Ending::userCancelled, 0);
    settle();
    EXPECT_TRUE(model.isWaitingForBrowser());
    answerWithCode(1);
    EXPECT_EQ(model.state(), State::Loading);
    // One code in the list means that one exchange ran, for the second page.
    EXPECT_EQ(repository.codes, QStringList{QStringLiteral("c1")});
}

TEST_F(AuthenticationViewModelTest, CancelLeavesTheStateAndDropsLateResults) {
    model.startBrowserSignIn();
    settle();
    model.cancelBrowserSignIn();
    EXPECT_FALSE(model.isWaitingForBrowser());
    EXPECT_EQ(model.state(), State::Idle);
    // The page answers with a valid code after the cancel; it must neither change the state nor
    // start an exchange.
    answerWithCode();
    EXPECT_EQ(model.state(), State::Idle);
    EXPECT_TRUE(repository.codes.isEmpty());

    // Cancelled while the exchange runs: its failure is not shown.
    repository.failure = Kind::serverUnavailable;
    model.startBrowserSignIn();
    settle();
    answerWithCode();
    // The cancel below has to hit a running exchange; in any other state the rest would prove
    // nothing.
    ASSERT_EQ(model.state(), State::Loading);
    model.cancelBrowserSignIn();
    repository.clock.advance(std::chrono::seconds(1));
    settle();
    // Cancelling does not reset the state: it was Loading and stays so, and the failure that would
    // otherwise give Error and a message is dropped.
    EXPECT_EQ(model.state(), State::Loading);
    EXPECT_EQ(model.errorMessage(), QString());
}

// The desktop path: the callback comes back as a URL the app is opened with.
// A stray one (another tab, an old tab, any local program) leaves the
// attempt waiting, and the right one still signs in.
TEST_F(AuthenticationViewModelTest, AStrayCallbackLeavesTheAttemptWaitingForItsOwn) {
    // Declared before the browser because its opener lambda keeps a reference to this list.
    QList<QUrl> pages;
    DesktopWebAuthBrowser desktop([&pages](const QUrl &url) {
        pages.append(url);
        return true;
    });
    WebSignInSession desktopSession{
        desktop, [](int count) { return std::optional<QByteArray>(QByteArray(count, char(0xFF))); },
        QStringLiteral("https://auth.example.test/authorize")};
    AuthenticationViewModel signIn{&repository, &desktopSession};
    // Plays the part of the app being opened with a URL: the router passes callback URLs on to the
    // browser's deliver(), which the tests never call directly.
    UrlOpenRouter router(WebSignInSession::callbackScheme,
                         [&desktop](const QUrl &url) { return desktop.deliver(url); });

    signIn.startBrowserSignIn();
    settle();
    ASSERT_EQ(pages.size(), 1);
    // A wrong state, no state, a refusal with an old state and an empty query. The refusal shows
    // that the state is checked before the error: with the right state the same error ends the
    // attempt, as in the table above.
    for (const QString &stray : {QStringLiteral("code=evil&state=other"), QStringLiteral("code=evil"),
                                 QStringLiteral("error=access_denied&state=old"), QString()}) {
        SCOPED_TRACE(stray.toStdString());
        router.open({callback(stray).toString()});
        settle();
        EXPECT_EQ(signIn.state(), State::Idle);
        EXPECT_TRUE(signIn.isWaitingForBrowser());
        EXPECT_TRUE(desktopSession.isRunning());
    }

    router.open({callback(QStringLiteral("code=c1&state=") + kState).toString()});
    settle();
    EXPECT_EQ(signIn.state(), State::Loading);
    repository.clock.advance(std::chrono::seconds(1));
    settle();
    EXPECT_EQ(signIn.state(), State::Authenticated);
    // Neither "evil" code was exchanged, although both arrived while the attempt was open.
    EXPECT_EQ(repository.codes, QStringList{QStringLiteral("c1")});
}

TEST(AuthenticationFooterTest, LinksTheFirstOccurrenceOfEachPhraseToItsHttpsPage) {
    const QUrl terms(QStringLiteral("https://corvane.example/en/terms.html"));
    const QUrl privacy(QStringLiteral("https://corvane.example/en/privacy.html"));
    const QString footer =
        QStringLiteral("By continuing, you agree to the Corvane Terms of Service and Privacy Policy.");
    // The privacy URL has no field since it is the same for every row; only the terms URL varies.
    struct Case {
        const char *name;
        QString text;
        QString termsPhrase;
        QUrl termsUrl;
        QString privacyPhrase;
        QString expected;
    };
    const QString termsLink = QStringLiteral("<a href=\"https://corvane.example/en/terms.html\">");
    const QString privacyLink = QStringLiteral("<a href=\"https://corvane.example/en/privacy.html\">");
    // A phrase is linked where it first matches with exact case; one that is absent, empty or
    // paired with a page that is not https adds no link. "Privacy" inside the already linked
    // "Terms and Privacy" stays plain, as a second link would nest in the first. The text around
    // the links is HTML-escaped, so "<b>" comes out as "&lt;b&gt;".
    const Case cases[] = {
        {"both phrases", footer, "Terms of Service", terms, "Privacy Policy",
         "By continuing, you agree to the Corvane " + termsLink + "Terms of Service</a> and " + privacyLink +
             "Privacy Policy</a>."},
        {"a translation worded differently", QStringLiteral("Mit dem Fortfahren stimmst du den AGB zu."),
         "Nutzungsbedingungen", terms, "Datenschutz", "Mit dem Fortfahren stimmst du den AGB zu."},
        {"exact case only", footer, "terms of service", terms, "Privacy Policy",
         "By continuing, you agree to the Corvane Terms of Service and " + privacyLink + "Privacy Policy</a>."},
        {"first occurrence", QStringLiteral("Privacy Policy, then Privacy Policy"), "", terms, "Privacy Policy",
         privacyLink + "Privacy Policy</a>, then Privacy Policy"},
        {"only https pages", footer, "Terms of Service", QUrl(QStringLiteral("javascript:alert(1)")),
         "Privacy Policy",
         "By continuing, you agree to the Corvane Terms of Service and " + privacyLink + "Privacy Policy</a>."},
        {"overlapping phrases", QStringLiteral("Terms and Privacy"), "Terms and Privacy", terms, "Privacy",
         termsLink + "Terms and Privacy</a>"},
        {"markup in a translation is text", QStringLiteral("<b>Terms</b> & <img src=x>"), "Terms", terms, "",
         "&lt;b&gt;" + termsLink + "Terms</a>&lt;/b&gt; &amp; &lt;img src=x&gt;"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(AuthenticationViewModel::linkedText(
                      c.text, {{c.termsPhrase, c.termsUrl}, {c.privacyPhrase, privacy}}),
                  c.expected);
    }
}

TEST_F(AuthenticationViewModelTest, OnlyHttpsFooterLinksAreOpened) {
    QList<QUrl> opened;
    // Both legal pages are left empty, so the rows show that openLink() judges the link itself and
    // does not compare it with the configured pages.
    model.setLegalPages({}, {}, [&opened](const QUrl &url) { opened.append(url); });
    const struct {
        const char *link;
        bool opens;
    } cases[] = {
        {"https://corvane.example/en/terms.html", true},
        {"http://corvane.example/en/terms.html", false},
        {"javascript:alert(1)", false},
        {"file:///etc/passwd", false},
        {"mailto:help@corvane.example", false},
        {"https://", false},
        {"", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.link);
        opened.clear();
        EXPECT_EQ(model.openLink(QString::fromUtf8(c.link)), c.opens);
        // The return value and the opener have to agree: a refused link must not reach the opener,
        // and an accepted one reaches it once.
        EXPECT_EQ(opened.size(), c.opens ? 1 : 0);
    }
}

} // namespace
