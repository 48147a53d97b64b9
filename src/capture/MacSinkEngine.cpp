/*
 * Keeps the recording's sink and answers status queries from its snapshots. Closing the capture
 * happens on the calling thread, completing the file on a worker that then signals the shared
 * completion.
 */
#include "MacSinkEngine.h"

#include "app/services/L10n.h"
#include "capture/MacMeetingAudioSink.h"
#include "capture/MacSleepWatcher.h"
#include "platform/audio/AudioCaptureStream.h"
#include "platform/audio/AudioFileWriter.h"

#include <cmath>

MacSinkEngine::MacSinkEngine(const QString &path, MacCaptureDependencies dependencies, float inputGain,
                             QObject *parent)
    : QObject(parent), m_dependencies(std::move(dependencies)) {
    m_sink = std::make_shared<MacMeetingAudioSink>(m_dependencies.makeWriter(path),
                                                   MacCaptureFailureMessages::localized(),
                                                   m_dependencies.hostClock, inputGain);
}

MacSinkEngine::~MacSinkEngine() {
    // Destroying a std::thread that is still joinable ends the process, so this blocks until the
    // file is completed.
    if (m_fileFinisher.joinable()) {
        m_fileFinisher.join();
    }
}

void MacSinkEngine::finishFile() {
    m_sink->closeCapture();
    // The thread stays joinable until the destructor joins it, even once its work is done, so a
    // repeated call never starts a second completion.
    if (m_fileFinisher.joinable()) {
        return;
    }
    // The worker holds its own sink reference and completion copy and uses nothing of the engine
    // itself.
    m_fileFinisher = std::thread([sink = m_sink, done = m_fileCompleted] {
        sink->completeFile();
        done.complete();
    });
}

double MacSinkEngine::currentTime() {
    return m_sink->snapshot().duration;
}

bool MacSinkEngine::isRecording() {
    return m_sink->snapshot().recording;
}

std::optional<QString> MacSinkEngine::failure() {
    const auto failure = m_sink->snapshot().failure;
    return failure ? std::optional<QString>(QString::fromStdString(*failure)) : std::nullopt;
}

float MacSinkEngine::averagePower(int) {
    const float peak = m_sink->snapshot().peak;
    // The floor keeps silence at -100 dB instead of minus infinity; a peak of 0.5 reads about -6
    // dB.
    return 20.0f * std::log10(std::max(peak, 0.00001f));
}

void MacSinkEngine::armSleepFailure() {
    if (!m_dependencies.sleep) {
        return;
    }
    const std::string sleepText =
        text("mac.recording.error.sleep",
             "Recording stopped because this computer went to sleep. The captured audio "
             "is available to save.")
            .toStdString();
    // Held weakly, so the connection does not prolong the sink's life.
    std::weak_ptr<MacMeetingAudioSink> sink = m_sink;
    // Arming again replaces the earlier connection, so one sleep signal is not handled twice.
    disconnect(m_sleepConnection);
    m_sleepConnection = connect(m_dependencies.sleep, &MacSleepWatcher::willSleep, this, [sink, sleepText] {
        if (auto alive = sink.lock()) {
            alive->failLater(sleepText);
        }
    });
}

void MacSinkEngine::disarmSleepFailure() {
    disconnect(m_sleepConnection);
}

// Taking the stream by value keeps it alive in the coroutine until stop() finishes, whatever
// happens to the engine.
QCoro::Task<void> MacSinkEngine::stopDetached(std::shared_ptr<AudioCaptureStream> stream) {
    co_await stream->stop();
}

QString MacSinkEngine::text(const char *key, const char *english) {
    return L10n::text(QString::fromUtf8(key), QString::fromUtf8(english));
}
