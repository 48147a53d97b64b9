// The first audio note in a fresh home: how long the media module takes from
// creating the playback of a recording in a fresh process to a ready player,
// beside the floor of the same work done bare.
//
//   playback_start_bench [--runs=N]
//
// Each run starts a child process with a home of its own (HOME and the XDG
// folders new and empty, as on a first start) that times:
//   engine  the media module's playback of a 60 s AAC recording (.m4a, as the
//           app records them): "open" is what creating it costs the calling
//           thread, "ready" until it knows the media's length, "sound" from
//           then until play() has moved the position (audio reaches the
//           server); cpu is the processor time of the process and its helper
//           processes meanwhile, rss the growth of its resident memory;
//   floor   FFmpeg opening the same file and decoding its first packet
//           ("ready"), then a PulseAudio playback stream connected ("sound").
// Engine and floor runs alternate, so a change in the machine's load hits
// both alike. Libraries linked into this program are loaded before any clock
// starts, for both.
//
// The sound server is a private PulseAudio daemon started here (a null
// output); pulseaudio must be installed. The load average is printed before
// and after.
#include "note/MediaPlayback.h"
#include "platform/audio/AudioFileWriter.h"
#include "platform/media/MediaModule.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <sys/resource.h>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}
#include <pulse/pulseaudio.h>

namespace {

// Adds the user and system time of this process to that of the children it has already waited for,
// in milliseconds. Callers take the difference of two readings. For example, 1 s 250000 µs user
// and 0 s 50000 µs system give 1000 + 300 = 1300 ms.
double cpuMs() {
    double total = 0;
    for (const int who : {RUSAGE_SELF, RUSAGE_CHILDREN}) {
        rusage usage{};
        getrusage(who, &usage);
        total += double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
                 double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
    }
    return total;
}

// Takes the VmRSS figure from the process status text and returns -1 when the file can't be opened
// or has no such line. Callers subtract two readings, so if both fail the growth comes out as 0.
long residentKiB() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) {
        return -1;
    }
    const QString text = QString::fromLatin1(status.readAll());
    const auto match = QRegularExpression(QStringLiteral("VmRSS:\\s+(\\d+)")).match(text);
    return match.hasMatch() ? match.captured(1).toLong() : -1;
}

double msSince(const QElapsedTimer &clock) {
    // Goes through nanoseconds to keep the fraction, since elapsed() gives whole milliseconds
    // only.
    return double(clock.nsecsElapsed()) / 1e6;
}

// --- child: the media module's playback ---

int timeEngine(const QString &path) {
    // The memory and processor baselines are read before the clock starts, so reading them isn't
    // part of the time measured.
    const long rss = residentKiB();
    const double cpu = cpuMs();
    QElapsedTimer clock;
    clock.start();
    std::unique_ptr<MediaPlayback> playback(MediaModule::functions().openPlayback(QUrl::fromLocalFile(path)));
    // Taken before any event is processed, so it holds only what the call itself cost this thread.
    const double opened = msSince(clock);
    QString failure;
    QObject::connect(playback.get(), &MediaPlayback::failed, [&](const QString &reason) { failure = reason; });
    // The duration isn't finite until the media's length is known. No event loop runs in this
    // process, so queued signals and events reach the playback only through these processEvents
    // calls. The 30 s limit counts from the start of the clock and is shared with the wait below:
    // ready after 2 s leaves 28 s for sound.
    while (!std::isfinite(playback->mediaDuration()) && failure.isEmpty() && clock.elapsed() < 30000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    }
    const double ready = msSince(clock);
    // Processor time and memory are read before play(), so both figures cover opening up to ready
    // and leave out starting the sound.
    const double readyCpu = cpuMs() - cpu;
    const long readyRss = residentKiB() - rss;
    playback->play(1.0);
    // Written as a negated comparison so that a NaN position counts as not started yet; a test for
    // position <= 0 would be false for NaN and end the wait.
    while (!(playback->position() > 0) && failure.isEmpty() && clock.elapsed() < 30000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    }
    const double sound = msSince(clock) - ready;
    // Reached after sound, a failure or the time limit. On a timeout the reason is empty, and the
    // position check is what turns it into a failed run.
    if (!failure.isEmpty() || !(playback->position() > 0)) {
        std::fprintf(stderr, "playback failed: %s\n", qPrintable(failure));
        return 1;
    }
    // This line is what runChild parses: name=value pairs separated by single spaces. The names
    // are the keys main looks up, so renaming one means changing timeFloor and main too.
    std::printf("open=%.2f ready=%.2f sound=%.2f cpu=%.1f rss=%ld\n", opened, ready, sound, readyCpu, readyRss);
    playback->pause();
    playback.reset();
    return 0;
}

