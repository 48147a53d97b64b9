#pragma once

#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

class Defaults;
class NoteAudioPlayer;

// The floating player bar of the note screen over the note's audio player:
// its time and speed texts, the played fraction, what is enabled, the ±15 s
// skips, the speed choice, scrubbing by pointer position and the collapsed
// layout, which all notes share and which is kept across launches.
class FloatingPlayerModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QObject *player READ playerObject WRITE setPlayerObject NOTIFY playerChanged)
    // The note's stored length, shown until the media reports its own.
    Q_PROPERTY(double noteLength READ noteLength WRITE setNoteLength NOTIFY noteLengthChanged)
    // Where the collapsed flag is kept (the app's standard defaults when unset).
    Q_PROPERTY(QObject *defaults READ defaultsObject WRITE setDefaultsObject NOTIFY isCollapsedChanged)
    Q_PROPERTY(bool isCollapsed READ isCollapsed WRITE setCollapsed NOTIFY isCollapsedChanged)
    Q_PROPERTY(double duration READ duration NOTIFY stateChanged)
    Q_PROPERTY(double progress READ progress NOTIFY stateChanged)
    Q_PROPERTY(QString currentTimeText READ currentTimeText NOTIFY stateChanged)
    Q_PROPERTY(QString durationText READ durationText NOTIFY stateChanged)
    Q_PROPERTY(QString rateText READ rateText NOTIFY stateChanged)
    Q_PROPERTY(bool isPlaying READ isPlaying NOTIFY stateChanged)
    Q_PROPERTY(bool canPlay READ canPlay NOTIFY stateChanged)
    Q_PROPERTY(bool canScrub READ canScrub NOTIFY stateChanged)
    Q_PROPERTY(QString playSymbol READ playSymbol NOTIFY stateChanged)
    Q_PROPERTY(QString playLabel READ playLabel NOTIFY stateChanged)
    // Why the recording cannot be played, with a retry beside it; empty while it can.
    Q_PROPERTY(QString errorText READ errorText NOTIFY stateChanged)
    Q_PROPERTY(bool showsError READ showsError NOTIFY stateChanged)
    // {rate, text, selected} for each offered speed.
    Q_PROPERTY(QVariantList speeds READ speeds NOTIFY stateChanged)
    Q_PROPERTY(QVariantMap texts READ texts CONSTANT)
    // The full bar's insets and spacing, and the room its track and times take.
    Q_PROPERTY(double barInset READ barInset CONSTANT)
    Q_PROPERTY(double barSpacing READ barSpacing CONSTANT)
    Q_PROPERTY(double trackMargin READ trackMargin CONSTANT)
    Q_PROPERTY(double timeLead READ timeLead CONSTANT)
    Q_PROPERTY(double timeMinimum READ timeMinimum CONSTANT)

public:
    static inline const QString collapsedKey = QStringLiteral("mac.noteDetail.playerCollapsed");
    static constexpr double skipSeconds = 15;
    static constexpr double barInset() { return 12; }
    static constexpr double barSpacing() { return 6; }
    static constexpr double trackMargin() { return 10; }
    static constexpr double trackMinimum() { return 48; }
    static constexpr double timeLead() { return 8; }
    static constexpr double timeMinimum() { return 46; }
    // Whether the full bar, `barWidth` wide, has room for its two times
    // beside its buttons (`controlsWidths`, the groups left and right of the
    // track) and a track of a usable length; otherwise the times give way.
    static bool timesFit(double barWidth, const QList<double> &controlsWidths, const QList<double> &timeWidths);
    static const QList<double> &playbackSpeeds();

    explicit FloatingPlayerModel(QObject *parent = nullptr);

    NoteAudioPlayer *player() const { return m_player; }
    void setPlayer(NoteAudioPlayer *player);
    QObject *playerObject() const;
    void setPlayerObject(QObject *player);
    QObject *defaultsObject() const;
    void setDefaultsObject(QObject *defaults);
    double noteLength() const { return m_noteLength; }
    void setNoteLength(double seconds);
    Defaults *defaults() const;
    void setDefaults(Defaults *defaults);
    bool isCollapsed() const;
    void setCollapsed(bool collapsed);

    double duration() const;
    double progress() const;
    QString currentTimeText() const;
    QString durationText() const;
    QString rateText() const;
    bool isPlaying() const;
    bool canPlay() const;
    bool canScrub() const;
    QString playSymbol() const;
    QString playLabel() const;
    QString errorText() const;
    bool showsError() const { return !errorText().isEmpty(); }
    QVariantList speeds() const;
    QVariantMap texts() const;

    Q_INVOKABLE void togglePlayback();
    // Fetches the recording again after it failed to play.
    Q_INVOKABLE void retry();
    Q_INVOKABLE void skipBack();
    Q_INVOKABLE void skipForward();
    Q_INVOKABLE void setSpeed(double rate);
    // The scrubber: the fraction under the pointer, seeking there (a click or each drag step).
    Q_INVOKABLE double fractionAt(double x, double width) const;
    Q_INVOKABLE void seekToFraction(double fraction);
    // The time bubble over a pointer at `x`: its text and its centre.
    Q_INVOKABLE QString timeTextAt(double x, double width) const;
    Q_INVOKABLE double bubbleCentre(double x, double width) const;
    Q_INVOKABLE bool showsTimes(double barWidth, const QVariantList &controlsWidths,
                                const QVariantList &timeWidths) const;

Q_SIGNALS:
    void playerChanged();
    void noteLengthChanged();
    void isCollapsedChanged();
    void stateChanged();

private:
    QPointer<NoteAudioPlayer> m_player;
    QPointer<Defaults> m_defaults;
    double m_noteLength = 0;
};
