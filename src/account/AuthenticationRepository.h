#pragma once

#include "account/AuthenticationRepositoryProtocol.h"
#include "backend/RequestContext.h"

#include <QJsonObject>
#include <functional>
#include <memory>

class AnalyticsManager;
class Defaults;
class NetworkServiceProtocol;

// The body of "auth/web/token".
struct WebTokenRequest {
    QString grantType = QStringLiteral("authorization_code");
    QString code;
    QString codeVerifier;
    QString clientID = QStringLiteral("corvane-mac");
    QString redirectURI = QStringLiteral("com.corvanehq.mac:/auth/callback");
    QString timezone; // IANA name of the system zone, read when built

    WebTokenRequest(QString code, QString codeVerifier);
    QJsonObject toJson() const;
};

// Turns a browser sign-in's code into a saved session: token, user fields,
// analytics identity and the "user_logged_in" event. Main thread.
class AuthenticationRepository : public AuthenticationRepositoryProtocol {
public:
    using EnsureDeviceToken = std::function<QCoro::Task<void>()>;

    // `ensureDeviceToken` empty: the guest-token guarantee for the standard
    // defaults store, nothing for any other.
    AuthenticationRepository(NetworkServiceProtocol &api, Defaults &defaults,
                             EnsureDeviceToken ensureDeviceToken, AnalyticsManager &analytics);
    // Over the shared backend client, the standard defaults and analytics.
    AuthenticationRepository();

    QCoro::Task<void> prepareSignIn() override;
    QCoro::Task<LoginResponseData> exchangeWebCode(QString code, QString codeVerifier,
                                                   CancelToken cancel) override;

private:
    QCoro::Task<void> ensureDeviceToken();
    void saveSession(const LoginResponseData &data);

    NetworkServiceProtocol &m_api;
    Defaults &m_defaults;
    EnsureDeviceToken m_ensureDeviceToken;
    AnalyticsManager &m_analytics;
};
