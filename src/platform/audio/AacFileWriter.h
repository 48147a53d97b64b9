#pragma once

#include "platform/audio/AudioFileWriter.h"

#include <QString>
#include <chrono>
#include <cstdint>
#include <string>

struct AVFormatContext;
struct AVCodecContext;
struct AVFrame;
struct AVPacket;
struct AVStream;

// Writes mono AAC into an MPEG-4 audio file (".m4a") with FFmpeg.
//
// While recording the file is fragmented (an empty header up front, then one
// fragment every fragmentDuration), so a crash or power loss keeps everything up
// to the last fragment playable. finish() completes it and rewrites it
// losslessly into a plain file with the index in front, which every player
// and upload path takes (Mp4AudioRewriter: bounded memory, one pass over the
// audio). finish() may take a while for a long recording: call it off the
// main thread.
//
// Once a write fails, every later call fails with that first reason, so a
// full disk is reported as such and not as a follow-on error.
//
// The file is created new with mode 0600; an existing file is never reused.
// Destroying an unfinished writer leaves the file as it is on disk (as after
// a crash): it does not complete it.
class AacFileWriter : public AudioFileWriter {
public:
    // The samples FFmpeg's AAC encoder puts before the audio (skipped on playback).
    static constexpr int64_t primingSamples = 1024;
    // How much audio one fragment holds: what a crash can lose at most, with
    // the encoder's two frames.
    static constexpr std::chrono::microseconds fragmentDuration{500000};

    // Throws AudioError (fileOpen) when the file cannot be created or the
    // encoder cannot be set up.
    explicit AacFileWriter(std::string path, int sampleRate = 48000, int bitRate = 64000);
    ~AacFileWriter() override;

    AacFileWriter(const AacFileWriter &) = delete;
    AacFileWriter &operator=(const AacFileWriter &) = delete;

    void write(const float *samples, int count) override;
    void finish() override;

    const std::string &path() const { return m_path; }

private:
    // Sends the samples gathered in m_frame to the encoder.
    void encodeFilled();
    void sendFrame(AVFrame *frame);
    void release();
    [[noreturn]] void breakWith(const QString &what, int status);

    std::string m_path;
    int m_sampleRate;
    AVFormatContext *m_format = nullptr;
    AVCodecContext *m_codec = nullptr;
    AVStream *m_stream = nullptr;
    AVFrame *m_frame = nullptr;
    int m_frameSize = 0;
    // Samples gathered in m_frame so far.
    int m_filled = 0;
    AVPacket *m_packet = nullptr;
    int64_t m_nextPts = 0;
    bool m_finished = false;
    bool m_broken = false;
    QString m_brokenReason;
};
