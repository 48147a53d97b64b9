/*
 * Appends samples and write sizes to a shared record under its mutex, so a test may read them from
 * another thread.
 */
#include "MemoryAudioWriter.h"

#include "platform/audio/AudioError.h"

std::vector<float> MemoryAudioWriter::Record::copySamples() const {
    std::lock_guard lock(mutex);
    return samples;
}

MemoryAudioWriter::MemoryAudioWriter() : m_record(std::make_shared<Record>()) {}

MemoryAudioWriter::MemoryAudioWriter(std::shared_ptr<Record> record) : m_record(std::move(record)) {}

void MemoryAudioWriter::write(const float *samples, int count) {
    std::lock_guard lock(m_record->mutex);
    // A failing write records neither its samples nor its size.
    if (m_record->failWrites) {
        throw AudioError(AudioError::Code::fileWrite, QString::fromStdString(*m_record->failWrites));
    }
    m_record->samples.insert(m_record->samples.end(), samples, samples + count);
    m_record->writeSizes.push_back(count);
}

void MemoryAudioWriter::finish() {
    std::function<void()> before;
    {
        // The hook is copied out and run without the lock, so it can block or call copySamples()
        // without a deadlock.
        std::lock_guard lock(m_record->mutex);
        before = m_record->beforeFinish;
    }
    if (before) {
        before();
    }
    std::lock_guard lock(m_record->mutex);
    m_record->finished = true;
}
