// Mixing and encoding of synthetic two-source meeting audio, stamped as real
// capture stamps it: buffers of 400 to 560 frames, their times jittered by up
// to ±3 ms and off the sample grid, the system audio's clock 23 ppm slow and
// the microphone's 41 ppm fast, the microphone's buffers arriving later. They
// go through the sink and the AAC writer into a real file.
//
// In the same run FFmpeg's AAC encoder alone encodes the very samples the
// pipeline mixed and wrote. `ratio` is the pipeline's speed as a share of the
// encoder's alone (1.0: mixing and writing cost nothing on top of encoding),
// both timed in this thread's CPU time.
//
// The encoder alone is fed as the pipeline's encoder is: the same 1024-sample
// frames, one send per frame, taking turns with the pipeline frame by frame,
// so both encoders run between other work, as a capture thread's encoder
// always does. What the pipeline pays on top is then its own work and the
// cache its mixing takes, not a colder cache than a comparison that encodes
// ten seconds back to back would have. The encoder alone runs 16 frames
// behind: an encoder that encodes the very frame another one has just
// encoded runs about 5 % faster (its caches and branch history are trained
// on the same data; two encoders taking turns on the same frames show it, and
// it is gone a few frames apart), which would count against the pipeline.
// --alone=burst feeds the encoder alone every 10 s of audio in one run
// instead (its warm-cache speed). The cost of reading the clock, measured at
// start, is taken off every timed stretch of both sides.
//
// The writer keeps a copy of what the pipeline wrote for the encoder alone.
// That copy is made inside the pipeline's timed stretches but is the
// benchmark's work, not the pipeline's, so its cost is taken off the
// pipeline's time. It is not timed where it happens: a reading of this clock
// costs some thirty times a copy of one write, and its cost in the middle of
// the pipeline's work is not the cost measured at start, which would leave
// an error larger than the copy. Instead the writer counts its copies by
// size, and after the run the same copies, into a vector kept as small as the
// encoder alone keeps its samples, are timed in one stretch; that time is
// taken off. `ratio_with_copy` is the ratio with the copy left in. The
// sound server the benchmark plays (when each buffer arrives, its jitter and
// size) is worked out ahead of each ten-second window, outside both sides.
//
// Also reported: both speeds as multiples of real time, the stop (finish)
// time, the process's peak memory and a hash of the mixed samples (equal
// between builds that record the same audio).
// Run with --minutes=N (default 60).
#include "capture/MeetingAudioSink.h"
#include "platform/audio/AacFileWriter.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
}

#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <algorithm>
#include <random>
#include <stdexcept>
#include <string>
#include <time.h>

namespace {

int minutes = 60;
bool aloneInBursts = false;
constexpr int rate = 48000;
constexpr double windowSeconds = 10.0;
constexpr int largestBuffer = 560;
// How many frames the encoder alone runs behind the pipeline's encoder (see above).
constexpr size_t aloneLagFrames = 16;

using Clock = std::chrono::steady_clock;

// This thread's CPU time: on a machine busy with other work, time spent
// waiting for a processor counts for neither side.
struct CpuClock {
    using duration = std::chrono::nanoseconds;
    using time_point = std::chrono::time_point<CpuClock, duration>;
    static time_point now() {
        timespec spec{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &spec);
        return time_point(std::chrono::seconds(spec.tv_sec) + std::chrono::nanoseconds(spec.tv_nsec));
    }
};

// The CPU time one reading of the clock adds to a timed stretch: the median,
// over blocks of back-to-back readings, of the time between two readings.
CpuClock::duration clockCost() {
    std::vector<CpuClock::duration> means;
    constexpr int blocks = 21;
    constexpr int pairs = 500;
    for (int block = 0; block < blocks; ++block) {
        CpuClock::duration sum{};
        for (int i = 0; i < pairs; ++i) {
            const auto first = CpuClock::now();
            sum += CpuClock::now() - first;
        }
        means.push_back(sum / pairs);
    }
    std::nth_element(means.begin(), means.begin() + blocks / 2, means.end());
    return means[blocks / 2];
}

long peakResidentKiB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0) {
            return std::stol(line.substr(6));
        }
    }
    return -1;
}

// The real writer, also keeping a copy of what it was given for the encoder
// alone, and counting those copies by size.
class TeeWriter : public AudioFileWriter {
public:
    TeeWriter(std::unique_ptr<AacFileWriter> inner, std::vector<float> *copy)
        : m_inner(std::move(inner)), m_copy(copy) {}
    void write(const float *samples, int count) override {
        m_copy->insert(m_copy->end(), samples, samples + count);
        const auto size = static_cast<size_t>(count);
        if (size >= m_copies.size()) {
            m_copies.resize(size + 1);
        }
        ++m_copies[size];
        m_inner->write(samples, count);
    }
    void finish() override { m_inner->finish(); }

