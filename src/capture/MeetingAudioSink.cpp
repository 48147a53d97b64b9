/*
 * Turns timed capture buffers into one continuous file. append() converts a buffer, has its
 * source's timeline place it, adds it to the mixer and flushes as far as the mix is final; the
 * mixer writes back through writeToFile(). Frames count across the whole file: m_segmentBase is
 * where the current segment begins, and the clock time since m_segmentStart is added to it.
 * Methods ending in Locked expect m_mutex to be held already. Ending takes two steps,
 * closeCapture() to fix the end and completeFile() to write up to it, and a failure closes the
 * segment but leaves the file to be completed.
 */
#include "MeetingAudioSink.h"

#include "platform/audio/AudioConversion.h"
#include "platform/audio/AudioFileWriter.h"
#include "platform/media/MediaModule.h"

#include <chrono>
#include <cmath>
#include <exception>

MeetingAudioSink::MeetingAudioSink(std::unique_ptr<AudioFileWriter> file, CaptureFailureMessages messages,
                                   Clock clock, float inputGain)
    : m_file(std::move(file)), m_clock(std::move(clock)), m_messages(std::move(messages)) {
    // The callback holds `this` and runs inside flush(), so writes happen with the sink's lock
    // held.
    m_mixer.emplace([this](const float *samples, int count) { writeToFile(samples, count); }, inputGain);
}

// Defined here because the header only forward-declares the writer and converter types, and their
// unique_ptr members need the complete types to be destroyed.
MeetingAudioSink::~MeetingAudioSink() = default;

double MeetingAudioSink::hostClockSeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

bool MeetingAudioSink::beginSegment() {
    std::lock_guard lock(m_mutex);
    if (m_closed || m_failure) {
        return false;
    }
    if (!m_segmentOpen) {
        m_segmentOpen = true;
        // append() drops buffers captured before this moment, and snapshot() measures microphone
        // silence from it until the first microphone buffer arrives.
        m_segmentOpenedAt = m_clock();
        m_segmentStart.reset();
        m_lastMicrophoneTime.reset();
        m_converters.clear();
        for (SourceTimeline &each : m_timelines) {
            each.reset();
        }
    }
    return true;
}

void MeetingAudioSink::closeSegment() {
    std::lock_guard lock(m_mutex);
    closeSegmentLocked();
}

void MeetingAudioSink::closeSegmentLocked() {
    if (!m_segmentOpen) {
        return;
    }
    // Must be read before m_segmentStart is cleared: without a start, currentFrameLocked() returns
    // just the segment base and the flush would stop short.
    const int64_t target = closingTargetLocked();
    m_segmentOpen = false;
    m_segmentStart.reset();
    flushClosedSegmentLocked(target);
}

// Normally the segment ends at the clock, so a gap after the last buffer becomes silence. With the
// clock at frame 96000 and the last audio ending at 72000, a healthy segment ends at 96000 and a
// failed one at 72000.
int64_t MeetingAudioSink::closingTargetLocked() const {
    int64_t target = currentFrameLocked();
    if (m_failure) {
        // After a failure nothing is padded beyond the last audio received.
        target = std::min(m_latestFrame, target);
    }
    return target;
}

void MeetingAudioSink::flushClosedSegmentLocked(int64_t target) {
    try {
        m_mixer->flush(target);
    } catch (const std::exception &error) {
        m_failure = CaptureFailureMessages::format(m_messages.writeFailed, error.what());
    }
    // The base follows what was really written, even when the flush threw, so the next segment
    // continues there without a hole. Audio placed past the target is dropped, and m_latestFrame
    // goes back with it so that it cannot push the next write target forward.
    m_segmentBase = m_mixer->writtenFrames();
    m_mixer->dropPending();
    m_latestFrame = m_segmentBase;
}

void MeetingAudioSink::finish() {
    closeCapture();
    completeFile();
}

void MeetingAudioSink::closeCapture() {
    std::lock_guard lock(m_mutex);
    if (m_closed) {
        return;
    }
    // Only the end is fixed here; writing the audio still pending is left
    // to completeFile(), so that stopping costs its caller next to nothing.
    if (m_segmentOpen) {
        m_closingTarget = closingTargetLocked();
        m_segmentOpen = false;
        m_segmentStart.reset();
        // Lets currentFrame() and snapshot() report the final length at once, before
        // completeFile() has written the pending audio.
        m_segmentBase = std::max(*m_closingTarget, m_mixer->writtenFrames());
    }
    m_closed = true;
    m_converters.clear();
}

