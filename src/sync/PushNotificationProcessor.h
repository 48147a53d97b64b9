#pragma once

#include "sync/PushNotificationEvent.h"

#include <QCoroTask>
#include <QString>
#include <QVariantMap>
#include <optional>

class NetworkServiceProtocol;

// Between remote notifications and the rest of the app: decodes a
// notification's user information into a typed event, and registers the
// device's push token with the backend.
//
// The token sync keeps process-wide state in memory (the token the backend
// last accepted, whether a sync is in flight, and a newer token that arrived
// meanwhile); the app clears it on sign-in, sign-out and a change of backend
// host with resetDeviceTokenSync(). Main thread.
class PushNotificationProcessor {
public:
    // Over the shared backend client.
    PushNotificationProcessor();
    explicit PushNotificationProcessor(NetworkServiceProtocol &apiService);

    // The event of the notification's kind ("notification_type") carrying its
    // decoded record. Throws PushNotificationProcessingError (missingType,
    // unknownType) for the kind, JsonError for user information that cannot be
    // written as JSON or a payload that does not decode.
    PushNotificationEvent process(const QVariantMap &userInfo) const;

    // Sends `token` as the profile's "notifyToken": reads "users/me" and
    // PATCHes it back with the same settings and the token. Never fails:
    // request failures write "Failed to sync push token: <error>"; a refusal
    // (success false, no profile) is silent. An empty token and the token
    // already accepted are not sent. A different token handed over while a
    // sync is in flight is sent when that sync ends (the newest one wins).
    QCoro::Task<void> syncDeviceToken(QString token);

    static bool isSyncingDeviceToken();
    static std::optional<QString> lastSyncedDeviceToken();
    // Forgets the accepted token and any sync in flight (its outcome is dropped).
    static void resetDeviceTokenSync();

private:
    static QCoro::Task<void> runTokenSync(NetworkServiceProtocol *apiService, QString token);
    // true when the backend accepted the token.
    static QCoro::Task<bool> sendToken(NetworkServiceProtocol *apiService, QString token);

    NetworkServiceProtocol *m_apiService;
};