// --- child: the floor ---

bool decodeFirstPacket(const QByteArray &file) {
    AVFormatContext *format = nullptr;
    // On failure avformat_open_input frees the context itself, so there is nothing to close here.
    if (avformat_open_input(&format, file.constData(), nullptr, nullptr) < 0) {
        return false;
    }
    bool decoded = false;
    const AVCodec *codec = nullptr;
    // A negative index stands for both unreadable stream information and no audio stream; in
    // either case no decoder is allocated and the result stays false.
    const int audio = avformat_find_stream_info(format, nullptr) >= 0
                          ? av_find_best_stream(format, AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0)
                          : -1;
    AVCodecContext *decoder = audio >= 0 ? avcodec_alloc_context3(codec) : nullptr;
    if (decoder && avcodec_parameters_to_context(decoder, format->streams[audio]->codecpar) >= 0 &&
        avcodec_open2(decoder, codec, nullptr) >= 0) {
        AVPacket *packet = av_packet_alloc();
        AVFrame *frame = av_frame_alloc();
        // A decoder may want more input before it gives a frame, and avcodec_receive_frame then
        // returns an error, so the loop goes on to the next packet. It ends at the first frame or
        // at the end of the file.
        while (!decoded && av_read_frame(format, packet) >= 0) {
            if (packet->stream_index == audio && avcodec_send_packet(decoder, packet) >= 0) {
                decoded = avcodec_receive_frame(decoder, frame) >= 0;
            }
            // Each successful av_read_frame hands over a reference to the packet's data, which
            // must be dropped before the next read, for packets of other streams too.
            av_packet_unref(packet);
        }
        av_frame_free(&frame);
        av_packet_free(&packet);
    }
    // Accepts a null decoder, so the paths that never allocated one can end here as well.
    avcodec_free_context(&decoder);
    avformat_close_input(&format);
    return decoded;
}

// Connects a context and then a stream, waiting for each to become ready. PulseAudio's loop runs
// on its own thread, so this thread holds the loop's lock for every context and stream call; the
// state callbacks run on the loop's thread and only wake this one.
bool connectPlaybackStream() {
    pa_threaded_mainloop *loop = pa_threaded_mainloop_new();
    pa_threaded_mainloop_start(loop);
    pa_threaded_mainloop_lock(loop);
    pa_context *context = pa_context_new(pa_threaded_mainloop_get_api(loop), "floor");
    const auto signal = [](pa_context *, void *data) {
        pa_threaded_mainloop_signal(static_cast<pa_threaded_mainloop *>(data), 0);
    };
    pa_context_set_state_callback(context, signal, loop);
    bool ready = false;
    // With no server named, the client library takes the address from PULSE_SERVER, which runChild
    // sets to the private daemon's socket.
    if (pa_context_connect(context, nullptr, PA_CONTEXT_NOFLAGS, nullptr) >= 0) {
        while (PA_CONTEXT_IS_GOOD(pa_context_get_state(context)) &&
               pa_context_get_state(context) != PA_CONTEXT_READY) {
            // Waiting releases the lock, so the loop's thread can make progress, and takes it
            // again before returning. A wake-up may be for a state in between, such as
            // authorizing, so the condition is tested again each time; a failed or ended context
            // is no longer good and ends the loop.
            pa_threaded_mainloop_wait(loop);
        }
    }
    if (pa_context_get_state(context) == PA_CONTEXT_READY) {
        const pa_sample_spec spec{PA_SAMPLE_FLOAT32NE, 48000, 1};
        pa_stream *stream = pa_stream_new(context, "floor", &spec, nullptr);
        pa_stream_set_state_callback(
            stream,
            [](pa_stream *, void *data) { pa_threaded_mainloop_signal(static_cast<pa_threaded_mainloop *>(data), 0); },
            loop);
        // The stream starts corked, that is paused, so it can become ready without any samples
        // being supplied.
        if (pa_stream_connect_playback(stream, nullptr, nullptr, PA_STREAM_START_CORKED, nullptr, nullptr) >= 0) {
            while (PA_STREAM_IS_GOOD(pa_stream_get_state(stream)) && pa_stream_get_state(stream) != PA_STREAM_READY) {
                pa_threaded_mainloop_wait(loop);
            }
            ready = pa_stream_get_state(stream) == PA_STREAM_READY;
        }
        // The callback is removed first, so that disconnecting doesn't signal for a state nobody
        // waits on.
        pa_stream_set_state_callback(stream, nullptr, nullptr);
        pa_stream_disconnect(stream);
        pa_stream_unref(stream);
    }
    pa_context_set_state_callback(context, nullptr, nullptr);
    pa_context_disconnect(context);
    pa_context_unref(context);
    // The lock must be given up before the stop: stopping joins the loop's thread, which may need
    // the lock to finish. Freeing comes last.
    pa_threaded_mainloop_unlock(loop);
    pa_threaded_mainloop_stop(loop);
    pa_threaded_mainloop_free(loop);
    return ready;
}

