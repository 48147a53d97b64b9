#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QUuid>
#include <optional>

class MediaPlayback;
class MediaPlaybackFactory;
class Note;

// Plays the recording of one note at a time: its local file when that exists,
// else its server URL (streamed). Publishes what the player views draw. Main
// thread only; never writes to the note. Owners call unload() before letting
// go of a loaded instance; destroying it also stops the playback.
class NoteAudioPlayer : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isPlaying READ isPlaying NOTIFY isPlayingChanged)
    Q_PROPERTY(double currentTime READ currentTime NOTIFY currentTimeChanged)
    Q_PROPERTY(double duration READ duration NOTIFY durationChanged)
    Q_PROPERTY(bool isAvailable READ isAvailable NOTIFY isAvailableChanged)
    Q_PROPERTY(double playbackRate READ playbackRate WRITE setPlaybackRate NOTIFY playbackRateChanged)
    // Why the loaded recording cannot be played; empty while nothing failed.
    Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY errorMessageChanged)

public:
    // `documentsDir` is where relative local paths are looked up; empty takes
    // the user's Documents folder.
    explicit NoteAudioPlayer(MediaPlaybackFactory &factory, QString documentsDir = {},
                             QObject *parent = nullptr);
    // On the media module's playback engine.
    explicit NoteAudioPlayer(QObject *parent = nullptr);
    ~NoteAudioPlayer() override;

    bool isPlaying() const { return m_isPlaying; }
    double currentTime() const { return m_currentTime; }
    double duration() const { return m_duration; }
    bool isAvailable() const { return m_isAvailable; }
    double playbackRate() const { return m_playbackRate; }
    QString errorMessage() const { return m_errorMessage; }
    // Takes effect at once while playing, else at the next start.
    void setPlaybackRate(double rate);

    // Makes the note's recording ready, paused at 0. Loading the note that is
    // already available keeps the player, position and playing state.
    Q_INVOKABLE void load(Note *note);
    Q_INVOKABLE void unload();
    // Pauses, or plays at playbackRate (from 0 when within 0.25 s of the end).
    // Does nothing once the recording failed to play.
    Q_INVOKABLE void togglePlayback();
    // Opens the loaded note's recording again (its server copy is fetched
    // anew) after it failed to play, and plays it.
    Q_INVOKABLE void retry();
    // Moves to `seconds`, clamped to 0 and (once known) the length.
    Q_INVOKABLE void seek(double seconds);

    MediaPlayback *player() const { return m_player; }
    std::optional<QUuid> loadedNoteID() const { return m_loadedNoteID; }

    // What to play for `note`: an existing local file (absolute, or relative
    // to `documentsDir`), else the server URL when it is https (or http to
    // loopback); nothing when neither serves.
    static std::optional<QUrl> audioURL(const Note &note, const QString &documentsDir);
    // A length that can be shown and clamped to: finite, not negative and at
    // most maxDuration; anything else is no length.
    static std::optional<double> usableDuration(double seconds);

    static constexpr double maxDuration = 7 * 24 * 3600.0;
    static constexpr double restartMargin = 0.25;

Q_SIGNALS:
    void isPlayingChanged();
    void currentTimeChanged();
    void durationChanged();
    void isAvailableChanged();
    void playbackRateChanged();
    void errorMessageChanged();

private:
    void setIsPlaying(bool value);
    void setCurrentTime(double value);
    void setDuration(double value);
    void setIsAvailable(bool value);
    void onPositionReported(double seconds);
    void onReachedEnd();
    void onFailed(const QString &reason);
    void setErrorMessage(const QString &message);

    MediaPlaybackFactory &m_factory;
    QString m_documentsDir;
    bool m_isPlaying = false;
    double m_currentTime = 0;
    double m_duration = 0;
    bool m_isAvailable = false;
    double m_playbackRate = 1.0;
    MediaPlayback *m_player = nullptr; // owned; released with deleteLater
    std::optional<QUuid> m_loadedNoteID;
    QPointer<Note> m_loadedNote;
    QString m_errorMessage;
};
