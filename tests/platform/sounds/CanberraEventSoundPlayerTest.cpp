/*
 * Plays sounds by event id on a private PulseAudio server and checks how each play is reported.
 * The player calls a recorder from its own thread with the event id and an error code; the test
 * thread polls or reads the collected list under a mutex. The second test ends the player while
 * plays may still be waiting.
 */
#include "platform/sounds/CanberraEventSoundPlayer.h"

#include "PulseTestEnvironment.h"
#include "RunSync.h"

#include <QHash>
#include <mutex>

namespace {

// How each play ended, as the player's thread reports it.
struct Outcomes {
    std::mutex mutex;
    QList<std::pair<QString, int>> ended;

    // The returned function keeps a pointer to this object, so the Outcomes must outlive the
    // player; the tests declare it outside the player's block.
    CanberraEventSoundPlayer::Outcome recorder() {
        return [this](const QString &eventId, int error) {
            std::lock_guard lock(mutex);
            ended.append({eventId, error});
        };
    }
    // Hands out a copy made under the lock, so a caller can go through it while the player's
    // thread still adds.
    QList<std::pair<QString, int>> read() {
        std::lock_guard lock(mutex);
        return ended;
    }
};

} // namespace

TEST(CanberraPulse, PlaysTheThemesSoundsInOrderAndReportsTheOnesItLacks) {
    REQUIRE_PRIVATE_PULSEAUDIO();
    Outcomes outcomes;
    {
        CanberraEventSoundPlayer player(outcomes.recorder());
        // Stopping what never played is harmless.
        player.stop(QStringLiteral("device-added"));
        player.play(QStringLiteral("device-added"));
        player.stop(QStringLiteral("device-added"));
        player.play(QStringLiteral("no-such-corvane-sound"));
        player.play(QStringLiteral("device-removed"));
        // Three plays give three reports. The stop right after the first play does not take its
        // report away.
        ASSERT_TRUE(waitUntil([&] { return outcomes.read().size() == 3; })) << outcomes.read().size();
    }
    const auto ended = outcomes.read();
    EXPECT_EQ(ended[0].first, QStringLiteral("device-added"));
    EXPECT_EQ(ended[0].second, 0) << "the freedesktop sound theme is installed and the server answers";
    EXPECT_EQ(ended[1].first, QStringLiteral("no-such-corvane-sound"));
    // libcanberra's error codes are negative, and 0 is success.
    EXPECT_LT(ended[1].second, 0);
    EXPECT_EQ(ended[2].first, QStringLiteral("device-removed"));
    EXPECT_EQ(ended[2].second, 0);
}

TEST(CanberraPulse, AnEndingPlayerLetsGoOfSoundsItHasNotStarted) {
    REQUIRE_PRIVATE_PULSEAUDIO();
    Outcomes outcomes;
    {
        CanberraEventSoundPlayer player(outcomes.recorder());
        for (int i = 0; i < 50; ++i) {
            player.play(QStringLiteral("device-added"));
        }
    } // joins its thread: whatever had not started is dropped
    const auto ended = outcomes.read();
    // How many got started depends on timing, so only the upper bound is fixed. Dropped sounds
    // must not show up as errors.
    EXPECT_LE(ended.size(), 50);
    for (const auto &[eventId, error] : ended) {
        EXPECT_EQ(error, 0) << eventId.toStdString();
    }
}
