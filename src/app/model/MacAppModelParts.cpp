/*
 * Assembles the parts the running app model works with. Sessions and factories are created at
 * once, whereas meeting detection and the two clean-ups are stored as functions to be called
 * later. Clearing notifications starts a coroutine that reads the waiting requests and then
 * withdraws them by identifier.
 */
#include "app/model/MacAppModelParts.h"

#include "app/model/MacDictationSessionAdapter.h"
#include "app/model/MacLibraryHomeModel.h"
#include "app/model/MacMeetingDetectionAdapter.h"
#include "app/model/MacRecordingSessionAdapter.h"
#include "capture/MacRecordingSession.h"
#include "capture/MacUserNotification.h"
#include "platform/notifications/NotificationCenter.h"
#include "sync/MacSyncFirstDownloads.h"
#include "sync/PushNotificationProcessor.h"

#include <QPointer>

namespace {

// Withdraws every request still waiting in the installed notification centre.
// Shown notifications belong to the desktop's notification server from then on.
QCoro::Task<void> removePendingNotifications(QPointer<NotificationCenter> center) {
    // Without an installed centre there is nothing to withdraw.
    if (!center) {
        co_return;
    }
    QCoro::Task<QList<NotificationRequest>> reading = center->pendingRequests();
    const QList<NotificationRequest> pending = co_await std::move(reading);
    // The centre may have been destroyed during the await; QPointer then reads as null, so it is
    // checked again before use.
    if (!center) {
        co_return;
    }
    QStringList identifiers;
    for (const NotificationRequest &request : pending) {
        identifiers.append(request.identifier);
    }
    // Requests "a" and "b" are withdrawn in one call with both identifiers; with none waiting, no
    // call is made.
    if (!identifiers.isEmpty()) {
        center->removePendingRequests(identifiers);
    }
}

} // namespace

MacAppModelParts MacAppModelParts::makeDefault() {
    MacAppModelParts parts;
    parts.recordingSession =
        std::make_unique<MacRecordingSessionAdapter>(std::make_unique<MacRecordingSession>());
    parts.dictationSession = MacDictationSessionAdapter::makeForDesktop();
    // Deferred because it needs the finished sessions. It receives plain pointers, so ownership
    // stays with the caller.
    parts.makeMeetingDetection = [](MacRecordingSessionProtocol *recording,
                                    MacDictationSessionProtocol *dictation) {
        return std::unique_ptr<MacMeetingDetectionProtocol>(
            MacMeetingDetectionAdapter::makeForDesktop(recording, dictation));
    };
    parts.homeModels = std::make_shared<MacLibraryHomeModels>();
    parts.firstDownloads = std::make_shared<MacSyncFirstDownloads>();
    // Stores the function's address; nothing is reset here.
    parts.forgetSyncedPushToken = &PushNotificationProcessor::resetDeviceTokenSync;
    parts.removeAllNotifications = [] {
        // A QCoro task starts when called, so reading begins here, but the caller does not wait
        // for the removal.
        auto removing = removePendingNotifications(MacUserNotification::installed());
        Q_UNUSED(removing);
    };
    return parts;
}
