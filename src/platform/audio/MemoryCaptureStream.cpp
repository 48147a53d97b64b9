/*
 * Records each request in the shared Control and ends it as the test scripted, while the Control's
 * methods play the server by calling the installed callbacks as long as the capture runs.
 */
#include "MemoryCaptureStream.h"

#include "platform/audio/AudioError.h"

void MemoryCaptureStream::Control::deliver(const CaptureChunk &chunk) const {
    if (running && callbacks.chunk) {
        callbacks.chunk(chunk);
    }
}

void MemoryCaptureStream::Control::endByItself(const std::string &reason) {
    if (!running) {
        return;
    }
    // Cleared before the callback, so code called from there sees an ended capture and a second
    // call does nothing.
    running = false;
    if (callbacks.stopped) {
        callbacks.stopped(reason);
    }
}

void MemoryCaptureStream::Control::loseSystemAudio() const {
    if (running && callbacks.systemAudioLost) {
        callbacks.systemAudioLost();
    }
}

MemoryCaptureStream::MemoryCaptureStream(std::shared_ptr<Control> control) : m_control(std::move(control)) {}

MemoryCaptureStream::~MemoryCaptureStream() {
    m_control->running = false;
    // The test may keep the Control longer than the stream; without callbacks it can't call into
    // an owner that is gone.
    m_control->callbacks = {};
}

void MemoryCaptureStream::setCallbacks(Callbacks callbacks) {
    m_control->callbacks = std::move(callbacks);
}

QCoro::Task<void> MemoryCaptureStream::start(Request request) {
    // A local copy keeps the Control alive across the co_await, even if the stream is destroyed
    // meanwhile.
    auto control = m_control;
    control->starts.push_back(request);
    if (control->holdStart) {
        const QString error = co_await control->pendingStart;
        if (!error.isEmpty()) {
            throw AudioError(AudioError::Code::server, error);
        }
    }
    if (control->startError) {
        throw AudioError(AudioError::Code::server, *control->startError);
    }
    // After a stop() during a held start, the capture must not begin running.
    if (!control->stopped) {
        control->running = true;
    }
}

QCoro::Task<void> MemoryCaptureStream::stop() {
    m_control->running = false;
    m_control->stopped = true;
    co_return;
}

QCoro::Task<void> MemoryCaptureStream::moveMicrophone(std::string microphoneId) {
    auto control = m_control;
    control->moves.push_back(microphoneId);
    if (control->moveError) {
        throw AudioError(AudioError::Code::noDevice, *control->moveError);
    }
    co_return;
}
