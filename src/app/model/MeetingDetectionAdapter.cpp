/*
 * Builds and owns meeting detection for the desktop and exposes it to the app model. The factory
 * accepts only the desktop's two session adapters, reaches through them to the real sessions, and
 * assembles the detection from owned sources plus shared services. Afterwards calls go straight to
 * the detection, and its changed signal is the way back to observers.
 */
#include "MeetingDetectionAdapter.h"

#include "app/model/DictationSessionAdapter.h"
#include "app/model/MeetingPromptSlot.h"
#include "app/model/RecordingSessionAdapter.h"
#include "meetings/LinuxAppAliases.h"
#include "meetings/LinuxRunningApplications.h"
#include "meetings/MeetingDetection.h"
#include "platform/async/Clock.h"
#include "platform/async/Sleeper.h"
#include "platform/audio/PulseMicrophoneUseSource.h"
#include "platform/defaults/JsonFileDefaults.h"
#include "services/AnalyticsManager.h"

#include <QCoreApplication>

// m_detection is declared after m_sources and is therefore destroyed first, while the objects it
// points to still exist. Keep that order.
MeetingDetectionAdapter::MeetingDetectionAdapter(Sources sources, std::unique_ptr<MeetingDetection> detection)
    : m_sources(std::move(sources)), m_detection(std::move(detection)) {}

// Out of line because the header knows the owned types only by forward declaration; deleting them
// needs the full definitions included above.
MeetingDetectionAdapter::~MeetingDetectionAdapter() = default;

std::unique_ptr<MeetingDetectionAdapter>
MeetingDetectionAdapter::makeForDesktop(RecordingSessionProtocol *recording,
                                        DictationSessionProtocol *dictation) {
    auto *recordingAdapter = dynamic_cast<RecordingSessionAdapter *>(recording);
    auto *dictationAdapter = dynamic_cast<DictationSessionAdapter *>(dictation);
    // Both sessions are required: recording goes into the detection, dictation into the prompt
    // slot. With either one missing there is no adapter at all, so callers must handle null.
    if (!recordingAdapter || !dictationAdapter) {
        return nullptr;
    }
    Sources sources;
    sources.microphoneUse = std::make_unique<PulseMicrophoneUseSource>(&LinuxAppAliases::bundleIdentifier);
    sources.applications = std::make_unique<LinuxRunningApplications>();
    // The slot keeps a reference to the dictation session, and the detection gets a pointer to the
    // recording session below. Neither is owned here, so both sessions must outlive the adapter.
    sources.promptHost = std::make_unique<MeetingPromptSlot>(dictationAdapter->session());

    MeetingDetection::Dependencies deps;
    deps.recording = &recordingAdapter->session();
    // These get() pointers have to be taken before `sources` is moved away at the end; after the
    // move its unique_ptrs are null.
    deps.promptHost = sources.promptHost.get();
    deps.defaults = &JsonFileDefaults::standard();
    deps.microphoneUse = sources.microphoneUse.get();
    deps.applications = sources.applications.get();
    deps.clock = &SystemClock::shared();
    deps.sleeper = &SystemSleeper::shared();
    deps.analytics = &AnalyticsManager::shared();
    deps.ownPid = qint32(QCoreApplication::applicationPid());
    auto detection = std::make_unique<MeetingDetection>(deps);
    return std::make_unique<MeetingDetectionAdapter>(std::move(sources), std::move(detection));
}

// Replaces any earlier callback. makeForDesktop does not set one, so the caller has to.
void MeetingDetectionAdapter::setStartRecording(std::function<void()> startRecording) {
    m_detection->startRecording = std::move(startRecording);
}

bool MeetingDetectionAdapter::isAvailable() const {
    return m_detection->available();
}

void MeetingDetectionAdapter::setAvailable(bool available) {
    m_detection->setAvailable(available);
}

void MeetingDetectionAdapter::updateMonitoring() {
    m_detection->updateMonitoring();
}

std::optional<QString> MeetingDetectionAdapter::liveMeetingName() const {
    // Asked first so that "no meeting" comes back as an empty optional rather than as an empty
    // name.
    if (!m_detection->hasLiveMeeting()) {
        return std::nullopt;
    }
    return m_detection->liveMeetingName();
}

void MeetingDetectionAdapter::recordLiveMeeting() {
    m_detection->recordLiveMeeting();
}

// `context` must not be null, or Qt refuses the connection. Its destruction disconnects the
// callback, which may therefore safely capture it.
QMetaObject::Connection MeetingDetectionAdapter::observeChanges(const QObject *context,
                                                                std::function<void()> onChange) {
    return QObject::connect(m_detection.get(), &MeetingDetection::changed, context, std::move(onChange));
}
