#pragma once

#include "account/LoginResponse.h"
#include "platform/async/CancelToken.h"

#include <QCoroTask>

// Device-token preparation and token exchange, as the sign-in model sees them. Main thread.
class AuthenticationRepositoryProtocol {
public:
    virtual ~AuthenticationRepositoryProtocol() = default;
    // Makes sure the device holds a token before the browser opens; never fails.
    virtual QCoro::Task<void> prepareSignIn() = 0;
    // Trades a browser code and its verifier for a signed-in session. Throws
    // AuthenticationError; a cancellation (`cancel`, or of the request)
    // passes through unchanged.
    virtual QCoro::Task<LoginResponseData> exchangeWebCode(QString code, QString codeVerifier,
                                                           CancelToken cancel) = 0;
};