void MeetingAudioSink::completeFile() {
    std::unique_ptr<AudioFileWriter> file;
    {
        std::lock_guard lock(m_mutex);
        if (!m_closed) {
            return;
        }
        if (m_closingTarget) {
            // Has to come before the file is moved out, because writeToFile() discards chunks once
            // m_file is null.
            flushClosedSegmentLocked(*m_closingTarget);
            m_closingTarget.reset();
        }
        // Taking the file under the lock makes a second call find null and return, and lets the
        // slow finish() below run without blocking other callers.
        file = std::move(m_file);
    }
    if (!file) {
        return;
    }
    try {
        file->finish();
    } catch (const std::exception &error) {
        // The fragmented file on disk still holds what was written.
        std::lock_guard lock(m_mutex);
        if (!m_failure) {
            m_failure = CaptureFailureMessages::format(m_messages.writeFailed, error.what());
        }
    }
}

void MeetingAudioSink::fail(const std::string &message) {
    std::lock_guard lock(m_mutex);
    failLocked(message);
}

void MeetingAudioSink::failLater(const std::string &message) {
    fail(message);
}

void MeetingAudioSink::failLocked(const std::string &message) {
    if (m_closed || m_failure) {
        return;
    }
    // Set before closing, so that closingTargetLocked() takes its failure branch and adds no
    // silence after the last audio.
    m_failure = message;
    closeSegmentLocked();
}

bool MeetingAudioSink::isAccepting() const {
    std::lock_guard lock(m_mutex);
    return !m_closed && !m_failure;
}

int64_t MeetingAudioSink::currentFrame() const {
    std::lock_guard lock(m_mutex);
    return currentFrameLocked();
}

int64_t MeetingAudioSink::currentFrameLocked() const {
    if (!m_segmentStart) {
        return m_segmentBase;
    }
    // A buffer's time can be slightly ahead of the clock; the floor of zero keeps the position
    // from falling below the base. With base 48000 and half a second elapsed the result is 72000.
    const double elapsed = std::max(m_clock() - *m_segmentStart, 0.0);
    return m_segmentBase + static_cast<int64_t>(elapsed * sampleRate);
}

MeetingAudioSink::Snapshot MeetingAudioSink::snapshot() {
    std::lock_guard lock(m_mutex);
    if (m_segmentOpen && !m_failure) {
        const double now = m_clock();
        const double last = m_lastMicrophoneTime.value_or(m_segmentOpenedAt);
        // Any accepted microphone buffer restarts the limit, however quiet its samples are; only
        // missing buffers count as silence.
        if (now - last > microphoneSilenceLimit && !m_closed) {
            m_failure = m_messages.microphoneSilent;
            closeSegmentLocked();
        }
    }
    Snapshot result;
    // Read after the check above, so a segment that has just failed already reports its closed
    // length.
    result.duration = static_cast<double>(currentFrameLocked()) / sampleRate;
    result.recording = m_segmentOpen && !m_closed && !m_failure;
    result.peak = m_mixer->peak();
    result.failure = m_failure;
    return result;
}

void MeetingAudioSink::append(const CaptureChunk &chunk) {
    std::lock_guard lock(m_mutex);
    if (chunk.kind != CaptureSourceKind::systemAudio && chunk.kind != CaptureSourceKind::microphone) {
        return;
    }
    if (m_closed || m_failure || !m_segmentOpen) {
        return;
    }
    if (!chunk.valid || !chunk.samples || chunk.frames <= 0) {
        return;
    }
    const double time = chunk.hostTime;
    // Audio captured before the segment opened (before a resume) is dropped.
    if (!std::isfinite(time) || time < m_segmentOpenedAt) {
        return;
    }
    // Positions come from comparing capture times with this clock, so a buffer five seconds or
    // more away from it in either direction ends the recording instead of being placed.
    if (std::fabs(time - m_clock()) >= clockTolerance) {
        failLocked(m_messages.clockChanged);
        return;
    }
    try {
        // Declared outside the branch because `samples` may point into it until the mixer has
        // added the audio.
        std::vector<float> converted;
        const float *samples = chunk.samples;
        int64_t count = chunk.frames;
        if (!(chunk.format == CaptureFormat{sampleRate, 1})) {
            converted = convertLocked(chunk);
            samples = converted.data();
            count = static_cast<int64_t>(converted.size());
        }
        if (!m_segmentStart) {
            m_segmentStart = time;
        }
        // The first buffer of a segment falls exactly on the base. With base 48000, one captured
        // 0.25 s later belongs at frame 60000.
        const double clockFrame = static_cast<double>(m_segmentBase) + (time - *m_segmentStart) * sampleRate;
        const SourceTimeline::Placed placed =
            timeline(chunk.kind).place(samples, count, clockFrame, m_segmentBase);
        if (placed.count > 0) {
            m_mixer->add(placed.samples, placed.count, placed.firstFrame);
            m_latestFrame = std::max(m_latestFrame, placed.firstFrame + placed.count);
        }
        if (chunk.kind == CaptureSourceKind::microphone) {
            // Uses the arrival time, not the capture time, to match the clock reading in
            // snapshot().
            m_lastMicrophoneTime = m_clock();
        }
        m_mixer->flush(writeTargetLocked());
    } catch (const std::exception &error) {
        // The first failure recorded wins, so when too much audio was late this message stays and
        // the general one below has no effect.
        if (lateFramesLocked() > lateFrameLimit) {
            failLocked(m_messages.lateAudio);
        }
        failLocked(CaptureFailureMessages::format(m_messages.processingFailed, error.what()));
        return;
    }
    // The limit is one second of samples. The mixer's share of the count is not reset between
    // segments, so late audio adds up over the whole recording.
    if (lateFramesLocked() > lateFrameLimit) {
        failLocked(m_messages.lateAudio);
    }
}

