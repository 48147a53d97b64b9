#pragma once

// Where the sink writes the mixed recording: mono 32-bit float samples at the
// writer's rate. Used on the capture thread only.
class AudioFileWriter {
public:
    virtual ~AudioFileWriter() = default;

    // Appends `count` samples. Throws AudioError; nothing is partly written then.
    virtual void write(const float *samples, int count) = 0;
    // Completes the file. A second call does nothing. Throws AudioError.
    virtual void finish() = 0;
};