int timeFloor(const QString &path) {
    const long rss = residentKiB();
    const double cpu = cpuMs();
    QElapsedTimer clock;
    clock.start();
    if (!decodeFirstPacket(QFile::encodeName(path))) {
        std::fprintf(stderr, "the floor could not decode the file\n");
        return 1;
    }
    const double ready = msSince(clock);
    const double readyCpu = cpuMs() - cpu;
    const long readyRss = residentKiB() - rss;
    if (!connectPlaybackStream()) {
        std::fprintf(stderr, "the floor could not connect to the sound server\n");
        return 1;
    }
    const double sound = msSince(clock) - ready;
    // Prints the same five names as timeEngine, so that main can treat both modes alike. The floor
    // has no separate creation step, hence the constant 0 for open.
    std::printf("open=%.2f ready=%.2f sound=%.2f cpu=%.1f rss=%ld\n", 0.0, ready, sound, readyCpu, readyRss);
    return 0;
}

// --- parent ---

QString loadAverage() {
    QFile file(QStringLiteral("/proc/loadavg"));
    // Keeps the first three fields, the averages over 1, 5 and 15 minutes: "0.52 0.40 0.31 1/512
    // 12345" becomes "0.52 0.40 0.31".
    return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll()).section(QLatin1Char(' '), 0, 2)
                                          : QStringLiteral("?");
}

// 60 s of a 440 Hz tone through the app's own AAC writer.
bool writeRecording(const QString &path) {
    try {
        auto writer = MediaModule::openAacWriter(path, 48000, 64000);
        std::vector<float> second(48000);
        for (int s = 0; s < 60; ++s) {
            for (int i = 0; i < 48000; ++i) {
                // 440 whole periods fit in the 48000 samples, so each second can start again at
                // phase 0 and join the one before without a jump.
                second[i] = 0.3f * float(std::sin(2 * M_PI * 440.0 * i / 48000.0));
            }
            writer->write(second.data(), int(second.size()));
        }
        writer->finish();
        return true;
    } catch (const std::exception &error) {
        std::fprintf(stderr, "could not write the recording: %s\n", error.what());
        return false;
    }
}

// The QProcess destructor kills a process that is still running, so the daemon also ends when main
// returns early.
struct Daemon {
    QProcess process;
    QString socket;
};

