// Time from the dictation recorder's start to its first captured sample, on the
// sound server the environment names (run it against a private PulseAudio with
// a sine source as the microphone). Each run opens the dictation engine (the
// preferred microphone, the AAC file) and records until the first frame has
// been written, then stops; a hold adds the 0.3 s hold delay before this.
// Reports min, median and max over --runs=N (default 20) in milliseconds, and
// the share of them that open the engine.
#include "capture/AudioRecorder.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    int runs = 20;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--runs=", 7) == 0) {
            runs = std::max(1, std::atoi(argv[i] + 7));
        }
    }
    QTemporaryDir directory;
    std::vector<double> firstSample;
    std::vector<double> opening;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer clock;
        clock.start();
        std::unique_ptr<AudioRecorder> recorder;
        try {
            recorder = AudioRecorder::open(directory.filePath(QStringLiteral("run%1.m4a").arg(run)));
        } catch (const std::exception &error) {
            std::fprintf(stderr, "could not open the microphone: %s\n", error.what());
            return 1;
        }
        opening.push_back(double(clock.nsecsElapsed()) / 1e6);
        recorder->record();
        while (recorder->currentTime() <= 0 && clock.elapsed() < 10000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
            QThread::usleep(500);
        }
        firstSample.push_back(double(clock.nsecsElapsed()) / 1e6);
        recorder->stop();
        for (int i = 0; i < 50; ++i) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        recorder.reset();
    }
    auto report = [](const char *what, std::vector<double> values) {
        std::sort(values.begin(), values.end());
        std::printf("%s: min %.1f ms, median %.1f ms, max %.1f ms (%zu runs)\n", what, values.front(),
                    values[values.size() / 2], values.back(), values.size());
    };
    report("start to first sample", firstSample);
    report("opening the engine", opening);
    return 0;
}
