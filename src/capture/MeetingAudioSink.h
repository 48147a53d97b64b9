#pragma once

#include "capture/CaptureFailureMessages.h"
#include "capture/MeetingAudioMixer.h"
#include "capture/SourceTimeline.h"
#include "platform/audio/CaptureChunk.h"

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

class AudioConversion;
class AudioFileWriter;

// Takes the captured buffers of up to two sources, converts them to 48 kHz
// mono float, places them on one timeline, mixes them and writes the result to
// one file. Audio is taken only inside segments (between beginSegment and
// closeSegment); time outside them is cut out of the file.
//
// A segment's time starts with the first buffer delivered after it opened, not
// with the call that opened it: a capture that takes a while to deliver adds
// no silence in front, and the recording clock stands still until then. Each
// source continues from its own running frame count, steered smoothly back to
// the capture times when its clock drifts (SourceTimeline).
//
// Thread use: the capture thread calls append() and streamDidStop(); the main
// thread calls the rest. Every call takes the sink's own lock for a bounded
// time; nothing here ever waits for the main thread. No Qt types.
class MeetingAudioSink {
public:
    static constexpr int sampleRate = 48000;
    // The file trails the newest audio by half a second so a lagging source
    // still mixes in. Once both sources have delivered past a frame (or the
    // one source, for a capture of one source), nothing can land before it
    // any more, so the mix is written up to there without waiting; a source
    // that has not started or has stalled falls back to the half second.
    static constexpr int64_t writeLagFrames = 24000;
    static constexpr double clockTolerance = 5.0;
    static constexpr double microphoneSilenceLimit = 8.0;
    static constexpr int64_t lateFrameLimit = 48000;

    struct Snapshot {
        double duration = 0;
        bool recording = false;
        float peak = 0;
        std::optional<std::string> failure;
    };

    using Clock = std::function<double()>;
    // Called on the capture thread, with the sink's lock held, when a capture
    // stream stopped by itself: it must only post work elsewhere.
    using StreamStopped = std::function<void(uint64_t streamId, const std::string &reason)>;

    // `file` is already open; the sink owns it from now on. `clock` gives
    // seconds on the same monotonic clock the chunk times use.
    MeetingAudioSink(std::unique_ptr<AudioFileWriter> file, CaptureFailureMessages messages, Clock clock,
                     float inputGain);
    ~MeetingAudioSink();

    MeetingAudioSink(const MeetingAudioSink &) = delete;
    MeetingAudioSink &operator=(const MeetingAudioSink &) = delete;

    // Seconds on the monotonic clock (CLOCK_MONOTONIC).
    static double hostClockSeconds();

    // Opens a segment; false when finished or failed. An open segment stays as
    // it is. The segment's time starts with its first buffer.
    bool beginSegment();
    void closeSegment();
    // Closes the segment and completes the file; a second call does nothing.
    // The same as closeCapture() followed by completeFile().
    void finish();
    // Takes no more audio and fixes where the file ends (as closing the
    // segment would), in constant time; the audio still pending is written
    // by completeFile().
    void closeCapture();
    // After closeCapture(): writes the pending audio and completes the file;
    // callable from any thread. It holds the sink's lock while writing the
    // pending half second, not while completing the file; a completion
    // failure keeps an earlier failure text. A second call does nothing.
    void completeFile();
    // Records a failure (the first one wins) and closes the segment.
    void fail(const std::string &message);
    // The same, callable from any thread (it only takes the lock briefly).
    void failLater(const std::string &message);
    bool isAccepting() const;
    int64_t currentFrame() const;
    // Also runs the silent-microphone check.
    Snapshot snapshot();

    // One captured buffer (capture thread).
    void append(const CaptureChunk &chunk);

    // The capture delivers this one source only (a voice note): its audio is
    // written as it comes, with no wait for a second source. Before the
    // capture starts.
    void setSingleSource(CaptureSourceKind kind);

    // What to do when the capture stops by itself; without one the sink fails
    // with the interrupted text. Install before the capture starts.
    void setOnStreamStopped(StreamStopped handler);
    // The capture stream `streamId` stopped by itself (capture thread).
    void streamDidStop(uint64_t streamId, const std::string &reason);

    // For tests and diagnostics: samples that came too late to be placed.
    int64_t lateFrames() const;

private:
    void closeSegmentLocked();
    int64_t closingTargetLocked() const;
    // How far the mix can be written while the segment takes audio.
    int64_t writeTargetLocked() const;
    void flushClosedSegmentLocked(int64_t target);
    void failLocked(const std::string &message);
    int64_t currentFrameLocked() const;
    int64_t lateFramesLocked() const;
    SourceTimeline &timeline(CaptureSourceKind kind);
    std::vector<float> convertLocked(const CaptureChunk &chunk);
    void writeToFile(const float *samples, int count);

    mutable std::mutex m_mutex;
    std::unique_ptr<AudioFileWriter> m_file;
    std::optional<MeetingAudioMixer> m_mixer;
    std::map<CaptureSourceKind, std::unique_ptr<AudioConversion>> m_converters;
    // A segment is open from beginSegment (at m_segmentOpenedAt) until it is
    // closed; its time runs from m_segmentStart, the first buffer's time.
    bool m_segmentOpen = false;
    double m_segmentOpenedAt = 0;
    std::optional<double> m_segmentStart;
    std::array<SourceTimeline, 2> m_timelines;
    int64_t m_segmentBase = 0;
    bool m_closed = false;
    std::optional<std::string> m_failure;
    std::optional<double> m_lastMicrophoneTime;
    int64_t m_latestFrame = 0;
    // Where the file ends, between closeCapture() and completeFile().
    std::optional<int64_t> m_closingTarget;
    Clock m_clock;
    CaptureFailureMessages m_messages;
    StreamStopped m_onStreamStopped;
    std::optional<CaptureSourceKind> m_singleSource;
};
