#include "capture/MeetingAudioSink.h"
#include "platform/audio/MemoryAudioWriter.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <optional>
#include <random>

namespace {

// Chunks of 375 frames last 2^-7 s, so every time below is exact in binary.
constexpr int chunkFrames = 375;
constexpr double chunkSeconds = 375.0 / 48000.0;
constexpr double start = 1024.0;

CaptureFailureMessages messages() {
    return {"silent", "write failed: %@", "interrupted: %@", "clock", "late", "processing: %@"};
}

struct SinkFixture {
    explicit SinkFixture(float gain = 1.0f) {
        auto writer = std::make_unique<MemoryAudioWriter>();
        record = writer->record();
        sink = std::make_unique<MeetingAudioSink>(
            std::move(writer), messages(), [this] { return now; }, gain);
    }

    // One chunk of `value` (or of `samples`) captured at `time`, taken at the current clock.
    void deliver(CaptureSourceKind kind, double time, float value, int frames = chunkFrames) {
        std::vector<float> samples(static_cast<size_t>(frames), value);
        deliver(kind, time, samples);
    }
    void deliver(CaptureSourceKind kind, double time, const std::vector<float> &samples,
                 CaptureFormat format = {48000, 1}) {
        CaptureChunk chunk;
        chunk.kind = kind;
        chunk.hostTime = time;
        chunk.format = format;
        chunk.samples = samples.data();
        chunk.frames = static_cast<int>(samples.size() / static_cast<size_t>(format.channels));
        sink->append(chunk);
    }

    std::vector<float> written() const { return record->copySamples(); }

    double now = start;
    std::shared_ptr<MemoryAudioWriter::Record> record;
    std::unique_ptr<MeetingAudioSink> sink;
};

} // namespace

// Both sources carry one impulse captured at 0.5 s; the microphone's buffers
// arrive `lag` seconds after the system audio's.
TEST(MeetingAudioSinkTest, AlignsTwoSourcesByCaptureTimeWithinHalfASecond) {
    struct Case {
        double lag;
        float expected;
        bool late;
    };
    for (const Case c : {Case{0.0, 1.0f, false}, Case{0.1, 1.0f, false}, Case{0.3, 1.0f, false},
                         Case{0.4921875, 1.0f, false}, Case{0.75, 0.5f, true}}) {
        SCOPED_TRACE(c.lag);
        SinkFixture f(0.5f);
        ASSERT_TRUE(f.sink->beginSegment());
        struct Arrival {
            double at;
            CaptureSourceKind kind;
            int index;
        };
        std::vector<Arrival> arrivals;
        for (int k = 0; k < 256; ++k) {
            arrivals.push_back({start + (k + 1) * chunkSeconds, CaptureSourceKind::systemAudio, k});
            arrivals.push_back({start + (k + 1) * chunkSeconds + c.lag, CaptureSourceKind::microphone, k});
        }
        std::stable_sort(arrivals.begin(), arrivals.end(), [](auto &a, auto &b) { return a.at < b.at; });
        for (const Arrival &arrival : arrivals) {
            f.now = arrival.at;
            std::vector<float> samples(chunkFrames, 0.0f);
            if (arrival.index == 64) {
                samples[0] = 1.0f; // frame 64 × 375 = 24000, i.e. 0.5 s
            }
            f.deliver(arrival.kind, start + arrival.index * chunkSeconds, samples);
        }
        f.sink->finish();
        const auto out = f.written();
        ASSERT_GT(out.size(), 24001u);
        EXPECT_FLOAT_EQ(out[24000], c.expected);
        EXPECT_FLOAT_EQ(out[23999], 0.0f);
        EXPECT_FLOAT_EQ(out[24001], 0.0f);
        EXPECT_EQ(f.sink->lateFrames() > 0, c.late);
    }
}

