#pragma once

#include "note/MediaPlayback.h"

#include <QList>
#include <QPointer>
#include <limits>

// In-memory MediaPlayback for tests: records what it was told and lets the
// test play the media's part (position reports, length, end).
class MemoryMediaPlayback : public MediaPlayback {
    Q_OBJECT
public:
    explicit MemoryMediaPlayback(QUrl url) : m_url(std::move(url)) {}

    void play(double rate) override {
        playing = true;
        rate_ = rate;
        calls.append(QStringLiteral("play %1").arg(rate));
    }
    void pause() override {
        playing = false;
        calls.append(QStringLiteral("pause"));
    }
    void setRate(double rate) override {
        rate_ = rate;
        calls.append(QStringLiteral("rate %1").arg(rate));
    }
    void seek(double seconds) override {
        position_ = seconds;
        calls.append(QStringLiteral("seek %1").arg(seconds));
    }
    double position() const override { return position_; }
    double mediaDuration() const override { return duration_; }

    // The media's side.
    void report(double seconds) {
        position_ = seconds;
        Q_EMIT positionReported(seconds);
    }
    void finish() {
        playing = false;
        Q_EMIT reachedEnd();
    }
    void fail(const QString &reason) {
        playing = false;
        Q_EMIT failed(reason);
    }

    QUrl url() const { return m_url; }

    bool playing = false;
    double rate_ = 0;
    double position_ = 0;
    double duration_ = std::numeric_limits<double>::quiet_NaN();
    QStringList calls;

private:
    QUrl m_url;
};

// Hands out MemoryMediaPlayback objects and keeps a watch on each.
class MemoryMediaPlaybackFactory : public MediaPlaybackFactory {
public:
    std::unique_ptr<MediaPlayback> open(const QUrl &url) override {
        auto playback = std::make_unique<MemoryMediaPlayback>(url);
        opened.append(playback.get());
        return playback;
    }
    // The most recent one, null once it was destroyed.
    MemoryMediaPlayback *last() const { return opened.isEmpty() ? nullptr : opened.last().data(); }

    QList<QPointer<MemoryMediaPlayback>> opened;
};
