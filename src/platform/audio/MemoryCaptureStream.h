#pragma once

#include "platform/audio/AudioCaptureStream.h"
#include "platform/audio/MainThreadCompletion.h"

#include <memory>
#include <optional>
#include <vector>

// Capture double for tests. Its state lives in a shared Control the test keeps:
// the test scripts how start and moves end, sees the requests, and delivers
// chunks or a stop through the callbacks the owner installed.
class MemoryCaptureStream : public AudioCaptureStream {
public:
    struct Control {
        // Scripted outcomes: an error text fails the call.
        std::optional<QString> startError;
        std::optional<QString> moveError;
        // When true, start() waits until releaseStart() is called.
        bool holdStart = false;

        // What happened.
        std::vector<Request> starts;
        std::vector<std::string> moves;
        bool running = false;
        bool stopped = false;
        Callbacks callbacks;

        void releaseStart(const QString &error = {}) { pendingStart.complete(error); }
        // Calls the installed chunk callback (as the capture thread would).
        void deliver(const CaptureChunk &chunk) const;
        // Ends the capture by itself, as the server would.
        void endByItself(const std::string &reason);
        // System audio landed where no output's monitor could be found.
        void loseSystemAudio() const;

        MainThreadCompletion pendingStart;
    };

    explicit MemoryCaptureStream(std::shared_ptr<Control> control = std::make_shared<Control>());
    ~MemoryCaptureStream() override;

    std::shared_ptr<Control> control() const { return m_control; }

    void setCallbacks(Callbacks callbacks) override;
    QCoro::Task<void> start(Request request) override;
    QCoro::Task<void> stop() override;
    QCoro::Task<void> moveMicrophone(std::string microphoneId) override;

private:
    std::shared_ptr<Control> m_control;
};
