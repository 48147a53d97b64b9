// Mixing and encoding of synthetic two-source meeting audio: system audio and
// microphone in 10 ms buffers, the microphone 120 ms behind, through the sink
// and the AAC writer into a real file. Reports the speed as a multiple of real
// time and the process's peak memory; run with --minutes=N (default 60).
#include "capture/MacMeetingAudioSink.h"
#include "platform/audio/AacFileWriter.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

namespace {

int minutes = 60;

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

void MeetingMixAndEncode(benchmark::State &state) {
    QTemporaryDir dir;
    const double audioSeconds = minutes * 60.0;
    for (auto _ : state) {
        const std::string path = (dir.path() + QStringLiteral("/bench.m4a")).toStdString();
        std::remove(path.c_str());
        double now = 1000.0;
        MacMeetingAudioSink sink(
            std::make_unique<AacFileWriter>(path, 48000, 64000),
            MacCaptureFailureMessages{"", "%@", "%@", "", "", "%@"}, [&] { return now; }, 0.5f);
        sink.beginSegment();
        // One second of each tone, cycled (both are whole periods per second).
        std::vector<float> system(48000);
        std::vector<float> microphone(48000);
        for (int i = 0; i < 48000; ++i) {
            system[i] = 0.4f * static_cast<float>(std::sin(2 * M_PI * 440 * i / 48000.0));
            microphone[i] = 0.4f * static_cast<float>(std::sin(2 * M_PI * 880 * i / 48000.0));
        }
        const long buffers = static_cast<long>(audioSeconds * 100);
        const auto began = std::chrono::steady_clock::now();
        for (long b = 0; b < buffers; ++b) {
            const size_t offset = static_cast<size_t>(b % 100) * 480;
            now = 1000.0 + (b + 1) * 0.01;
            CaptureChunk chunk;
            chunk.frames = 480;
            chunk.kind = CaptureSourceKind::systemAudio;
            chunk.hostTime = 1000.0 + b * 0.01;
            chunk.samples = system.data() + offset;
            sink.append(chunk);
            if (b >= 12) { // the microphone's buffers arrive 120 ms later
                chunk.kind = CaptureSourceKind::microphone;
                chunk.hostTime = 1000.0 + (b - 12) * 0.01;
                chunk.samples = microphone.data() + static_cast<size_t>((b - 12) % 100) * 480;
                sink.append(chunk);
            }
            if (b % 8 == 0) {
                benchmark::DoNotOptimize(sink.snapshot());
            }
        }
        sink.finish();
        const double elapsed =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
        state.counters["realtime_x"] = audioSeconds / elapsed;
        if (sink.snapshot().failure) {
            state.SkipWithError(sink.snapshot().failure->c_str());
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
        }
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    std::printf("Note: %d min of two-source meeting audio mixed and encoded at %s; peak memory %.1f MiB.\n",
                minutes, "the realtime_x multiple above", static_cast<double>(peakResidentKiB()) / 1024.0);
    benchmark::Shutdown();
    return 0;
}
