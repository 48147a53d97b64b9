/*
 * Runs one browser sign-in with a proof key and hands its outcome to the suspended caller.
 * signIn() makes a verifier and a state, registers the attempt, starts the browser and waits. The
 * browser's answer is queued to the main thread, judged by decide() and passed to finish(), which
 * resumes the caller if that attempt is still the current one. cancel() ends the attempt as
 * superseded. m_attempt is the shared state: it is emptied before a caller is resumed, so each
 * attempt ends once.
 */
#include "WebSignInSession.h"

#include "platform/core/Log.h"
#include "platform/web_auth/DesktopWebAuthBrowser.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QPointer>
#include <QStringList>
#include <cerrno>
#include <coroutine>
#include <sys/random.h>

#ifndef CORVANE_AUTH_ORIGIN
#define CORVANE_AUTH_ORIGIN "https://auth.corvane.com"
#endif

// The suspended signIn() caller of one attempt; resumed once.
struct WebSignInSession::Waiter {
    std::optional<WebSignInResult> result;
    std::coroutine_handle<> handle;

    // Works in either order: a result that comes before the caller suspends is stored and picked
    // up by await_ready(), a later one resumes the handle. The first result wins.
    void resume(WebSignInResult value) {
        if (result) {
            return;
        }
        result = std::move(value);
        if (handle) {
            // The handle is cleared first because resume() runs the caller's code right here.
            std::exchange(handle, {}).resume();
        }
    }
};

namespace {

// Holds a share of the waiter, which must outlive the attempt that m_attempt drops before
// resuming.
struct WaiterAwaiter {
    std::shared_ptr<WebSignInSession::Waiter> waiter;

    bool await_ready() const noexcept { return waiter->result.has_value(); }
    void await_suspend(std::coroutine_handle<> handle) { waiter->handle = handle; }
    WebSignInResult await_resume() { return *waiter->result; }
};

const QString kUnreservedExtra = QStringLiteral("-._~");

} // namespace

WebSignInSession::WebSignInSession()
    : WebSignInSession(DesktopWebAuthBrowser::shared(), &WebSignInSession::systemRandomBytes,
                       defaultAuthorizeEndpoint()) {}

WebSignInSession::WebSignInSession(WebAuthBrowser &browser, RandomBytes random, QString authorizeEndpoint)
    : m_browser(browser), m_random(std::move(random)), m_endpoint(std::move(authorizeEndpoint)) {}

WebSignInSession::~WebSignInSession() {
    // Resumes a waiting caller as superseded, so it is not left suspended when the session goes
    // away.
    cancel();
}

std::optional<QByteArray> WebSignInSession::systemRandomBytes(int count) {
    QByteArray bytes(count, '\0');
    qsizetype filled = 0;
    while (filled < bytes.size()) {
        // getrandom may give fewer bytes than asked: if 20 of 32 arrive, the next round asks for
        // 12 at offset 20.
        const ssize_t got = getrandom(bytes.data() + filled, size_t(bytes.size() - filled), 0);
        if (got < 0) {
            // A signal interrupted the call before any bytes came; try again.
            if (errno == EINTR) {
                continue;
            }
            return std::nullopt;
        }
        // No progress would keep the loop running forever.
        if (got == 0) {
            return std::nullopt;
        }
        filled += got;
    }
    return bytes;
}

QString WebSignInSession::defaultAuthorizeEndpoint() {
    QString origin = qEnvironmentVariable("CORVANE_AUTH_ORIGIN");
    // A variable that is set but empty counts as unset.
    if (origin.isEmpty()) {
        origin = QStringLiteral(CORVANE_AUTH_ORIGIN);
    }
    // Removes every trailing slash, so that exactly one stands before "authorize".
    while (origin.endsWith(QLatin1Char('/'))) {
        origin.chop(1);
    }
    return origin + QStringLiteral("/authorize");
}

// 32 bytes give 44 base64 characters, the last a "=", so the result here has 43.
QString WebSignInSession::base64Url(const QByteArray &bytes) {
    QString text = QString::fromLatin1(bytes.toBase64());
    text.replace(QLatin1Char('+'), QLatin1Char('-'));
    text.replace(QLatin1Char('/'), QLatin1Char('_'));
    text.remove(QLatin1Char('='));
    return text;
}

QString WebSignInSession::challengeFor(const QString &verifier) {
    // The hash covers the 43 characters of the verifier, not the 32 random bytes behind them.
    return base64Url(QCryptographicHash::hash(verifier.toUtf8(), QCryptographicHash::Sha256));
}

std::optional<QUrl> WebSignInSession::authorizeUrl(const QString &endpoint, const QString &challenge,
                                                   const QString &state) {
    const QList<QPair<QString, QString>> pairs{
        {QStringLiteral("client_id"), clientId},
        {QStringLiteral("redirect_uri"), redirectUri},
        {QStringLiteral("response_type"), QStringLiteral("code")},
        {QStringLiteral("code_challenge"), challenge},
        {QStringLiteral("code_challenge_method"), QStringLiteral("S256")},
        {QStringLiteral("state"), state},
    };
    QStringList encoded;
    // The names are plain letters and underscores and need no encoding. In the redirect URI
    // ":/auth/callback" becomes "%3A%2Fauth%2Fcallback".
    for (const auto &[name, value] : pairs) {
        // Only ALPHA, DIGIT and "-._~" stay as they are.
        encoded.append(name + QLatin1Char('=') + QString::fromLatin1(QUrl::toPercentEncoding(value)));
    }
    const QUrl url(endpoint + QLatin1Char('?') + encoded.join(QLatin1Char('&')), QUrl::StrictMode);
    // A relative URL can be valid too, so scheme and host are checked separately.
    if (!url.isValid() || url.scheme().isEmpty() || url.host().isEmpty()) {
        return std::nullopt;
    }
    return url;
}