    // The CPU time the copies counted so far take when made again (outside
    // the pipeline's stretches), `perReading` taken off.
    CpuClock::duration copyingCost(CpuClock::duration perReading) const {
        const std::vector<float> from(m_copies.size(), 0.25f);
        std::vector<float> to;
        to.reserve(copyReach + m_copies.size());
        const auto start = CpuClock::now();
        for (size_t size = 1; size < m_copies.size(); ++size) {
            for (long i = 0; i < m_copies[size]; ++i) {
                to.insert(to.end(), from.data(), from.data() + size);
                if (to.size() > copyReach) {
                    to.clear();
                }
                benchmark::ClobberMemory();
            }
        }
        benchmark::DoNotOptimize(to.data());
        return CpuClock::now() - start - perReading;
    }

private:
    // About what the encoder alone keeps waiting: its lag and once as much again.
    static constexpr size_t copyReach = 2 * (aloneLagFrames + 1) * 1024;

    std::unique_ptr<AacFileWriter> m_inner;
    std::vector<float> *m_copy;
    std::vector<long> m_copies;
};

// FFmpeg's AAC encoder with the writer's settings, and nothing else: frames
// in, packets out and dropped.
class EncoderAlone {
public:
    EncoderAlone() {
        const AVCodec *encoder = avcodec_find_encoder(AV_CODEC_ID_AAC);
        m_codec = avcodec_alloc_context3(encoder);
        m_codec->sample_fmt = AV_SAMPLE_FMT_FLTP;
        m_codec->sample_rate = rate;
        av_channel_layout_default(&m_codec->ch_layout, 1);
        m_codec->bit_rate = 64000;
        m_codec->time_base = AVRational{1, rate};
        m_codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        if (avcodec_open2(m_codec, encoder, nullptr) < 0) {
            throw std::runtime_error("the AAC encoder did not open");
        }
        m_frame = av_frame_alloc();
        m_frame->nb_samples = m_codec->frame_size;
        m_frame->format = AV_SAMPLE_FMT_FLTP;
        m_frame->sample_rate = rate;
        av_channel_layout_copy(&m_frame->ch_layout, &m_codec->ch_layout);
        av_frame_get_buffer(m_frame, 0);
        m_packet = av_packet_alloc();
    }
    ~EncoderAlone() {
        av_packet_free(&m_packet);
        av_frame_free(&m_frame);
        avcodec_free_context(&m_codec);
    }

    // Encodes whole frames of `samples`; the rest waits for the next call.
    void encode(const float *samples, size_t count) {
        size_t at = 0;
        const auto frameSize = static_cast<size_t>(m_codec->frame_size);
        while (at < count) {
            const size_t take = std::min(frameSize - m_filled, count - at);
            av_frame_make_writable(m_frame);
            std::memcpy(reinterpret_cast<float *>(m_frame->data[0]) + m_filled, samples + at,
                        take * sizeof(float));
            m_filled += take;
            at += take;
            if (m_filled == frameSize) {
                m_frame->pts = m_pts;
                m_pts += m_codec->frame_size;
                send(m_frame);
                m_filled = 0;
            }
        }
        m_samples += static_cast<int64_t>(count);
    }
    void finish() { send(nullptr); }
    int64_t samples() const { return m_samples; }
    // Whole frames that `count` more samples would complete, and the samples
    // that complete `frames` of them.
    size_t framesIn(size_t count) const { return (m_filled + count) / frameSize(); }
    size_t samplesFor(size_t frames) const { return frames * frameSize() - m_filled; }

private:
    size_t frameSize() const { return static_cast<size_t>(m_codec->frame_size); }
    void send(AVFrame *frame) {
        if (avcodec_send_frame(m_codec, frame) < 0) {
            throw std::runtime_error("the AAC encoder refused a frame");
        }
        while (avcodec_receive_packet(m_codec, m_packet) >= 0) {
            benchmark::DoNotOptimize(m_packet->size);
            av_packet_unref(m_packet);
        }
    }

    AVCodecContext *m_codec = nullptr;
    AVFrame *m_frame = nullptr;
    AVPacket *m_packet = nullptr;
    size_t m_filled = 0;
    int64_t m_pts = 0;
    int64_t m_samples = 0;
};

