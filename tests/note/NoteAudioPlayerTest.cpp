/*
 * Tests NoteAudioPlayer without sound or network: a MemoryMediaPlaybackFactory supplies fake media
 * that records the calls it gets and lets a test send position reports, the end or a failure.
 * Control runs both ways, from the player's methods into the media's call list, and from the
 * fake's reports back into the player's position, length and error. Loading is keyed to the note's
 * id, so tests that loop over cases give the note a new id each time to get new media. The last
 * test adds FloatingPlayerModel on top, to check what the bar shows and that its retry reaches the
 * player.
 */
#include "note/NoteAudioPlayer.h"
#include "note/FloatingPlayerModel.h"
#include "note/MemoryMediaPlayback.h"

#include "library/Note.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace {

constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();
constexpr double infinite = std::numeric_limits<double>::infinity();

// Creates an empty file along with its parent folders. Emptiness doesn't matter here, as choosing
// the source only needs the file to exist.
void touch(const QString &path) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
}

} // namespace

// Starts out with a note that has only a server address and a stored length of 120 seconds, so
// loading it needs no file.
class NoteAudioPlayerTest : public ::testing::Test {
protected:
    NoteAudioPlayerTest() {
        note.setId(QUuid::createUuid());
        note.setServerAudioUrl(QStringLiteral("https://media.example/a.m4a"));
        note.setAudioLength(120);
    }
    // The media opened most recently. It changes when a load opens another, so call it anew after
    // each load, and not before the first.
    MemoryMediaPlayback &media() { return *factory.last(); }
    // A loaded note, paused at `seconds`.
    void loadAt(double seconds) {
        player.load(&note);
        player.seek(seconds);
    }

    QTemporaryDir documents;
    MemoryMediaPlaybackFactory factory;
    // Declared after the folder and the factory, because its initializer uses both.
    NoteAudioPlayer player{factory, documents.path()};
    Note note;
};

