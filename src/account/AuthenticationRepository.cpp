/*
 * Carries out the token exchange that ends a browser sign-in. exchangeWebCode() waits for a device
 * token, posts the code with its verifier, and folds a failure of the request into one
 * AuthenticationError kind, while cancellations pass through. Only an answer that reports success
 * and carries data reaches saveSession(), and analytics hears of the user after that.
 * prepareSignIn() runs the device-token step alone, ahead of the browser.
 */
#include "AuthenticationRepository.h"

#include "account/AccountStorage.h"
#include "account/AuthTokenStore.h"
#include "account/AuthenticationError.h"
#include "account/GuestToken.h"
#include "backend/APIError.h"
#include "backend/APIService.h"
#include "backend/NetworkError.h"
#include "platform/core/AppError.h"
#include "platform/defaults/JsonFileDefaults.h"
#include "platform/json/Json.h"
#include "services/AnalyticsEvent.h"
#include "services/AnalyticsManager.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTimeZone>

namespace {

using Kind = AuthenticationError::Kind;

// A 400 answer names "invalid_grant" in its "message" or its "errors".
bool isInvalidGrant(const std::optional<QByteArray> &body) {
    if (!body) {
        return false;
    }
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(*body, &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject()) {
        return false;
    }
    const QJsonObject object = document.object();
    const QJsonValue message = object.value(QStringLiteral("message"));
    const QJsonValue errors = object.value(QStringLiteral("errors"));
    // Both members are optional but must have their type when present.
    if (!(message.isUndefined() || message.isNull() || message.isString()) ||
        !(errors.isUndefined() || errors.isNull() || errors.isArray())) {
        // A member of the wrong type spoils the whole body: with a number as "message", an
        // "invalid_grant" inside "errors" no longer counts.
        return false;
    }
    // One entry that is not a string rejects the body too, so ["invalid_grant", 7] gives false
    // although the first entry matches.
    if (errors.isArray()) {
        for (const QJsonValue &item : errors.toArray()) {
            if (!item.isString()) {
                return false;
            }
        }
    }
    if (message.toString() == QLatin1String("invalid_grant")) {
        return true;
    }
    // A missing or null "errors" becomes an empty array here, so the search finds nothing and the
    // answer is false.
    return errors.toArray().contains(QJsonValue(QStringLiteral("invalid_grant")));
}

// Sorts a backend error by its kind first and looks at the status code only for responseError. A
// 400 is split by its body: with "invalid_grant" the user is told to sign in again, otherwise it
// counts as a general failure, as does a 500.
Kind mapApiError(const APIError &error) {
    switch (error.kind()) {
    case APIError::Kind::responseError:
        if (error.statusCode() == 400) {
            return isInvalidGrant(error.data()) ? Kind::signInExpired : Kind::signInFailed;
        }
        if (error.statusCode() == 429) {
            return Kind::tooManyAttempts;
        }
        if (error.statusCode() == 404) {
            return Kind::signInUnavailable;
        }
        return Kind::signInFailed;
    case APIError::Kind::unauthorized:
        return Kind::accountRefused;
    default:
        return Kind::signInFailed;
    }
}

} // namespace

WebTokenRequest::WebTokenRequest(QString code_, QString codeVerifier_)
    : code(std::move(code_)), codeVerifier(std::move(codeVerifier_)),
      timezone(QString::fromUtf8(QTimeZone::systemTimeZoneId())) {}

// The names are those of an OAuth 2.0 code exchange with PKCE, plus the time zone. There the
// verifier must match the challenge sent with the browser request, and the redirect URI must equal
// the one used in it.
QJsonObject WebTokenRequest::toJson() const {
    QJsonObject object;
    Json::put(object, QStringLiteral("grant_type"), grantType);
    Json::put(object, QStringLiteral("code"), code);
    Json::put(object, QStringLiteral("code_verifier"), codeVerifier);
    Json::put(object, QStringLiteral("client_id"), clientID);
    Json::put(object, QStringLiteral("redirect_uri"), redirectURI);
    Json::put(object, QStringLiteral("timezone"), timezone);
    return object;
}

