#pragma once

#include "app/model/DictationSessionProtocol.h"
#include "app/model/HomeModelProtocol.h"
#include "app/model/MeetingDetectionProtocol.h"
#include "app/model/RecordingSessionProtocol.h"
#include "sync/FirstDownloadProtocol.h"

#include <functional>
#include <memory>

// What the app model takes from the subsystems around it: the two sessions,
// the meeting detection, the library models it makes on the fly and two
// clean-ups. A part left empty is simply not there: an absent session is never
// busy and is told nothing, no upload pass or recording runs without home
// models, and the first-download route shows no model without its factory.
struct AppModelParts {
    std::unique_ptr<RecordingSessionProtocol> recordingSession;
    std::unique_ptr<DictationSessionProtocol> dictationSession;
    // Made once, over the two sessions (either may be null).
    std::function<std::unique_ptr<MeetingDetectionProtocol>(RecordingSessionProtocol *recording,
                                                            DictationSessionProtocol *dictation)>
        makeMeetingDetection;
    std::shared_ptr<HomeModelFactory> homeModels;
    std::shared_ptr<FirstDownloadFactory> firstDownloads;
    // Forgets which push token was last sent, so the next one is sent again.
    std::function<void()> forgetSyncedPushToken;
    // Removes every pending and shown notification of the app.
    std::function<void()> removeAllNotifications;

    // The parts the running application uses.
    static AppModelParts makeDefault();
};