// The checks run from outside in: how the browser ended, the shape of the callback, the state,
// then error and code. Nothing in the query is acted on before the state matches.
WebSignInResult WebSignInSession::decide(const std::optional<QUrl> &callbackUrl,
                                         WebAuthBrowser::Ending ending, const QString &state,
                                         const QString &verifier) {
    using Failure = WebSignInFailure;
    if (ending == WebAuthBrowser::Ending::userCancelled) {
        return WebSignInResult::cancelled();
    }
    if (ending == WebAuthBrowser::Ending::failed) {
        return WebSignInResult::failedWith(Failure::browserUnavailable);
    }
    if (!callbackUrl || !callbackUrl->isValid() || callbackUrl->scheme().isEmpty() ||
        callbackUrl->scheme().toLower() != callbackScheme || !callbackUrl->hasQuery()) {
        return WebSignInResult::failedWith(Failure::unexpectedCallback);
    }
    // A callback ending in a bare "?" has a query, but an empty one.
    if (callbackUrl->query(QUrl::FullyEncoded).isEmpty()) {
        return WebSignInResult::failedWith(Failure::unexpectedCallback);
    }
    const auto queryValue = [&callbackUrl](const QString &name) {
        return DesktopWebAuthBrowser::queryValue(*callbackUrl, name);
    };
    const std::optional<QString> returnedState = queryValue(QStringLiteral("state"));
    // Checked before the error, so another attempt's refusal is not reported as this one's.
    if (!returnedState || *returnedState != state) {
        return WebSignInResult::discarded();
    }
    // An error takes precedence over a code in the same callback.
    if (const std::optional<QString> error = queryValue(QStringLiteral("error"))) {
        if (*error == QLatin1String("access_denied")) {
            return WebSignInResult::cancelled();
        }
        if (*error == QLatin1String("server_error")) {
            return WebSignInResult::failedWith(Failure::serverError);
        }
        if (*error == QLatin1String("invalid_request")) {
            return WebSignInResult::failedWith(Failure::invalidRequest);
        }
        return WebSignInResult::failedWith(Failure::unexpectedCallback);
    }
    const std::optional<QString> code = queryValue(QStringLiteral("code"));
    if (code && !code->isEmpty()) {
        return WebSignInResult::withCode(*code, verifier);
    }
    return WebSignInResult::failedWith(Failure::unexpectedCallback);
}

QCoro::Task<WebSignInResult> WebSignInSession::signIn() {
    // Ends a running attempt first, since m_attempt has room for one.
    cancel();

    // Without secure random bytes there is no proof key: never fall back to a fixed one.
    const std::optional<QByteArray> verifierBytes = m_random(32);
    const std::optional<QByteArray> stateBytes = verifierBytes ? m_random(32) : std::nullopt;
    // The length is checked as well, because the generator is supplied from outside and may return
    // too few bytes.
    if (!verifierBytes || !stateBytes || verifierBytes->size() != 32 || stateBytes->size() != 32) {
        Log::tagged(QStringLiteral("🔐"), QStringLiteral("SignIn"), QStringLiteral("No secure random bytes"));
        co_return WebSignInResult::failedWith(WebSignInFailure::invalidRequest);
    }
    const QString verifier = base64Url(*verifierBytes);
    const QString challenge = challengeFor(verifier);
    const QString state = base64Url(*stateBytes);

    const std::optional<QUrl> url = authorizeUrl(m_endpoint, challenge, state);
    if (!url) {
        co_return WebSignInResult::failedWith(WebSignInFailure::invalidRequest);
    }

    const QUuid id = QUuid::createUuid();
    auto waiter = std::make_shared<Waiter>();
    // Must be set before the browser starts: finish() ignores an id that is not the current
    // attempt's.
    m_attempt = Attempt{id, waiter};

    QPointer<WebSignInSession> self(this);
    const bool started = m_browser.start(
        *url, callbackScheme,
        [self, id, state, verifier](std::optional<QUrl> callbackUrl, WebAuthBrowser::Ending ending) {
            // May come from another thread: decide on the main thread.
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [self, id, state, verifier, callbackUrl = std::move(callbackUrl), ending] {
                    // The session may be destroyed while this call waits in the event queue.
                    if (!self) {
                        return;
                    }
                    self->finish(id, decide(callbackUrl, ending, state, verifier));
                },
                Qt::QueuedConnection);
        });
    if (!started) {
        // Stores the result before the wait below, which then continues without suspending.
        finish(id, WebSignInResult::failedWith(WebSignInFailure::browserUnavailable));
    }

    WaiterAwaiter awaiter{waiter};
    // The destructor can resume this coroutine, so only locals may be used from here on.
    WebSignInResult result = co_await awaiter;
    co_return result;
}

void WebSignInSession::finish(const QUuid &id, WebSignInResult result) {
    // A late answer from an earlier attempt carries another id and is dropped.
    if (!m_attempt || m_attempt->id != id) {
        return;
    }
    std::shared_ptr<Waiter> waiter = std::exchange(m_attempt, std::nullopt)->waiter;
    waiter->resume(std::move(result));
}

void WebSignInSession::cancel() {
    if (!m_attempt) {
        return;
    }
    // The attempt is taken out before the browser is told, so an ending it reports for this
    // attempt finds no match in finish(). The caller is resumed last, when it can start a new
    // sign-in.
    std::shared_ptr<Waiter> waiter = std::exchange(m_attempt, std::nullopt)->waiter;
    m_browser.cancel();
    waiter->resume(WebSignInResult::superseded());
}
