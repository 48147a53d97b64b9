/*
 * Runs the simulated dictation backend against a temporary directory and a hand-moved clock, so
 * its waits take no real time. Requests go in with a scenario and sample text; the tests check the
 * entry or error that comes out and what the account's file holds afterwards. The fixture's
 * `drive` runs a coroutine to its end by moving the clock, while the cancellation test starts one
 * by hand to catch it in the middle of its wait.
 */
#include "dictation/SimulatedDictationBackend.h"
#include "dictation/DictationError.h"
#include "platform/async/ManualClock.h"
#include "platform/core/AppError.h"

#include "RunSync.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

constexpr qint64 kAccount = 9;

// Each test gets a fresh directory, clock and backend. The audio file holds three arbitrary bytes,
// which is enough because the simulated backend takes its text from the request.
class SimulatedDictation : public ::testing::Test {
protected:
    SimulatedDictation() {
        audio = root.filePath(QStringLiteral("Voice Note A.m4a"));
        QFile file(audio);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("aac");
    }

    // Runs `task` while the clock moves through its waits.
    template <typename T> T drive(QCoro::Task<T> task) {
        // Shared between this function and the running coroutine, which leaves its value or its
        // exception there.
        auto state = std::make_shared<detail::SyncState<T>>();
        detail::driveSync<T>(std::move(task), state);
        // The clock is moved on every poll, not once, because a task may reach a further sleep
        // only after an earlier one has ended.
        EXPECT_TRUE(waitUntil([&] {
            clock.advanceToNextSleep();
            return state->done;
        }));
        // Comes before the value is read, since a failed task has none. Rethrowing lets tests use
        // `EXPECT_THROW` and `catch` as with a plain call.
        if (state->error) {
            std::rethrow_exception(state->error);
        }
        if constexpr (!std::is_void_v<T>) {
            return *state->value;
        }
    }

    // Each call makes a new id, so two requests give two entries, but the creation time is fixed;
    // a test that depends on order has to shift it. The default sample has blanks around it to be
    // trimmed.
    DictationRequest request(DictationScenario scenario = DictationScenario::success,
                             const QString &sample = QStringLiteral("  Test dictation \n")) const {
        DictationRequest r;
        r.id = QUuid::createUuid();
        r.createdAt = QDateTime(QDate(2026, 3, 1), QTime(12, 0), Qt::UTC);
        r.audioURL = QUrl::fromLocalFile(audio);
        r.duration = 1.5;
        r.destinationApp = QStringLiteral("Kate");
        r.destinationBundleID = QStringLiteral("org.kde.kate");
        r.destinationDomain = QStringLiteral("github.com");
        r.scenario = scenario;
        r.sampleText = sample;
        return r;
    }
    // Only a path: the directory is not created here, which lets a test check that reading does
    // not create it either.
    QString directory() const { return root.filePath(QStringLiteral("SimulatedDictations")); }

    QTemporaryDir root;
    QString audio;
    ManualClock clock;
    // Declared last because its initializer uses `root` through `directory()` and also `clock`.
    // The 800ms is the transcription wait the tests expect to see requested.
    SimulatedDictationBackend backend{directory(), 800ms, clock};
};

} // namespace

