/*
 * Mixes captured chunks to mono and writes them to the file on the capture thread, while the main
 * thread starts, pauses, meters and stops. Both sides meet in Shared, whose mutex guards the
 * writer, the flags, the frame count and the peak. Pausing only drops chunks; the stream runs on
 * until stop(), which is final and also finishes the file.
 */
#include "AudioRecorder.h"

#include "capture/CaptureDependencies.h"
#include "capture/CaptureStartError.h"
#include "capture/MicrophoneCatalog.h"
#include "platform/audio/AudioCaptureStream.h"
#include "platform/audio/AudioDevices.h"
#include "platform/media/MediaModule.h"

#include <QPointer>
#include <cmath>

namespace {

// record() drops the returned task, so the arguments are taken by value: the coroutine's own
// copies keep the stream alive until the start is done, even if the recorder is gone by then.
QCoro::Task<void> startStream(std::shared_ptr<AudioCaptureStream> stream, AudioCaptureStream::Request request,
                              std::function<void()> reportError) {
    bool failed = false;
    try {
        QCoro::Task<void> starting = stream->start(std::move(request));
        co_await std::move(starting);
    } catch (const std::exception &) {
        failed = true;
    }
    if (failed) {
        reportError();
    }
}

QCoro::Task<void> stopStream(std::shared_ptr<AudioCaptureStream> stream) {
    QCoro::Task<void> stopping = stream->stop();
    co_await std::move(stopping);
}

} // namespace

AudioRecorder::AudioRecorder(std::shared_ptr<AudioCaptureStream> stream,
                             std::unique_ptr<AudioFileWriter> writer, std::string microphoneId,
                             QObject *parent)
    : QObject(parent), m_stream(std::move(stream)), m_shared(std::make_shared<Shared>()),
      m_microphoneId(std::move(microphoneId)) {
    m_shared->writer = std::move(writer);
    // The chunk callback holds Shared rather than the recorder, so a chunk arriving during or
    // after destruction still finds valid state.
    std::shared_ptr<Shared> shared = m_shared;
    QPointer<AudioRecorder> self(this);
    // Called from the capture thread, so it only queues. The QPointer is checked on the
    // application's thread, where the recorder is also destroyed, so it can't vanish between check
    // and call.
    std::function<void()> reportError = [self] {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self] {
                if (self && self->onEncodeError) {
                    self->onEncodeError();
                }
            },
            Qt::QueuedConnection);
    };
    m_stream->setCallbacks({
        [shared, reportError](const CaptureChunk &chunk) { append(shared, chunk, reportError); },
        [reportError](const std::string &) { reportError(); },
        {},
    });
}

AudioRecorder::~AudioRecorder() {
    stop();
}

std::unique_ptr<AudioRecorder> AudioRecorder::open(const QString &path) {
    CaptureDependencies system = CaptureDependencies::system();
    // Looked up before the writer is opened, so a missing microphone leaves no file behind.
    const std::optional<AudioInputDevice> device =
        MicrophoneCatalog::preferredDevice(*system.devices, *system.defaults);
    if (!device) {
        throw CaptureStartError::voiceNoteNoMicrophone();
    }
    std::unique_ptr<AudioFileWriter> writer = MediaModule::openAacWriter(path, sampleRate, bitRate);
    return std::make_unique<AudioRecorder>(system.makeStream(), std::move(writer), device->id.toStdString());
}

void AudioRecorder::append(const std::shared_ptr<Shared> &shared, const CaptureChunk &chunk,
                           const std::function<void()> &reportError) {
    if (!chunk.valid || !chunk.samples || chunk.frames <= 0) {
        return;
    }
    const int channels = std::max(chunk.format.channels, 1);
    std::vector<float> mono(static_cast<size_t>(chunk.frames));
    float peak = 0;
    // Averages the interleaved channels: a stereo frame of 0.5 and -0.1 becomes 0.2. The peak is
    // that of the mix, so 0.5 and -0.5 cancel to 0. Done before locking, to keep the main thread's
    // waits short.
    for (int frame = 0; frame < chunk.frames; ++frame) {
        float sum = 0;
        for (int channel = 0; channel < channels; ++channel) {
            sum += chunk.samples[frame * channels + channel];
        }
        mono[static_cast<size_t>(frame)] = sum / static_cast<float>(channels);
        peak = std::max(peak, std::abs(mono[static_cast<size_t>(frame)]));
    }
    std::lock_guard lock(shared->mutex);
    // A dropped chunk adds no frames, which makes currentTime() stand still during a pause.
    if (!shared->writing || shared->broken) {
        return;
    }
    try {
        shared->writer->write(mono.data(), chunk.frames);
    } catch (const std::exception &) {
        // Never cleared, so record() returns false from now on. The report is queued, so its
        // handler doesn't run under this lock.
        shared->broken = true;
        shared->writing = false;
        reportError();
        return;
    }
    shared->frames += chunk.frames;
    shared->peak = std::max(shared->peak, peak);
}

double AudioRecorder::currentTime() {
    std::lock_guard lock(m_shared->mutex);
    // Counts written audio, not elapsed time: 66150 frames are 1.5 s.
    return static_cast<double>(m_shared->frames) / sampleRate;
}

bool AudioRecorder::isRecording() {
    std::lock_guard lock(m_shared->mutex);
    return m_shared->writing;
}

// Starts the first time and resumes after a pause. True means that chunks will be accepted, not
// that the stream has started; a failed start arrives through onEncodeError.
bool AudioRecorder::record() {
    if (m_stopped) {
        return false;
    }
    {
        std::lock_guard lock(m_shared->mutex);
        if (m_shared->broken) {
            return false;
        }
        // Set before the stream starts, so its first chunk is kept.
        m_shared->writing = true;
    }
    if (!m_started) {
        m_started = true;
        AudioCaptureStream::Request request;
        request.systemAudio = false;
        request.microphoneId = m_microphoneId;
        request.failWhenMicrophoneGoes = false;
        request.sampleRate = sampleRate;
        QPointer<AudioRecorder> self(this);
        startStream(m_stream, request, [self] {
            if (self && self->onEncodeError) {
                self->onEncodeError();
            }
        });
    }
    return true;
}

void AudioRecorder::pause() {
    std::lock_guard lock(m_shared->mutex);
    m_shared->writing = false;
}

void AudioRecorder::stop() {
    if (m_stopped) {
        return;
    }
    // Set first, so the destructor's call does nothing after an explicit stop.
    m_stopped = true;
    if (m_started) {
        stopStream(m_stream);
    }
    // Clearing the flag and finishing under one lock keeps a late chunk from reaching a finished
    // writer.
    std::lock_guard lock(m_shared->mutex);
    m_shared->writing = false;
    try {
        m_shared->writer->finish();
    } catch (const std::exception &) {
        m_shared->broken = true;
    }
}

void AudioRecorder::updateMeters() {
    std::lock_guard lock(m_shared->mutex);
    // Takes the loudest sample since the previous call and starts a new interval.
    m_meter = m_shared->peak;
    m_shared->peak = 0;
}

float AudioRecorder::averagePower(int) {
    // The peak in decibels, the same for every channel: 1.0 gives 0, 0.1 gives -20, and the lower
    // bound keeps silence at -100 instead of minus infinity.
    return 20.0f * std::log10(std::max(m_meter, 0.00001f));
}