TEST(MeetingAudioSinkTest, GapsBecomeSilenceAndClosingPadsUpToTheCloseTime) {
    SinkFixture f;
    ASSERT_TRUE(f.sink->beginSegment());
    for (int k = 0; k < 256; ++k) {
        const double t = start + k * chunkSeconds;
        if (k >= 64 && k < 128) {
            continue; // 0.5 s to 1.0 s never arrives
        }
        f.now = t + chunkSeconds;
        f.deliver(CaptureSourceKind::microphone, t, 0.25f);
    }
    f.now = start + 3.0;
    f.sink->closeSegment();
    const auto out = f.written();
    ASSERT_EQ(out.size(), 144000u); // three seconds: the close pads silence after the last audio
    EXPECT_FLOAT_EQ(out[23999], 0.25f);
    EXPECT_FLOAT_EQ(out[24000], 0.0f);
    EXPECT_FLOAT_EQ(out[47999], 0.0f);
    EXPECT_FLOAT_EQ(out[48000], 0.25f);
    EXPECT_FLOAT_EQ(out[95999], 0.25f);
    EXPECT_FLOAT_EQ(out[96000], 0.0f);
    for (const int size : f.record->writeSizes) {
        EXPECT_LE(size, 480);
    }
    EXPECT_DOUBLE_EQ(f.sink->snapshot().duration, 3.0);
}

TEST(MeetingAudioSinkTest, SegmentsCutPausesOutAndContinueAtTheFileEnd) {
    SinkFixture f;
    EXPECT_TRUE(f.sink->beginSegment());
    f.now = start + 0.5;
    EXPECT_TRUE(f.sink->beginSegment()); // already open: keeps the first start
    f.deliver(CaptureSourceKind::microphone, start, 0.5f, 48000);
    f.now = start + 1.0;
    f.sink->closeSegment();
    EXPECT_FALSE(f.sink->snapshot().recording);

    f.now = start + 11.0; // ten seconds paused
    EXPECT_DOUBLE_EQ(f.sink->snapshot().duration, 1.0);
    ASSERT_TRUE(f.sink->beginSegment());
    f.deliver(CaptureSourceKind::microphone, start + 10.5, 0.9f, 48000); // from before the resume: dropped
    f.deliver(CaptureSourceKind::microphone, start + 11.0, 0.75f, 48000);
    f.now = start + 12.0;
    EXPECT_DOUBLE_EQ(f.sink->snapshot().duration, 2.0);
    f.sink->finish();

    const auto out = f.written();
    ASSERT_EQ(out.size(), 96000u);
    EXPECT_FLOAT_EQ(out[47999], 0.5f);
    EXPECT_FLOAT_EQ(out[48000], 0.75f);
    EXPECT_EQ(f.sink->lateFrames(), 0);
    EXPECT_TRUE(f.record->finished);

    EXPECT_FALSE(f.sink->beginSegment());
    f.sink->finish(); // harmless
    EXPECT_EQ(f.written().size(), 96000u);
}

