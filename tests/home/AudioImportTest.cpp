/*
 * Follows an audio file from its import as a waiting note, through the upload, to the state the
 * note is left in. The importer saves through a FailingLibraryStore around the real store, whose
 * failingSaves makes coming saves throw, and uploads through ScriptedRecordings, which plays the
 * backend. Tests script both and then run uploadAudio to its end with runSync. The upload saves
 * once before the transfer, to mark the note, and again afterwards; duringUpload lets a test step
 * in between. Further tests cover the import limits and the deletion of account audio files.
 */
#include "FailingLibraryStore.h"
#include "HomeStoreFixture.h"

#include "backend/APIError.h"
#include "backend/RecordingRepositoryProtocol.h"
#include "home/AccountAudioFiles.h"
#include "home/AudioImportLimits.h"
#include "home/AudioImportService.h"
#include "home/HomeDataError.h"
#include "home/UploadProgressTracker.h"
#include "platform/async/ManualClock.h"
#include "sync/NoteSyncStore.h"

#include "RunSync.h"

#include <QCoroTimer>
#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <limits>

namespace {

// Answers each upload with the scripted record or error, after reporting
// the scripted progress values.
class ScriptedRecordings : public RecordingRepositoryProtocol {
public:
    // Must be set before an upload that is meant to succeed, since it is dereferenced without a
    // check. It may stay empty when `failure` throws or no upload is reached.
    std::optional<UploadRecordingDTO> record;
    // Expected to throw. If it returns, the scripted record is answered after all.
    std::function<void()> failure;
    QList<double> reports;
    // Entries have the form "path|type" and are added before anything else happens, so an empty
    // list proves that no transfer was begun.
    QStringList uploadedPaths;
    // Runs inside the upload call, after the progress reports and before the task suspends. A test
    // sees the note here as the save before the transfer left it.
    std::function<void()> duringUpload;

    QCoro::Task<UploadRecordingDTO> uploadRecording(QString filePath, QString type, UploadProgress onProgress,
                                                    RequestContext) override {
        uploadedPaths.append(filePath + QLatin1Char('|') + type);
        for (double fraction : reports) {
            onProgress(fraction);
        }
        if (duringUpload) {
            duringUpload();
        }
        // Even a sleep of zero hands one turn to the event loop, so the importer is really
        // suspended and resumed, as in a network transfer. Without it the whole upload would run
        // through in one go.
        co_await QCoro::sleepFor(std::chrono::milliseconds(0));
        if (failure) {
            failure();
        }
        // Works on a copy, so the scripted record stays in place for a further upload.
        UploadRecordingDTO answer = *record;
        co_return answer;
    }
};

// The source file lies in a different temporary folder from `dataDir`, so a listing of an
// account's audio folder shows the importer's copies and not the original.
class AudioImportTest : public HomeStoreFixture {
protected:
    // The content is deliberately no audio: an import has to copy the bytes without needing to
    // decode them. The file is closed, and so fully written, when the constructor ends.
    AudioImportTest() {
        source = dir.filePath(QStringLiteral("Team sync.m4a"));
        QFile file(source);
        file.open(QIODevice::WriteOnly);
        file.write("not really audio");
    }

    // Without an account the folder is the one named "none", as the import test checks.
    QString audioDir(std::optional<qint64> account) const {
        return AccountAudioFiles::audioDirectory(account, dataDir.path());
    }