// One source: a tone (one second of it, repeated) sampled by its own clock.
struct Source {
    CaptureSourceKind kind;
    double ppm;
    double firstTime;
    double delay; // from the end of a buffer to its delivery
    std::vector<float> tone;
    int64_t produced = 0;
    int pendingSize = 0;

    double timeOf(int64_t sample) const { return firstTime + double(sample) / (rate * (1.0 + ppm * 1e-6)); }
};

std::vector<float> oneSecondOf(double frequency) {
    // Both tones are whole periods per second, so the second repeats seamlessly;
    // the extra buffer's worth lets any buffer be one slice.
    std::vector<float> tone(rate + largestBuffer);
    for (size_t i = 0; i < tone.size(); ++i) {
        tone[i] = 0.4f * static_cast<float>(std::sin(2 * M_PI * frequency * double(i % rate) / rate));
    }
    return tone;
}

// FNV-1a over the bits of the samples (outside the timed parts).
uint32_t fnv1a(uint32_t hash, const float *samples, size_t count) {
    for (size_t k = 0; k < count; ++k) {
        uint32_t bits = 0;
        std::memcpy(&bits, samples + k, sizeof bits);
        for (int i = 0; i < 4; ++i) {
            hash = (hash ^ ((bits >> (8 * i)) & 0xffu)) * 16777619u;
        }
    }
    return hash;
}