TEST(MeetingAudioSinkTest, EachLimitFailsTheRecordingAtItsThreshold) {
    struct Case {
        const char *name;
        std::function<void(SinkFixture &)> act;
        std::optional<std::string> failure;
    };
    auto micAt = [](SinkFixture &f, double offset) {
        f.deliver(CaptureSourceKind::microphone, f.now + offset, 0.1f);
    };
    auto lateSamples = [](SinkFixture &f, int count) {
        // Two seconds of audio push the write frontier to 1.5 s, then `count`
        // samples arrive for frames already written.
        for (int k = 0; k < 256; ++k) {
            f.now = start + (k + 1) * chunkSeconds;
            f.deliver(CaptureSourceKind::microphone, start + k * chunkSeconds, 0.1f);
        }
        f.deliver(CaptureSourceKind::microphone, start, 0.1f, count);
    };
    const std::vector<Case> cases = {
        {"clock 4.9 s off", [&](SinkFixture &f) { micAt(f, 4.9); }, std::nullopt},
        {"clock 5.0 s off", [&](SinkFixture &f) { micAt(f, 5.0); }, "clock"},
        {"clock 5.0 s behind",
         [&](SinkFixture &f) {
             f.now = start + 6;
             micAt(f, -5.0);
         },
         "clock"},
        {"microphone silent 8.0 s", [](SinkFixture &f) { f.now = start + 8.0; }, std::nullopt},
        {"microphone silent 8.01 s", [](SinkFixture &f) { f.now = start + 8.01; }, "silent"},
        {"48000 late samples", [&](SinkFixture &f) { lateSamples(f, 48000); }, std::nullopt},
        {"48001 late samples", [&](SinkFixture &f) { lateSamples(f, 48001); }, "late"},
        {"conversion fails while taking audio",
         [&](SinkFixture &f) {
             f.deliver(CaptureSourceKind::microphone, start, std::vector<float>(100, 0.1f),
                       CaptureFormat{0, 1});
         },
         "processing: The audio format isn’t supported."},
        {"write fails while taking audio (and again at the close, whose text wins)",
         [&](SinkFixture &f) {
             f.record->failWrites = "disk full";
             f.now = start + 1.0;
             f.deliver(CaptureSourceKind::microphone, start, 0.1f, 48000);
         },
         "write failed: disk full"},
        {"stream stops with nobody listening",
         [](SinkFixture &f) { f.sink->streamDidStop(7, "device gone"); }, "interrupted: device gone"},
        {"engine failure", [](SinkFixture &f) { f.sink->failLater("engine text"); }, "engine text"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SinkFixture f;
        ASSERT_TRUE(f.sink->beginSegment());
        c.act(f);
        const auto snapshot = f.sink->snapshot();
        EXPECT_EQ(snapshot.failure, c.failure);
        EXPECT_EQ(snapshot.recording, !c.failure);
        EXPECT_EQ(f.sink->isAccepting(), !c.failure);
        if (c.failure) {
            EXPECT_FALSE(f.sink->beginSegment());
            f.sink->fail("second failure");
            EXPECT_EQ(f.sink->snapshot().failure, c.failure); // the first one stays
        }
    }
}

TEST(MeetingAudioSinkTest, AFailureStopsPaddingWhileAFailedCloseWriteReplacesTheText) {
    SinkFixture f;
    ASSERT_TRUE(f.sink->beginSegment());
    f.now = start + 1.0;
    f.deliver(CaptureSourceKind::microphone, start, 0.5f, 48000); // 1 s received; 0.5 s written
    f.now = start + 3.0;
    f.sink->fail("engine text");
    EXPECT_EQ(f.written().size(), 48000u); // up to the last frame received, no padding to 3 s

    SinkFixture g;
    ASSERT_TRUE(g.sink->beginSegment());
    g.now = start + 1.0;
    g.deliver(CaptureSourceKind::microphone, start, 0.5f, 48000);
    g.sink->failLater("engine text");
    EXPECT_EQ(g.sink->snapshot().failure, "engine text");

    SinkFixture h;
    ASSERT_TRUE(h.sink->beginSegment());
    h.now = start + 1.0;
    h.deliver(CaptureSourceKind::microphone, start, 0.5f, 48000);
    h.record->failWrites = "disk full";
    h.sink->closeSegment();
    EXPECT_EQ(h.sink->snapshot().failure, "write failed: disk full");
}

TEST(MeetingAudioSinkTest, StreamStopGoesToTheInstalledHandlerInstead) {
    SinkFixture f;
    std::vector<std::pair<uint64_t, std::string>> calls;
    f.sink->setOnStreamStopped(
        [&](uint64_t id, const std::string &reason) { calls.emplace_back(id, reason); });
    ASSERT_TRUE(f.sink->beginSegment());
    f.sink->streamDidStop(3, "gone");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0], std::make_pair(uint64_t(3), std::string("gone")));
    EXPECT_TRUE(f.sink->isAccepting());
}

TEST(MeetingAudioSinkTest, LevelsGainsClampingAndNonFiniteSamples) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char *name;
        float gain;
        float system;
        float microphone;
        float expected;
    };
    for (const Case c : {Case{"meeting full scale sums to full scale", 0.5f, 1.0f, 1.0f, 1.0f},
                         Case{"meeting beyond full scale is clamped", 0.5f, 1.8f, 1.6f, 1.0f},
                         Case{"negative beyond full scale is clamped", 0.5f, -1.8f, -1.6f, -1.0f},
                         Case{"voice note full scale stays", 1.0f, 0.0f, 1.0f, 1.0f},
                         Case{"NaN is silence", 1.0f, nan, 0.25f, 0.25f},
                         Case{"infinity is silence", 1.0f, inf, 0.0f, 0.0f}}) {
        SCOPED_TRACE(c.name);
        SinkFixture f(c.gain);
        ASSERT_TRUE(f.sink->beginSegment());
        for (int k = 0; k < 128; ++k) { // one second of both sources, interleaved as they arrive
            f.now = start + (k + 1) * chunkSeconds;
            f.deliver(CaptureSourceKind::systemAudio, start + k * chunkSeconds, c.system);
            f.deliver(CaptureSourceKind::microphone, start + k * chunkSeconds, c.microphone);
        }
        const auto out = f.written();
        ASSERT_GE(out.size(), 24000u);
        EXPECT_FLOAT_EQ(out[100], c.expected);
        EXPECT_FLOAT_EQ(f.sink->snapshot().peak, std::fabs(c.expected));
    }
}

