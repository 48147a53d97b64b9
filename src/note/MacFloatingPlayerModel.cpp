/*
 * Puts a floating player bar's state into values and texts ready to show, and turns its controls
 * into calls on the attached player. Playback state isn't kept here: each getter reads the player
 * afresh, and the player's change signals are passed on as one stateChanged, upon which everything
 * derived has to be read again. Without a player the getters fall back to zero time and normal
 * speed, and the actions do nothing. The collapsed flag lives in the defaults store and has its
 * own signal.
 */
#include "note/MacFloatingPlayerModel.h"

#include "app/services/L10n.h"
#include "note/MacNoteAudioPlayer.h"
#include "note/MacPlayerTimeTexts.h"
#include "platform/defaults/JsonFileDefaults.h"

#include <algorithm>
#include <cmath>

MacFloatingPlayerModel::MacFloatingPlayerModel(QObject *parent) : QObject(parent) {}

const QList<double> &MacFloatingPlayerModel::playbackSpeeds() {
    static const QList<double> speeds{0.75, 1.0, 1.25, 1.5, 2.0};
    return speeds;
}

// Passing null detaches the player. Both signals go out after the new connections are in place, so
// a listener that reads back sees the new player's values.
void MacFloatingPlayerModel::setPlayer(MacNoteAudioPlayer *player) {
    if (m_player == player) {
        return;
    }
    // Without this the former player would go on triggering stateChanged for a bar that no longer
    // shows it.
    if (m_player) {
        disconnect(m_player, nullptr, this, nullptr);
    }
    m_player = player;
    if (m_player) {
        for (auto signal : {&MacNoteAudioPlayer::isPlayingChanged, &MacNoteAudioPlayer::currentTimeChanged,
                            &MacNoteAudioPlayer::durationChanged, &MacNoteAudioPlayer::isAvailableChanged,
                            &MacNoteAudioPlayer::playbackRateChanged}) {
            connect(m_player, signal, this, &MacFloatingPlayerModel::stateChanged);
        }
    }
    Q_EMIT playerChanged();
    Q_EMIT stateChanged();
}

QObject *MacFloatingPlayerModel::playerObject() const {
    return m_player;
}

// An object of another type casts to null, so it detaches the current player instead of being
// ignored.
void MacFloatingPlayerModel::setPlayerObject(QObject *player) {
    setPlayer(qobject_cast<MacNoteAudioPlayer *>(player));
}

QObject *MacFloatingPlayerModel::defaultsObject() const {
    return m_defaults;
}

void MacFloatingPlayerModel::setDefaultsObject(QObject *defaults) {
    setDefaults(qobject_cast<Defaults *>(defaults));
}

// The length feeds duration(), and through it the progress, the time texts and canScrub(), hence
// stateChanged as well.
void MacFloatingPlayerModel::setNoteLength(double seconds) {
    if (m_noteLength != seconds) {
        m_noteLength = seconds;
        Q_EMIT noteLengthChanged();
        Q_EMIT stateChanged();
    }
}

// With no store set, or after it was destroyed, the flag is read from and written to the standard
// defaults.
Defaults *MacFloatingPlayerModel::defaults() const {
    return m_defaults ? m_defaults.data() : &JsonFileDefaults::standard();
}

// Another store may hold another flag, so the change is announced without comparing the two
// values.
void MacFloatingPlayerModel::setDefaults(Defaults *defaults) {
    if (m_defaults != defaults) {
        m_defaults = defaults;
        Q_EMIT isCollapsedChanged();
    }
}

bool MacFloatingPlayerModel::isCollapsed() const {
    return defaults()->boolValue(collapsedKey);
}

// Compares with the stored value, as no copy is kept here, and writes before the signal so that
// listeners read the new state.
void MacFloatingPlayerModel::setCollapsed(bool collapsed) {
    if (isCollapsed() != collapsed) {
        defaults()->set(collapsedKey, collapsed);
        Q_EMIT isCollapsedChanged();
    }
}

double MacFloatingPlayerModel::duration() const {
    return MacPlayerTimeTexts::shownDuration(m_player ? m_player->duration() : 0, m_noteLength);
}

double MacFloatingPlayerModel::progress() const {
    return MacPlayerTimeTexts::progress(m_player ? m_player->currentTime() : 0, duration());
}

QString MacFloatingPlayerModel::currentTimeText() const {
    return MacPlayerTimeTexts::timeText(m_player ? m_player->currentTime() : 0);
}

QString MacFloatingPlayerModel::durationText() const {
    return MacPlayerTimeTexts::timeText(duration());
}

QString MacFloatingPlayerModel::rateText() const {
    return MacPlayerTimeTexts::rateText(m_player ? m_player->playbackRate() : 1.0);
}

bool MacFloatingPlayerModel::isPlaying() const {
    return m_player && m_player->isPlaying();
}

bool MacFloatingPlayerModel::canPlay() const {
    return m_player && m_player->isAvailable();
}

// A player that is available but has no positive duration can play, yet a fraction of its length
// would mean nothing.
bool MacFloatingPlayerModel::canScrub() const {
    return canPlay() && duration() > 0;
}

QString MacFloatingPlayerModel::playSymbol() const {
    return isPlaying() ? QStringLiteral("pause.fill") : QStringLiteral("play.fill");
}

