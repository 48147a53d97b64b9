/*
 * Drives the sign-in screen through one attempt at a time: prepare the device token, run the
 * browser session, exchange the code, then show the outcome. Each attempt has its own id and
 * cancel token, and runAttempt() checks after every wait that its id is still the current one, so
 * a late answer cannot change the screen. State changes go through setState() and setWaiting(),
 * which signal only real changes. The rest builds the legal footer as rich text and opens its
 * links, both limited to https.
 */
#include "AuthenticationViewModel.h"

#include "account/AuthenticationError.h"
#include "account/AuthenticationRepository.h"
#include "account/WebSignInSession.h"
#include "platform/async/LifetimeGuard.h"
#include "platform/core/AppError.h"
#include "platform/core/Log.h"

#include <QDesktopServices>
#include <algorithm>

namespace {

// QUrl lowercases the scheme, so an address written with HTTPS passes as well; one without a host
// does not.
bool isHttps(const QUrl &url) {
    return url.isValid() && url.scheme() == QLatin1String("https") && !url.host().isEmpty();
}

} // namespace

AuthenticationViewModel::AuthenticationViewModel(AuthenticationRepositoryProtocol *repository,
                                                 WebSignInRunning *webSignIn, QObject *parent)
    : QObject(parent) {
    if (!repository) {
        m_ownedRepository = std::make_unique<AuthenticationRepository>();
        repository = m_ownedRepository.get();
    }
    if (!webSignIn) {
        m_ownedWebSignIn = std::make_unique<WebSignInSession>();
        webSignIn = m_ownedWebSignIn.get();
    }
    m_repository = repository;
    m_webSignIn = webSignIn;
}

AuthenticationViewModel::~AuthenticationViewModel() {
    // Resumed tasks find their attempt gone and leave the model alone.
    m_browserAttempt.reset();
    // Comes after the reset, because a task that resumes during the cancel must already find its
    // attempt gone.
    m_browserCancel.cancel();
    m_webSignIn->cancel();
}

// The three values change together under one signal. Callers that leave out the last two clear
// them, so going to Idle also drops an old error message.
void AuthenticationViewModel::setState(State state, QString errorMessage, bool notesExist) {
    if (m_state == state && m_errorMessage == errorMessage && m_notesExist == notesExist) {
        return;
    }
    m_state = state;
    m_errorMessage = std::move(errorMessage);
    m_notesExist = notesExist;
    emit stateChanged();
}

void AuthenticationViewModel::setWaiting(bool waiting) {
    if (m_isWaitingForBrowser != waiting) {
        m_isWaitingForBrowser = waiting;
        emit isWaitingForBrowserChanged();
    }
}

// Ignored while a code is being exchanged. While only the browser is open, a new call replaces the
// running attempt.
void AuthenticationViewModel::startBrowserSignIn() {
    if (m_state == State::Loading) {
        return;
    }
    m_browserCancel.cancel();
    // The old token stays cancelled for the attempt that holds a copy of it, so the new attempt
    // needs a fresh one.
    m_browserCancel = CancelToken();
    const QUuid id = QUuid::createUuid();
    m_browserAttempt = id;
    setState(State::Idle);
    setWaiting(true);
    // A QCoro task runs at once up to its first suspension, so the id, the token and the waiting
    // flag must be set before this line.
    m_browserTask.emplace(runAttempt(id, m_browserCancel));
}

void AuthenticationViewModel::cancelBrowserSignIn() {
    m_browserAttempt.reset();
    m_browserCancel.cancel();
    m_browserCancel = CancelToken();
    m_webSignIn->cancel();
    setWaiting(false);
}

void AuthenticationViewModel::setLegalPages(QUrl terms, QUrl privacy, OpenUrl open) {
    m_termsPage = std::move(terms);
    m_privacyPage = std::move(privacy);
    m_openUrl = std::move(open);
}

QString AuthenticationViewModel::footerText(const QString &footer, const QString &termsPhrase,
                                            const QString &privacyPhrase) const {
    return linkedText(footer, {{termsPhrase, m_termsPage}, {privacyPhrase, m_privacyPage}});
}

// Checks the address again instead of relying on linkedText(), since a caller can pass any string.
// True means the link was handed on, not that a page opened.
bool AuthenticationViewModel::openLink(const QString &link) {
    const QUrl url(link, QUrl::StrictMode);
    if (!isHttps(url)) {
        Log::tagged(QStringLiteral("⚠️"), QStringLiteral("SignIn"), QStringLiteral("Refused a link that is not https"));
        return false;
    }
    if (m_openUrl) {
        m_openUrl(url);
    } else {
        QDesktopServices::openUrl(url);
    }
    return true;
}

