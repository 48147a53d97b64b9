/*
 * Drives WebSignInSession through whole sign-in attempts, with an in-memory browser in place of a
 * real one and fixed random bytes, so the page address, verifier and state are known in advance.
 * An attempt starts through collect, which leaves the outcome in an optional that stays empty
 * while the attempt is pending. The test then plays the browser's answer with browser.complete and
 * waits for the optional to fill. Checks that a late answer is dropped run the event loop first,
 * so that a wrongly accepted answer would have shown. The last tests cover the static helpers for
 * random bytes, encoding and the endpoint.
 */
#include "account/WebSignInSession.h"
#include "platform/web_auth/MemoryWebAuthBrowser.h"

#include "RunSync.h"

#include "QStringPrinter.h"

#include <gtest/gtest.h>

// GoogleTest finds this by argument-dependent lookup, so it stands outside the unnamed namespace,
// next to the type it prints. Failed comparisons then show describe()'s text.
inline void PrintTo(const WebSignInResult &result, std::ostream *out) {
    *out << describe(result).toStdString();
}

namespace {

using Ending = WebAuthBrowser::Ending;
using Failure = WebSignInFailure;

// The proof-key example of RFC 7636, appendix B.
const QByteArray kVerifierBytes =
    QByteArray::fromHex("7418dfb49799e0254ffa607dd8adbbba16d4254d69d6bff05b58055853848d79");
// 32 bytes are 256 bits, and at six bits a character that takes 43 characters once the padding is
// gone.
const QString kVerifier = QStringLiteral("dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk");
// The challenge is the SHA-256 of the verifier's ASCII text, not of the 32 raw bytes, again
// written as unpadded base64url.
const QString kChallenge = QStringLiteral("E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM");
// 32 bytes 0xFF: base64 "////…8=", so both replacements and the padding removal show.
const QByteArray kStateBytes(32, char(0xFF));
// 252 of the 256 one-bits fill 42 groups of value 63, written "_". The four left over are padded
// with two zero bits to 111100, which is 60, written "8".
const QString kState = QString(42, QLatin1Char('_')) + QLatin1Char('8');

// QCoro tasks run at once up to their first real suspension, so the synchronous part of signIn is
// done when this returns. Both pointers are used again on resumption and must stay valid until the
// attempt ends; that is why tests declare the optional before the task.
QCoro::Task<void> collect(WebSignInSession *session, std::optional<WebSignInResult> *out) {
    auto signingIn = session->signIn();
    *out = co_await std::move(signingIn);
}

// The fixture's session is reused for several attempts within one test, so state carried from one
// attempt to the next would show up here.
class WebSignInSessionTest : public ::testing::Test {
protected:
    // Hands out the verifier bytes, then the state bytes, for every attempt.
    WebSignInSession::RandomBytes fixedRandom() {
        // The parity of the counter picks the bytes: calls 0 and 2 give the verifier, calls 1 and
        // 3 the state. This holds as long as an attempt asks exactly twice, verifier first; one
        // extra call would swap the two for the next attempt.
        return [this](int count) -> std::optional<QByteArray> {
            EXPECT_EQ(count, 32);
            return (randomCalls++ % 2 == 0) ? kVerifierBytes : kStateBytes;
        };
    }

