/*
 * Assembles the parts the running application gives its app model: sessions and factories are
 * built at once, while the meeting detection and the two clean-ups are callables that do their
 * work only when invoked.
 */
#include "app/model/AppModelParts.h"

#include "app/model/DictationSessionAdapter.h"
#include "app/model/LibraryHomeModel.h"
#include "app/model/MeetingDetectionAdapter.h"
#include "app/model/RecordingSessionAdapter.h"
#include "capture/RecordingSession.h"
#include "capture/UserNotification.h"
#include "platform/notifications/NotificationCenter.h"
#include "sync/PushNotificationProcessor.h"
#include "sync/SyncFirstDownloads.h"

#include <QPointer>

namespace {

// Withdraws every request still waiting in the installed notification centre.
// Shown notifications belong to the desktop's notification server from then on.
QCoro::Task<void> removePendingNotifications(QPointer<NotificationCenter> center) {
    if (!center) {
        co_return;
    }
    QCoro::Task<QList<NotificationRequest>> reading = center->pendingRequests();
    const QList<NotificationRequest> pending = co_await std::move(reading);
    // The centre may be destroyed while the read is suspended; the QPointer is then null, so it is
    // tested again before use.
    if (!center) {
        co_return;
    }
    QStringList identifiers;
    for (const NotificationRequest &request : pending) {
        identifiers.append(request.identifier);
    }
    // With nothing waiting the centre is not called; otherwise one call withdraws the whole batch.
    if (!identifiers.isEmpty()) {
        center->removePendingRequests(identifiers);
    }
}

} // namespace

AppModelParts AppModelParts::makeDefault() {
    AppModelParts parts;
    parts.recordingSession = std::make_unique<RecordingSessionAdapter>(std::make_unique<RecordingSession>());
    parts.dictationSession = DictationSessionAdapter::makeForDesktop();
    // Captures nothing: the sessions arrive as arguments, so the callable does not depend on
    // `parts`.
    parts.makeMeetingDetection = [](RecordingSessionProtocol *recording,
                                    DictationSessionProtocol *dictation) {
        return std::unique_ptr<MeetingDetectionProtocol>(
            MeetingDetectionAdapter::makeForDesktop(recording, dictation));
    };
    parts.homeModels = std::make_shared<LibraryHomeModels>();
    parts.firstDownloads = std::make_shared<SyncFirstDownloads>();
    parts.forgetSyncedPushToken = &PushNotificationProcessor::resetDeviceTokenSync;
    parts.removeAllNotifications = [] {
        // A QCoro task starts at once and runs on after its task object is destroyed, so the
        // caller returns without waiting for the withdrawal.
        auto removing = removePendingNotifications(UserNotification::installed());
        Q_UNUSED(removing);
    };
    return parts;
}