bool startDaemon(Daemon &daemon, const QString &folder) {
    daemon.socket = QDir(folder).filePath(QStringLiteral("native"));
    const QString config = QDir(folder).filePath(QStringLiteral("pa.cfg"));
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly)) {
        return false;
    }
    // Clients are let in without a cookie, which a child with an empty home wouldn't have.
    file.write(QStringLiteral("load-module module-native-protocol-unix auth-anonymous=1 socket=%1\n"
                              "load-module module-null-sink sink_name=speakers\n"
                              "set-default-sink speakers\n")
                   .arg(daemon.socket)
                   .toUtf8());
    // Closing flushes the script to disk before the daemon reads it.
    file.close();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // A home and runtime folder of its own keep this daemon apart from one the user's session may
    // be running.
    environment.insert(QStringLiteral("HOME"), folder);
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), folder);
    environment.insert(QStringLiteral("PULSE_RUNTIME_PATH"), folder);
    daemon.process.setProcessEnvironment(environment);
    daemon.process.setStandardOutputFile(QProcess::nullDevice());
    daemon.process.setStandardErrorFile(QDir(folder).filePath(QStringLiteral("daemon.log")));
    // Not daemonizing keeps the daemon a direct child that terminate() can reach, and the idle
    // time of -1 keeps it alive between runs, when no client is connected.
    daemon.process.start(QStringLiteral("pulseaudio"),
                         {QStringLiteral("-n"), QStringLiteral("--daemonize=no"), QStringLiteral("--exit-idle-time=-1"),
                          QStringLiteral("--disallow-exit"), QStringLiteral("--use-pid-file=no"),
                          QStringLiteral("--system=false"), QStringLiteral("-F"), config});
    if (!daemon.process.waitForStarted(5000)) {
        return false;
    }
    // Waits up to 200 × 25 ms = 5 s for the socket to appear.
    for (int i = 0; i < 200 && !QFile::exists(daemon.socket); ++i) {
        QThread::msleep(25);
    }
    // The socket comes from the script's first line, so it can exist before the sink lines have
    // run; this pause gives them time.
    QThread::msleep(200);
    return QFile::exists(daemon.socket);
}

using Figures = std::map<QString, double>;

// Runs this same program once as a child in the given mode and adds its printed figures to the
// map. Returns false if the child can't finish within the limit or reports an error.
bool runChild(const QString &mode, const QString &recording, const QString &server, const QString &work,
              Figures &figures) {
    QTemporaryDir fresh(QDir(work).filePath(QStringLiteral("home-XXXXXX")));
    // The folder is removed by hand below, as soon as the child is done with it.
    fresh.setAutoRemove(false);
    const QString root = fresh.path();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const auto &[name, sub] : {std::pair{"XDG_DATA_HOME", "data"}, std::pair{"XDG_CONFIG_HOME", "config"},
                                    std::pair{"XDG_CACHE_HOME", "cache"}, std::pair{"XDG_STATE_HOME", "state"},
                                    std::pair{"XDG_RUNTIME_DIR", "runtime"}}) {
        QDir(root).mkpath(QString::fromLatin1(sub));
        environment.insert(QString::fromLatin1(name), QDir(root).filePath(QString::fromLatin1(sub)));
    }
    // A runtime folder is expected to be open to its owner only.
    QFile::setPermissions(QDir(root).filePath(QStringLiteral("runtime")), QFileDevice::ReadOwner |
                                                                              QFileDevice::WriteOwner |
                                                                              QFileDevice::ExeOwner);
    environment.insert(QStringLiteral("HOME"), root);
    environment.insert(QStringLiteral("PULSE_SERVER"), QStringLiteral("unix:") + server);
    QProcess child;
    child.setProcessEnvironment(environment);
    // The child's error messages go straight to the terminal, while its standard output stays
    // readable here for the figures.
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--child=") + mode, recording});
    // Longer than the child's own 30 s limit, so a playback that never starts is normally reported
    // by the child before this gives up.
    const bool finished = child.waitForFinished(60000);
    QDir(root).removeRecursively();
    if (!finished || child.exitCode() != 0) {
        return false;
    }
    const QString line = QString::fromLatin1(child.readAllStandardOutput()).trimmed();
    for (const QString &pair : line.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        // Splits at the first equals sign: "rss=5120" sets figures["rss"] to 5120. Text that isn't
        // a number becomes 0.
        figures[pair.section(QLatin1Char('='), 0, 0)] = pair.section(QLatin1Char('='), 1).toDouble();
    }
    return true;
}

