/*
 * Feeds the recorder a looped sound in place of a microphone, either a WAV file or a built-in
 * tone. An environment variable selects the sound, and start() loads all of it as mono at the
 * requested rate. From then on a timer calls deliver() until stop(). The length of a chunk follows
 * the elapsed time rather than the number of ticks, so a late tick yields a longer chunk and no
 * gap.
 */
#include "SimulatedDictationCapture.h"

#include "capture/AudioRecorder.h"
#include "platform/audio/AudioError.h"
#include "platform/media/MediaModule.h"

#include <QFile>
#include <QtEndian>
#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// Fields still zero after parsing mean that no usable "fmt " chunk was found, and parseWav()
// rejects them. The data holds the raw little-endian samples with the channels interleaved.
struct Wav {
    int format = 0; // 1: integer PCM, 3: float
    int channels = 0;
    int rate = 0;
    int bits = 0;
    QByteArray data;
};

[[noreturn]] void notWav(const QString &path) {
    throw AudioError(AudioError::Code::corruptData,
                     QStringLiteral("%1 is not a PCM WAV file (16-bit or 32-bit float).").arg(path));
}

Wav parseWav(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw AudioError(AudioError::Code::fileOpen, QStringLiteral("Cannot read %1.").arg(path));
    }
    const QByteArray bytes = file.readAll();
    if (bytes.size() < 12 || !bytes.startsWith("RIFF") || bytes.mid(8, 4) != "WAVE") {
        notWav(path);
    }
    Wav wav;
    // The chunks start after the 12 bytes of "RIFF", size and "WAVE". Each has an 8-byte header:
    // its id and its size.
    qsizetype at = 12;
    while (at + 8 <= bytes.size()) {
        const QByteArray id = bytes.mid(at, 4);
        const quint32 size = qFromLittleEndian<quint32>(bytes.constData() + at + 4);
        const qsizetype body = at + 8;
        // Clipped to the end of the file, so a cut-off recording still gives what is there: a
        // chunk claiming 1000 bytes with 600 left is read as 600.
        const qsizetype available = std::min<qsizetype>(qsizetype(size), bytes.size() - body);
        if (id == "fmt " && available >= 16) {
            const char *fmt = bytes.constData() + body;
            wav.format = qFromLittleEndian<quint16>(fmt);
            wav.channels = qFromLittleEndian<quint16>(fmt + 2);
            wav.rate = int(qFromLittleEndian<quint32>(fmt + 4));
            wav.bits = qFromLittleEndian<quint16>(fmt + 14);
            if (wav.format == 0xFFFE && available >= 26) {
                // WAVE_FORMAT_EXTENSIBLE: the sub-format's first two bytes are the format.
                wav.format = qFromLittleEndian<quint16>(fmt + 24);
            }
        } else if (id == "data") {
            wav.data = bytes.mid(body, available);
        }
        // Chunks are padded to an even size.
        at = body + qsizetype(size) + (size & 1);
    }
    // Checked after the walk, so the chunks may come in either order. A missing "data" chunk
    // passes here and is caught in load() as an empty sound.
    const bool pcm16 = wav.format == 1 && wav.bits == 16;
    const bool float32 = wav.format == 3 && wav.bits == 32;
    if (!(pcm16 || float32) || wav.channels < 1 || wav.rate < 1000 || wav.rate > 384000) {
        notWav(path);
    }
    return wav;
}

std::vector<float> monoSamples(const Wav &wav) {
    const int bytesPerSample = wav.bits / 8;
    // Whole frames only: 10 bytes of 16-bit stereo give 10 / 4 = 2 frames, and the last 2 bytes
    // are dropped. parseWav() has ensured that the divisor is not zero.
    const qsizetype frames = wav.data.size() / (bytesPerSample * wav.channels);
    std::vector<float> mono(size_t(frames), 0.f);
    const char *data = wav.data.constData();
    for (qsizetype frame = 0; frame < frames; ++frame) {
        float sum = 0;
        for (int channel = 0; channel < wav.channels; ++channel) {
            const char *sample = data + (frame * wav.channels + channel) * bytesPerSample;
            if (wav.format == 1) {
                // Scales to the float range: -32768 becomes -1 and 32767 just under 1. The average
                // taken below keeps the mix of several channels in that range.
                sum += float(qFromLittleEndian<qint16>(sample)) / 32768.f;
            } else {
                sum += qFromLittleEndian<float>(sample);
            }
        }
        mono[size_t(frame)] = sum / float(wav.channels);
    }
    return mono;
}

// Interpolates linearly between neighbours. Three samples going from 8000 to 16000 become six:
// output 1 lies at position 0.5, halfway between the first two, and output 5 at 2.5, where both
// neighbours are clamped to the last sample.
std::vector<float> resample(const std::vector<float> &input, int from, int to) {
    if (from == to || input.empty()) {
        return input;
    }
    const auto frames = size_t(std::llround(double(input.size()) * to / from));
    // A very short sound can round to zero frames, so at least one is kept.
    std::vector<float> output(std::max<size_t>(frames, 1));
    for (size_t i = 0; i < output.size(); ++i) {
        const double position = double(i) * from / to;
        const auto left = std::min(size_t(position), input.size() - 1);
        const size_t right = std::min(left + 1, input.size() - 1);
        const auto fraction = float(position - double(left));
        output[i] = input[left] + (input[right] - input[left]) * fraction;
    }
    return output;
}

