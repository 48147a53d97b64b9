/*
 * Derives what the player bar shows from a NoteAudioPlayer and sends the bar's actions back to it.
 * No playback state is copied: the getters read the player when asked, and its change signals are
 * all funnelled into one stateChanged that makes bindings read again. Without a player the getters
 * answer neutral values and the actions do nothing. The collapsed flag likewise lives in the
 * Defaults store alone, and PlayerTimeTexts does the time formatting and the scrubber geometry.
 */
#include "note/FloatingPlayerModel.h"

#include "note/NoteAudioPlayer.h"
#include "note/PlayerTimeTexts.h"
#include "platform/defaults/JsonFileDefaults.h"
#include "services/L10n.h"

#include <algorithm>
#include <cmath>

FloatingPlayerModel::FloatingPlayerModel(QObject *parent) : QObject(parent) {}

const QList<double> &FloatingPlayerModel::playbackSpeeds() {
    static const QList<double> speeds{0.75, 1.0, 1.25, 1.5, 2.0};
    return speeds;
}

void FloatingPlayerModel::setPlayer(NoteAudioPlayer *player) {
    if (m_player == player) {
        return;
    }
    // The old player must be cut off first, or its signals would go on refreshing a bar that shows
    // another player.
    if (m_player) {
        disconnect(m_player, nullptr, this, nullptr);
    }
    m_player = player;
    if (m_player) {
        // The braced list works because these signals share one member pointer type; a signal with
        // an argument could not join it.
        for (auto signal : {&NoteAudioPlayer::isPlayingChanged, &NoteAudioPlayer::currentTimeChanged,
                            &NoteAudioPlayer::durationChanged, &NoteAudioPlayer::isAvailableChanged,
                            &NoteAudioPlayer::playbackRateChanged, &NoteAudioPlayer::errorMessageChanged}) {
            connect(m_player, signal, this, &FloatingPlayerModel::stateChanged);
        }
    }
    Q_EMIT playerChanged();
    Q_EMIT stateChanged();
}

QObject *FloatingPlayerModel::playerObject() const {
    return m_player;
}

void FloatingPlayerModel::setPlayerObject(QObject *player) {
    // An object of another type casts to null and so clears the player.
    setPlayer(qobject_cast<NoteAudioPlayer *>(player));
}

QObject *FloatingPlayerModel::defaultsObject() const {
    return m_defaults;
}

void FloatingPlayerModel::setDefaultsObject(QObject *defaults) {
    setDefaults(qobject_cast<Defaults *>(defaults));
}

void FloatingPlayerModel::setNoteLength(double seconds) {
    if (m_noteLength != seconds) {
        m_noteLength = seconds;
        Q_EMIT noteLengthChanged();
        Q_EMIT stateChanged();
    }
}

Defaults *FloatingPlayerModel::defaults() const {
    // Because m_defaults is a QPointer, a store that is destroyed also brings back the standard
    // one.
    return m_defaults ? m_defaults.data() : &JsonFileDefaults::standard();
}

void FloatingPlayerModel::setDefaults(Defaults *defaults) {
    if (m_defaults != defaults) {
        m_defaults = defaults;
        // The flag is read through the store, so another store may hold another value.
        Q_EMIT isCollapsedChanged();
    }
}

bool FloatingPlayerModel::isCollapsed() const {
    return defaults()->boolValue(collapsedKey);
}

void FloatingPlayerModel::setCollapsed(bool collapsed) {
    if (isCollapsed() != collapsed) {
        defaults()->set(collapsedKey, collapsed);
        Q_EMIT isCollapsedChanged();
    }
}

double FloatingPlayerModel::duration() const {
    // Both lengths go in, the media's as 0 without a player, so the note's stored length can stand
    // in.
    return PlayerTimeTexts::shownDuration(m_player ? m_player->duration() : 0, m_noteLength);
}

double FloatingPlayerModel::progress() const {
    return PlayerTimeTexts::progress(m_player ? m_player->currentTime() : 0, duration());
}

QString FloatingPlayerModel::currentTimeText() const {
    return PlayerTimeTexts::timeText(m_player ? m_player->currentTime() : 0);
}

QString FloatingPlayerModel::durationText() const {
    return PlayerTimeTexts::timeText(duration());
}

QString FloatingPlayerModel::rateText() const {
    return PlayerTimeTexts::rateText(m_player ? m_player->playbackRate() : 1.0);
}

bool FloatingPlayerModel::isPlaying() const {
    return m_player && m_player->isPlaying();
}

bool FloatingPlayerModel::canPlay() const {
    return m_player && m_player->isAvailable() && m_player->errorMessage().isEmpty();
}

QString FloatingPlayerModel::errorText() const {
    return m_player ? m_player->errorMessage() : QString();
}

bool FloatingPlayerModel::canScrub() const {
    // Scrubbing multiplies a fraction by the duration, so with a duration of 0 every point of the
    // track would mean 0 s.
    return canPlay() && duration() > 0;
}

QString FloatingPlayerModel::playSymbol() const {
    return isPlaying() ? QStringLiteral("pause.fill") : QStringLiteral("play.fill");
}

QString FloatingPlayerModel::playLabel() const {
    return isPlaying() ? L10n::text("mac.home.row.pauseAudio", "Pause audio")
                       : L10n::text("mac.home.row.playAudio", "Play audio");
}

