#pragma once

#include "app/model/MacDictationSessionProtocol.h"
#include "app/model/MacFirstDownloadProtocol.h"
#include "app/model/MacHomeModelProtocol.h"
#include "app/model/MacMeetingDetectionProtocol.h"
#include "app/model/MacRecordingSessionProtocol.h"

#include <functional>
#include <memory>

// What the app model takes from the subsystems around it: the two sessions,
// the meeting detection, the library models it makes on the fly and two
// clean-ups. A part left empty is simply not there: an absent session is never
// busy and is told nothing, no upload pass or recording runs without home
// models, and the first-download route shows no model without its factory.
struct MacAppModelParts {
    std::unique_ptr<MacRecordingSessionProtocol> recordingSession;
    std::unique_ptr<MacDictationSessionProtocol> dictationSession;
    // Made once, over the two sessions (either may be null).
    std::function<std::unique_ptr<MacMeetingDetectionProtocol>(MacRecordingSessionProtocol *recording,
                                                               MacDictationSessionProtocol *dictation)>
        makeMeetingDetection;
    std::shared_ptr<MacHomeModelFactory> homeModels;
    std::shared_ptr<MacFirstDownloadFactory> firstDownloads;
    // Forgets which push token was last sent, so the next one is sent again.
    std::function<void()> forgetSyncedPushToken;
    // Removes every pending and shown notification of the app.
    std::function<void()> removeAllNotifications;

    // The parts the running application uses.
    static MacAppModelParts makeDefault();
};
