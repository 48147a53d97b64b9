#pragma once

#include "account/MacAuthenticationRepositoryProtocol.h"
#include "backend/RequestContext.h"

#include <QJsonObject>
#include <functional>
#include <memory>

class AnalyticsManager;
class Defaults;
class NetworkServiceProtocol;

// The body of "auth/web/token".
struct MacWebTokenRequest {
    QString grantType = QStringLiteral("authorization_code");
    QString code;
    QString codeVerifier;
    QString clientID = QStringLiteral("corvane-mac");
    QString redirectURI = QStringLiteral("com.corvanehq.mac:/auth/callback");
    QString timezone; // IANA name of the system zone, read when built

    MacWebTokenRequest(QString code, QString codeVerifier);
    QJsonObject toJson() const;
};

// Turns a browser sign-in's code into a saved session: token, user fields,
// analytics identity and the "user_logged_in" event. Main thread.
class MacAuthenticationRepository : public MacAuthenticationRepositoryProtocol {
public:
    using EnsureDeviceToken = std::function<QCoro::Task<void>()>;

    // `ensureDeviceToken` empty: the guest-token guarantee for the standard
    // defaults store, nothing for any other.
    MacAuthenticationRepository(NetworkServiceProtocol &api, Defaults &defaults,
                                EnsureDeviceToken ensureDeviceToken, AnalyticsManager &analytics);
    // Over the shared backend client, the standard defaults and analytics.
    MacAuthenticationRepository();

    QCoro::Task<void> prepareSignIn() override;
    QCoro::Task<MacLoginResponseData> exchangeWebCode(QString code, QString codeVerifier,
                                                      CancelToken cancel) override;

private:
    QCoro::Task<void> ensureDeviceToken();
    void saveSession(const MacLoginResponseData &data);

    NetworkServiceProtocol &m_api;
    Defaults &m_defaults;
    EnsureDeviceToken m_ensureDeviceToken;
    AnalyticsManager &m_analytics;
};
