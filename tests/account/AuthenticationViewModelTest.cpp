#include "account/MacAuthenticationError.h"
#include "account/MacAuthenticationViewModel.h"
#include "account/MacWebSignInSession.h"
#include "platform/async/ManualClock.h"
#include "platform/web_auth/MemoryWebAuthBrowser.h"

#include "RunSync.h"

#include "QStringPrinter.h"
#include <QCoreApplication>

#include <gtest/gtest.h>

namespace {

using State = MacAuthenticationViewModel::State;
using Ending = WebAuthBrowser::Ending;
using Kind = MacAuthenticationError::Kind;

const QString kState = QString(42, QLatin1Char('_')) + QLatin1Char('8');

// Answers each exchange after the test advances the clock, with what it was given.
class ScriptedRepository : public MacAuthenticationRepositoryProtocol {
public:
    QCoro::Task<void> prepareSignIn() override {
        ++prepareCalls;
        co_return;
    }
    QCoro::Task<MacLoginResponseData> exchangeWebCode(QString code, QString, CancelToken cancel) override {
        codes.append(code);
        auto waiting = clock.sleep(std::chrono::seconds(1), cancel);
        co_await std::move(waiting);
        if (failure) {
            throw MacAuthenticationError(*failure);
        }
        MacLoginResponseData copy = answer;
        co_return copy;
    }

    ManualClock clock;
    int prepareCalls = 0;
    QStringList codes;
    std::optional<Kind> failure;
    MacLoginResponseData answer;
};

class AuthenticationViewModelTest : public ::testing::Test {
protected:
    static QUrl callback(const QString &query) {
        return QUrl(QStringLiteral("com.corvanehq.mac:/auth/callback?") + query);
    }
    // Lets queued completions and resumed tasks run.
    static void settle() {
        for (int i = 0; i < 5; ++i) {
            QCoreApplication::processEvents();
        }
    }
    void answerWithCode(qsizetype page = -1) {
        browser.complete(callback(QStringLiteral("code=c1&state=") + kState), Ending::callback, page);
        settle();
    }

    MemoryWebAuthBrowser browser;
    MacWebSignInSession session{
        browser, [](int count) { return std::optional<QByteArray>(QByteArray(count, char(0xFF))); },
        QStringLiteral("https://auth.example.test/authorize")};
    ScriptedRepository repository;
    MacAuthenticationViewModel model{&repository, &session};
};

TEST_F(AuthenticationViewModelTest, BrowserResultsTable) {
    struct Case {
        const char *name;
        std::optional<QString> query;
        Ending ending;
        State state;
        QString message;
    };
    const QString failed = QStringLiteral("Couldn’t sign in. Please try again.");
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
        EXPECT_EQ(model.state(), State::Idle);
        EXPECT_TRUE(model.isWaitingForBrowser());
        browser.complete(c.query ? std::optional<QUrl>(callback(*c.query)) : std::nullopt, c.ending);
        settle();
        EXPECT_EQ(model.state(), c.state);
        EXPECT_EQ(model.errorMessage(), c.message);
        EXPECT_FALSE(model.isWaitingForBrowser());
        model.clearError();
        EXPECT_EQ(model.state(), State::Idle);
    }
    EXPECT_TRUE(repository.codes.isEmpty());
}

TEST_F(AuthenticationViewModelTest, ExchangeOutcomes) {
    struct Case {
        const char *name;
        std::optional<Kind> failure;
        std::optional<bool> notesExist;
        std::optional<QString> device;
        State state;
        QString message;
        bool notes;
        std::optional<QString> signedOutDevice;
    };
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
        MacAuthenticationViewModel fresh{&repository, &session};
        repository.failure = c.failure;
        repository.answer.isNotesExist = c.notesExist;
        repository.answer.signedOutDevice = c.device;
        fresh.startBrowserSignIn();
        settle();
        answerWithCode();
        EXPECT_EQ(fresh.state(), State::Loading);
        EXPECT_FALSE(fresh.isWaitingForBrowser());
        fresh.startBrowserSignIn(); // ignored while loading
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
    ASSERT_EQ(browser.opened.size(), 2);
    EXPECT_TRUE(model.isWaitingForBrowser());

    // The first page's late answer is dropped; the second one's is taken.
    browser.complete(std::nullopt, Ending::userCancelled, 0);
    settle();
    EXPECT_TRUE(model.isWaitingForBrowser());
    answerWithCode(1);
    EXPECT_EQ(model.state(), State::Loading);
    EXPECT_EQ(repository.codes, QStringList{QStringLiteral("c1")});
}

TEST_F(AuthenticationViewModelTest, CancelLeavesTheStateAndDropsLateResults) {
    model.startBrowserSignIn();
    settle();
    model.cancelBrowserSignIn();
    EXPECT_FALSE(model.isWaitingForBrowser());
    EXPECT_EQ(model.state(), State::Idle);
    answerWithCode();
    EXPECT_EQ(model.state(), State::Idle);
    EXPECT_TRUE(repository.codes.isEmpty());

    // Cancelled while the exchange runs: its failure is not shown.
    repository.failure = Kind::serverUnavailable;
    model.startBrowserSignIn();
    settle();
    answerWithCode();
    ASSERT_EQ(model.state(), State::Loading);
    model.cancelBrowserSignIn();
    repository.clock.advance(std::chrono::seconds(1));
    settle();
    EXPECT_EQ(model.state(), State::Loading);
    EXPECT_EQ(model.errorMessage(), QString());
}

} // namespace
