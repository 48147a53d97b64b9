#pragma once

#include "backend/HttpReply.h"
#include "backend/PreparedRequest.h"
#include "platform/async/CancelToken.h"

#include <QCoroTask>
#include <QString>
#include <functional>
#include <optional>

// What the dictation client hands the backend client's prepared-request sends.
namespace DictationSends {

// Sends a prepared request as it is; any HTTP answer is returned.
using Send = std::function<QCoro::Task<HttpReply>(PreparedRequest, CancelToken)>;
// Takes the rejected token (nullopt when none was sent), returns the one to use.
using RefreshToken = std::function<QCoro::Task<QString>(std::optional<QString>)>;
// Throws when the answer is no longer wanted (the account changed).
using Check = std::function<void()>;

} // namespace DictationSends
