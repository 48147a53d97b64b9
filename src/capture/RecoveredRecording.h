#pragma once

#include "capture/RecordingEngine.h"

#include <QString>
#include <mutex>
#include <thread>

// A recording left over from an earlier run, handed to the recorder model as
// a stopped engine: stop() completes the file on a worker thread (a file cut
// off while recording is rewritten into its plain form; one finished before
// the app ended is left as it is). Records nothing. Main thread, but for the
// worker.
class RecoveredRecording : public RecordingEngine {
public:
    explicit RecoveredRecording(QString path);
    ~RecoveredRecording() override;

    double currentTime() override { return 0; }
    bool isRecording() override { return false; }
    std::optional<QString> failure() override;
    bool record() override { return false; }
    void pause() override {}
    void stop() override;
    void updateMeters() override {}
    float averagePower(int) override { return -100.0f; }
    std::optional<QString> microphoneName() const override { return std::nullopt; }
    std::optional<RecordingNotice> notice() const override { return std::nullopt; }
    MainThreadCompletion fileCompletion() override { return m_completed; }

private:
    QString m_path;
    MainThreadCompletion m_completed;
    std::thread m_worker;
};
