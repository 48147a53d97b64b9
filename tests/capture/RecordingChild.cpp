// A recording process for the recovery tests: records a voice note from the
// default microphone (a meeting, with the system audio, when the second
// argument is "meeting") into the recordings folder under the root given as
// the first argument, prints "timeline <seconds>" and "recording <path>" once
// 4 s are on the timeline and then runs until a signal ends it. It ends on SIGTERM, SIGINT and SIGHUP as
// the app does: the event loop stops and tearing the recorder down completes
// the file.
#include "capture/MicrophoneRecorder.h"
#include "platform/analytics/RecordingAnalyticsClient.h"
#include "platform/async/PendingSleeps.h"
#include "platform/core/Paths.h"
#include "platform/core/TerminationSignals.h"
#include "services/AnalyticsManager.h"

#include <QCoreApplication>
#include <QTimer>
#include <QUrl>
#include <cstdio>

namespace {

QCoro::Task<bool> granted() {
    co_return true;
}

} // namespace

int main(int argc, char *argv[]) {
    QCoreApplication app(argc, argv);
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: %s <root> [meeting]\n", argv[0]);
        return 2;
    }
    const bool meeting = argc == 3 && QByteArray(argv[2]) == "meeting";
    Paths::setRootForTesting(QString::fromLocal8Bit(argv[1]));

    TerminationSignals termination;
    QObject::connect(&termination, &TerminationSignals::received, &app, [&termination] {
        termination.restoreDefaults();
        QCoreApplication::quit();
    });

    AnalyticsManager analytics(QStringLiteral("phc_test"), QUrl(QStringLiteral("https://ingest.example")),
                               std::make_shared<RecordingAnalyticsClient>());
    MicrophoneRecorder::Collaborators collaborators = MicrophoneRecorder::recordingSessionCollaborators();
    collaborators.requestPermission = &granted;
    collaborators.maximumDuration = [] {
        return std::optional<double>();
    };
    collaborators.alert = [](const QString &, const QString &) {
    };
    collaborators.analytics = &analytics;
    collaborators.confirmMeeting = &granted;
    auto recorder = std::make_unique<MicrophoneRecorder>(collaborators);
    if (meeting) {
        recorder->selectMode(RecordingMode::Meeting);
    }
    auto starting = recorder->start();
    Q_UNUSED(starting)

    bool announced = false;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, &app, [&] {
        if (recorder->phase() == MicrophoneRecorder::Phase::Ready && recorder->error()) {
            std::fprintf(stderr, "start failed: %s\n", qPrintable(*recorder->error()));
            QCoreApplication::exit(3);
        }
    });
    watch.start(20);
    // Announced as the timeline is read, so the time printed is the time now.
    QObject::connect(recorder.get(), &MicrophoneRecorder::durationChanged, &app, [&] {
        if (!announced && recorder->phase() == MicrophoneRecorder::Phase::Recording &&
            recorder->duration() >= 4.0) {
            announced = true;
            std::printf("timeline %.4f\n", recorder->duration());
            std::printf("recording %s\n", qPrintable(recorder->filePath()));
            std::fflush(stdout);
        }
    });

    const int status = QCoreApplication::exec();
    recorder.reset();
    // As the app does at exit: the recorder's timer, cancelled above, ends its wait.
    PendingSleeps::endAll();
    return status;
}