void MeetingMixAndEncode(benchmark::State &state) {
    QTemporaryDir dir;
    const double audioSeconds = minutes * 60.0;
    for (auto _ : state) {
        const std::string path = (dir.path() + QStringLiteral("/bench.m4a")).toStdString();
        std::remove(path.c_str());
        const double start = 1000.0;
        double now = start;
        // What the pipeline mixed and the encoder alone has not taken yet (from `taken` on).
        std::vector<float> mixed;
        size_t taken = 0;
        mixed.reserve(static_cast<size_t>(windowSeconds * rate * 1.2));
        auto tee = std::make_unique<TeeWriter>(std::make_unique<AacFileWriter>(path, rate, 64000), &mixed);
        const TeeWriter &copier = *tee;
        MeetingAudioSink sink(
            std::move(tee), CaptureFailureMessages{"", "%@", "%@", "", "", "%@"}, [&] { return now; }, 0.5f);
        EncoderAlone alone;
        sink.beginSegment();

        Source sources[] = {
            {CaptureSourceKind::systemAudio, -23.0, start + 0.0004137, 0.004, oneSecondOf(440)},
            {CaptureSourceKind::microphone, +41.0, start + 0.0021931, 0.120, oneSecondOf(880)},
        };
        std::mt19937 random(36);
        std::uniform_real_distribution<double> jitter(-0.003, 0.003);
        std::uniform_int_distribution<int> size(400, largestBuffer);
        for (Source &source : sources) {
            source.pendingSize = size(random);
        }

        uint32_t mixHash = 2166136261u;
        const CpuClock::duration perReading = clockCost();
        CpuClock::duration pipeline{};
        CpuClock::duration encoder{};
        long stretches = 0;
        long delivered = 0;
        // Timed in turns: the pipeline from `mark` until its encoder has taken
        // another frame (or until the window ends), then the encoder alone on
        // as many samples; hashing is left out of both. Each stretch lies
        // between two clock readings; the pipeline also has one more per
        // window, ended where the window's deliveries are worked out.
        auto mark = CpuClock::now();
        const auto encodeAlone = [&](size_t count) {
            const auto mixedAt = CpuClock::now();
            alone.encode(mixed.data() + taken, count);
            const auto encodedAt = CpuClock::now();
            pipeline += mixedAt - mark;
            encoder += encodedAt - mixedAt;
            ++stretches;
            mixHash = fnv1a(mixHash, mixed.data() + taken, count);
            taken += count;
            if (taken * 2 > mixed.size()) {
                mixed.erase(mixed.begin(), mixed.begin() + static_cast<std::ptrdiff_t>(taken));
                taken = 0;
            }
            mark = CpuClock::now();
        };
        const double end = start + audioSeconds;
        // The sound server's deliveries of one window, worked out before the
        // window between two clock readings that count for neither side:
        // simulating the server (arrival times, jitter, buffer sizes) is the
        // benchmark's work, not the pipeline's.
        struct Delivery {
            double arrival;
            CaptureChunk chunk;
        };
        std::vector<Delivery> schedule;
        long pauses = 0;
        for (double windowEnd = start + windowSeconds;; windowEnd += windowSeconds) {
            pipeline += CpuClock::now() - mark;
            ++pauses;
            schedule.clear();
            bool more = false;
            while (true) {
                // The next delivery of either source, in order of arrival.
                Source *next = nullptr;
                double arrival = 0;
                for (Source &source : sources) {
                    const double at = source.timeOf(source.produced + source.pendingSize) + source.delay;
                    if (!next || at < arrival) {
                        next = &source;
                        arrival = at;
                    }
                }
                if (arrival > end) {
                    break;
                }
                if (arrival > windowEnd) {
                    more = true;
                    break;
                }
                Delivery delivery{arrival, {}};
                delivery.chunk.kind = next->kind;
                delivery.chunk.hostTime = next->timeOf(next->produced) + jitter(random);
                delivery.chunk.samples = next->tone.data() + next->produced % rate;
                delivery.chunk.frames = next->pendingSize;
                schedule.push_back(delivery);
                next->produced += next->pendingSize;
                next->pendingSize = size(random);
            }
            mark = CpuClock::now();
            for (const Delivery &delivery : schedule) {
                now = std::max(now, delivery.arrival);
                sink.append(delivery.chunk);
                if (++delivered % 16 == 0) { // the recorder model's 0.08 s tick
                    benchmark::DoNotOptimize(sink.snapshot());
                }
                // The pipeline's encoder has just taken a frame: the encoder alone
                // takes the one `aloneLagFrames` before it.
                const size_t ready = alone.framesIn(mixed.size() - taken);
                if (!aloneInBursts && ready > aloneLagFrames) {
                    encodeAlone(alone.samplesFor(ready - aloneLagFrames));
                }
            }
            if (aloneInBursts || !more) {
                encodeAlone(mixed.size() - taken);
            }
            if (!more) {
                break;
            }
        }
        // The copies made so far were all inside the pipeline's stretches (the
        // sink still owns the writer; it lets it go at finish). Timed here,
        // outside both sides' stretches.
        const CpuClock::duration copying = copier.copyingCost(perReading);
        pipeline -= (stretches + pauses) * perReading + copying;
        encoder -= stretches * perReading;
        // The sink owns the writer and lets it go at finish.
        const auto stopping = Clock::now();
        sink.finish();
        const auto stopped = Clock::now();
        mixHash = fnv1a(mixHash, mixed.data() + taken, mixed.size() - taken);
        alone.encode(mixed.data() + taken, mixed.size() - taken);
        alone.finish();

        const double pipelineSeconds = std::chrono::duration<double>(pipeline).count();
        const double encoderSeconds = std::chrono::duration<double>(encoder).count();
        state.counters["pipeline_x"] = audioSeconds / pipelineSeconds;
        state.counters["encoder_x"] = audioSeconds / encoderSeconds;
        state.counters["ratio"] = encoderSeconds / pipelineSeconds;
        state.counters["clock_ns"] = static_cast<double>(perReading.count());
        const double copyingSeconds = std::chrono::duration<double>(copying).count();
        state.counters["copy_share"] = copyingSeconds / encoderSeconds;
        state.counters["ratio_with_copy"] = encoderSeconds / (pipelineSeconds + copyingSeconds);
        state.counters["stop_s"] = std::chrono::duration<double>(stopped - stopping).count();
        state.counters["late"] = static_cast<double>(sink.lateFrames());
        // Equal between two builds: both mixed the very same samples.
        state.counters["mix_hash"] = static_cast<double>(mixHash);
        if (sink.snapshot().failure) {
            state.SkipWithError(sink.snapshot().failure->c_str());
        }
        if (std::fabs(double(alone.samples()) / rate - audioSeconds) > 1.0) {
            state.SkipWithError("the encoder alone did not see the whole recording");
        }
    }
    state.counters["peak_MiB"] = static_cast<double>(peakResidentKiB()) / 1024.0;
    state.counters["audio_min"] = minutes;
}

BENCHMARK(MeetingMixAndEncode)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char **argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--minutes=", 10) == 0) {
            minutes = std::max(1, std::atoi(argv[i] + 10));
        } else if (std::strcmp(argv[i], "--alone=burst") == 0) {
            aloneInBursts = true;
        }
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    std::printf("Note: %d min of two-source meeting audio; ratio = mix + encode speed as a share of the AAC "
                "encoder alone on the same samples, fed %s (goal >= 0.95); peak memory %.1f MiB.\n",
                minutes, aloneInBursts ? "10 s at a time" : "frame by frame as the pipeline's encoder is",
                static_cast<double>(peakResidentKiB()) / 1024.0);
    benchmark::Shutdown();
    return 0;
}
