/*
 * Connects meeting detection to the desktop's recording and dictation sessions and passes the app
 * model's calls on to it. makeForDesktop builds the sources first, lends the detection raw
 * pointers to them, then gives both to the adapter to keep together. The caller still has to set
 * the start-recording hook and drive availability and monitoring. The other methods forward to the
 * one detection object and keep no state of their own.
 */
#include "MacMeetingDetectionAdapter.h"

#include "app/model/MacDictationSessionAdapter.h"
#include "app/model/MacMeetingPromptSlot.h"
#include "app/model/MacRecordingSessionAdapter.h"
#include "app/services/AnalyticsManager.h"
#include "meetings/LinuxAppAliases.h"
#include "meetings/LinuxRunningApplications.h"
#include "meetings/MacMeetingDetection.h"
#include "platform/async/Clock.h"
#include "platform/async/Sleeper.h"
#include "platform/audio/PulseMicrophoneUseSource.h"
#include "platform/defaults/JsonFileDefaults.h"

#include <QCoreApplication>

// The detection must have been built on these same sources: it holds plain pointers into them, so
// they have to live as long as it does.
MacMeetingDetectionAdapter::MacMeetingDetectionAdapter(Sources sources,
                                                       std::unique_ptr<MacMeetingDetection> detection)
    : m_sources(std::move(sources)), m_detection(std::move(detection)) {}

MacMeetingDetectionAdapter::~MacMeetingDetectionAdapter() = default;

std::unique_ptr<MacMeetingDetectionAdapter>
MacMeetingDetectionAdapter::makeForDesktop(MacRecordingSessionProtocol *recording,
                                           MacDictationSessionProtocol *dictation) {
    // A null argument also casts to null, so a missing session and one of another kind both end in
    // the null return, before any source is created.
    auto *recordingAdapter = dynamic_cast<MacRecordingSessionAdapter *>(recording);
    auto *dictationAdapter = dynamic_cast<MacDictationSessionAdapter *>(dictation);
    if (!recordingAdapter || !dictationAdapter) {
        return nullptr;
    }
    Sources sources;
    sources.microphoneUse = std::make_unique<PulseMicrophoneUseSource>(&LinuxAppAliases::bundleIdentifier);
    sources.applications = std::make_unique<LinuxRunningApplications>();
    sources.promptHost = std::make_unique<MacMeetingPromptSlot>(dictationAdapter->session());

    MacMeetingDetection::Dependencies deps;
    deps.recording = &recordingAdapter->session();
    deps.promptHost = sources.promptHost.get();
    deps.defaults = &JsonFileDefaults::standard();
    deps.microphoneUse = sources.microphoneUse.get();
    deps.applications = sources.applications.get();
    deps.clock = &SystemClock::shared();
    deps.sleeper = &SystemSleeper::shared();
    deps.analytics = &AnalyticsManager::shared();
    // Qt reports the pid as 64-bit; Linux pids do not exceed 4194304, so the narrowing loses
    // nothing.
    deps.ownPid = qint32(QCoreApplication::applicationPid());
    auto detection = std::make_unique<MacMeetingDetection>(deps);
    // Moving the sources moves only their unique_ptrs. The objects stay at the same addresses, so
    // the pointers already in the detection remain valid.
    return std::make_unique<MacMeetingDetectionAdapter>(std::move(sources), std::move(detection));
}

void MacMeetingDetectionAdapter::setStartRecording(std::function<void()> startRecording) {
    m_detection->startRecording = std::move(startRecording);
}

bool MacMeetingDetectionAdapter::isAvailable() const {
    return m_detection->available();
}

void MacMeetingDetectionAdapter::setAvailable(bool available) {
    m_detection->setAvailable(available);
}

void MacMeetingDetectionAdapter::updateMonitoring() {
    m_detection->updateMonitoring();
}

// The detection's own flag decides whether there is a meeting, not the text: a live meeting with
// an empty name still gives a value.
std::optional<QString> MacMeetingDetectionAdapter::liveMeetingName() const {
    if (!m_detection->hasLiveMeeting()) {
        return std::nullopt;
    }
    return m_detection->liveMeetingName();
}

void MacMeetingDetectionAdapter::recordLiveMeeting() {
    m_detection->recordLiveMeeting();
}

// The connection ends with `context` or with the detection, whichever goes first; the returned
// handle lets the caller end it sooner.
QMetaObject::Connection MacMeetingDetectionAdapter::observeChanges(const QObject *context,
                                                                   std::function<void()> onChange) {
    return QObject::connect(m_detection.get(), &MacMeetingDetection::changed, context, std::move(onChange));
}
