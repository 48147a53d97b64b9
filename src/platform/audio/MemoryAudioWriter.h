#pragma once

#include "platform/audio/AudioFileWriter.h"

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

// In-memory writer for tests: keeps every sample and the size of every write,
// and fails a write on request. The recorded state lives in a shared object so
// a test can keep looking after the writer was handed to a sink.
class MemoryAudioWriter : public AudioFileWriter {
public:
    struct Record {
        mutable std::mutex mutex;
        std::vector<float> samples;
        std::vector<int> writeSizes;
        bool finished = false;
        // When set, every write throws an AudioError with this text.
        std::optional<std::string> failWrites;
        // Runs first in finish(), on the thread that completes the file (a
        // test can hold the completion there).
        std::function<void()> beforeFinish;

        std::vector<float> copySamples() const;
    };

    MemoryAudioWriter();
    explicit MemoryAudioWriter(std::shared_ptr<Record> record);

    std::shared_ptr<Record> record() const { return m_record; }

    void write(const float *samples, int count) override;
    void finish() override;

private:
    std::shared_ptr<Record> m_record;
};
