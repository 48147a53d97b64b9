#pragma once

#include "account/WebSignInRunning.h"
#include "platform/web_auth/WebAuthBrowser.h"

#include <QByteArray>
#include <QObject>
#include <QUrl>
#include <QUuid>
#include <functional>
#include <memory>
#include <optional>

// One browser sign-in at a time: an authorisation-code request with a proof
// key (S256) shown in the user's browser. Hands back the code with its
// verifier, or why there is none; never talks to the backend. Main thread.
class WebSignInSession : public QObject, public WebSignInRunning {
public:
    // n bytes from a secure generator, or nullopt when it fails.
    using RandomBytes = std::function<std::optional<QByteArray>(int count)>;

    static inline const QString clientId = QStringLiteral("corvane-mac");
    static inline const QString redirectUri = QStringLiteral("com.corvanehq.mac:/auth/callback");
    static inline const QString callbackScheme = QStringLiteral("com.corvanehq.mac");

    // Defaults: the app-wide desktop browser, the system's generator and the
    // endpoint of the build settings.
    WebSignInSession();
    WebSignInSession(WebAuthBrowser &browser, RandomBytes random, QString authorizeEndpoint);
    ~WebSignInSession() override;

    QCoro::Task<WebSignInResult> signIn() override;
    void cancel() override;

    bool isRunning() const { return m_attempt.has_value(); }

    // getrandom(2), checked; nullopt when the system cannot give `count` bytes.
    static std::optional<QByteArray> systemRandomBytes(int count);
    // The origin of the build setting CORVANE_AUTH_ORIGIN (the environment
    // variable of the same name wins) followed by "/authorize".
    static QString defaultAuthorizeEndpoint();
    // base64 with "+" → "-", "/" → "_" and no "=".
    static QString base64Url(const QByteArray &bytes);
    // base64url of the SHA-256 of the verifier text.
    static QString challengeFor(const QString &verifier);
    // The endpoint with the six sign-in parameters; nullopt when no valid URL results.
    static std::optional<QUrl> authorizeUrl(const QString &endpoint, const QString &challenge,
                                            const QString &state);
    // What a finished browser session means for the attempt with `state` and `verifier`.
    static WebSignInResult decide(const std::optional<QUrl> &callbackUrl, WebAuthBrowser::Ending ending,
                                  const QString &state, const QString &verifier);

    // The suspended caller of one attempt (internal).
    struct Waiter;

private:
    struct Attempt {
        QUuid id;
        std::shared_ptr<Waiter> waiter;
    };

    void finish(const QUuid &id, WebSignInResult result);

    WebAuthBrowser &m_browser;
    RandomBytes m_random;
    QString m_endpoint;
    std::optional<Attempt> m_attempt;
};