TEST_F(NoteAudioPlayerTest, TheLocalFileWinsWhileItExistsThenTheServerUrl) {
    const QString absolute = documents.filePath(QStringLiteral("abs/rec.m4a"));
    // This also creates the folder "abs", which a case below offers as a local path to show that a
    // folder isn't accepted.
    touch(absolute);
    touch(documents.filePath(QStringLiteral("Audio/rel.m4a")));
    struct Case {
        const char *name;
        std::optional<QString> local;
        std::optional<QString> server;
        std::optional<QUrl> url;
    };
    const QString server = QStringLiteral("https://media.example/a.m4a");
    const Case cases[] = {
        {"absolute file", absolute, server, QUrl::fromLocalFile(absolute)},
        {"relative to Documents", QStringLiteral("Audio/rel.m4a"), server,
         QUrl::fromLocalFile(documents.filePath(QStringLiteral("Audio/rel.m4a")))},
        {"file gone", documents.filePath(QStringLiteral("gone.m4a")), server, QUrl(server)},
        {"relative file gone", QStringLiteral("Audio/gone.m4a"), server, QUrl(server)},
        {"empty local path", QStringLiteral(""), server, QUrl(server)},
        {"a folder is no file", documents.filePath(QStringLiteral("abs")), std::nullopt, std::nullopt},
        {"empty server text", std::nullopt, QStringLiteral(""), std::nullopt},
        {"server text not a URL", std::nullopt, QStringLiteral("not a url"), std::nullopt},
        {"http to a local server", std::nullopt, QStringLiteral("http://127.0.0.1:8080/a.m4a"),
         QUrl(QStringLiteral("http://127.0.0.1:8080/a.m4a"))},
        {"plain http elsewhere", std::nullopt, QStringLiteral("http://media.example/a.m4a"), std::nullopt},
        {"server names a local file", std::nullopt, QStringLiteral("file:///etc/passwd"), std::nullopt},
        {"server names a share", std::nullopt, QStringLiteral("smb://host/share/a.m4a"), std::nullopt},
        {"server sends data", std::nullopt, QStringLiteral("data:audio/mp4;base64,AAAA"), std::nullopt},
        {"server sends a script", std::nullopt, QStringLiteral("javascript:alert(1)"), std::nullopt},
        {"look-alike scheme", std::nullopt, QStringLiteral("httpsfoo://media.example/a.m4a"), std::nullopt},
        {"nothing", std::nullopt, std::nullopt, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        note.setLocalAudioPath(c.local);
        note.setServerAudioUrl(c.server);
        // The address is worked out from the note and the documents folder alone, so nothing is
        // loaded or opened here.
        EXPECT_EQ(NoteAudioPlayer::audioURL(note, documents.path()), c.url);
    }
}

TEST_F(NoteAudioPlayerTest, LoadingTheAvailableNoteAgainKeepsPlaybackAndAMissingOneIsRetried) {
    player.load(&note);
    ASSERT_TRUE(player.isAvailable());
    EXPECT_EQ(player.duration(), 120) << "the stored length until the media reports one";
    player.togglePlayback();
    media().report(12);
    player.load(&note);
    // Still one opening: a second load of the same available note must leave the running media and
    // its position alone.
    EXPECT_EQ(factory.opened.size(), 1);
    EXPECT_TRUE(player.isPlaying());
    EXPECT_EQ(player.currentTime(), 12);

    // Has an id but neither a local path nor a server address. Loading it must clear the previous
    // note's position and length and open nothing.
    Note silent;
    silent.setId(QUuid::createUuid());
    player.load(&silent);
    EXPECT_FALSE(player.isAvailable());
    EXPECT_EQ(player.loadedNoteID(), silent.id()) << "counts as loaded without audio";
    EXPECT_EQ(player.currentTime(), 0);
    EXPECT_EQ(player.duration(), 0);
    EXPECT_FALSE(player.isPlaying());
    EXPECT_EQ(factory.opened.size(), 1);

    silent.setServerAudioUrl(QStringLiteral("https://media.example/b.m4a"));
    // The same id as before, but the earlier load found no audio, so this one looks again and
    // finds the new address.
    player.load(&silent);
    EXPECT_TRUE(player.isAvailable());
    EXPECT_EQ(media().url(), QUrl(QStringLiteral("https://media.example/b.m4a")));
}

TEST_F(NoteAudioPlayerTest, PlayRestartsOnlyWithinAQuarterSecondOfAKnownEnd) {
    struct Case {
        double length;
        double position;
        bool restarts;
    };
    // The limit itself counts: 120 - 119.75 is exactly 0.25 and restarts, while 119.7 leaves 0.3
    // and plays on. With length 0 the end is unknown, so even position 500 isn't taken for it.
    const Case cases[] = {{120, 119.75, true}, {120, 120, true}, {120, 119.7, false}, {0, 500, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.position << " of " << c.length);
        // With the old id, load would keep the media of the previous case together with its
        // recorded calls.
        note.setId(QUuid::createUuid());
        note.setAudioLength(c.length);
        loadAt(c.position);
        player.togglePlayback();
        EXPECT_TRUE(player.isPlaying());
        EXPECT_EQ(player.currentTime(), c.restarts ? 0 : c.position);
        EXPECT_EQ(media().calls.last(), QStringLiteral("play 1"));
        // Loading seeks to the case's own position, which is never 0, so a recorded "seek 0" can
        // only come from the restart.
        EXPECT_EQ(media().calls.contains(QStringLiteral("seek 0")), c.restarts);
        player.togglePlayback();
        EXPECT_FALSE(player.isPlaying());
        EXPECT_EQ(media().calls.last(), QStringLiteral("pause"));
    }
}

TEST_F(NoteAudioPlayerTest, SeeksAreClampedToTheKnownLength) {
    struct Case {
        double length;
        double requested;
        double target;
    };
    // With a length of 120, -10 becomes 0 and 500 becomes 120. Length 0 means unknown and sets no
    // upper limit, so 500 stays. A value that isn't a number falls back to 0.
    const Case cases[] = {
        {120, -10, 0}, {120, 500, 120}, {120, 42.5, 42.5}, {0, 500, 500}, {120, notANumber, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.requested << " of " << c.length);
        note.setId(QUuid::createUuid());
        note.setAudioLength(c.length);
        player.load(&note);
        player.seek(c.requested);
        EXPECT_EQ(player.currentTime(), c.target);
        // The media must receive the clamped target, not the requested value, or sound and display
        // would drift apart.
        EXPECT_EQ(media().calls.last(), QStringLiteral("seek %1").arg(c.target));
    }
    // Unloading sets the length to 0, so the 30 isn't cut down by the last case's length.
    player.unload();
    player.seek(30);
    EXPECT_EQ(player.currentTime(), 30) << "without a player only the shown position moves";
}

TEST_F(NoteAudioPlayerTest, SpeedChangesTheLivePlaybackOnlyWhilePlayingAndOutlivesUnload) {
    player.load(&note);
    player.setPlaybackRate(1.5);
    EXPECT_FALSE(media().calls.contains(QStringLiteral("rate 1.5"))) << "paused: waits for the next start";
    player.togglePlayback();
    // The speed chosen while paused travels with the start itself, so no separate rate call is
    // needed.
    EXPECT_EQ(media().calls.last(), QStringLiteral("play 1.5"));
    player.setPlaybackRate(2);
    EXPECT_EQ(media().calls.last(), QStringLiteral("rate 2"));

    player.unload();
    EXPECT_EQ(player.playbackRate(), 2);
    player.load(&note);
    player.togglePlayback();
    // The reload opened new media that never received a rate call, so the 2 comes from the
    // player's own memory.
    EXPECT_EQ(media().calls.last(), QStringLiteral("play 2"));
}

TEST_F(NoteAudioPlayerTest, ReportsMoveThePositionAndAFiniteSaneLengthReplacesTheStoredOne) {
    struct Case {
        const char *name;
        double stored;
        double reportedPosition;
        double mediaLength;
        double position;
        double length;
    };
    // Being finite isn't enough: 1e12 and 1e300 are finite and still refused. A refused media
    // length leaves the stored one in force, and a refused stored length counts as 0, which means
    // unknown. A position that isn't a number shows as 0, yet the 118.4 from the same report is
    // still taken.
    const Case cases[] = {
        {"true length replaces stored", 120, 3, 118.4, 3, 118.4},
        {"unknown media length keeps stored", 120, 3, notANumber, 3, 120},
        {"infinite media length ignored", 120, 3, infinite, 3, 120},
        {"huge media length ignored", 120, 3, 1e12, 3, 120},
        {"non-finite position shows 0", 120, notANumber, 118.4, 0, 118.4},
        {"non-finite stored length is none", notANumber, 1, notANumber, 1, 0},
        {"huge stored length is none", 1e300, 1, notANumber, 1, 0},
        {"negative stored length is none", -5, 1, notANumber, 1, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        note.setId(QUuid::createUuid());
        note.setAudioLength(c.stored);
        player.load(&note);
        // Set before the report, so the new length is in place when the player handles it.
        media().duration_ = c.mediaLength;
        media().report(c.reportedPosition);
        EXPECT_EQ(player.currentTime(), c.position);
        EXPECT_EQ(player.duration(), c.length);
    }
}

TEST_F(NoteAudioPlayerTest, TheEndStopsAndShowsTheStartAndUnloadForgetsEverything) {
    player.load(&note);
    player.togglePlayback();
    media().report(119.9);
    media().finish();
    EXPECT_FALSE(player.isPlaying());
    EXPECT_EQ(player.currentTime(), 0);
    EXPECT_EQ(media().position(), 119.9) << "the media's own position is left";

    // Becomes null when the object is destroyed, so the test can tell that the media was really
    // deleted.
    QPointer<MemoryMediaPlayback> old = factory.last();
    QSignalSpy available(&player, &NoteAudioPlayer::isAvailableChanged);
    player.unload();
    EXPECT_EQ(player.player(), nullptr);
    EXPECT_EQ(player.loadedNoteID(), std::nullopt);
    EXPECT_FALSE(player.isAvailable());
    EXPECT_EQ(player.duration(), 0);
    EXPECT_EQ(available.count(), 1);
    // The old media must still exist here, since its deletion is deferred; the player just no
    // longer listens to it.
    old->report(50); // a late report of the old media changes nothing
    EXPECT_EQ(player.currentTime(), 0);
    // No event loop runs in this test, so deferred deletions have to be delivered by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(old.isNull()) << "the old media is released";

    player.togglePlayback(); // nothing loaded: nothing happens
    EXPECT_FALSE(player.isPlaying());
}

// A recording that cannot be played says so instead of seeming to play at
// 0:00, and the user can fetch it again.
TEST_F(NoteAudioPlayerTest, AFailedRecordingShowsItsErrorAndARetryOpensItAgain) {
    FloatingPlayerModel bar;
    // Connected before loading, so the bar has to follow the load and the failure through the
    // player's changes.
    bar.setPlayer(&player);
    player.load(&note);
    player.togglePlayback();
    ASSERT_TRUE(player.isPlaying());
    // Attached after the start, so the single signal expected below belongs to the failure.
    QSignalSpy errors(&player, &NoteAudioPlayer::errorMessageChanged);
    media().fail(QStringLiteral("Could not demultiplex stream"));
    EXPECT_FALSE(player.isPlaying());
    EXPECT_EQ(player.currentTime(), 0);
    // The user sees a general sentence, not the backend's technical text passed to fail.
    EXPECT_EQ(player.errorMessage(), QStringLiteral("This recording couldn’t be played."));
    EXPECT_EQ(errors.count(), 1);
    EXPECT_TRUE(bar.showsError());
    EXPECT_EQ(bar.errorText(), player.errorMessage());
    EXPECT_FALSE(bar.canPlay());
    EXPECT_EQ(bar.playSymbol(), QStringLiteral("play.fill"));

    // Play does not pretend to play the broken media.
    player.togglePlayback();
    EXPECT_FALSE(player.isPlaying());
    // Checks the media as well as the player, since a refused start must not reach the media
    // either.
    EXPECT_FALSE(media().playing);

    // Retry opens the recording anew and plays it; the error goes.
    QPointer<MemoryMediaPlayback> broken = factory.last();
    bar.retry();
    EXPECT_EQ(factory.opened.size(), 2);
    // A guarded pointer reads as null once its object is gone, so this can't be misled by new
    // media placed at the same address.
    EXPECT_NE(factory.last(), broken.data());
    EXPECT_EQ(media().url(), QUrl(QStringLiteral("https://media.example/a.m4a")));
    // Retry both reopens and starts, so no further toggle is needed.
    EXPECT_TRUE(player.isPlaying());
    EXPECT_TRUE(media().playing);
    EXPECT_TRUE(player.errorMessage().isEmpty());
    EXPECT_FALSE(bar.showsError());
    EXPECT_TRUE(bar.canPlay());
}
