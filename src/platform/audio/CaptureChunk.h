#pragma once

// One buffer of captured PCM as the capture layer hands it over. Plain values
// only: it is built and consumed on the capture thread.

// Which source a chunk came from. The numbers are those the sink expects.
enum class CaptureSourceKind : int {
    systemAudio = 1,
    microphone = 2,
};

// Layout of the samples: 32-bit float, interleaved when channels > 1.
struct CaptureFormat {
    int sampleRate = 48000;
    int channels = 1;

    friend bool operator==(const CaptureFormat &, const CaptureFormat &) = default;
};

struct CaptureChunk {
    CaptureSourceKind kind = CaptureSourceKind::microphone;
    // Capture time of the first frame, seconds on the monotonic host clock.
    double hostTime = 0;
    CaptureFormat format;
    // Interleaved samples, frames × channels of them; null when the data is not ready.
    const float *samples = nullptr;
    int frames = 0;
    // False for a buffer the layer marked unusable (a hole in the stream).
    bool valid = true;
};
