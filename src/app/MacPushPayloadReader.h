#pragma once

#include "app/MacPushProcessing.h"

// Reads the kind of a payload from its "notification_type"; uploads no token
// (this desktop has no push service to register with).
class MacPushPayloadReader : public MacPushProcessing {
public:
    Event process(const QVariantMap &userInfo) const override;
    QCoro::Task<void> syncDeviceToken(QString token, bool force) override;
};