// Four seconds of a 220 Hz voice-like tone in syllables of changing loudness,
// with short pauses between them.
std::vector<float> builtInTone(int rate) {
    const int frames = rate * 4;
    std::vector<float> samples(size_t(frames), 0.f);
    constexpr double kSyllable = 0.32;
    for (int i = 0; i < frames; ++i) {
        const double t = double(i) / rate;
        const int syllable = int(t / kSyllable);
        const double within = std::fmod(t, kSyllable) / kSyllable;
        // Every fifth syllable is silent. The first five have loudness 0.25, 0.70, 0.55, 0.40 and
        // 0.
        const double loudness = (syllable % 5 == 4) ? 0.0 : 0.25 + 0.15 * ((syllable * 7) % 4);
        // Half a sine wave over the syllable, zero at both ends, so the loudness can change
        // between syllables without a jump.
        const double envelope = std::sin(std::numbers::pi * within);
        samples[size_t(i)] = float(loudness * envelope * std::sin(2 * std::numbers::pi * 220 * t));
    }
    return samples;
}

} // namespace

// No value means that simulation is off. "tone" becomes an empty string, which load() takes as the
// built-in tone; other text is used as the path of a WAV file.
std::optional<QString> SimulatedDictationCapture::configured() {
    if (!qEnvironmentVariableIsSet(kEnvironment)) {
        return std::nullopt;
    }
    const QString value = qEnvironmentVariable(kEnvironment);
    if (value.isEmpty()) {
        return std::nullopt;
    }
    return value == QLatin1String("tone") ? QString() : value;
}

std::unique_ptr<RecordingEngine> SimulatedDictationCapture::makeRecorder(const QString &sound,
                                                                         const QString &path) {
    std::unique_ptr<AudioFileWriter> writer =
        MediaModule::openAacWriter(path, AudioRecorder::sampleRate, AudioRecorder::bitRate);
    return std::make_unique<AudioRecorder>(std::make_shared<SimulatedDictationCapture>(sound),
                                           std::move(writer), "simulated");
}

SimulatedDictationCapture::SimulatedDictationCapture(QString sound) : m_sound(std::move(sound)) {
    m_timer.setInterval(kTickMs);
    QObject::connect(&m_timer, &QTimer::timeout, [this] { deliver(); });
}

SimulatedDictationCapture::~SimulatedDictationCapture() = default;

std::vector<float> SimulatedDictationCapture::load(const QString &sound, int rate) {
    if (sound.isEmpty()) {
        return builtInTone(rate);
    }
    const Wav wav = parseWav(sound);
    std::vector<float> samples = resample(monoSamples(wav), wav.rate, rate);
    if (samples.empty()) {
        notWav(sound);
    }
    return samples;
}

void SimulatedDictationCapture::setCallbacks(Callbacks callbacks) {
    m_callbacks = std::move(callbacks);
}

QCoro::Task<void> SimulatedDictationCapture::start(Request request) {
    m_rate = request.sampleRate;
    // Loading comes before the clock starts, so the time it takes is not counted as audio due. If
    // it throws, the timer is never started.
    m_samples = load(m_sound, m_rate);
    m_delivered = 0;
    m_clock.start();
    m_timer.start();
    co_return;
}

QCoro::Task<void> SimulatedDictationCapture::stop() {
    m_timer.stop();
    co_return;
}

// There is no device to change, so the request completes without effect.
QCoro::Task<void> SimulatedDictationCapture::moveMicrophone(std::string) {
    co_return;
}

void SimulatedDictationCapture::deliver() {
    // As many frames as real time asks for since the start, the sound looped.
    const long long due = m_clock.elapsed() * m_rate / 1000;
    // Taken from the running total, so rounding does not add up. At 48000 Hz, 25 ms make 1200
    // frames due; if the next tick comes at 60 ms, 2880 are due and 1680 are sent.
    const auto frames = int(due - m_delivered);
    if (frames <= 0 || m_samples.empty()) {
        return;
    }
    std::vector<float> chunk(static_cast<size_t>(frames));
    for (int i = 0; i < frames; ++i) {
        // Continues the loop across chunks: with 100 samples and 98 delivered, four frames take
        // samples 98, 99, 0 and 1.
        chunk[size_t(i)] = m_samples[size_t((m_delivered + i) % (long long)m_samples.size())];
    }
    // Advanced even when no callback is set, so audio due meanwhile is skipped instead of arriving
    // later in one burst.
    m_delivered = due;
    if (m_callbacks.chunk) {
        CaptureChunk captured;
        captured.kind = CaptureSourceKind::microphone;
        captured.hostTime = double(m_clock.elapsed()) / 1000;
        captured.format = {m_rate, 1};
        // Points into the local buffer, which ends with this call; a receiver that needs the
        // samples longer has to copy them.
        captured.samples = chunk.data();
        captured.frames = frames;
        m_callbacks.chunk(captured);
    }
}
