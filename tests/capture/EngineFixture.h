#pragma once

#include "capture/CaptureDependencies.h"
#include "capture/SleepWatcher.h"
#include "platform/async/ManualClock.h"
#include "platform/audio/MemoryAudioDevices.h"
#include "platform/audio/MemoryAudioWriter.h"
#include "platform/audio/MemoryCaptureStream.h"
#include "platform/defaults/MemoryDefaults.h"

#include <memory>
#include <vector>

// Doubles for the capture engines: devices "usb" (USB Mic) and "builtin"
// (Built-in Microphone, the default), an output to capture, streams that
// start at once unless scripted otherwise, an in-memory file and a host
// clock the test moves.
struct EngineFixture {
    EngineFixture() {
        devices.setInputs({{QStringLiteral("usb"), QStringLiteral("USB Mic"), true},
                           {QStringLiteral("builtin"), QStringLiteral("Built-in Microphone"), true}});
        devices.setDefaultInput(QStringLiteral("builtin"));
    }

    CaptureDependencies dependencies() {
        CaptureDependencies d;
        d.devices = &devices;
        d.defaults = &defaults;
        d.sleep = &sleep;
        d.makeStream = [this] {
            auto control = std::make_shared<MemoryCaptureStream::Control>();
            control->holdStart = holdNextStart;
            control->startError = nextStartError;
            streams.push_back(control);
            return std::make_shared<MemoryCaptureStream>(control);
        };
        d.makeWriter = [this](const QString &) {
            return std::make_unique<MemoryAudioWriter>(file);
        };
        d.hostClock = [this] {
            return hostNow;
        };
        d.clock = &clock;
        d.deviceSettleDelay = std::chrono::milliseconds(0);
        return d;
    }

    std::shared_ptr<MemoryCaptureStream::Control> lastStream() const { return streams.back(); }

    // The engines complete the file on a worker thread.
    bool fileFinished() const {
        std::lock_guard lock(file->mutex);
        return file->finished;
    }

    // A steady microphone chunk of 0.1 s captured just now on the latest stream.
    void microphoneChunk(float value = 0.5f) {
        std::vector<float> samples(4800, value);
        CaptureChunk chunk;
        chunk.kind = CaptureSourceKind::microphone;
        chunk.hostTime = hostNow - 0.1;
        chunk.samples = samples.data();
        chunk.frames = 4800;
        lastStream()->deliver(chunk);
    }

    MemoryAudioDevices devices;
    MemoryDefaults defaults;
    SleepWatcher sleep;
    ManualClock clock;
    double hostNow = 5000.0;
    bool holdNextStart = false;
    std::optional<QString> nextStartError;
    std::vector<std::shared_ptr<MemoryCaptureStream::Control>> streams;
    std::shared_ptr<MemoryAudioWriter::Record> file = std::make_shared<MemoryAudioWriter::Record>();
};