TEST(MeetingAudioSinkTest, ConvertsOtherFormatsAndRebuildsTheConverterWhenTheFormatChanges) {
    SinkFixture f;
    ASSERT_TRUE(f.sink->beginSegment());
    std::vector<float> stereo(44100 * 2, 0.5f);
    std::vector<float> mono16k(16000, 0.5f);
    f.now = start + 1.0;
    f.deliver(CaptureSourceKind::microphone, start, stereo, CaptureFormat{44100, 2});
    f.now = start + 2.0;
    f.deliver(CaptureSourceKind::microphone, start + 1.0, mono16k, CaptureFormat{16000, 1});
    f.now = start + 2.0;
    EXPECT_FALSE(f.sink->snapshot().failure);
    f.sink->finish();
    const auto out = f.written();
    ASSERT_EQ(out.size(), 96000u);
    EXPECT_NEAR(out[24000], 0.5f, 0.01f);
    EXPECT_NEAR(out[72000], 0.5f, 0.01f);
}

namespace {

// Stands in for the file: follows the mixed output as it is written, without
// keeping it. It records the largest second difference of the signal (a hole,
// an overlap or a step shows as a spike far above the smooth tones' own) and,
// in one-second windows, where each source's tone sits in time against the
// recording clock.
struct ToneWatch {
    struct Tone {
        double frequency;
        double epoch; // the tone's phase is 2π f (capture time − epoch)
    };
    struct Window {
        int64_t firstFrame;
        std::vector<double> sine, cosine; // per tone
    };

    std::vector<Tone> tones;
    double timelineStart = 0; // capture time of frame 0: the first buffer's time
    // The curvature is checked between these frames (the sources start and end apart).
    int64_t checkFrom = 0;
    int64_t checkUntil = 0;
    int64_t frames = 0;
    double worstCurvature = 0;
    int64_t worstAt = -1;
    float previous[2] = {0, 0};
    std::vector<Window> windows; // in order
    size_t window = 0;

    void take(const float *samples, int count) {
        for (int i = 0; i < count; ++i, ++frames) {
            const float x = samples[i];
            if (frames >= checkFrom && frames < checkUntil) {
                const double curvature = std::fabs(double(x) - 2.0 * previous[1] + previous[0]);
                if (curvature > worstCurvature) {
                    worstCurvature = curvature;
                    worstAt = frames;
                }
            }
            previous[0] = previous[1];
            previous[1] = x;
            if (window < windows.size() && frames >= windows[window].firstFrame + 48000) {
                ++window;
            }
            if (window < windows.size() && frames >= windows[window].firstFrame) {
                const double time = timelineStart + double(frames) / 48000.0;
                for (size_t t = 0; t < tones.size(); ++t) {
                    const double phase = 2 * M_PI * tones[t].frequency * (time - tones[t].epoch);
                    windows[window].sine[t] += x * std::sin(phase);
                    windows[window].cosine[t] += x * std::cos(phase);
                }
            }
        }
    }

