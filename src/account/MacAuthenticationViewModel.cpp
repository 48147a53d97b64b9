/*
 * Drives a browser sign-in from waiting through loading to authenticated or error.
 * startBrowserSignIn() gives each attempt its own id and cancel token, and runAttempt() prepares,
 * waits for the browser and exchanges the code. After each await it goes on only if the model
 * lives and the id is still current, so a replaced attempt changes nothing.
 */
#include "MacAuthenticationViewModel.h"

#include "account/MacAuthenticationError.h"
#include "account/MacAuthenticationRepository.h"
#include "account/MacWebSignInSession.h"
#include "platform/async/LifetimeGuard.h"
#include "platform/core/AppError.h"

MacAuthenticationViewModel::MacAuthenticationViewModel(MacAuthenticationRepositoryProtocol *repository,
                                                       MacWebSignInRunning *webSignIn, QObject *parent)
    : QObject(parent) {
    // A collaborator passed in stays the caller's and must outlive this model, whose destructor
    // still calls the web sign-in; a null one is created and owned here.
    if (!repository) {
        m_ownedRepository = std::make_unique<MacAuthenticationRepository>();
        repository = m_ownedRepository.get();
    }
    if (!webSignIn) {
        m_ownedWebSignIn = std::make_unique<MacWebSignInSession>();
        webSignIn = m_ownedWebSignIn.get();
    }
    m_repository = repository;
    m_webSignIn = webSignIn;
}

MacAuthenticationViewModel::~MacAuthenticationViewModel() {
    // Resumed tasks find their attempt gone and leave the model alone.
    m_browserAttempt.reset();
    m_browserCancel.cancel();
    m_webSignIn->cancel();
}

void MacAuthenticationViewModel::setState(State state, QString errorMessage, bool notesExist) {
    // All three values are compared, because a new error text is a change even when the state
    // stays Error.
    if (m_state == state && m_errorMessage == errorMessage && m_notesExist == notesExist) {
        return;
    }
    m_state = state;
    m_errorMessage = std::move(errorMessage);
    m_notesExist = notesExist;
    emit stateChanged();
}

void MacAuthenticationViewModel::setWaiting(bool waiting) {
    if (m_isWaitingForBrowser != waiting) {
        m_isWaitingForBrowser = waiting;
        emit isWaitingForBrowserChanged();
    }
}

void MacAuthenticationViewModel::startBrowserSignIn() {
    // An exchange in progress blocks a new attempt; a mere wait for the browser does not and is
    // replaced.
    if (m_state == State::Loading) {
        return;
    }
    m_browserCancel.cancel();
    m_browserCancel = CancelToken();
    const QUuid id = QUuid::createUuid();
    // Set before the task is created: it starts running at once and checks this id after its first
    // await.
    m_browserAttempt = id;
    setState(State::Idle);
    setWaiting(true);
    m_browserTask.emplace(runAttempt(id, m_browserCancel));
}

void MacAuthenticationViewModel::cancelBrowserSignIn() {
    // Forgotten before the cancel calls, so a task they resume finds itself no longer current.
    m_browserAttempt.reset();
    m_browserCancel.cancel();
    m_browserCancel = CancelToken();
    m_webSignIn->cancel();
    setWaiting(false);
}

void MacAuthenticationViewModel::clearError() {
    if (m_state == State::Error) {
        setState(State::Idle);
    }
}

QCoro::Task<void> MacAuthenticationViewModel::runAttempt(QUuid id, CancelToken cancel) {
    LifetimeGuard alive(this);
    auto preparing = m_repository->prepareSignIn();
    co_await std::move(preparing);
    // `alive` is tested first, since isCurrent() may not be called on a destroyed model.
    if (!alive || !isCurrent(id)) {
        co_return;
    }
    auto signingIn = m_webSignIn->signIn();
    const MacWebSignInResult result = co_await std::move(signingIn);
    if (!alive || !isCurrent(id)) {
        co_return;
    }
    switch (result.kind) {
    // Leaves the state and the waiting flag alone, as they now belong to a newer attempt.
    case MacWebSignInResult::Kind::superseded:
        co_return;
    case MacWebSignInResult::Kind::cancelled:
    case MacWebSignInResult::Kind::discarded:
        // Cancelled or discarded attempts return to Idle without an error message.
        m_browserAttempt.reset();
        setWaiting(false);
        setState(State::Idle);
        co_return;
    case MacWebSignInResult::Kind::failed:
        m_browserAttempt.reset();
        setWaiting(false);
        setState(State::Error,
                 MacAuthenticationError(MacAuthenticationError::Kind::signInFailed).localizedDescription());
        co_return;
    case MacWebSignInResult::Kind::code:
        break;
    }

    setWaiting(false);
    setState(State::Loading);
    std::optional<MacLoginResponseData> data;
    std::optional<QString> failure;
    bool cancelled = false;
    // The handlers fill locals only, because the model may be gone when the exchange ends; members
    // are touched after the check below.
    try {
        auto exchanging = m_repository->exchangeWebCode(result.code, result.codeVerifier, cancel);
        data = co_await std::move(exchanging);
    } catch (const CancelledError &) {
        cancelled = true;
    } catch (const AppError &error) {
        failure = error.localizedDescription();
    } catch (const std::exception &) {
        failure = MacAuthenticationError(MacAuthenticationError::Kind::signInFailed).localizedDescription();
    }
    if (!alive || !isCurrent(id) || cancelled || cancel.isCancelled()) {
        co_return;
    }
    m_browserAttempt.reset();
    if (failure || !data) {
        setState(State::Error, failure.value_or(QString()));
        co_return;
    }
    const QString device = data->signedOutDevice.value_or(QString()).trimmed();
    // Set before setState(), whose signal tells listeners to look. A blank name such as "  "
    // counts as no device.
    m_signedOutDevice = device.isEmpty() ? std::nullopt : std::optional<QString>(device);
    // An answer without "is_notes_exist" counts as having no notes.
    setState(State::Authenticated, {}, data->isNotesExist.value_or(false));
}