QVariantList FloatingPlayerModel::speeds() const {
    const double current = m_player ? m_player->playbackRate() : 1.0;
    QVariantList list;
    for (const double rate : playbackSpeeds()) {
        // Exact comparison works here since 0.75, 1, 1.25, 1.5 and 2 are all exact in binary. A
        // player running at a rate outside the list, such as 1.1, leaves no entry selected.
        list.append(QVariantMap{{QStringLiteral("rate"), rate},
                                {QStringLiteral("text"), PlayerTimeTexts::rateText(rate)},
                                {QStringLiteral("selected"), rate == current}});
    }
    return list;
}

QVariantMap FloatingPlayerModel::texts() const {
    return {
        {QStringLiteral("back15"), L10n::text("mac.noteDetails.player.back15", "Back 15 seconds")},
        {QStringLiteral("forward15"), L10n::text("mac.noteDetails.player.forward15", "Forward 15 seconds")},
        {QStringLiteral("collapse"), L10n::text("mac.noteDetails.player.collapse", "Collapse player")},
        {QStringLiteral("expand"), L10n::text("mac.noteDetails.player.expand", "Expand player")},
        {QStringLiteral("speed"), L10n::text("mac.noteDetails.playbackSpeed", "Playback speed")},
        {QStringLiteral("position"), L10n::text("mac.recording.playbackPosition", "Playback position")},
        {QStringLiteral("retry"), L10n::text(QStringLiteral("common.retry"))},
    };
}

void FloatingPlayerModel::togglePlayback() {
    if (m_player) {
        m_player->togglePlayback();
    }
}

void FloatingPlayerModel::retry() {
    if (m_player) {
        m_player->retry();
    }
}

void FloatingPlayerModel::skipBack() {
    if (m_player) {
        // The target is handed over unclamped: at 5 s it is 5 - 15 = -10, so bounds are up to the
        // player.
        m_player->seek(m_player->currentTime() - skipSeconds);
    }
}

void FloatingPlayerModel::skipForward() {
    if (m_player) {
        m_player->seek(m_player->currentTime() + skipSeconds);
    }
}

void FloatingPlayerModel::setSpeed(double rate) {
    // NaN, infinity, zero and negative rates are dropped, but a rate need not be one of
    // playbackSpeeds.
    if (m_player && std::isfinite(rate) && rate > 0) {
        m_player->setPlaybackRate(rate);
    }
}

double FloatingPlayerModel::fractionAt(double x, double width) const {
    return PlayerTimeTexts::fractionAt(x, width);
}

void FloatingPlayerModel::seekToFraction(double fraction) {
    // The finite check has to come before the clamp, because std::clamp lets NaN through. With a
    // 200 s duration, 0.25 seeks to 50 s and 1.2 is clamped to 200 s.
    if (!m_player || !canScrub() || !std::isfinite(fraction)) {
        return;
    }
    m_player->seek(std::clamp(fraction, 0.0, 1.0) * duration());
}

QString FloatingPlayerModel::timeTextAt(double x, double width) const {
    // Uses the same fraction and duration as a seek from this pointer position, so the bubble
    // names the time a click would reach.
    return PlayerTimeTexts::timeText(PlayerTimeTexts::fractionAt(x, width) * duration());
}

double FloatingPlayerModel::bubbleCentre(double x, double width) const {
    return PlayerTimeTexts::bubbleCentre(x, width);
}

// Adds up the width the full bar needs. With controls of 100 and 80 and times of 40 and 50.5, the
// fixed part is 24 + 48 + 20 = 92, the controls add 180, the lead 8, the times 46 and 51, and four
// spacings 24. That makes 401, so a bar 401 wide shows its times and one 400 wide does not.
bool FloatingPlayerModel::timesFit(double barWidth, const QList<double> &controlsWidths,
                                   const QList<double> &timeWidths) {
    // Widths are rounded up so that fractions cannot add up to an overflow; negative or non-finite
    // ones count as 0.
    const auto whole = [](double width) { return std::isfinite(width) ? std::ceil(std::max(0.0, width)) : 0.0; };
    // Insets, the button groups and the track with its margins; a spacing between each two items.
    double need = 2 * barInset() + trackMinimum() + 2 * trackMargin();
    for (const double width : controlsWidths) {
        need += whole(width);
    }
    need += timeLead();
    for (const double width : timeWidths) {
        need += std::max(timeMinimum(), whole(width));
    }
    // The extra item is the track, which stands between the controls without being in either list.
    const qsizetype items = controlsWidths.size() + timeWidths.size() + 1;
    need += barSpacing() * double(std::max<qsizetype>(0, items - 1));
    return std::isfinite(barWidth) && barWidth >= need;
}

bool FloatingPlayerModel::showsTimes(double barWidth, const QVariantList &controlsWidths,
                                     const QVariantList &timeWidths) const {
    const auto numbers = [](const QVariantList &values) {
        QList<double> result;
        for (const QVariant &value : values) {
            // A value that is not a number becomes 0, yet it still counts as an item and takes its
            // spacing.
            result.append(value.toDouble());
        }
        return result;
    };
    return timesFit(barWidth, numbers(controlsWidths), numbers(timeWidths));
}
