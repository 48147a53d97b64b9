#pragma once

#include "app/PushProcessing.h"
#include "sync/PushNotificationProcessor.h"

// Library sync's push processor as the delegate uses it: the decoded kind of
// a payload, and the token upload (a forced one forgets the token sent last).
class SyncPushProcessing : public PushProcessing {
public:
    // Over the shared backend client.
    SyncPushProcessing() = default;
    explicit SyncPushProcessing(NetworkServiceProtocol &api);

    Event process(const QVariantMap &userInfo) const override;
    QCoro::Task<void> syncDeviceToken(QString token, bool force) override;

private:
    PushNotificationProcessor m_processor;
};
