#pragma once

#include <QCoroTask>
#include <QString>
#include <QVariantMap>

// Decoding of remote-notification payloads and the upload of the device's
// push token: what the delegate uses of library sync.
class PushProcessing {
public:
    // The decoded notification; `other` covers kinds the delegate does not act on.
    enum class Event { aiCrafts, titleAndSummary, transcription, tasks, other };

    virtual ~PushProcessing() = default;
    // Throws AppError when the payload names no type or one it does not know.
    virtual Event process(const QVariantMap &userInfo) const = 0;
    // Sends the token (lower-case hex) to the account unless it was sent already.
    virtual QCoro::Task<void> syncDeviceToken(QString token, bool force) = 0;
};
