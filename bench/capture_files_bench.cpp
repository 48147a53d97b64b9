// Memory and stop time of long recordings: 5, 60 and 180 minutes of
// two-source meeting audio (10 ms buffers, the microphone 120 ms behind)
// through the sink and the AAC writer into a real file, then stopped as the
// engines stop: the main thread closes the capture and hands the file to a
// worker thread that completes it (plain file, index in front).
//
// Counters: peak_MiB is the process's peak resident memory over the whole
// run, stop and completion included (the peak is reset before each length);
// stop_main_ms is what the stop costs the main thread; complete_ms how long
// the worker takes to complete the file; recording_peak_MiB the peak before
// the stop.
#include "capture/MeetingAudioSink.h"
#include "platform/audio/AacFileWriter.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>

namespace {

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

// Starts a new peak from the current resident size.
void resetPeak() {
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
}

void LongRecordingStop(benchmark::State &state) {
    const int minutes = static_cast<int>(state.range(0));
    const double audioSeconds = minutes * 60.0;
    QTemporaryDir dir;
    std::vector<float> system(48000);
    std::vector<float> microphone(48000);
    for (int i = 0; i < 48000; ++i) {
        system[i] = 0.4f * static_cast<float>(std::sin(2 * M_PI * 440 * i / 48000.0));
        microphone[i] = 0.4f * static_cast<float>(std::sin(2 * M_PI * 880 * i / 48000.0));
    }
    for (auto _ : state) {
        const std::string path = (dir.path() + QStringLiteral("/long.m4a")).toStdString();
        std::remove(path.c_str());
        resetPeak();
        double now = 1000.0;
        auto sink = std::make_shared<MeetingAudioSink>(
            std::make_unique<AacFileWriter>(path, 48000, 64000),
            CaptureFailureMessages{"", "%@", "%@", "", "", "%@"}, [&] { return now; }, 0.5f);
        sink->beginSegment();
        const long buffers = static_cast<long>(audioSeconds * 100);
        for (long b = 0; b < buffers; ++b) {
            now = 1000.0 + (b + 1) * 0.01;
            CaptureChunk chunk;
            chunk.frames = 480;
            chunk.kind = CaptureSourceKind::systemAudio;
            chunk.hostTime = 1000.0 + b * 0.01;
            chunk.samples = system.data() + static_cast<size_t>(b % 100) * 480;
            sink->append(chunk);
            if (b >= 12) {
                chunk.kind = CaptureSourceKind::microphone;
                chunk.hostTime = 1000.0 + (b - 12) * 0.01;
                chunk.samples = microphone.data() + static_cast<size_t>((b - 12) % 100) * 480;
                sink->append(chunk);
            }
        }

        const long recordingPeak = peakResidentKiB();
        // The stop, as SinkEngine::finishFile does it on the main thread.
        const auto stopping = std::chrono::steady_clock::now();
        sink->closeCapture();
        std::chrono::steady_clock::time_point completed;
        std::thread worker([sink, &completed] {
            sink->completeFile();
            completed = std::chrono::steady_clock::now();
        });
        const auto stopped = std::chrono::steady_clock::now();
        worker.join();

        state.counters["recording_peak_MiB"] = static_cast<double>(recordingPeak) / 1024.0;
        state.counters["stop_main_ms"] = std::chrono::duration<double, std::milli>(stopped - stopping).count();
        state.counters["complete_ms"] = std::chrono::duration<double, std::milli>(completed - stopped).count();
        if (const auto failure = sink->snapshot().failure) {
            state.SkipWithError(failure->c_str());
        }
    }
    state.counters["peak_MiB"] = static_cast<double>(peakResidentKiB()) / 1024.0;
    state.counters["audio_min"] = minutes;
}

BENCHMARK(LongRecordingStop)->Arg(5)->Arg(60)->Arg(180)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace

BENCHMARK_MAIN();