    // The browser and the counter come before the session because the session is built from them
    // and its random source reads the counter through the fixture. Destruction runs the other way,
    // so the session goes first.
    MemoryWebAuthBrowser browser;
    int randomCalls = 0;
    WebSignInSession session{browser, fixedRandom(), QStringLiteral("https://auth.example.test/authorize")};
};

TEST_F(WebSignInSessionTest, OpensTheExactAuthorizeUrlForFixedRandomBytes) {
    std::optional<WebSignInResult> result;
    auto task = collect(&session, &result);
    // No event loop has run yet, so the page must be opened synchronously. The assertion also
    // guards the index below.
    ASSERT_EQ(browser.opened.size(), 1);
    // The fully encoded form keeps %3A and %2F inside redirect_uri visible. Comparing the whole
    // string also pins the order of the parameters.
    EXPECT_EQ(browser.opened[0].toString(QUrl::FullyEncoded),
              QStringLiteral("https://auth.example.test/authorize?client_id=corvane-mac"
                             "&redirect_uri=com.corvanehq.mac%3A%2Fauth%2Fcallback&response_type=code"
                             "&code_challenge=") +
                  kChallenge + QStringLiteral("&code_challenge_method=S256&state=") + kState);
    EXPECT_EQ(browser.schemes[0], QStringLiteral("com.corvanehq.mac"));
    EXPECT_FALSE(result.has_value());

    // The code arrives percent-encoded: abc%2B1 must come out as "abc+1", with a plus and not a
    // space.
    browser.complete(QUrl(QStringLiteral("com.corvanehq.mac:/auth/callback?code=abc%2B1&state=") + kState),
                     Ending::callback);
    ASSERT_TRUE(waitUntil([&] { return result.has_value(); }));
    EXPECT_EQ(*result, WebSignInResult::withCode(QStringLiteral("abc+1"), kVerifier));
    EXPECT_FALSE(session.isRunning());
}

// Rows that carry two conflicting signals fix the precedence: the browser's ending beats the URL,
// the state check beats an error parameter, and an error beats a code. Changing the order of those
// checks changes results here.
TEST_F(WebSignInSessionTest, CallbackDecisionTable) {
    const QString base = QStringLiteral("com.corvanehq.mac:/auth/callback?");
    const QString good = QStringLiteral("state=") + kState;
    struct Case {
        const char *name;
        // nullopt means the browser delivered no URL at all, which differs from a URL without a
        // query.
        std::optional<QString> url;
        Ending ending;
        WebSignInResult expected;
    };
    // QUrl lower-cases the scheme while parsing, so the capital spelling is accepted, whereas
    // parameter names stay case-sensitive. Of a repeated state, the first value decides.
    const Case cases[] = {
        {"user cancelled", std::nullopt, Ending::userCancelled, WebSignInResult::cancelled()},
        {"cancelled wins over a good code", base + good + "&code=c", Ending::userCancelled,
         WebSignInResult::cancelled()},
        {"other error", std::nullopt, Ending::failed,
         WebSignInResult::failedWith(Failure::browserUnavailable)},
        {"no URL", std::nullopt, Ending::callback, WebSignInResult::failedWith(Failure::unexpectedCallback)},
        {"no scheme", "/auth/callback?code=c&" + good, Ending::callback,
         WebSignInResult::failedWith(Failure::unexpectedCallback)},
        {"other scheme", "https://x.test/auth/callback?code=c&" + good, Ending::callback,
         WebSignInResult::failedWith(Failure::unexpectedCallback)},
        {"capital scheme", "COM.CorvaneHQ.MAC:/auth/callback?code=c&" + good, Ending::callback,
         WebSignInResult::withCode("c", kVerifier)},
        {"no query", QStringLiteral("com.corvanehq.mac:/auth/callback"), Ending::callback,
         WebSignInResult::failedWith(Failure::unexpectedCallback)},
        {"no state", base + "code=c", Ending::callback, WebSignInResult::discarded()},
        {"state without value", base + "code=c&state", Ending::callback, WebSignInResult::discarded()},
        {"wrong state", base + "code=c&state=other", Ending::callback, WebSignInResult::discarded()},
        {"wrong state beats access_denied", base + "error=access_denied&state=other", Ending::callback,
         WebSignInResult::discarded()},
        {"first state counts", base + good + "&state=other&code=c", Ending::callback,
         WebSignInResult::withCode("c", kVerifier)},
        {"second state does not", base + "state=other&" + good + "&code=c", Ending::callback,
         WebSignInResult::discarded()},
        {"State is not state", base + "State=" + kState + "&code=c", Ending::callback,
         WebSignInResult::discarded()},
        {"access_denied", base + good + "&error=access_denied", Ending::callback,
         WebSignInResult::cancelled()},
        {"server_error", base + good + "&error=server_error&code=c", Ending::callback,
         WebSignInResult::failedWith(Failure::serverError)},
        {"invalid_request", base + good + "&error=invalid_request", Ending::callback,
         WebSignInResult::failedWith(Failure::invalidRequest)},
        {"other error value", base + good + "&error=temporarily_unavailable&code=c", Ending::callback,
         WebSignInResult::failedWith(Failure::unexpectedCallback)},
        {"empty code", base + good + "&code=", Ending::callback,
         WebSignInResult::failedWith(Failure::unexpectedCallback)},
        {"code without value", base + good + "&code", Ending::callback,
         WebSignInResult::failedWith(Failure::unexpectedCallback)},
        {"no code", base + good, Ending::callback, WebSignInResult::failedWith(Failure::unexpectedCallback)},
    };
    // One session serves the whole table. Each row waits for its attempt to finish, so the next
    // signIn starts fresh and supersedes nothing.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<WebSignInResult> result;
        auto task = collect(&session, &result);
        ASSERT_FALSE(result.has_value());
        // The explicit optional<QUrl> gives both arms of the conditional a common type; QUrl and
        // nullopt alone have none.
        browser.complete(c.url ? std::optional<QUrl>(QUrl(*c.url)) : std::nullopt, c.ending);
        ASSERT_TRUE(waitUntil([&] { return result.has_value(); }));
        EXPECT_EQ(*result, c.expected);
    }
}