    // Seconds by which tone `t` sits early in window `w` (its phase against the clock).
    double offset(size_t w, size_t t) const {
        const double phase = std::atan2(windows[w].cosine[t], windows[w].sine[t]);
        return phase / (2 * M_PI * tones[t].frequency);
    }
};

class ToneWatchWriter : public AudioFileWriter {
public:
    explicit ToneWatchWriter(std::shared_ptr<ToneWatch> watch) : m_watch(std::move(watch)) {}
    void write(const float *samples, int count) override { m_watch->take(samples, count); }
    void finish() override {}

private:
    std::shared_ptr<ToneWatch> m_watch;
};

// One simulated source: a pure tone sampled by its own clock, `ppm` fast or
// slow against the host clock, delivered in buffers of varying size whose
// times jitter and fall between samples, as real capture stamps them.
struct SimulatedSource {
    CaptureSourceKind kind;
    double ppm;
    double frequency;
    double firstTime;
    int64_t produced = 0;
    double c = 0, s = 0, stepC = 0, stepS = 0;

    double rate() const { return 48000.0 * (1.0 + ppm * 1e-6); }
    double timeOf(int64_t sample) const { return firstTime + double(sample) / rate(); }

    void begin(double epoch) {
        const double phase = 2 * M_PI * frequency * (firstTime - epoch);
        c = std::cos(phase);
        s = std::sin(phase);
        stepC = std::cos(2 * M_PI * frequency / rate());
        stepS = std::sin(2 * M_PI * frequency / rate());
    }
    void fill(std::vector<float> &samples) {
        for (float &sample : samples) {
            sample = static_cast<float>(0.4 * s);
            const double nc = c * stepC - s * stepS;
            s = s * stepC + c * stepS;
            c = nc;
        }
        const double norm = std::sqrt(c * c + s * s);
        c /= norm;
        s /= norm;
        produced += static_cast<int64_t>(samples.size());
    }
};

} // namespace

// Three simulated hours of a meeting whose microphone clock runs 100 ppm fast
// and whose system-audio clock runs 100 ppm slow, both stamped with ±4 ms of
// jitter off the sample grid: the mix never has a hole, an overlap or a step
// (its curvature stays that of the smooth tones), and both sources stay within
// a few milliseconds of the recording clock, so within 10 ms of each other.
TEST(MeetingAudioSinkTest, DriftingJitteredSourcesStayAlignedWithoutDiscontinuityForHours) {
    constexpr double epoch = 1024.0;
    constexpr double hours = 3.0;
    auto watch = std::make_shared<ToneWatch>();
    SimulatedSource sources[] = {
        {CaptureSourceKind::systemAudio, -100.0, 7.0, epoch + 0.0123457},
        {CaptureSourceKind::microphone, +100.0, 11.0, epoch + 0.0371113},
    };
    for (const SimulatedSource &source : sources) {
        watch->tones.push_back({source.frequency, epoch});
    }
    for (double minute = 1; minute < hours * 60; minute += 10) {
        watch->windows.push_back({static_cast<int64_t>(minute * 60 * 48000), {0, 0}, {0, 0}});
    }
    watch->windows.push_back({static_cast<int64_t>((hours * 3600 - 2) * 48000), {0, 0}, {0, 0}});
    watch->checkFrom = 4800;
    watch->checkUntil = static_cast<int64_t>((hours * 3600 - 0.1) * 48000);

    double now = epoch;
    MeetingAudioSink sink(
        std::make_unique<ToneWatchWriter>(watch), messages(), [&] { return now; }, 0.5f);
    ASSERT_TRUE(sink.beginSegment());
    std::mt19937 random(36);
    std::uniform_real_distribution<double> jitter(-0.004, 0.004);
    std::uniform_real_distribution<double> delay(0.001, 0.012);
    std::uniform_int_distribution<int> size(400, 560);
    for (SimulatedSource &source : sources) {
        source.begin(epoch);
    }
    std::vector<float> samples;
    bool first = true;
    const double end = epoch + hours * 3600;
    while (true) {
        // The source whose next buffer is complete first delivers it.
        SimulatedSource *next = nullptr;
        int frames = 0;
        double complete = 0;
        for (SimulatedSource &source : sources) {
            const int candidate = size(random);
            const double at = source.timeOf(source.produced + candidate);
            if (!next || at < complete) {
                next = &source;
                frames = candidate;
                complete = at;
            }
        }
        if (complete > end) {
            break;
        }
        const double captured = next->timeOf(next->produced) + jitter(random);
        samples.resize(static_cast<size_t>(frames));
        next->fill(samples);
        now = std::max(now, complete + delay(random));
        if (first) {
            watch->timelineStart = captured;
            first = false;
        }
        CaptureChunk chunk;
        chunk.kind = next->kind;
        chunk.hostTime = captured;
        chunk.samples = samples.data();
        chunk.frames = frames;
        sink.append(chunk);
    }
    sink.finish();

    EXPECT_FALSE(sink.snapshot().failure);
    EXPECT_EQ(sink.lateFrames(), 0);
    EXPECT_NEAR(double(watch->frames) / 48000.0, hours * 3600, 0.05);
    // The tones alone bend the signal by about 2e-5 per sample; a one-sample
    // hole or overlap in either source bends it by up to 0.2.
    EXPECT_LT(watch->worstCurvature, 1e-3) << "at frame " << watch->worstAt;
    for (size_t w = 0; w < watch->windows.size(); ++w) {
        SCOPED_TRACE(testing::Message() << "window at " << watch->windows[w].firstFrame / 48000 << " s");
        const double system = watch->offset(w, 0);
        const double microphone = watch->offset(w, 1);
        EXPECT_LT(std::fabs(system), 0.008);
        EXPECT_LT(std::fabs(microphone), 0.008);
        EXPECT_LT(std::fabs(system - microphone), 0.010);
    }
}

