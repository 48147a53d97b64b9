/*
 * Feeds a capture stream of system audio and microphone into the sink, and replaces the stream
 * when its microphone goes or it stops by itself. start() picks a device and calls startStream().
 * Later trouble arrives through inputLost() or, posted from the capture thread, through
 * streamStopped(), and both lead to recover(). Stream ids let late reports about a replaced stream
 * be ignored, and m_isStopped is read again after waits because stop() can run in between.
 */
#include "MeetingRecorder.h"

#include "capture/CaptureStartError.h"
#include "capture/MeetingAudioSink.h"
#include "capture/MicrophoneCatalog.h"
#include "capture/SleepWatcher.h"
#include "platform/async/Clock.h"
#include "platform/async/LifetimeGuard.h"
#include "platform/audio/AudioCaptureStream.h"
#include "platform/audio/AudioDevices.h"
#include "platform/audio/AudioFileWriter.h"
#include "services/L10n.h"

#include <QMetaObject>
#include <QTimer>

MeetingRecorder::MeetingRecorder(const QString &path, CaptureDependencies dependencies, QObject *parent)
    : SinkEngine(path, std::move(dependencies), 0.5f, parent) {
    connect(m_dependencies.devices, &AudioDevices::inputLost, this, &MeetingRecorder::inputLost);
}

MeetingRecorder::~MeetingRecorder() {
    // The capture thread must not post to this object once it is gone.
    m_sink->setOnStreamStopped({});
}

QCoro::Task<void> MeetingRecorder::start() {
    // Tested before the microphone, so when both are missing the output error is the one thrown.
    if (!m_dependencies.devices->hasOutput()) {
        throw CaptureStartError::meetingNoOutput();
    }
    const std::optional<AudioInputDevice> microphone =
        MicrophoneCatalog::preferredDevice(*m_dependencies.devices, *m_dependencies.defaults);
    if (!microphone) {
        throw CaptureStartError::meetingNoMicrophone();
    }
    MeetingRecorder *self = this;
    // Installed before startStream(), so a stop reported during the start already reaches this
    // object.
    m_sink->setOnStreamStopped([self](uint64_t streamId, const std::string &) {
        // Capture thread, sink lock held: only post. The destructor clears this
        // handler under the same lock, so `self` is alive here.
        QMetaObject::invokeMethod(
            self, [self, streamId] { self->streamStopped(streamId); }, Qt::QueuedConnection);
    });
    co_await startStream(*microphone);
    // stop() may have run during the wait and disarmed the sleep watch; arming it now would leave
    // it on after the end.
    if (!m_isStopped) {
        armSleepFailure();
    }
}

// Puts the new stream in m_stream before awaiting its start, so stop() can find and end it while
// it is still starting. After the wait the stream is kept only if it is still the current one;
// otherwise it is stopped here and the microphone fields stay as they were.
QCoro::Task<void> MeetingRecorder::startStream(AudioInputDevice device) {
    LifetimeGuard alive(this);
    std::shared_ptr<AudioCaptureStream> stream = m_dependencies.makeStream();
    const quint64 id = m_nextStreamId++;
    // The callbacks hold the sink and not this object, because the stream can outlive the recorder
    // once stop() has handed it to stopDetached().
    std::shared_ptr<MeetingAudioSink> sink = m_sink;
    const std::string outputLost =
        text("mac.recording.error.outputLost",
             "System audio can’t be recorded any more because no audio output is left. Save the audio "
             "captured so far.")
            .toStdString();
    stream->setCallbacks({
        [sink](const CaptureChunk &chunk) { sink->append(chunk); },
        [sink, id](const std::string &reason) { sink->streamDidStop(id, reason); },
        [sink, outputLost] { sink->failLater(outputLost); },
    });
    m_stream = RunningStream{id, stream};
    AudioCaptureStream::Request request;
    request.systemAudio = true;
    request.microphoneId = device.id.toStdString();
    request.failWhenMicrophoneGoes = true;
    request.sampleRate = MeetingAudioSink::sampleRate;
    co_await stream->start(request);
    // `alive` comes first: if the object is gone, the members after it must not be read. stop()
    // during the wait empties m_stream, which also ends the coroutine here.
    if (!alive || m_isStopped || !m_stream || m_stream->id != id) {
        co_await stream->stop();
        co_return;
    }
    m_microphone = device;
    m_microphoneName = device.name;
}

void MeetingRecorder::inputLost(const QString &id) {
    if (!m_microphone || m_microphone->id != id || m_isStopped) {
        return;
    }
    // recover() takes both by value: startStream() overwrites m_microphone with the replacement
    // while the lost name is still needed for the notice.
    recover(m_microphone->name, m_microphone->id);
}

void MeetingRecorder::streamStopped(quint64 streamId) {
    if (m_isStopped || !m_stream || m_stream->id != streamId) {
        return;
    }
    // The stream's end may be noticed before the device list shows the loss, so the decision
    // waits. If inputLost() starts a recovery within the delay, the id no longer matches and the
    // timer does nothing.
    QTimer::singleShot(m_dependencies.deviceSettleDelay, this,
                       [this, streamId] { decideRecovery(streamId); });
}

