#pragma once

#include "backend/HttpReply.h"
#include "backend/PreparedRequest.h"
#include "platform/async/CancelToken.h"

#include <QCoroTask>
#include <QString>
#include <functional>
#include <optional>

// What the dictation service client hands the backend client's prepared-request
// sends: who is signed in now, the raw send and the token renewal.
struct APIMacDictationBackend {
    // Sends a prepared request as it is; any HTTP answer is returned.
    using Send = std::function<QCoro::Task<HttpReply>(PreparedRequest, CancelToken)>;
    // Takes the rejected token (nullopt when none was sent), returns the one to use.
    using RefreshToken = std::function<QCoro::Task<QString>(std::optional<QString>)>;

    // The user id of the signed-in account; nullopt when signed out.
    std::function<std::optional<qint64>()> accountID;
    Send send;
    RefreshToken refreshToken;

    // Throws MacDictationAPIError::signedOut unless `expected` is signed in.
    void checkAccount(qint64 expected) const;
};