// While both sources deliver, the mix is written up to the lower of their
// placed ends (never past the clock) instead of half a second behind the
// newest audio; when one of them has stalled or never started, the half
// second applies. System audio's buffers arrive `systemLag` seconds after
// they end, the microphone's `microphoneLag` (negative: before they end,
// as when capture times run late); a microphone lag of `never` delivers
// nothing, and the microphone delivers nothing captured from
// `microphoneStopsAt` on. Arrivals stop at `until`. A sink told that the
// microphone is its only source (a voice note) writes up to where it has
// delivered: nothing of it waits in memory for a second source.
TEST(MeetingAudioSinkTest, WritesUpToWhereBothSourcesHaveDelivered) {
    constexpr double never = 1e9;
    constexpr double half = chunkSeconds / 2;
    struct Case {
        const char *name;
        double systemLag;
        double microphoneLag;
        double microphoneStopsAt;
        double until;
        size_t written;
        bool microphoneOnly = false;
    };
    for (const Case c : {
             Case{"microphone behind: up to its end", 0.0, 0.1, never, 1.0, 115 * 375},
             Case{"system audio behind: up to its end", 0.2, 0.0, never, 1.0, 102 * 375},
             Case{"both ahead of the clock: up to the clock", -half, -half, never, 1.0, 47812},
             Case{"microphone stalled: half a second behind the newest", 0.0, 0.0, 0.5, 2.0, 72000},
             Case{"microphone never started: half a second behind", 0.0, never, never, 1.0, 24000},
             Case{"system audio never started: half a second behind", never, 0.0, never, 1.0, 24000},
             Case{"the microphone alone, as a voice note: up to its end", never, 0.0, never, 1.0, 48000,
                  true},
         }) {
        SCOPED_TRACE(c.name);
        SinkFixture f(0.5f);
        if (c.microphoneOnly) {
            f.sink->setSingleSource(CaptureSourceKind::microphone);
        }
        ASSERT_TRUE(f.sink->beginSegment());
        struct Arrival {
            double at;
            CaptureSourceKind kind;
            int index;
        };
        std::vector<Arrival> arrivals;
        for (int k = 0; k < 512; ++k) {
            const double end = (k + 1) * chunkSeconds;
            if (c.systemLag != never && end + c.systemLag <= c.until) {
                arrivals.push_back({start + end + c.systemLag, CaptureSourceKind::systemAudio, k});
            }
            if (c.microphoneLag != never && end + c.microphoneLag <= c.until &&
                k * chunkSeconds < c.microphoneStopsAt) {
                arrivals.push_back({start + end + c.microphoneLag, CaptureSourceKind::microphone, k});
            }
        }
        std::stable_sort(arrivals.begin(), arrivals.end(), [](auto &a, auto &b) { return a.at < b.at; });
        for (const Arrival &arrival : arrivals) {
            f.now = arrival.at;
            f.deliver(arrival.kind, start + arrival.index * chunkSeconds, 0.25f);
        }
        EXPECT_EQ(f.written().size(), c.written);
        EXPECT_EQ(f.sink->lateFrames(), 0);
        for (const int size : f.record->writeSizes) {
            EXPECT_LE(size, 480);
        }
    }
}