void MeetingRecorder::decideRecovery(quint64 streamId) {
    if (m_isStopped || !m_stream || m_stream->id != streamId) {
        return;
    }
    // Both stay absent when the microphone is still connected. recover() then speaks of an
    // interruption and may choose the same device again.
    std::optional<QString> lostName;
    std::optional<QString> lostId;
    if (m_microphone && !m_dependencies.devices->isConnected(m_microphone->id)) {
        lostName = m_microphone->name;
        lostId = m_microphone->id;
    }
    recover(lostName, lostId);
}

// Closes the segment, stops the old stream, chooses a device, starts a new stream and reopens the
// segment. One loss can be reported both by the device signal and by the stream; m_isSwitching
// turns the second report away while the first is being handled.
QCoro::Task<void> MeetingRecorder::recover(std::optional<QString> lostName, std::optional<QString> lostId) {
    LifetimeGuard alive(this);
    if (m_isStopped || m_isSwitching || !m_stream || !m_sink->isAccepting()) {
        co_return;
    }
    const QDateTime now = m_dependencies.clock->now();
    // Attempts 120 s old or older drop out before this one is counted. After attempts at 0, 30 and
    // 60 s, one at 100 s is the fourth and gives up; one at 125 s finds only 30 and 60 left,
    // counts as the third and goes ahead.
    m_recoveries.removeIf([&](const QDateTime &when) { return when.secsTo(now) >= restartWindowSeconds; });
    m_recoveries.append(now);
    if (m_recoveries.size() > maximumRestarts) {
        m_sink->failLater(
            text("mac.recording.error.inputKeptChanging",
                 "Recording stopped because the audio input kept changing. Save the audio captured "
                 "so far.")
                .toStdString());
        co_return;
    }
    m_isSwitching = true;
    m_sink->closeSegment();

    // m_stream is emptied before the wait, so reports about the old id find no match and stop()
    // does not stop the same stream a second time.
    std::shared_ptr<AudioCaptureStream> old = std::exchange(m_stream, std::nullopt)->stream;
    co_await old->stop();
    old.reset();
    if (!alive) {
        co_return;
    }
    if (m_isStopped) {
        m_isSwitching = false;
        co_return;
    }

    // An absent lostId excludes nothing, so after a bare interruption the previous microphone is a
    // candidate again.
    const std::optional<AudioInputDevice> replacement =
        MicrophoneCatalog::preferredDevice(*m_dependencies.devices, *m_dependencies.defaults, lostId);
    if (!replacement) {
        const QString message =
            lostName
                ? L10n::formatText(
                      text("mac.recording.error.disconnectedNoMicrophone",
                           "%@ disconnected. Connect a microphone, then save the audio captured so far."),
                      {*lostName})
                : text("mac.recording.error.interruptedNoMicrophone",
                       "Audio capture was interrupted. Connect a microphone, then save the audio captured so "
                       "far.");
        m_sink->failLater(message.toStdString());
        m_isSwitching = false;
        co_return;
    }

    bool started = true;
    try {
        co_await startStream(*replacement);
    } catch (const std::exception &) {
        // The exception's own text is dropped; the message below is built from the device names.
        started = false;
    }
    if (!alive) {
        co_return;
    }
    if (!started) {
        const QString message =
            lostName
                ? L10n::formatText(text("mac.recording.error.disconnectedSwitchFailed",
                                                "%1$@ disconnected, and recording couldn’t continue with "
                                                "%2$@. Save the audio captured so far."),
                                           {*lostName, replacement->name})
                : L10n::formatText(text("mac.recording.error.interruptedSwitchFailed",
                                                "Audio capture was interrupted, and recording couldn’t "
                                                "continue with %@. Save the audio captured so far."),
                                           {replacement->name});
        m_sink->failLater(message.toStdString());
        m_isSwitching = false;
        co_return;
    }
    if (!m_isStopped) {
        // A pause by the user outlasts the switch: the new stream runs, but no segment opens until
        // record().
        if (!m_isPausedByUser) {
            m_sink->beginSegment();
        }
        const QString message =
            lostName ? L10n::formatText(text("mac.recording.notice.switched",
                                                     "%1$@ disconnected. Now recording from %2$@."),
                                                {*lostName, replacement->name})
                     : L10n::formatText(text("mac.recording.notice.interruptedSwitched",
                                                     "Audio capture was interrupted. Now recording from %@."),
                                                {replacement->name});
        m_notice = RecordingNotice::make(message);
    }
    m_isSwitching = false;
}

// The pause flag is cleared first, so a recovery that is under way or comes later opens the
// segment itself.
bool MeetingRecorder::record() {
    m_isPausedByUser = false;
    return m_sink->beginSegment();
}

void MeetingRecorder::pause() {
    m_isPausedByUser = true;
    // Only the segment closes. The stream keeps running, so record() can go on without a new start
    // and a device lost during the pause is still replaced.
    m_sink->closeSegment();
}

void MeetingRecorder::stop() {
    // Raised before anything else, so a coroutine waiting in startStream() or recover() gives up
    // when it resumes. The file is finished without waiting for the stream, whose stop runs
    // detached.
    m_isStopped = true;
    finishFile();
    disarmSleepFailure();
    if (m_stream) {
        stopDetached(std::exchange(m_stream, std::nullopt)->stream);
    }
}