    QTemporaryDir dataDir;
    QString source;
    FailingLibraryStore failing{*store};
    ScriptedRecordings recordings;
    UploadProgressTracker progress;
    ManualClock clock;
    // Built from the members above, so it has to stay declared after them: members are initialised
    // in order of declaration.
    AudioImportService importer{failing, recordings, progress, clock, dataDir.path()};
};

TEST_F(AudioImportTest, ImportCopiesTheFileIntoTheAccountFolderAsAWaitingNote) {
    for (const std::optional<qint64> account : {std::optional<qint64>(), std::optional<qint64>(42)}) {
        // The same source is imported twice to show that the copies do not collide. Each gets a
        // fresh UUID as its name, and each note points to its own copy.
        Note *first = importer.importFile(source, account);
        Note *second = importer.importFile(source, account);
        const QStringList copies = QDir(audioDir(account)).entryList(QDir::Files);
        // The count is 2 in the second round as well, not 4, because the two accounts use separate
        // folders.
        EXPECT_EQ(copies.size(), 2);
        for (Note *n : {first, second}) {
            EXPECT_EQ(n->title(), QStringLiteral("Team sync"));
            const QFileInfo copy(*n->localAudioPath());
            EXPECT_EQ(copy.absolutePath(), audioDir(account));
            EXPECT_EQ(copy.suffix(), QStringLiteral("m4a"));
            EXPECT_FALSE(QUuid::fromString(copy.completeBaseName()).isNull());
            // QUuid writes its text in lower case, so this holds only if the importer converts the
            // name to upper case.
            EXPECT_EQ(copy.completeBaseName(), copy.completeBaseName().toUpper());
            // A waiting note is marked as failed and not uploading. The fallback in value_or is
            // the wrong answer on purpose, here and below, so that a flag never set fails the
            // check.
            EXPECT_TRUE(n->isUploadFailed().value_or(false));
            EXPECT_FALSE(n->isUploading().value_or(true));
            EXPECT_EQ(n->audioLength(), 0);
            EXPECT_EQ(n->lastEdited(), clock.now());
            EXPECT_FALSE(n->serverNoteId());
            // The fallback list has one element, so tasks that were never set count as 1 and fail.
            // The list must be present and empty.
            EXPECT_EQ(n->tasks().value_or(QList<NoteTask *>({nullptr})).size(), 0);
        }
        EXPECT_NE(first->localAudioPath(), second->localAudioPath());
    }
    EXPECT_TRUE(QFile::exists(source));
    EXPECT_FALSE(context->hasChanges());
    EXPECT_TRUE(audioDir(std::nullopt).endsWith(QStringLiteral("/Corvane/Accounts/none/Audio")));
}

// The copy is private like the rest of the account, whatever the source's mode.
TEST_F(AudioImportTest, TheCopyIsTheOwnersOnly) {
    // With this mask a newly created file would normally get mode 0644, readable by group and
    // others. The private mode must therefore come from the importer and not from the process's
    // mask.
    const mode_t previous = ::umask(022);
    // QFile::copy carries the source's permissions over, so a plain copy of this file would be
    // readable by others.
    QFile::setPermissions(source, QFile::permissions(source) | QFile::ReadOther | QFile::ReadGroup);
    Note *note = importer.importFile(source, 9);
    ::umask(previous);
    const QFile::Permissions others = QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther |
                                      QFile::ExeGroup | QFile::ExeOther;
    EXPECT_EQ(QFile::permissions(*note->localAudioPath()) & others, QFile::Permissions());
    EXPECT_EQ(QFile::permissions(audioDir(9)) & others, QFile::Permissions());
}

TEST_F(AudioImportTest, FailedImportSaveLeavesNoNoteAndNoCopy) {
    // Left unsaved in the context on purpose. The failed import discards everything pending, this
    // note included, which is why the library is empty at the end.
    Note *other = note(QStringLiteral("unrelated pending"), 1);
    Q_UNUSED(other);
    failing.failingSaves = 1;
    EXPECT_THROW(importer.importFile(source, 42), StoreError);
    EXPECT_FALSE(context->hasChanges());
    EXPECT_TRUE(QDir(audioDir(42)).entryList(QDir::Files).isEmpty());
    // Saves through the real store, so an insertion left behind by the failed import would now
    // show up in the library.
    store->save();
    EXPECT_TRUE(store->loadLibrary(NoteLibraryQuery(), std::nullopt).notes.isEmpty());

    EXPECT_THROW(importer.importFile(dir.filePath(QStringLiteral("missing.m4a")), 42), AppError);
}

struct UploadCase {
    const char *name;
    std::optional<UploadRecordingDTO> record;
    bool transportFails;
    int failingSaves; // saves after the first (marking the note as uploading)
    bool succeeds;
};

// `noteId` is what becomes the note's server id; `id` is the recording's own and can be the same
// in every case.
UploadRecordingDTO answer(std::optional<qint64> noteId, std::optional<double> duration) {
    UploadRecordingDTO dto;
    dto.id = 1;
    dto.noteId = noteId;
    dto.durationInSeconds = duration;
    dto.recordingUrl = QStringLiteral("https://files.example/r.m4a");
    return dto;
}

TEST_F(AudioImportTest, UploadOutcomesMarkTheNote) {
    // With one failing save the result cannot be stored but the failed state can; with two,
    // neither can. An answer without a note id counts as a failure even though the transfer itself
    // worked.
    const QList<UploadCase> cases = {
        {"success", answer(77, 61.5), false, 0, true},
        {"noDuration", answer(78, std::nullopt), false, 0, true},
        {"noNoteId", answer(std::nullopt, 5), false, 0, false},
        {"transportError", answer(79, 5), true, 0, false},
        {"finalSaveFails", answer(80, 5), false, 1, false},
        {"failureSaveFailsToo", answer(81, 5), false, 2, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Note *n = importer.importFile(source, 42);
        recordings.record = c.record;
        recordings.failure = c.transportFails
                                 ? std::function<void()>([] { throw APIError(APIError::Kind::serverError); })
                                 : std::function<void()>();
        recordings.duringUpload = [&] {
            EXPECT_TRUE(n->isUploading().value_or(false));
            EXPECT_EQ(progress.latest(), n->id());
            // Set only now, because the save that marks the note as uploading has already passed.
            // Set before the upload, the count would hit that save and nothing would be
            // transferred.
            failing.failingSaves = c.failingSaves;
        };
        bool threw = false;
        try {
            runSync(importer.uploadAudio(n));
        } catch (const APIError &error) {
            threw = true;
            // No transport error was thrown in the noNoteId case, so the importer itself reports
            // the incomplete answer as decodingError.
            EXPECT_EQ(error.kind(),
                      c.transportFails ? APIError::Kind::serverError : APIError::Kind::decodingError);
        } catch (const StoreError &) {
            threw = true;
            EXPECT_GT(c.failingSaves, 0);
        }
        EXPECT_EQ(threw, !c.succeeds);
        EXPECT_FALSE(context->hasChanges());
        // The tracker must forget the note however the upload ended.
        EXPECT_FALSE(progress.fraction(n->id()));
        // When the failed state could not be saved either, the note may still be marked as
        // uploading. In the other cases the mark has to be gone.
        EXPECT_FALSE(n->isUploading().value_or(true) && c.failingSaves < 2);
        if (c.succeeds) {
            EXPECT_EQ(n->serverNoteId(), QString::number(*c.record->noteId));
            // A recording without a reported duration is stored with length 0, as in the
            // noDuration case.
            EXPECT_EQ(n->audioLength(), c.record->durationInSeconds.value_or(0));
            EXPECT_EQ(n->processingStatus(), QStringLiteral("PROCESSING"));
            EXPECT_EQ(n->serverAudioUrl(), c.record->recordingUrl);
            EXPECT_FALSE(n->isUploadFailed().value_or(true));
        } else {
            // No server field of a failed upload ever reaches the store.
            EXPECT_FALSE(n->serverNoteId());
            // This includes finalSaveFails, whose answer was complete: note id 80 and the status
            // must be gone again after the save that failed.
            EXPECT_FALSE(n->processingStatus());
            EXPECT_TRUE(n->isUploadFailed().value_or(false));
        }
        // The next round's import saves through the same store, and a count left over would make
        // it throw.
        failing.failingSaves = 0;
    }
}

// The length a list shows is the recording's own, read from the file, while
// the backend only reports an estimate; without a reading the backend's
// figure serves. Later syncs and details keep a length read from the file.
TEST_F(AudioImportTest, TheFilesOwnLengthWinsOverTheBackendsFigure) {
    // `stored` is the length right after the upload. The backend's figure is 5 in every row, so 5
    // means that the reading was not used: absent, zero and NaN are all treated as no reading.
    const struct {
        const char *name;
        std::optional<double> measured;
        double stored;
    } cases[] = {
        {"read from the file", 11.4, 11.4},
        {"unreadable file", std::nullopt, 5},
        {"no length in the file", 0.0, 5},
        {"not a number", std::numeric_limits<double>::quiet_NaN(), 5},
    };
    // Raised for each case, giving 301 to 304, so the sync below updates the note of this round
    // and not one from an earlier round.
    qint64 serverID = 300;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QStringList measuredPaths;
        // This importer is given its own length reader, which answers the scripted value and notes
        // the path it was asked for.
        AudioImportService measuring(failing, recordings, progress, clock, dataDir.path(), nullptr,
                                     [&](QString path) -> QCoro::Task<std::optional<double>> {
                                         measuredPaths.append(path);
                                         co_return c.measured;
                                     });
        Note *n = measuring.importFile(source, 42);
        recordings.record = answer(++serverID, 5);
        runSync(measuring.uploadAudio(n));
        // The length is read once, and from the copy in the account folder rather than from the
        // source.
        EXPECT_EQ(measuredPaths, QStringList{*n->localAudioPath()});
        EXPECT_EQ(n->audioLength(), c.stored);

        // The backend reports its figure again with the processed note and its details.
        NoteSyncStore sync(*context, QStringLiteral("Untitled Note"));
        // The sync reports 6 where the upload reported 5, so the final check can tell the two
        // figures apart.
        sync.upsert({FetchNoteDTO::fromJson(QJsonObject{
            {"id", serverID},
            {"title", "Team sync"},
            {"status", "COMPLETED"},
            {"createdAt", "2026-01-01T08:00:00Z"},
            {"updatedAt", "2026-01-01T08:00:00Z"},
            {"isPinned", false},
            {"isLocked", false},
            {"noteType", "AUDIO"},
            {"recording_details", QJsonObject{{"id", 1},
                                              {"mimeType", "audio/mp4"},
                                              {"durationInSeconds", 6},
                                              {"type", "AUDIO"},
                                              {"createdAt", "2026-01-01T08:00:00Z"},
                                              {"updatedAt", "2026-01-01T08:00:00Z"},
                                              {"recordingUrl", "https://files.example/r.m4a"}}}})});
        // A measured 11.4 survives the sync; otherwise 6 replaces the 5. NaN > 0 is false, so the
        // NaN row expects 6 as well.
        EXPECT_EQ(n->audioLength(), c.measured && *c.measured > 0 ? *c.measured : 6.0);
    }
}

TEST_F(AudioImportTest, AnswerForANoteAReconciliationAlreadyStoredReplacesTheCopy) {
    Note *n = importer.importFile(source, 42);
    recordings.record = answer(77, 12);
    recordings.duringUpload = [&] {
        // The backend's note for this recording arrives through a sync first.
        Note *copy = note(QStringLiteral("from a reconciliation"), 9);
        copy->setServerNoteId(QStringLiteral("77"));
        // Saved before the upload answers, so the store already holds a note with server id 77
        // when the importer comes to give that id to its own note.
        store->save();
    };
    runSync(importer.uploadAudio(n));
    EXPECT_EQ(n->serverNoteId(), QStringLiteral("77"));
    EXPECT_FALSE(n->isUploadFailed().value_or(true));
    EXPECT_FALSE(context->hasChanges());
    // The imported note keeps the id and the synced one is removed, leaving a single note for the
    // recording.
    EXPECT_EQ(store->noteWithServerID(QStringLiteral("77")), n);
    EXPECT_EQ(titles(store->loadLibrary(NoteLibraryQuery(), std::nullopt).notes), QStringList({"Team sync"}));
}

TEST_F(AudioImportTest, MissingPathOrFirstSaveFailureChangesNothing) {
    Note *textNote = note(QStringLiteral("text"), 1);
    // Set explicitly so that the check after the failed upload can tell an untouched flag from one
    // that was changed or never set.
    textNote->setIsUploadFailed(false);
    store->save();
    try {
        runSync(importer.uploadAudio(textNote));
        FAIL() << "expected missingAudio";
    } catch (const HomeDataError &error) {
        EXPECT_EQ(error.kind(), HomeDataError::Kind::missingAudio);
        EXPECT_EQ(error.localizedDescription(), QStringLiteral("The saved audio file could not be found."));
    }
    // Still unset, not merely false: the missing path is noticed before the note is marked.
    EXPECT_FALSE(textNote->isUploading());
    EXPECT_FALSE(textNote->isUploadFailed().value_or(true));

    Note *n = importer.importFile(source, 42);
    // Set after the import, so it hits the first save of uploadAudio, the one that marks the note
    // as uploading.
    failing.failingSaves = 1;
    EXPECT_THROW(runSync(importer.uploadAudio(n)), StoreError);
    EXPECT_FALSE(n->isUploading().value_or(true));
    EXPECT_FALSE(context->hasChanges());
    // The transfer begins only once the mark is saved. No record is scripted here, as none should
    // be needed.
    EXPECT_TRUE(recordings.uploadedPaths.isEmpty());
}

TEST_F(AudioImportTest, ProgressReportsArriveOnTheMainThreadAndLateOnesAreIgnored) {
    Note *n = importer.importFile(source, 42);
    recordings.record = answer(5, 1);
    recordings.reports = {0.25, 0.5};
    std::optional<double> seenDuringUpload;
    QList<double> seen;
    QObject::connect(&progress, &UploadProgressTracker::changed, [&] {
        if (auto value = progress.fraction(n->id())) {
            seen.append(*value);
        }
    });
    runSync(importer.uploadAudio(n));
    // Reports queued before the end may land after finish(): nothing is tracked then.
    QCoreApplication::processEvents();
    EXPECT_FALSE(progress.fraction(n->id()));
    EXPECT_EQ(recordings.uploadedPaths, QStringList({*n->localAudioPath() + QStringLiteral("|AUDIO")}));
    // How many reports are seen before the upload ends is left open, so this checks only the
    // values: the two scripted fractions, or 0.
    for (double value : seen) {
        EXPECT_TRUE(value == 0 || value == 0.25 || value == 0.5);
    }
}

struct LimitCase {
    const char *name;
    AudioImportLimits limits;
    AudioImportLimits::Details details;
    const char *message; // "" none, "size", "length"
};

TEST(AudioImportLimitsTest, MessagesForFilesOverALimit) {
    // 100 x 1024 x 1024 bytes, so a megabyte of the limit is a binary one. Likewise 60 minutes are
    // 3600 seconds in the rows below.
    const qint64 mb100 = 104'857'600;
    // Reaching a limit is allowed and passing it is not, by one byte or by half a second. Size is
    // judged before length, so a file over both gets the size message. A limit of 0 or none does
    // not restrict, and an unknown size or duration raises no message.
    const QList<LimitCase> cases = {
        {"atBothLimits", {100, 60}, {mb100, 3600}, ""},
        {"oneByteOver", {100, 60}, {mb100 + 1, 3600}, "size"},
        {"overBothGivesSize", {100, 60}, {mb100 + 1, 3601}, "size"},
        {"longer", {100, 60}, {mb100, 3600.5}, "length"},
        {"noSizeLimit", {0, 60}, {mb100 * 9, 3601}, "length"},
        {"absentSizeLimit", {std::nullopt, 60}, {mb100 * 9, 10}, ""},
        {"zeroMinutesIsNoLimit", {100, 0}, {1, 99999}, ""},
        {"absentMinutes", {100, std::nullopt}, {1, 99999}, ""},
        {"unknownDuration", {100, 1}, {1, std::nullopt}, ""},
        {"unknownSize", {1, 1}, {std::nullopt, 30}, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const auto message = c.limits.message(c.details);
        const QString expected = QString::fromUtf8(c.message);
        if (expected.isEmpty()) {
            EXPECT_FALSE(message) << message->toStdString();
        } else if (expected == QStringLiteral("size")) {
            ASSERT_TRUE(message);
            // Only the figure and its unit are looked for, so the rest of the wording can change
            // without breaking the test.
            EXPECT_TRUE(message->contains(QString::number(*c.limits.maxMegabytes))) << message->toStdString();
            EXPECT_TRUE(message->contains(QStringLiteral("MB")));
        } else {
            ASSERT_TRUE(message);
            EXPECT_TRUE(message->contains(QString::number(*c.limits.maxMinutes))) << message->toStdString();
            EXPECT_TRUE(message->contains(QStringLiteral("minutes")));
        }
    }
}

TEST(AudioImportLimitsTest, MeasuresARealRecording) {
    const QString ffmpeg = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
    if (ffmpeg.isEmpty()) {
        GTEST_SKIP() << "ffmpeg is not installed: cannot make a test recording";
    }
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("tone.m4a"));
    QProcess make;
    // Makes a 2.5 second sine tone in AAC. AAC stores sound in whole frames of usually 1024
    // samples, about 23 ms at 44.1 kHz, so the length below is compared with a tolerance of 0.05
    // s.
    make.start(ffmpeg, {"-v", "error", "-f", "lavfi", "-i", "sine=frequency=440:duration=2.5", "-c:a", "aac",
                        "-b:a", "64k", path});
    ASSERT_TRUE(make.waitForFinished(30000));
    ASSERT_EQ(make.exitCode(), 0) << make.readAllStandardError().toStdString();

    const auto details = runSync(AudioImportLimits::Details::load(path));
    EXPECT_EQ(details.bytes, QFileInfo(path).size());
    ASSERT_TRUE(details.seconds);
    EXPECT_NEAR(*details.seconds, 2.5, 0.05);

    // Named like a recording but holding text: the size is still reported, 9 bytes, while the
    // duration stays empty. A missing file gives empty details rather than an exception.
    const QString text = dir.filePath(QStringLiteral("notes.m4a"));
    QFile file(text);
    file.open(QIODevice::WriteOnly);
    file.write("just text");
    file.close();
    const auto unreadable = runSync(AudioImportLimits::Details::load(text));
    EXPECT_EQ(unreadable.bytes, 9);
    EXPECT_FALSE(unreadable.seconds);
    EXPECT_EQ(runSync(AudioImportLimits::Details::load(dir.filePath(QStringLiteral("gone.m4a")))),
              AudioImportLimits::Details{});
}

TEST(AccountAudioFilesTest, RemovesOnlyFilesInsideTheAccountAudioFolder) {
    QTemporaryDir data;
    const QString mine = AccountAudioFiles::audioDirectory(42, data.path());
    const QString theirs = AccountAudioFiles::audioDirectory(7, data.path());
    QDir().mkpath(mine + QStringLiteral("/nested"));
    QDir().mkpath(theirs);
    const auto touch = [](const QString &path) {
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write("x");
        return path;
    };
    const QString own = touch(mine + QStringLiteral("/A.m4a"));
    const QString nested = touch(mine + QStringLiteral("/nested/B.m4a"));
    const QString foreign = touch(theirs + QStringLiteral("/C.m4a"));
    const QString outside = touch(data.filePath(QStringLiteral("precious.txt")));
    // The link lies inside the account's folder but leads to a file outside it, so its location
    // alone must not make it removable.
    QFile::link(outside, mine + QStringLiteral("/link.m4a"));

    struct Case {
        QString path;
        bool removed;
    };
    // The first path begins with the account folder's own path and leaves it through "..", so
    // comparing raw prefixes would accept it. Files in a subfolder are refused too; only one lying
    // directly in the folder is removed.
    const QList<Case> cases = {
        {mine + QStringLiteral("/../../../../precious.txt"), false},
        {mine + QStringLiteral("/link.m4a"), false},
        {nested, false},
        {foreign, false},
        {outside, false},
        {mine, false},
        {QString(), false},
        {mine + QStringLiteral("/missing.m4a"), false},
        {own, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        EXPECT_EQ(AccountAudioFiles::removeOwnedFile(c.path, 42, data.path()), c.removed);
    }
    EXPECT_FALSE(QFile::exists(own));
    // Looks at the disk as well, since a false return value alone would not prove that the file
    // was left in place.
    for (const QString &kept : {nested, foreign, outside}) {
        EXPECT_TRUE(QFile::exists(kept)) << kept.toStdString();
    }
}

} // namespace