// Writing early must never cut a source off: with jittered, drifting
// sources (enough that both are resampled back into place), a microphone
// that starts late, lags, and stalls for a second and a half, the file
// holds exactly the sum of what each source's timeline placed, and no
// sample came too late.
TEST(MeetingAudioSinkTest, WritingEarlyLosesNoSampleOfJitteredDriftingAndStallingSources) {
    constexpr double seconds = 24.0;
    constexpr float gain = 0.5f;
    struct Source {
        SimulatedSource tone;
        double delay;
        double stallFrom, stallUntil; // capture seconds delivering nothing
        SourceTimeline expected;
        bool corrected = false;
    };
    Source sources[] = {
        {{CaptureSourceKind::systemAudio, -400.0, 440.0, start + 0.0004137}, 0.004, 0, 0, {}},
        {{CaptureSourceKind::microphone, +500.0, 660.0, start + 0.3021931}, 0.120, 8.0, 9.5, {}},
    };
    for (Source &source : sources) {
        source.tone.begin(start);
    }
    SinkFixture f(gain);
    f.now = start - 0.01;
    ASSERT_TRUE(f.sink->beginSegment());

    std::mt19937 random(36);
    std::uniform_real_distribution<double> jitter(-0.003, 0.003);
    std::uniform_int_distribution<int> size(400, 560);
    int sizes[2] = {size(random), size(random)};
    std::vector<float> mix;
    std::optional<double> firstTime;
    std::vector<float> samples;
    while (true) {
        // The next delivery of either source, in order of arrival.
        int next = -1;
        double arrival = 0;
        for (int s = 0; s < 2; ++s) {
            const SimulatedSource &tone = sources[s].tone;
            const double at = tone.timeOf(tone.produced + sizes[s]) + sources[s].delay;
            if (next < 0 || at < arrival) {
                next = s;
                arrival = at;
            }
        }
        if (arrival > start + seconds) {
            break;
        }
        Source &source = sources[next];
        const double captured = source.tone.timeOf(source.tone.produced) + jitter(random);
        samples.resize(static_cast<size_t>(sizes[next]));
        source.tone.fill(samples);
        sizes[next] = size(random);
        const double at = captured - start;
        if (at >= source.stallFrom && at < source.stallUntil) {
            continue;
        }
        f.now = std::max(f.now, arrival);
        f.deliver(source.tone.kind, captured, samples);

        // The same buffer through a timeline of its own, summed as the mixer sums.
        if (!firstTime) {
            firstTime = captured;
        }
        const SourceTimeline::Placed placed = source.expected.place(
            samples.data(), static_cast<int64_t>(samples.size()), (captured - *firstTime) * 48000.0, 0);
        source.corrected = source.corrected || source.expected.step() != 1.0;
        if (mix.size() < static_cast<size_t>(placed.firstFrame + placed.count)) {
            mix.resize(static_cast<size_t>(placed.firstFrame + placed.count), 0.0f);
        }
        for (int64_t i = 0; i < placed.count; ++i) {
            mix[static_cast<size_t>(placed.firstFrame + i)] += placed.samples[i] * gain;
        }
    }
    EXPECT_TRUE(sources[0].corrected && sources[1].corrected) << "the fixture should make both drift";
    f.sink->finish();

    EXPECT_FALSE(f.sink->snapshot().failure);
    EXPECT_EQ(f.sink->lateFrames(), 0);
    const auto out = f.written();
    ASSERT_EQ(out.size(), static_cast<size_t>((f.now - *firstTime) * 48000.0));
    mix.resize(out.size(), 0.0f);
    size_t differing = 0;
    size_t firstDifference = out.size();
    for (size_t k = 0; k < out.size(); ++k) {
        const float expected = std::min(std::max(mix[k], -1.0f), 1.0f);
        if (out[k] != expected) {
            ++differing;
            firstDifference = std::min(firstDifference, k);
        }
    }
    EXPECT_EQ(differing, 0u) << "first at frame " << firstDifference;
}