TEST_F(WebSignInSessionTest, NewAttemptSupersedesTheRunningOneAndDropsItsLateCompletion) {
    std::optional<WebSignInResult> first;
    auto firstTask = collect(&session, &first);
    ASSERT_EQ(browser.opened.size(), 1);

    std::optional<WebSignInResult> second;
    auto secondTask = collect(&session, &second);
    // The first caller learns before the second page opens.
    ASSERT_TRUE(first.has_value());
    // The event loop has not run since the second start, so the first result was delivered from
    // inside the second signIn call.
    EXPECT_EQ(*first, WebSignInResult::superseded());
    EXPECT_EQ(browser.cancelCount, 1);
    EXPECT_EQ(browser.opened.size(), 2);

    // The first page's late answer (with the same state bytes) is dropped.
    browser.complete(QUrl(QStringLiteral("com.corvanehq.mac:/auth/callback?code=late&state=") + kState),
                     Ending::callback, 0);
    // Both attempts share the same state value, so the state check cannot reject page 0's answer;
    // the session has to know which attempt it belongs to. Running the loop gives a wrong delivery
    // the chance to appear.
    QCoreApplication::processEvents();
    EXPECT_FALSE(second.has_value());
    browser.complete(QUrl(QStringLiteral("com.corvanehq.mac:/auth/callback?code=two&state=") + kState),
                     Ending::callback, 1);
    ASSERT_TRUE(waitUntil([&] { return second.has_value(); }));
    QCoreApplication::processEvents();
    EXPECT_EQ(*second, WebSignInResult::withCode("two", kVerifier));
    EXPECT_EQ(*first, WebSignInResult::superseded());
}

TEST_F(WebSignInSessionTest, CancelEndsTheAttemptOnceAndLaterCompletionIsDropped) {
    session.cancel(); // nothing runs: nothing happens
    EXPECT_EQ(browser.cancelCount, 0);

    std::optional<WebSignInResult> result;
    auto task = collect(&session, &result);
    // Cancelling from code reports superseded. The cancelled result is kept for the user closing
    // the page or denying access.
    session.cancel();
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(*result, WebSignInResult::superseded());
    EXPECT_EQ(browser.cancelCount, 1);

    // If this late ending were accepted, the result would turn from superseded into cancelled.
    browser.complete(std::nullopt, Ending::userCancelled);
    QCoreApplication::processEvents();
    EXPECT_EQ(*result, WebSignInResult::superseded());
    EXPECT_FALSE(session.isRunning());
}

TEST_F(WebSignInSessionTest, FailuresBeforeTheBrowser) {
    // No random bytes: no page, never a fixed verifier.
    WebSignInSession noRandom{browser, [](int) { return std::optional<QByteArray>(); },
                              QStringLiteral("https://auth.example.test/authorize")};
    EXPECT_EQ(runSync(noRandom.signIn()), WebSignInResult::failedWith(Failure::invalidRequest));

    WebSignInSession badEndpoint{browser, fixedRandom(), QStringLiteral("not a url")};
    EXPECT_EQ(runSync(badEndpoint.signIn()), WebSignInResult::failedWith(Failure::invalidRequest));
    // Both sessions above share the fixture's browser, so one check covers the two of them.
    EXPECT_TRUE(browser.opened.isEmpty());

    // A browser that refuses to start must also end the attempt, or the session would keep
    // counting as running.
    browser.startSucceeds = false;
    EXPECT_EQ(runSync(session.signIn()), WebSignInResult::failedWith(Failure::browserUnavailable));
    EXPECT_FALSE(session.isRunning());
}

TEST(WebSignInRandomTest, SystemBytesAreFreshAndBase64UrlHas43Characters) {
    const auto a = WebSignInSession::systemRandomBytes(32);
    const auto b = WebSignInSession::systemRandomBytes(32);
    // Either call may return nullopt, so both are checked before they are dereferenced.
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->size(), 32);
    EXPECT_NE(*a, *b);
    EXPECT_EQ(WebSignInSession::base64Url(*a).size(), 43);
}

TEST(WebSignInEndpointTest, EnvironmentOverridesTheBuiltInOrigin) {
    // The origin ends in a slash, and the expected endpoint shows that it is not doubled before
    // "authorize".
    qputenv("CORVANE_AUTH_ORIGIN", "http://127.0.0.1:8123/");
    EXPECT_EQ(WebSignInSession::defaultAuthorizeEndpoint(),
              QStringLiteral("http://127.0.0.1:8123/authorize"));
    // The environment belongs to the whole process, so the variable is removed again. The next
    // check also shows that it is read on every call and not remembered.
    qunsetenv("CORVANE_AUTH_ORIGIN");
    EXPECT_TRUE(WebSignInSession::defaultAuthorizeEndpoint().startsWith(QStringLiteral("https://")));
}

} // namespace