// Example: with the latest frame at 100000 and the clock at 96000, the lag alone allows 76000. If
// the two sources continue at 90000 and 100000, everything below 90000 is settled and the target
// rises to 90000. The clock caps the target, and it never drops below what is already written.
int64_t MeetingAudioSink::writeTargetLocked() const {
    const int64_t now = currentFrameLocked();
    int64_t target = std::min(m_latestFrame - writeLagFrames, now);
    // Each source places its buffers one after another, so below the lower
    // of their next frames the mix is final. Both must have delivered in this
    // segment: a source that has not may still start further back.
    if (m_singleSource) {
        const SourceTimeline &only = m_timelines[*m_singleSource == CaptureSourceKind::systemAudio ? 0 : 1];
        if (only.anchored()) {
            target = std::max(target, std::min(only.nextFrame(), now));
        }
    } else if (m_timelines[0].anchored() && m_timelines[1].anchored()) {
        const int64_t settled = std::min(m_timelines[0].nextFrame(), m_timelines[1].nextFrame());
        target = std::max(target, std::min(settled, now));
    }
    return std::max(target, m_mixer->writtenFrames());
}

SourceTimeline &MeetingAudioSink::timeline(CaptureSourceKind kind) {
    return m_timelines[kind == CaptureSourceKind::systemAudio ? 0 : 1];
}

std::vector<float> MeetingAudioSink::convertLocked(const CaptureChunk &chunk) {
    auto &converter = m_converters[chunk.kind];
    // Each source keeps its converter from buffer to buffer; a new one is made only for its first
    // buffer in a segment or when its format changes.
    if (!converter || !(converter->input() == chunk.format)) {
        converter = MediaModule::makeConverter(chunk.format, sampleRate);
    }
    return converter->convert(chunk.samples, chunk.frames);
}

void MeetingAudioSink::writeToFile(const float *samples, int count) {
    // After finish the file is gone and chunks are dropped silently.
    if (m_file) {
        m_file->write(samples, count);
    }
}

void MeetingAudioSink::setSingleSource(CaptureSourceKind kind) {
    std::lock_guard lock(m_mutex);
    m_singleSource = kind;
}

void MeetingAudioSink::setOnStreamStopped(StreamStopped handler) {
    std::lock_guard lock(m_mutex);
    m_onStreamStopped = std::move(handler);
}

void MeetingAudioSink::streamDidStop(uint64_t streamId, const std::string &reason) {
    std::lock_guard lock(m_mutex);
    if (m_onStreamStopped) {
        // Runs under the non-recursive lock, so a handler that called a locking method of this
        // sink directly would deadlock.
        m_onStreamStopped(streamId, reason);
    } else {
        failLocked(CaptureFailureMessages::format(m_messages.streamInterrupted, reason));
    }
}

int64_t MeetingAudioSink::lateFrames() const {
    std::lock_guard lock(m_mutex);
    return lateFramesLocked();
}

// Adds two separate losses: samples the timelines dropped while placing, and samples the mixer got
// for frames already written.
int64_t MeetingAudioSink::lateFramesLocked() const {
    int64_t dropped = 0;
    for (const SourceTimeline &each : m_timelines) {
        dropped += each.droppedFrames();
    }
    return m_mixer->lateFrames() + dropped;
}