AuthenticationRepository::AuthenticationRepository(NetworkServiceProtocol &api, Defaults &defaults,
                                                   EnsureDeviceToken ensureDeviceToken,
                                                   AnalyticsManager &analytics)
    : m_api(api), m_defaults(defaults), m_ensureDeviceToken(std::move(ensureDeviceToken)),
      m_analytics(analytics) {}

AuthenticationRepository::AuthenticationRepository()
    : AuthenticationRepository(APIService::shared(), JsonFileDefaults::standard(), {},
                               AnalyticsManager::shared()) {}

// A function given to the constructor wins, even over the standard defaults. With no function and
// other defaults the coroutine ends without waiting and leaves the shared guest token alone.
QCoro::Task<void> AuthenticationRepository::ensureDeviceToken() {
    if (m_ensureDeviceToken) {
        auto ensuring = m_ensureDeviceToken();
        co_await std::move(ensuring);
    } else if (AuthTokenStore::isStandardDefaults(m_defaults)) {
        auto waiting = GuestToken::shared().waitForToken();
        co_await std::move(waiting);
    }
}

QCoro::Task<void> AuthenticationRepository::prepareSignIn() {
    auto ensuring = ensureDeviceToken();
    co_await std::move(ensuring);
}

QCoro::Task<LoginResponseData> AuthenticationRepository::exchangeWebCode(QString code, QString codeVerifier,
                                                                         CancelToken cancel) {
    // Done again here, so that the exchange does not depend on an earlier prepareSignIn().
    auto ensuring = ensureDeviceToken();
    co_await std::move(ensuring);
    // The wait above is not given the cancel token, so a cancellation made meanwhile is noticed
    // here, before the code is sent.
    cancel.throwIfCancelled();

    const WebTokenRequest request(code, codeVerifier);
    const QString path = QStringLiteral("auth/web/token");
    const QByteArray method = "POST";
    const Decoder<LoginResponse> decode = &LoginResponse::fromJson;
    // No waiting for an unavailable service: the user is looking at the screen.
    const RequestContext context = RequestContext::withoutWaiting(cancel);
    std::optional<LoginResponse> response;
    // The handlers only note the kind; the error is thrown once, after them.
    std::optional<Kind> failure;
    try {
        auto sending = m_api.send<LoginResponse>(path, method, request, decode, context);
        response = co_await std::move(sending);
    } catch (const CancelledError &) {
        // Must come before the std::exception handler, which could otherwise turn a cancellation
        // into signInFailed.
        throw;
    } catch (const APIError &error) {
        failure = mapApiError(error);
    } catch (const NetworkError &error) {
        // An aborted request also arrives as a NetworkError; it is passed on as it is, because
        // calling it serverUnavailable would blame the connection.
        if (error.code() == QNetworkReply::OperationCanceledError) {
            throw;
        }
        failure = Kind::serverUnavailable;
    } catch (const std::exception &) {
        failure = Kind::signInFailed;
    }
    if (failure) {
        throw AuthenticationError(*failure);
    }
    // The response holds a value here, since a path that left it empty has already thrown. A
    // request that went through can still carry a refusal, and then nothing is saved.
    if (!response->success || !response->data) {
        throw AuthenticationError(Kind::signInFailed);
    }
    const LoginResponseData data = *response->data;
    saveSession(data);
    const QString distinctId = QString::number(data.userID);
    m_analytics.identify(distinctId, data.email, data.name);
    m_analytics.track(AnalyticsEvent::userLoggedIn(QStringLiteral("apple")));
    co_return data;
}

// Writes the token through the store that belongs to these defaults, so a session over other
// defaults does not touch the shared token. The login flag is set after the token and the user
// fields, so code that finds it true finds them in place as well.
void AuthenticationRepository::saveSession(const LoginResponseData &data) {
    AuthTokenStore tokens = AuthTokenStore::forDefaults(m_defaults);
    tokens.saveToken(data.token);
    m_defaults.set(QStringLiteral("user_id_val"), data.userID);
    m_defaults.set(QStringLiteral("user_name"), data.name);
    m_defaults.set(QStringLiteral("user_email"), data.email);
    m_defaults.set(QStringLiteral("is_user_logged_in"), true);
    // A purge queued at this user's sign-out must not remove the library now in use.
    AccountStorage::dequeueAccountRemoval(data.userID, m_defaults);
}
