/*
 * Plays one note's recording at a time and publishes its state through setters that signal real
 * changes only. load() picks a local file or a web address, opens it through the factory and
 * connects the media's reports, which then drive position, length, end and failure. unload()
 * undoes all of this and comes first in every load of another note. After a failure the error text
 * blocks playback until retry() or a new load clears it.
 */
#include "note/NoteAudioPlayer.h"

#include "library/Note.h"
#include "note/MediaPlayback.h"
#include "note/ModuleMediaPlaybackFactory.h"
#include "platform/core/Log.h"
#include "platform/core/WebAddress.h"
#include "services/L10n.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <cmath>

// The factory is kept by reference and used at each load, so it must outlive the player.
NoteAudioPlayer::NoteAudioPlayer(MediaPlaybackFactory &factory, QString documentsDir, QObject *parent)
    : QObject(parent), m_factory(factory), m_documentsDir(std::move(documentsDir)) {
    if (m_documentsDir.isEmpty()) {
        m_documentsDir = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    }
}

NoteAudioPlayer::NoteAudioPlayer(QObject *parent)
    : NoteAudioPlayer(ModuleMediaPlaybackFactory::shared(), QString(), parent) {}

NoteAudioPlayer::~NoteAudioPlayer() {
    if (m_player) {
        // Disconnected first, so that pausing can't call back into an object being destroyed.
        m_player->disconnect(this);
        m_player->pause();
        delete m_player;
    }
}

// The rate is remembered even when nothing plays, and the next play() uses it.
void NoteAudioPlayer::setPlaybackRate(double rate) {
    if (!std::isfinite(rate) || rate <= 0 || rate == m_playbackRate) {
        return;
    }
    m_playbackRate = rate;
    Q_EMIT playbackRateChanged();
    if (m_isPlaying && m_player) {
        // Rounded to single precision, as in togglePlayback(), so 1.1 becomes about 1.10000002 on
        // both paths.
        m_player->setRate(double(float(rate)));
    }
}

void NoteAudioPlayer::load(Note *note) {
    if (!note) {
        return;
    }
    // Loading the same note again keeps its position and playback. If its media couldn't be
    // opened, the load is tried anew.
    if (m_loadedNoteID == note->id() && m_isAvailable) {
        return;
    }
    unload();
    m_loadedNoteID = note->id();
    m_loadedNote = note;
    const std::optional<QUrl> url = audioURL(*note, m_documentsDir);
    if (!url) {
        return;
    }
    // Ownership passes to this raw pointer; unload() or the destructor has to free the media.
    m_player = m_factory.open(*url).release();
    if (!m_player) {
        return; // nothing can play it: the note shows no player
    }
    connect(m_player, &MediaPlayback::positionReported, this, &NoteAudioPlayer::onPositionReported);
    connect(m_player, &MediaPlayback::reachedEnd, this, &NoteAudioPlayer::onReachedEnd);
    connect(m_player, &MediaPlayback::failed, this, &NoteAudioPlayer::onFailed);
    setIsAvailable(true);
    // The note's own length serves until the media reports a usable one; an unusable length shows
    // as 0.
    setDuration(usableDuration(note->audioLength()).value_or(0));
}

void NoteAudioPlayer::unload() {
    if (m_player) {
        m_player->pause();
        m_player->disconnect(this);
        // Not deleted at once: unload may run inside one of its signals.
        m_player->deleteLater();
        // Cleared before the setters below send signals, so a listener can't reach the old media
        // through this player.
        m_player = nullptr;
    }
    m_loadedNoteID.reset();
    m_loadedNote = nullptr;
    setErrorMessage(QString());
    setIsPlaying(false);
    setIsAvailable(false);
    setCurrentTime(0);
    setDuration(0);
}

void NoteAudioPlayer::togglePlayback() {
    if (!m_player || !m_errorMessage.isEmpty()) {
        return;
    }
    if (m_isPlaying) {
        m_player->pause();
        setIsPlaying(false);
        return;
    }
    // Within restartMargin of the end there is nearly nothing left to hear, so playback starts
    // over. An unknown length, held as 0, skips this check.
    if (m_duration > 0 && m_currentTime >= m_duration - restartMargin) {
        seek(0);
    }
    m_player->play(double(float(m_playbackRate)));
    setIsPlaying(true);
}