// Sorts its own copy, so the caller's values keep their run order. Seven values give the one at
// index 3; four give the mean of those at 1 and 2. There must be at least one value, as n / 2 - 1
// would wrap around for none.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    int runs = 7;
    QString childMode;
    QString childFile;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--runs=", 7) == 0) {
            // At least one run, which the medians need; text that isn't a number reads as 0 and so
            // also gives one run.
            runs = std::max(1, std::atoi(argv[i] + 7));
        } else if (std::strncmp(argv[i], "--child=", 8) == 0) {
            childMode = QString::fromLatin1(argv[i] + 8);
        } else {
            childFile = QString::fromLocal8Bit(argv[i]);
        }
    }
    // The child modes return before the recording and the daemon are made, so a child never starts
    // children of its own.
    if (childMode == QStringLiteral("engine")) {
        return timeEngine(childFile);
    }
    if (childMode == QStringLiteral("floor")) {
        return timeFloor(childFile);
    }

    std::printf("load average before: %s\n", qPrintable(loadAverage()));
    QTemporaryDir work;
    const QString recording = QDir(work.path()).filePath(QStringLiteral("recording.m4a"));
    if (!writeRecording(recording)) {
        return 1;
    }
    QTemporaryDir pulseFolder;
    // Declared after its folder, so it is destroyed first and the daemon is gone before the folder
    // is removed.
    Daemon daemon;
    if (!startDaemon(daemon, pulseFolder.path())) {
        std::fprintf(stderr, "the private PulseAudio daemon did not start (is pulseaudio installed?)\n");
        return 1;
    }
    // Mode, then figure name, then one value per run. Values are appended in run order, so the
    // same index in two figures of a mode belongs to the same run.
    std::map<QString, std::map<QString, std::vector<double>>> results;
    for (int run = 0; run < runs; ++run) {
        for (const QString &mode : {QStringLiteral("engine"), QStringLiteral("floor")}) {
            Figures figures;
            if (!runChild(mode, recording, daemon.socket, work.path(), figures)) {
                std::fprintf(stderr, "the %s run failed\n", qPrintable(mode));
                // One failed run ends the whole program, so no medians are printed from a partial
                // set.
                return 1;
            }
            for (const auto &[name, value] : figures) {
                results[mode][name].push_back(value);
            }
        }
    }
    daemon.process.terminate();
    daemon.process.waitForFinished(5000);

    std::printf("medians of %d runs each, fresh home per run:\n", runs);
    std::printf("%-7s %9s %9s %9s %11s %9s %9s\n", "", "open ms", "ready ms", "sound ms", "ready+sound", "cpu ms",
                "rss kB");
    for (const QString &mode : {QStringLiteral("engine"), QStringLiteral("floor")}) {
        auto &r = results[mode];
        std::vector<double> total;
        for (size_t i = 0; i < r[QStringLiteral("ready")].size(); ++i) {
            // Added up run by run before taking the median, because the sum of two medians can
            // differ: ready 1, 2, 9 with sound 5, 1, 1 gives totals 6, 3, 10 and a median of 6,
            // not 2 + 1 = 3.
            total.push_back(r[QStringLiteral("ready")][i] + r[QStringLiteral("sound")][i]);
        }
        std::printf("%-7s %9.1f %9.1f %9.1f %11.1f %9.1f %9.0f\n", qPrintable(mode), median(r[QStringLiteral("open")]),
                    median(r[QStringLiteral("ready")]), median(r[QStringLiteral("sound")]), median(total),
                    median(r[QStringLiteral("cpu")]), median(r[QStringLiteral("rss")]));
    }
    const double engineReady = median(results[QStringLiteral("engine")][QStringLiteral("ready")]);
    const double floorReady = median(results[QStringLiteral("floor")][QStringLiteral("ready")]);
    // Above 1 means the module took longer than the bare work: 30 ms against 10 ms prints 3.0.
    std::printf("ready: engine / floor = %.1f\n", engineReady / floorReady);
    std::printf("load average after: %s\n", qPrintable(loadAverage()));
    return 0;
}
