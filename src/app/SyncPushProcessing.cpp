/*
 * Adapts PushNotificationProcessor to the PushProcessing interface, with exceptions from the
 * processor passing through to the caller.
 */
#include "SyncPushProcessing.h"

SyncPushProcessing::SyncPushProcessing(NetworkServiceProtocol &api) : m_processor(api) {}

PushProcessing::Event SyncPushProcessing::process(const QVariantMap &userInfo) const {
    switch (m_processor.process(userInfo).eventCase()) {
    case PushNotificationEvent::Case::aiCrafts:
        return Event::aiCrafts;
    case PushNotificationEvent::Case::titleAndSummary:
        return Event::titleAndSummary;
    case PushNotificationEvent::Case::transcription:
        return Event::transcription;
    case PushNotificationEvent::Case::tasks:
        return Event::tasks;
    }
    // An event case the switch does not list ends here as other.
    return Event::other;
}

QCoro::Task<void> SyncPushProcessing::syncDeviceToken(QString token, bool force) {
    // The reset has to come before the upload, which otherwise skips a token already sent.
    if (force) {
        PushNotificationProcessor::resetDeviceTokenSync();
    }
    QCoro::Task<void> syncing = m_processor.syncDeviceToken(std::move(token));
    co_await std::move(syncing);
}