// With a length of 60 s, -5 goes to 0 and 90 or infinity to 60. NaN goes to 0. While the length is
// unknown, infinity is ignored, having no end to stand for.
void NoteAudioPlayer::seek(double seconds) {
    double target = std::isnan(seconds) ? 0.0 : std::max(seconds, 0.0);
    if (m_duration > 0) {
        target = std::min(target, m_duration);
    } else if (std::isinf(target)) {
        return;
    }
    if (m_player) {
        m_player->seek(target);
    }
    setCurrentTime(target);
}

// An existing local file wins; if it is missing, the server address is tried. A relative path is
// resolved in documentsDir, so "rec/a.m4a" in "/docs" becomes "/docs/rec/a.m4a".
std::optional<QUrl> NoteAudioPlayer::audioURL(const Note &note, const QString &documentsDir) {
    const QString local = note.localAudioPath().value_or(QString());
    if (!local.isEmpty()) {
        if (local.startsWith(QLatin1Char('/'))) {
            if (QFileInfo(local).isFile()) {
                return QUrl::fromLocalFile(local);
            }
        } else if (!documentsDir.isEmpty()) {
            const QString path = QDir(documentsDir).filePath(local);
            if (QFileInfo(path).isFile()) {
                return QUrl::fromLocalFile(path);
            }
        }
    }
    const QString server = note.serverAudioUrl().value_or(QString());
    if (server.isEmpty()) {
        return std::nullopt;
    }
    // Streamed from the web only: a server address never names a local file,
    // a share or a script.
    const QUrl url(server, QUrl::StrictMode);
    if (!WebAddress::isAllowedRemote(url)) {
        return std::nullopt;
    }
    return url;
}

// Accepts 0 up to and including maxDuration. NaN, which media reports while its length is unknown,
// gives nullopt, and onPositionReported() then keeps the earlier duration.
std::optional<double> NoteAudioPlayer::usableDuration(double seconds) {
    if (!std::isfinite(seconds) || seconds < 0 || seconds > maxDuration) {
        return std::nullopt;
    }
    return seconds;
}

void NoteAudioPlayer::onPositionReported(double seconds) {
    setCurrentTime(std::isfinite(seconds) ? seconds : 0.0);
    if (m_player) {
        if (const auto length = usableDuration(m_player->mediaDuration())) {
            setDuration(*length);
        }
    }
}

void NoteAudioPlayer::onReachedEnd() {
    setIsPlaying(false);
    setCurrentTime(0);
}

// The media stays loaded and available; the error text is what stops togglePlayback() and allows
// retry().
void NoteAudioPlayer::onFailed(const QString &reason) {
    Log::tagged(QStringLiteral("⚠️"), QStringLiteral("Player"),
                QStringLiteral("Recording failed to play: ") + reason);
    if (m_player) {
        m_player->pause();
    }
    setIsPlaying(false);
    setCurrentTime(0);
    setErrorMessage(L10n::text(QStringLiteral("mac.noteDetails.player.failed"),
                               QStringLiteral("This recording couldn’t be played.")));
}

void NoteAudioPlayer::retry() {
    // A copy is needed because unload() clears m_loadedNote.
    const QPointer<Note> note = m_loadedNote;
    if (!note || m_errorMessage.isEmpty()) {
        return;
    }
    // Also resets the availability and the error text; otherwise load() would return early for the
    // same note and togglePlayback() would refuse to start.
    unload();
    load(note);
    if (m_player) {
        togglePlayback();
    }
}

void NoteAudioPlayer::setErrorMessage(const QString &message) {
    if (m_errorMessage != message) {
        m_errorMessage = message;
        Q_EMIT errorMessageChanged();
    }
}

void NoteAudioPlayer::setIsPlaying(bool value) {
    if (m_isPlaying != value) {
        m_isPlaying = value;
        Q_EMIT isPlayingChanged();
    }
}

void NoteAudioPlayer::setCurrentTime(double value) {
    if (m_currentTime != value) {
        m_currentTime = value;
        Q_EMIT currentTimeChanged();
    }
}

void NoteAudioPlayer::setDuration(double value) {
    if (m_duration != value) {
        m_duration = value;
        Q_EMIT durationChanged();
    }
}

void NoteAudioPlayer::setIsAvailable(bool value) {
    if (m_isAvailable != value) {
        m_isAvailable = value;
        Q_EMIT isAvailableChanged();
    }
}