// Finds the phrases in the plain text first and escapes the pieces afterwards, so a phrase
// containing a character such as an ampersand still matches.
QString AuthenticationViewModel::linkedText(const QString &text,
                                            const QList<std::pair<QString, QUrl>> &links) {
    struct Range {
        qsizetype start;
        qsizetype length;
        QUrl url;
    };
    QList<Range> ranges;
    for (const auto &[phrase, url] : links) {
        if (phrase.isEmpty() || !isHttps(url)) {
            continue;
        }
        const qsizetype start = text.indexOf(phrase, 0, Qt::CaseSensitive);
        if (start < 0) {
            continue;
        }
        const qsizetype end = start + phrase.size();
        // Ranges exclude their end. With "Terms" at 0 to 5, a phrase at 0 to 9 overlaps and is
        // dropped, while one starting at 5 is kept.
        const bool overlaps = std::any_of(ranges.begin(), ranges.end(), [&](const Range &range) {
            return start < range.start + range.length && range.start < end;
        });
        if (!overlaps) {
            ranges.append({start, phrase.size(), url});
        }
    }
    // A translation may name the pages in the other order, and the loop below only moves forward
    // through the text.
    std::sort(ranges.begin(), ranges.end(), [](const Range &a, const Range &b) { return a.start < b.start; });
    QString html;
    qsizetype at = 0;
    // For "See Terms." with "Terms" linked at 4, this copies "See ", adds the link and moves on to
    // 9; the full stop follows after the loop.
    for (const Range &range : ranges) {
        html += text.mid(at, range.start - at).toHtmlEscaped();
        // Both values go into one arg() call, so a percent escape in the address is not taken for
        // a placeholder.
        html += QStringLiteral("<a href=\"%1\">%2</a>")
                    .arg(QString::fromUtf8(range.url.toEncoded()).toHtmlEscaped(), text.mid(range.start, range.length).toHtmlEscaped());
        at = range.start + range.length;
    }
    html += text.mid(at).toHtmlEscaped();
    // Done after escaping, which would otherwise turn the inserted breaks into visible text.
    html.replace(QLatin1Char('\n'), QStringLiteral("<br>"));
    return html;
}

void AuthenticationViewModel::clearError() {
    if (m_state == State::Error) {
        setState(State::Idle);
    }
}

QCoro::Task<void> AuthenticationViewModel::runAttempt(QUuid id, CancelToken cancel) {
    LifetimeGuard alive(this);
    auto preparing = m_repository->prepareSignIn();
    co_await std::move(preparing);
    // The model may be gone after a wait, so the guard is tested before isCurrent() reads a
    // member.
    if (!alive || !isCurrent(id)) {
        co_return;
    }
    auto signingIn = m_webSignIn->signIn();
    const WebSignInResult result = co_await std::move(signingIn);
    if (!alive || !isCurrent(id)) {
        co_return;
    }
    switch (result.kind) {
    case WebSignInResult::Kind::superseded:
        co_return;
    case WebSignInResult::Kind::cancelled:
    // Ending without a code by choice is no error: the screen returns to Idle with no message.
    case WebSignInResult::Kind::discarded:
        m_browserAttempt.reset();
        setWaiting(false);
        setState(State::Idle);
        co_return;
    case WebSignInResult::Kind::failed:
        m_browserAttempt.reset();
        setWaiting(false);
        setState(State::Error,
                 AuthenticationError(AuthenticationError::Kind::signInFailed).localizedDescription());
        co_return;
    case WebSignInResult::Kind::code:
        break;
    }

    setWaiting(false);
    setState(State::Loading);
    std::optional<LoginResponseData> data;
    std::optional<QString> failure;
    bool cancelled = false;
    try {
        auto exchanging = m_repository->exchangeWebCode(result.code, result.codeVerifier, cancel);
        data = co_await std::move(exchanging);
    } catch (const CancelledError &) {
        cancelled = true;
    } catch (const AppError &error) {
        failure = error.localizedDescription();
    } catch (const std::exception &) {
        failure = AuthenticationError(AuthenticationError::Kind::signInFailed).localizedDescription();
    }
    // Checked before the result is used, so a cancelled exchange shows neither an error nor a
    // success.
    if (!alive || !isCurrent(id) || cancelled || cancel.isCancelled()) {
        co_return;
    }
    // Ended before the state is announced, so a sign-in started from a stateChanged handler keeps
    // its new id.
    m_browserAttempt.reset();
    if (failure || !data) {
        setState(State::Error, failure.value_or(QString()));
        co_return;
    }
    const QString device = data->signedOutDevice.value_or(QString()).trimmed();
    // Set before setState(), whose signal also announces this text. A name made only of spaces
    // counts as absent and replaces an earlier one.
    m_signedOutDevice = device.isEmpty() ? std::nullopt : std::optional<QString>(device);
    setState(State::Authenticated, {}, data->isNotesExist.value_or(false));
}