QString MacFloatingPlayerModel::playLabel() const {
    return isPlaying() ? L10n::text("mac.home.row.pauseAudio", "Pause audio")
                       : L10n::text("mac.home.row.playAudio", "Play audio");
}

// An entry is selected on exact equality. The offered rates are exact in binary, so 1.25 matches
// 1.25, while a player running at 1.1 leaves every entry unselected.
QVariantList MacFloatingPlayerModel::speeds() const {
    const double current = m_player ? m_player->playbackRate() : 1.0;
    QVariantList list;
    for (const double rate : playbackSpeeds()) {
        list.append(QVariantMap{{QStringLiteral("rate"), rate},
                                {QStringLiteral("text"), MacPlayerTimeTexts::rateText(rate)},
                                {QStringLiteral("selected"), rate == current}});
    }
    return list;
}

QVariantMap MacFloatingPlayerModel::texts() const {
    return {
        {QStringLiteral("back15"), L10n::text("mac.noteDetails.player.back15", "Back 15 seconds")},
        {QStringLiteral("forward15"), L10n::text("mac.noteDetails.player.forward15", "Forward 15 seconds")},
        {QStringLiteral("collapse"), L10n::text("mac.noteDetails.player.collapse", "Collapse player")},
        {QStringLiteral("expand"), L10n::text("mac.noteDetails.player.expand", "Expand player")},
        {QStringLiteral("speed"), L10n::text("mac.noteDetails.playbackSpeed", "Playback speed")},
        {QStringLiteral("position"), L10n::text("mac.recording.playbackPosition", "Playback position")},
    };
}

void MacFloatingPlayerModel::togglePlayback() {
    if (m_player) {
        m_player->togglePlayback();
    }
}

// The target isn't limited here: close to the start it is negative when it reaches the player.
void MacFloatingPlayerModel::skipBack() {
    if (m_player) {
        m_player->seek(m_player->currentTime() - skipSeconds);
    }
}

void MacFloatingPlayerModel::skipForward() {
    if (m_player) {
        m_player->seek(m_player->currentTime() + skipSeconds);
    }
}

// Accepts any finite positive rate, not just those in playbackSpeeds(). Zero, negative, infinite
// and NaN rates leave the player as it is.
void MacFloatingPlayerModel::setSpeed(double rate) {
    if (m_player && std::isfinite(rate) && rate > 0) {
        m_player->setPlaybackRate(rate);
    }
}

double MacFloatingPlayerModel::fractionAt(double x, double width) const {
    return MacPlayerTimeTexts::fractionAt(x, width);
}

void MacFloatingPlayerModel::seekToFraction(double fraction) {
    // NaN has to be stopped here, because std::clamp would let it through to the player.
    if (!m_player || !canScrub() || !std::isfinite(fraction)) {
        return;
    }
    // With a duration of 80 s, 0.25 seeks to 20 s, and 1.3 is clamped to 1.0 and seeks to 80 s.
    m_player->seek(std::clamp(fraction, 0.0, 1.0) * duration());
}

// Gives the time under a pointer without seeking, using the same fraction and duration() that a
// seek to that point would use.
QString MacFloatingPlayerModel::timeTextAt(double x, double width) const {
    return MacPlayerTimeTexts::timeText(MacPlayerTimeTexts::fractionAt(x, width) * duration());
}

double MacFloatingPlayerModel::bubbleCentre(double x, double width) const {
    return MacPlayerTimeTexts::bubbleCentre(x, width);
}

// Adds up the least width the bar needs with its times shown and compares it with the width it
// has. An exact fit counts as fitting; a bar width that isn't finite never fits.
bool MacFloatingPlayerModel::timesFit(double barWidth, const QList<double> &controlsWidths,
                                      const QList<double> &timeWidths) {
    // Rounds up to whole units, so 30.2 needs 31. Negative and non-finite widths count as 0.
    const auto whole = [](double width) { return std::isfinite(width) ? std::ceil(std::max(0.0, width)) : 0.0; };
    // Insets, the button groups and the track with its margins; a spacing between each two items.
    double need = 2 * barInset() + trackMinimum() + 2 * trackMargin();
    for (const double width : controlsWidths) {
        need += whole(width);
    }
    need += timeLead();
    for (const double width : timeWidths) {
        // A short time text still takes timeMinimum(), so a narrow measurement can't lower the
        // need below that.
        need += std::max(timeMinimum(), whole(width));
    }
    // The extra item is the track. Two control groups and two times make five items with four
    // spacings between them.
    const qsizetype items = controlsWidths.size() + timeWidths.size() + 1;
    need += barSpacing() * double(std::max<qsizetype>(0, items - 1));
    return std::isfinite(barWidth) && barWidth >= need;
}

bool MacFloatingPlayerModel::showsTimes(double barWidth, const QVariantList &controlsWidths,
                                        const QVariantList &timeWidths) const {
    // A value that can't be converted to a number becomes 0 and adds no width of its own, though
    // as an item it still adds a spacing.
    const auto numbers = [](const QVariantList &values) {
        QList<double> result;
        for (const QVariant &value : values) {
            result.append(value.toDouble());
        }
        return result;
    };
    return timesFit(barWidth, numbers(controlsWidths), numbers(timeWidths));
}
