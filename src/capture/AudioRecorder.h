#pragma once

#include "capture/RecordingEngine.h"

#include <QObject>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

class AudioCaptureStream;
class AudioFileWriter;
struct CaptureChunk;

// The plain microphone recorder dictation uses: the chosen microphone at
// 44.1 kHz into a mono AAC file, with metering. It never switches devices and
// reports no failure text, microphone name or notice; a write error stops the
// writing and is reported once through onEncodeError (on the main thread).
// Main-thread object; captured audio is written on the capture thread.
class AudioRecorder : public QObject, public RecordingEngine {
    Q_OBJECT
public:
    static constexpr int sampleRate = 44100;
    static constexpr int bitRate = 64000;

    // `writer` is open on the file; `microphoneId` is the sound server's source.
    AudioRecorder(std::shared_ptr<AudioCaptureStream> stream, std::unique_ptr<AudioFileWriter> writer,
                  std::string microphoneId, QObject *parent = nullptr);
    ~AudioRecorder() override;

    // The system's capture stream and an AAC file at `path`, on the preferred
    // microphone; throws CaptureStartError (no microphone) or AudioError.
    static std::unique_ptr<AudioRecorder> open(const QString &path);

    std::function<void()> onEncodeError;

    double currentTime() override;
    bool isRecording() override;
    std::optional<QString> failure() override { return std::nullopt; }
    bool record() override;
    void pause() override;
    void stop() override;
    void updateMeters() override;
    float averagePower(int channel) override;
    std::optional<QString> microphoneName() const override { return std::nullopt; }
    std::optional<RecordingNotice> notice() const override { return std::nullopt; }

private:
    // What the capture thread and the main thread share.
    struct Shared {
        std::mutex mutex;
        std::unique_ptr<AudioFileWriter> writer;
        bool writing = false;
        bool broken = false;
        long long frames = 0;
        float peak = 0;
    };
    static void append(const std::shared_ptr<Shared> &shared, const CaptureChunk &chunk,
                       const std::function<void()> &reportError);

    std::shared_ptr<AudioCaptureStream> m_stream;
    std::shared_ptr<Shared> m_shared;
    std::string m_microphoneId;
    bool m_started = false;
    bool m_stopped = false;
    float m_meter = 0;
};
