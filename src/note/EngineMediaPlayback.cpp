/*
 * Plays one address through a PlaybackEngine and turns the engine's callbacks into Qt signals on
 * this object's thread. Control calls go straight to the engine, while its end and failure
 * callbacks are queued to onEnded and onFailed, which stop the report timer before they emit. The
 * timer starts once the engine says it is playing, and each tick emits the position read at that
 * moment.
 */
#include "note/EngineMediaPlayback.h"

#include "platform/audio/PlaybackEngine.h"

#include <QFile>

EngineMediaPlayback::EngineMediaPlayback(const QUrl &url, QObject *parent) : MediaPlayback(parent) {
    m_reports.setInterval(reportIntervalMs);
    connect(&m_reports, &QTimer::timeout, this, [this] { Q_EMIT positionReported(position()); });
    // The engine's thread posts to this object; the engine is destroyed (its
    // thread joined) before the object, whose pending posts then go with it.
    PlaybackEngine::Callbacks callbacks;
    callbacks.reachedEnd = [this] {
        QMetaObject::invokeMethod(this, &EngineMediaPlayback::onEnded, Qt::QueuedConnection);
    };
    // The reason is copied into the queued lambda as a QString, so the engine's string need not
    // outlive this call.
    callbacks.failed = [this](const std::string &reason) {
        QMetaObject::invokeMethod(
            this, [this, text = QString::fromStdString(reason)] { onFailed(text); }, Qt::QueuedConnection);
    };
    m_engine = std::make_unique<PlaybackEngine>(engineAddress(url), std::move(callbacks));
}

EngineMediaPlayback::~EngineMediaPlayback() {
    // The callbacks capture this, so the engine goes while the object is still whole.
    m_reports.stop();
    m_engine.reset();
}

std::string EngineMediaPlayback::engineAddress(const QUrl &url) {
    // A local path is decoded, so a space stays a space; any other address keeps its
    // percent-encoding, with the space as %20.
    if (url.isLocalFile()) {
        return QFile::encodeName(url.toLocalFile()).toStdString();
    }
    return url.toEncoded().toStdString();
}

void EngineMediaPlayback::play(double rate) {
    m_engine->play(rate);
    if (m_engine->isPlaying()) {
        m_reports.start();
    }
}

void EngineMediaPlayback::pause() {
    m_engine->pause();
    m_reports.stop();
}

void EngineMediaPlayback::setRate(double rate) {
    m_engine->setRate(rate);
}

void EngineMediaPlayback::seek(double seconds) {
    m_engine->seek(seconds);
}

double EngineMediaPlayback::position() const {
    return m_engine->position();
}

double EngineMediaPlayback::mediaDuration() const {
    return m_engine->duration();
}

void EngineMediaPlayback::onEnded() {
    if (m_engine->isPlaying()) {
        return; // played again since: the end was before that
    }
    m_reports.stop();
    Q_EMIT reachedEnd();
}

void EngineMediaPlayback::onFailed(const QString &reason) {
    m_reports.stop();
    Q_EMIT failed(reason);
}
