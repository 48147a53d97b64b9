/*
 * Runs a microphone capture from the choice of input to the finished file. An input must be
 * attached, normally by configure(), before record() can start the stream; without one it returns
 * false. Audio and stops go from the stream straight to the sink, while this object handles the
 * choice of microphone, its loss and the sleep failure. After stop(), a first record() no longer
 * starts anything.
 */
#include "VoiceNoteRecorder.h"

#include "capture/CaptureStartError.h"
#include "capture/MeetingAudioSink.h"
#include "capture/MicrophoneCatalog.h"
#include "capture/SleepWatcher.h"
#include "platform/async/LifetimeGuard.h"
#include "platform/audio/AudioCaptureStream.h"
#include "platform/audio/AudioDevices.h"
#include "platform/audio/AudioFileWriter.h"
#include "services/L10n.h"

VoiceNoteRecorder::VoiceNoteRecorder(const QString &path, CaptureDependencies dependencies, QObject *parent)
    : SinkEngine(path, std::move(dependencies), 1.0f, parent) {
    m_stream = m_dependencies.makeStream();
    std::shared_ptr<MeetingAudioSink> sink = m_sink;
    // The microphone alone: its audio reaches the file as it comes.
    sink->setSingleSource(CaptureSourceKind::microphone);
    // The callbacks own a share of the sink and do not refer to the engine, so a late chunk or
    // stop still finds a living target.
    m_stream->setCallbacks({
        [sink](const CaptureChunk &chunk) { sink->append(chunk); },
        [sink](const std::string &reason) { sink->streamDidStop(0, reason); },
        {},
    });
    // Only the loss of the attached input matters; other devices may come and go.
    connect(m_dependencies.devices, &AudioDevices::inputLost, this, [this](const QString &id) {
        if (m_input && m_input->id == id) {
            deviceDisconnected(m_input->id, m_input->name);
        }
    });
}

VoiceNoteRecorder::~VoiceNoteRecorder() = default;

void VoiceNoteRecorder::configure() {
    const std::optional<AudioInputDevice> device =
        MicrophoneCatalog::preferredDevice(*m_dependencies.devices, *m_dependencies.defaults);
    if (!device) {
        throw CaptureStartError::voiceNoteNoMicrophone();
    }
    attach(*device);
}

void VoiceNoteRecorder::attach(const AudioInputDevice &device) {
    m_input = device;
    m_microphoneName = device.name;
}

bool VoiceNoteRecorder::record() {
    // Only the first call connects the stream. A record() after pause() skips this and just opens
    // a new segment. The start is not awaited, so the segment may open while the stream is still
    // connecting.
    if (!m_running && !m_stopped && m_input) {
        m_running = true;
        startCapture(m_stream, m_input->id.toStdString());
        armSleepFailure();
    }
    return m_running && m_sink->beginSegment();
}

// Connects the capture; a failure ends the recording with the interrupted
// text, as a capture that stops by itself does.
QCoro::Task<void> VoiceNoteRecorder::startCapture(std::shared_ptr<AudioCaptureStream> stream,
                                                  std::string microphoneId) {
    AudioCaptureStream::Request request;
    request.systemAudio = false;
    request.microphoneId = std::move(microphoneId);
    // Losing the microphone must not end the stream, because switchTo() moves that same stream to
    // another input.
    request.failWhenMicrophoneGoes = false;
    request.sampleRate = MeetingAudioSink::sampleRate;
    // Held locally because the engine may be gone when the start fails; nothing after the wait
    // uses a member.
    std::shared_ptr<MeetingAudioSink> sink = m_sink;
    try {
        co_await stream->start(request);
    } catch (const std::exception &error) {
        sink->streamDidStop(0, error.what());
    }
}

void VoiceNoteRecorder::pause() {
    m_sink->closeSegment();
}

void VoiceNoteRecorder::deviceDisconnected(const QString &id, const QString &name) {
    // A sink that takes no more audio needs neither a new microphone nor a failure text.
    if (!m_sink->isAccepting()) {
        return;
    }
    const std::optional<AudioInputDevice> replacement =
        MicrophoneCatalog::preferredDevice(*m_dependencies.devices, *m_dependencies.defaults, id);
    if (!replacement) {
        m_sink->failLater(
            L10n::formatText(text("mac.recording.error.disconnectedNoMicrophone",
                                          "%@ disconnected. Connect a microphone, then save the "
                                          "audio captured so far."),
                                     {name})
                .toStdString());
        return;
    }
    m_input.reset();
    switchTo(*replacement, name);
}

QCoro::Task<void> VoiceNoteRecorder::switchTo(AudioInputDevice replacement, QString lostName) {
    LifetimeGuard alive(this);
    bool moved = true;
    // Before the first record() there is no running stream to move, so attaching the replacement
    // is enough.
    if (m_running) {
        std::shared_ptr<AudioCaptureStream> stream = m_stream;
        try {
            co_await stream->moveMicrophone(replacement.id.toStdString());
        } catch (const std::exception &) {
            moved = false;
        }
        if (!alive) {
            co_return;
        }
    }
    if (!moved) {
        m_sink->failLater(
            L10n::formatText(text("mac.recording.error.disconnectedSwitchFailed",
                                          "%1$@ disconnected, and recording couldn’t continue with "
                                          "%2$@. Save the audio captured so far."),
                                     {lostName, replacement.name})
                .toStdString());
        co_return;
    }
    // Changed only after the move succeeded, so microphoneName() does not name an input the stream
    // failed to reach.
    attach(replacement);
    m_notice = RecordingNotice::make(
        L10n::formatText(text("mac.recording.notice.switched", "%1$@ disconnected. Now recording from %2$@."),
                         {lostName, replacement.name}));
}

void VoiceNoteRecorder::stop() {
    m_stopped = true;
    // The sink is closed before the stream is asked to stop, so completing the file does not wait
    // for the stream.
    finishFile();
    disarmSleepFailure();
    if (m_running) {
        stopDetached(m_stream);
    }
}
