#pragma once

#include <optional>
#include <string>
#include <vector>

// Test helper: decodes an audio file with FFmpeg to mono float samples and
// measures tones in them.
struct DecodedAudio {
    std::string codec;
    int sampleRate = 0;
    int channels = 0;
    double containerDuration = 0; // seconds, as the container states it; 0 when unknown
    std::vector<float> samples;   // first channel
    // True when the index ("moov") comes before the audio data ("mdat").
    bool indexInFront = false;

    double decodedSeconds() const { return sampleRate ? double(samples.size()) / sampleRate : 0; }
};

// Empty when the file can't be opened or holds no audio stream.
std::optional<DecodedAudio> decodeAudioFile(const std::string &path);

// Relative strength of `frequency` in samples[from, to): the Goertzel power
// normalised by the signal energy (about 0.5 for a pure tone, ~0 for none).
double toneStrength(const std::vector<float> &samples, int sampleRate, double frequency, size_t from = 0,
                    size_t to = 0);