TEST_F(SimulatedDictation, ScenariosDecideTheOutcome) {
    struct Case {
        const char *name;
        DictationScenario scenario;
        QString sample;
        bool audioPresent;
        std::optional<DictationError::Code> error;
    };
    const QList<Case> cases = {
        {"success", DictationScenario::success, QStringLiteral(" hello \n"), true, std::nullopt},
        {"blank sample", DictationScenario::success, QStringLiteral(" \n "), true,
         DictationError::Code::noSpeech},
        {"failure", DictationScenario::failure, QStringLiteral("x"), true,
         DictationError::Code::simulatedFailure},
        {"no speech", DictationScenario::noSpeech, QStringLiteral("x"), true, DictationError::Code::noSpeech},
        {"no audio beats failure", DictationScenario::failure, QStringLiteral("x"), false,
         DictationError::Code::invalidAudio},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto r = request(c.scenario, c.sample);
        // Points at a file that was never written. The case also asks for a failure, so it shows
        // that the audio check wins over the scenario.
        if (!c.audioPresent) {
            r.audioURL = QUrl::fromLocalFile(root.filePath(QStringLiteral("gone.m4a")));
        }
        try {
            const DictationEntry e = drive(backend.transcribe(r, kAccount));
            EXPECT_FALSE(c.error);
            EXPECT_EQ(e.id, r.id);
            EXPECT_EQ(e.text, QStringLiteral("hello"));
            EXPECT_EQ(e.language, QStringLiteral("en"));
            EXPECT_TRUE(e.simulated);
            EXPECT_EQ(e.destinationApp, QStringLiteral("Kate"));
            // The request had a bundle id and a domain, but the entry keeps only the app name.
            EXPECT_FALSE(e.destinationBundleID || e.destinationDomain || e.serverID);
        } catch (const DictationError &error) {
            ASSERT_TRUE(c.error);
            EXPECT_EQ(error.code(), *c.error);
        }
    }
    EXPECT_EQ(clock.requestedSleeps().first(), 800ms);
    // Of the five cases only the successful one is stored; the failed ones leave no entry.
    EXPECT_EQ(drive(backend.cachedEntries(kAccount)).size(), 1);
}

TEST_F(SimulatedDictation, StoredRequestsAnswerFromTheFileAndPagesHoldEverything) {
    auto first = request();
    const auto entry = drive(backend.transcribe(first, kAccount));
    auto second = request();
    // One minute later than the first, so that newest-first has a definite order to check.
    second.createdAt = first.createdAt.addSecs(60);
    drive(backend.transcribe(second, kAccount));

    // The stored entry comes back even with the audio gone and a failing scenario.
    QFile::remove(audio);
    first.scenario = DictationScenario::failure;
    EXPECT_EQ(drive(backend.transcribe(first, kAccount)), entry);

    // Asks for page 3 of 20 entries and still gets page 1 of 1 with both entries.
    const auto page = drive(backend.fetchHistoryPage(kAccount, 3, 20));
    EXPECT_EQ(page.page, 1);
    EXPECT_EQ(page.totalPages, 1);
    ASSERT_EQ(page.entries.size(), 2);
    EXPECT_EQ(page.entries[0].id, second.id); // newest first
    // The history fetch has its own wait, shorter than the 800ms of a transcription.
    EXPECT_EQ(clock.requestedSleeps().last(), 200ms);

    drive(backend.deleteEntry(entry, kAccount));
    EXPECT_EQ(drive(backend.cachedEntries(kAccount)).size(), 1);
}

TEST_F(SimulatedDictation, FilesAreMadeOnlyByWritesAndABrokenFileBlocksTheAccount) {
    EXPECT_TRUE(drive(backend.cachedEntries(kAccount)).isEmpty());
    EXPECT_FALSE(QDir(directory()).exists());

    // Deleting an entry that was never stored is not an error, and it still writes the file, as an
    // empty list.
    drive(backend.deleteEntry(DictationEntry{}, kAccount));
    QFile file(backend.filePath(kAccount));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "[]");
    file.close();

    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(R"([{"id":"not-a-uuid"}])");
    file.close();
    EXPECT_THROW(drive(backend.cachedEntries(kAccount)), AppError);
    // A new transcription fails as well, because the stored entries have to be readable before one
    // can be added.
    EXPECT_THROW(drive(backend.transcribe(request(), kAccount)), AppError);
}

TEST_F(SimulatedDictation, ACancelledWaitWritesNothing) {
    RequestContext context;
    auto state = std::make_shared<detail::SyncState<DictationEntry>>();
    // Started without `drive`, which would move the clock past the wait. The task is suspended in
    // its one sleep when this returns, so the cancel hits it there.
    detail::driveSync<DictationEntry>(backend.transcribe(request(), kAccount, context), state);
    EXPECT_EQ(clock.pendingSleeps(), 1);
    context.cancel.cancel();
    ASSERT_TRUE(waitUntil([&] { return state->done; }));
    EXPECT_THROW(std::rethrow_exception(state->error), CancelledError);
    EXPECT_FALSE(QFile::exists(backend.filePath(kAccount)));
}
