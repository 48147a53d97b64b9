/*
 * Ties one recording's sink to its surroundings: the constructor builds the writer and the sink,
 * the readings come from fresh sink snapshots, and finishFile() hands completion to a worker
 * thread. That worker shares ownership of the sink, while the sleep handler holds it only weakly.
 * Once the worker has started, the destructor blocks until the file is complete.
 */
#include "SinkEngine.h"

#include "capture/MeetingAudioSink.h"
#include "capture/SleepWatcher.h"
#include "platform/audio/AudioCaptureStream.h"
#include "platform/audio/AudioFileWriter.h"
#include "services/L10n.h"

#include <cmath>

SinkEngine::SinkEngine(const QString &path, CaptureDependencies dependencies, float inputGain,
                       QObject *parent)
    : QObject(parent), m_dependencies(std::move(dependencies)) {
    m_sink = std::make_shared<MeetingAudioSink>(m_dependencies.makeWriter(path),
                                                CaptureFailureMessages::localized(), m_dependencies.hostClock,
                                                inputGain);
}

SinkEngine::~SinkEngine() {
    if (m_fileFinisher.joinable()) {
        m_fileFinisher.join();
    }
}

void SinkEngine::finishFile() {
    m_sink->closeCapture();
    // A joinable thread means completion has already begun; assigning over it would terminate the
    // program.
    if (m_fileFinisher.joinable()) {
        return;
    }
    // The thread gets its own copies of the sink and the completion and never touches this object.
    m_fileFinisher = std::thread([sink = m_sink, done = m_fileCompleted] {
        sink->completeFile();
        done.complete();
    });
}

double SinkEngine::currentTime() {
    return m_sink->snapshot().duration;
}

bool SinkEngine::isRecording() {
    return m_sink->snapshot().recording;
}

std::optional<QString> SinkEngine::failure() {
    const auto failure = m_sink->snapshot().failure;
    return failure ? std::optional<QString>(QString::fromStdString(*failure)) : std::nullopt;
}

float SinkEngine::averagePower(int) {
    // A peak of 1.0 gives 0 dB and 0.1 gives -20 dB; the floor holds silence at -100 dB, where
    // log10 of zero would be minus infinity.
    const float peak = m_sink->snapshot().peak;
    return 20.0f * std::log10(std::max(peak, 0.00001f));
}

void SinkEngine::armSleepFailure() {
    if (!m_dependencies.sleep) {
        return;
    }
    const std::string sleepText =
        text("mac.recording.error.sleep",
             "Recording stopped because this computer went to sleep. The captured audio "
             "is available to save.")
            .toStdString();
    std::weak_ptr<MeetingAudioSink> sink = m_sink;
    // Arming twice must not leave two connections.
    disconnect(m_sleepConnection);
    m_sleepConnection = connect(m_dependencies.sleep, &SleepWatcher::willSleep, this, [sink, sleepText] {
        if (auto alive = sink.lock()) {
            alive->failLater(sleepText);
        }
    });
}

void SinkEngine::disarmSleepFailure() {
    disconnect(m_sleepConnection);
}

QCoro::Task<void> SinkEngine::stopDetached(std::shared_ptr<AudioCaptureStream> stream) {
    co_await stream->stop();
}

QString SinkEngine::text(const char *key, const char *english) {
    return L10n::text(QString::fromUtf8(key), QString::fromUtf8(english));
}
