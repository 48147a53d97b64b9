/*
 * Runs home models against a local server to check when recordings are uploaded, by which model,
 * and what the user is told. Audio goes from the model through a counting importer, which can hold
 * an upload back, into the real importer and on to the server's scripted route. Upload claims are
 * shared per account outside the models, so a test can set one to act as another uploader and has
 * to release it afterwards. The API address and the signed-in user can also change in the middle
 * of a pass. The later tests put two models over one container, or try other actions while an
 * upload is held.
 */
#include "HomeModelFixture.h"

#include "backend/RecordingRepository.h"
#include "home/AudioImportService.h"
#include "home/UploadClaims.h"
#include "home/UploadProgressTracker.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>

namespace {

const QString uploadPath = QStringLiteral("/api/v1/recordings/upload");

// Builds the success envelope with noteId as the server's id for the note. The tests read that id
// back as a string, so 5 becomes "5".
ScriptedResponse uploaded(qint64 noteId, double seconds = 12) {
    return ScriptedResponse::json(200,
                                  R"({"status_code":200,"success":true,"message":"ok","errors":[],"data":)"
                                  R"({"id":1,"noteId":)" +
                                      QByteArray::number(noteId) + R"(,"durationInSeconds":)" +
                                      QByteArray::number(seconds) + "}}");
}

ScriptedResponse refused() {
    return ScriptedResponse::json(422, R"({"message":"unprocessable"})");
}

// Counts the uploads a model starts, then lets the real importer run them;
// while `holding` is set an upload waits before it sends anything.
class CountingImporter : public AudioImporting {
public:
    explicit CountingImporter(AudioImporting &inner) : m_inner(inner) {}
    // Counted on entry, before any hold, so it also includes uploads that never reach the server.
    int uploads = 0;
    bool holding = false;
    bool held = false; // an upload waits for `holding` to end
    QList<QUuid> started;
    // Passed straight through: an import on its own is not counted as an upload.
    Note *importFile(const QString &path, std::optional<qint64> accountID) override {
        return m_inner.importFile(path, accountID);
    }
    QCoro::Task<void> uploadAudio(Note *note) override {
        ++uploads;
        started.append(note->id());
        // The note could be deleted during the wait. The guarded pointer then becomes null instead
        // of dangling.
        QPointer<Note> target(note);
        while (holding) {
            held = true;
            // Sleeping gives the event loop a turn, so the test can go on and clear holding; a
            // plain loop would block it for good.
            co_await QCoro::sleepFor(std::chrono::milliseconds(1));
        }
        held = false;
        auto uploading = m_inner.uploadAudio(target.data());
        co_await std::move(uploading);
    }

private:
    AudioImporting &m_inner;
};

// Home models whose audio goes through the real importer and the recording
// upload against the local server.
class RecordingUploadTest : public HomeModelTest {
protected:
    // Points the models at the counting importer, so each upload they start passes through it. The
    // 16 bytes are enough because the server's answer, not the file, supplies the duration.
    RecordingUploadTest() {
        audioImporter = &counting;
        source = dataDir.filePath(QStringLiteral("Standup.m4a"));
        writeSource(16);
    }
    // Claims outlive the fixture, and a test that stops at a failed ASSERT skips its own release.
    // Without this they could make later tests skip notes.
    ~RecordingUploadTest() override { UploadClaims::releaseAll(); }

    void writeSource(qint64 bytes) {
        QFile file(source);
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        file.write(QByteArray(bytes, 'a'));
    }
    // Points the API at a local port where no server is expected, so requests fail without an
    // answer. This works in the middle of a pass only because the address is read again for later
    // requests.
    void networkDown() { qputenv("CORVANE_API_BASE_URL", "http://127.0.0.1:1/api/v1"); }
    void signIn(qint64 userId) { appDefaults.set(DefaultsSessionStore::userIDKey, userId); }
    int eventCount(const QString &name) const {
        return int(std::count_if(events.begin(), events.end(),
                                 [&](const AnalyticsEvent &e) { return e.name() == name; }));
    }

    QString source;
    // Declaration order matters from here on: realImporter takes recordings and progress, and
    // counting takes realImporter, so each must be built before the member that refers to it.
    RecordingRepository recordings{api, appDefaults, clock};
    UploadProgressTracker progress;
    AudioImportService realImporter{failing, recordings, progress, clock, dataDir.path()};
    CountingImporter counting{realImporter};
};

TEST_F(RecordingUploadTest, WaitingPassOverThreeRecordings) {
    enum class Answer { ok, refused };
    struct Case {
        const char *name;
        QList<Answer> answers; // one per request that reaches the server
        // A value of -1 takes the network down before the pass starts, so no request arrives.
        int downAfter;         // the network goes down after this many requests (0: never)
        int switchAfter;       // another account signs in during this request (0: never)
        int inFlight;          // index of a note another model uploads (-1: none)
        int leftUploading;     // index of a note marked uploading by an earlier run (-1: none)
        // Uploads the pass starts, including those that fail to reach the server. networkLostStops
        // has 2 attempts for 1 answered request: the second fails and the third is not tried.
        int attempts;
        // Result of the pass, which counts successes only: ok, refused, ok gives 2 from 3
        // attempts.
        int count;
        // Indexed by import order, while answers follow request order. The expectations therefore
        // need the pass to take the notes in the order they were imported.
        QList<bool> uploaded;
    };
    using A = Answer;
    const QList<Case> cases = {
        {"allUploaded", {A::ok, A::ok, A::ok}, 0, 0, -1, -1, 3, 3, {true, true, true}},
        {"backendErrorGoesOn", {A::ok, A::refused, A::ok}, 0, 0, -1, -1, 3, 2, {true, false, true}},
        {"networkDownFromTheStart", {}, -1, 0, -1, -1, 1, 0, {false, false, false}},
        {"networkLostStops", {A::ok}, 1, 0, -1, -1, 2, 1, {true, false, false}},
        {"accountSwitchStops", {A::ok}, 0, 1, -1, -1, 1, 1, {true, false, false}},
        {"inFlightSkipped", {A::ok, A::ok}, 0, 0, 1, -1, 2, 2, {true, false, true}},
        {"interruptedRunResumed", {A::ok, A::ok, A::ok}, 0, 0, -1, 0, 3, 3, {true, true, true}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        clearLibrary();
        signIn(42);
        // An earlier case may have left the address pointing at the dead port, so it is set back
        // before each case.
        qputenv("CORVANE_API_BASE_URL", (server.baseUrl().toString() + QStringLiteral("/api/v1")).toUtf8());
        server.clearRequests();
        HomeViewModel &m = make();
        QList<Note *> notes;
        for (int i = 0; i < 3; ++i) {
            notes.append(realImporter.importFile(source, 42));
        }
        // Saves the flag without taking a claim, as a run that was cut short would leave it. The
        // pass has to go by the claim, not by the stored flag, or this note would never be
        // uploaded.
        if (c.leftUploading >= 0) {
            notes[c.leftUploading]->setIsUploading(true);
            store->save();
        }
        if (c.inFlight >= 0) {
            // Here the claim is taken without the flag. The pass must skip this note and still go
            // on to the third.
            UploadClaims::forAccount(42).claim(notes[c.inFlight]->id());
        }
        if (c.downAfter < 0) {
            networkDown();
        }
        int served = 0;
        counting.uploads = 0;
        // The counter is raised before the comparisons, so a limit of 0 never matches. A change
        // made here takes effect while the request is still being answered: in accountSwitchStops
        // the first upload still counts, and the next one is not started.
        server.routeHandler("POST", uploadPath, [&](const RecordedRequest &) {
            ++served;
            if (served == c.downAfter) {
                networkDown();
            }
            if (served == c.switchAfter) {
                signIn(7);
            }
            // A request beyond the list would get a default Answer, which is ok. The check of
            // served against the list size catches such an extra request.
            return c.answers.value(served - 1) == A::ok ? uploaded(100 + served) : refused();
        });

        EXPECT_EQ(finish(m.uploadPendingRecordings()), c.count);
        EXPECT_EQ(served, c.answers.size());
        EXPECT_EQ(counting.uploads, c.attempts);
        for (int i = 0; i < notes.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(notes[i]->serverNoteId().has_value(), c.uploaded[i]);
            // Notes the pass did not get to, or skipped because of a claim, are expected to carry
            // the failed flag too, so they still show as not uploaded.
            EXPECT_EQ(notes[i]->isUploadFailed().value_or(false), !c.uploaded[i]);
            EXPECT_FALSE(notes[i]->isUploading().value_or(false));
        }
        EXPECT_FALSE(m.isMutating());
        EXPECT_FALSE(m.actionError());
        EXPECT_FALSE(context->hasChanges());
        // The pass itself reports nothing; only imports and retries do.
        EXPECT_EQ(eventCount(QStringLiteral("audio_uploaded")), 0);
        UploadClaims::releaseAll();
    }
}

// Two passes that must do nothing: one over an empty library, one with a recording of account 42
// while account 7 is signed in. The busy counter covers both, so not even a brief change of
// isMutating is allowed.
TEST_F(RecordingUploadTest, PassWithNothingWaitingOrRefusedChangesNothing) {
    HomeViewModel &m = make();
    int busyChanges = 0;
    QObject::connect(&m, &HomeViewModel::isMutatingChanged, [&] { ++busyChanges; });
    EXPECT_EQ(finish(m.uploadPendingRecordings()), 0);
    EXPECT_FALSE(m.hasLoaded()) << "no reload without work";

    realImporter.importFile(source, 42);
    signIn(7);
    EXPECT_EQ(finish(m.uploadPendingRecordings()), 0);
    EXPECT_EQ(busyChanges, 0);
    EXPECT_TRUE(server.requests("POST", uploadPath).isEmpty());
}

TEST_F(RecordingUploadTest, ImportSelectsTheNewNoteAndUploadsIt) {
    struct Case {
        const char *name;
        std::optional<QString> title;
        ScriptedResponse answer;
        QString storedTitle;
        bool uploaded;
    };
    const QList<Case> cases = {
        {"trimmedTitle", QStringLiteral("  Weekly review\n"), uploaded(9, 75), "Weekly review", true},
        {"blankTitle", QStringLiteral(" \n "), uploaded(10, 75), "Standup", true},
        {"noTitleUploadRefused", std::nullopt, refused(), "Standup", false},
    };
    // 3,145,728 bytes are 3 * 1024 * 1024, which the event must report as 3.0 MB.
    writeSource(3'145'728);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Leaves only this case's events, so that the count and events.last() below cannot pick up
        // an earlier upload.
        events.clear();
        HomeViewModel &m = make();
        // Starts in the trash, so the import itself has to switch to the notes list to show the
        // new note.
        m.selectDestination(HomeDestination::Kind::trash);
        server.route("POST", uploadPath, c.answer);
        EXPECT_TRUE(finish(m.importAudio(source, c.title)));
        Note *n = m.selectedNote();
        ASSERT_TRUE(n);
        EXPECT_EQ(m.selectionKind(), HomeDestination::Kind::notes);
        EXPECT_TRUE(m.notes().contains(n));
        // Titles are trimmed. One that is missing or blank after trimming falls back to the file
        // name without its extension, so Standup.m4a gives "Standup".
        EXPECT_EQ(n->title(), c.storedTitle);
        EXPECT_EQ(n->serverNoteId().has_value(), c.uploaded);
        EXPECT_FALSE(m.isMutating());
        EXPECT_FALSE(m.actionError()) << "an upload failure shows on the note only";
        EXPECT_EQ(m.recordingsWaiting(), c.uploaded ? 0 : 1);
        // An ASSERT, because events.last() below needs at least one event.
        ASSERT_EQ(eventCount(QStringLiteral("audio_uploaded")), c.uploaded ? 1 : 0);
        if (c.uploaded) {
            const QVariantMap properties = events.last().properties().value_or(QVariantMap());
            EXPECT_EQ(properties.value(QStringLiteral("duration_seconds")).toDouble(), 75.0);
            EXPECT_EQ(properties.value(QStringLiteral("file_size_mb")).toDouble(), 3.0);
        }
        clearLibrary();
    }
}

// Tells two failures apart: an import under the wrong account returns false without an error,
// while a missing file under account 42 sets actionError. Neither may leave a note in the store or
// send a request.
TEST_F(RecordingUploadTest, ImportRefusedOrFailingMakesNoNote) {
    HomeViewModel &m = make();
    signIn(7);
    EXPECT_FALSE(finish(m.importAudio(source, std::nullopt)));
    EXPECT_FALSE(m.actionError());
    signIn(42);
    EXPECT_FALSE(finish(m.importAudio(dataDir.filePath(QStringLiteral("missing.m4a")), std::nullopt)));
    EXPECT_TRUE(m.actionError());
    EXPECT_FALSE(m.isMutating());
    EXPECT_EQ(store->loadLibrary(NoteLibraryQuery(), std::nullopt).totalCount, 0);
    EXPECT_TRUE(server.requests("POST", uploadPath).isEmpty());
}

TEST_F(RecordingUploadTest, RetryUploadsUnlessTheNoteUploadsElsewhere) {
    HomeViewModel &m = make();
    Note *n = realImporter.importFile(source, 42);
    server.route("POST", uploadPath, uploaded(5));

    // Stands for another model uploading this note. The retry must send nothing, yet it still
    // loads the library, which hasLoaded shows.
    UploadClaims::forAccount(42).claim(n->id());
    run(m.retryUpload(n));
    EXPECT_TRUE(server.requests("POST", uploadPath).isEmpty());
    EXPECT_FALSE(m.isMutating());
    EXPECT_TRUE(m.hasLoaded());
    UploadClaims::releaseAll();

    // An expired session does not stop a retry the user asked for.
    server.route("GET", "/api/v1/notes", ScriptedResponse::json(401, "{}"));
    run(m.refresh());
    ASSERT_TRUE(m.sessionExpired());
    run(m.retryUpload(n));
    EXPECT_EQ(n->serverNoteId(), QStringLiteral("5"));
    EXPECT_EQ(eventCount(QStringLiteral("audio_uploaded")), 1);
    // The retry has to give back the claim it took, or the note would stay blocked for other
    // models.
    EXPECT_TRUE(UploadClaims::forAccount(42).isEmpty());
}

// The upload-waiting pass runs on a model of its own over a fresh store
// context, beside the main window's model over another one.
TEST_F(RecordingUploadTest, ARecordingIsUploadedOnceWhicheverModelReachesItFirst) {
    struct Case {
        const char *name;
        int recordings;
        bool retryWhileThePassWaits; // else the window retries after the pass ended
        int passCount;
    };
    const QList<Case> cases = {
        // The pass has listed both and waits on the first; the window's retry
        // of the second ends meanwhile.
        {"retryEndsWhileThePassWaits", 2, true, 1},
        // The window still holds the note as it was before the pass uploaded it.
        {"retryAfterThePassUploadedIt", 1, false, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        clearLibrary();
        server.clearRequests();
        int served = 0;
        // Gives every request its own id (101, 102), so two notes that end up with the same server
        // id would show in the set below.
        server.routeHandler("POST", uploadPath,
                            [&](const RecordedRequest &) { return uploaded(100 + ++served); });
        HomeViewModel &window = make();
        QList<Note *> notes;
        for (int i = 0; i < c.recordings; ++i) {
            notes.append(realImporter.importFile(source, 42));
        }

        // A separate context gives the pass its own objects for the same stored notes. A change
        // saved by one model does not by itself show in the other's objects, which is the
        // situation under test.
        StoreContext passContext(container);
        ObjectStoreHomeLibraryStore passStore(passContext);
        AudioImportService passImporter(passStore, recordings, progress, clock, dataDir.path());
        CountingImporter passCounting(passImporter);
        HomeDependencies deps = dependencies();
        // Only the pass gets this counter, so its uploads can be held and counted apart from the
        // window's.
        deps.audioImporter = &passCounting;
        HomeViewModel pass(passStore, deps);

        passCounting.holding = c.retryWhileThePassWaits;
        Started<int> passing(pass.uploadPendingRecordings());
        if (c.retryWhileThePassWaits) {
            // Once held is set, the pass has listed its notes and started on the first, so the
            // retry below falls between its two uploads.
            ASSERT_TRUE(waitUntil([&] { return passCounting.held; }));
            // Compares ids, because the two contexts hold different objects, and picks the note
            // the pass is not waiting on, whichever came first.
            Note *other = notes[0]->id() == passCounting.started.first() ? notes[1] : notes[0];
            run(window.retryUpload(other));
            ASSERT_TRUE(other->serverNoteId());
            // Must come before finish, or the held upload would keep the pass waiting.
            passCounting.holding = false;
        }
        EXPECT_EQ(finish(passing), c.passCount);
        if (!c.retryWhileThePassWaits) {
            run(window.retryUpload(notes[0]));
        }

        // One request per recording in both cases: the pass must notice the retry's upload before
        // its second note, and the late retry must notice that its own copy is out of date.
        EXPECT_EQ(server.requests("POST", uploadPath).size(), c.recordings);
        EXPECT_EQ(passCounting.uploads, c.passCount);
        // Reads through a third context, so the checks see what was saved and not what either
        // model holds in memory.
        StoreContext check(container);
        const QList<Note *> stored = check.fetch<Note>();
        ASSERT_EQ(stored.size(), c.recordings);
        QSet<QString> serverIDs;
        for (const Note *n : stored) {
            // A missing flag counts as failed here, so a successful upload must have stored false.
            EXPECT_FALSE(n->isUploadFailed().value_or(true));
            serverIDs.insert(n->serverNoteId().value_or(QString()));
        }
        EXPECT_EQ(serverIDs.size(), c.recordings);
        EXPECT_FALSE(serverIDs.contains(QString()));
        EXPECT_TRUE(UploadClaims::forAccount(42).isEmpty());
        EXPECT_FALSE(window.isMutating());
        EXPECT_FALSE(pass.isMutating());
    }
}

// Holds one upload open, tries eight other actions against the busy model, then lets the upload
// finish and checks that an edit sent on the idle signal goes through.
TEST_F(RecordingUploadTest, RefusalsWhileAnUploadRunsSayWhyAndAKeptEditGoesOutOnceIdle) {
    using Refusal = HomeViewModel::Refusal;
    const QString updatePath = QStringLiteral("/api/v1/notes/update");
    server.route("POST", uploadPath, uploaded(5));
    server.route("PUT", updatePath,
                 ScriptedResponse::json(200,
                                        R"({"status_code":200,"success":true,"message":"ok","errors":[],)"
                                        R"("data":{"id":3,"title":"Kept title","text":"kept text"}})"));
    Note *text = note(QStringLiteral("Plan"), 1);
    // With server ids on the note and the task, the later edit has a server note to update and
    // goes out as a PUT.
    text->setServerNoteId(QStringLiteral("3"));
    NoteTask *todo = task(text, QStringLiteral("Call"), 2);
    todo->setServerTaskId(QStringLiteral("8"));
    store->save();
    HomeViewModel &m = make();
    Note *recording = realImporter.importFile(source, 42);

    // Set before the retry starts, so the upload stops before it sends anything and the model
    // stays busy.
    counting.holding = true;
    // Wraps the void retry so that it yields a bool for Started. The model and note are
    // parameters, not captures: the lambda object is gone after this statement, while the
    // coroutine keeps its parameters until it ends.
    Started<bool> retrying([](HomeViewModel &home, Note *n) -> QCoro::Task<bool> {
        auto retry = home.retryUpload(n);
        co_await std::move(retry);
        co_return true;
    }(m, recording));
    ASSERT_TRUE(waitUntil([&] { return counting.held; }));
    // Drops whatever came before, so any request found after the loop was sent by an action that
    // should have been refused.
    server.clearRequests();

    // Lets actions without a result share the loop's EXPECT_FALSE. The false is fixed, so for
    // these the refused signal is the real check.
    const auto refusedWith = [](QCoro::Task<void> task) -> QCoro::Task<bool> {
        co_await std::move(task);
        co_return false;
    };
    struct Case {
        const char *name;
        std::function<QCoro::Task<bool>()> act;
    };
    const QList<Case> cases = {
        {"edit",
         [&] {
             return m.updateNote(text, QStringLiteral("Kept title"), QStringLiteral("kept text"));
         }},
        {"star",
         [&] {
             return refusedWith(m.togglePinned(text));
         }},
        {"lock",
         [&] {
             return m.toggleLock(text);
         }},
        {"trash",
         [&] {
             return refusedWith(m.moveToTrash(text));
         }},
        {"taskToggle",
         [&] {
             return m.setTaskCompleted(todo, true);
         }},
        {"create",
         [&] {
             return m.createNote(QStringLiteral("New"), QStringLiteral("text"));
         }},
        {"import",
         [&] {
             return m.importAudio(source, std::nullopt);
         }},
        {"refresh",
         [&] {
             // This call returns no task, so an empty coroutine is passed along to fit the table;
             // the refusal has to come from the call itself.
             m.requestRefresh();
             return refusedWith([]() -> QCoro::Task<void> {
                 co_return;
             }());
         }},
    };
    QSignalSpy refusedSpy(&m, &HomeViewModel::refused);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared for each action, so that exactly one signal belongs to the current one.
        refusedSpy.clear();
        EXPECT_FALSE(runSync(c.act()));
        ASSERT_EQ(refusedSpy.size(), 1);
        EXPECT_EQ(refusedSpy[0][0].value<Refusal>(), Refusal::uploading);
        EXPECT_EQ(m.refusal(), Refusal::uploading);
        EXPECT_EQ(m.refusalMessage(), QStringLiteral("Wait for the upload to finish."));
        EXPECT_FALSE(m.actionError()) << "a refusal is no failure";
    }
    EXPECT_TRUE(server.requests().isEmpty());
    EXPECT_EQ(text->title(), QStringLiteral("Plan"));

    // The editor kept the edit and sends it as soon as the model is idle.
    std::optional<Started<bool>> resent;
    QObject::connect(&m, &HomeViewModel::idleChanged, &m, [&] {
        // The edit makes the model busy and then idle again, which raises this signal once more.
        // Without the check on resent, every finished edit would start another.
        if (m.isIdle() && !resent) {
            resent.emplace(m.updateNote(text, QStringLiteral("Kept title"), QStringLiteral("kept text")));
        }
    });
    counting.holding = false;
    EXPECT_TRUE(finish(retrying));
    // Set by the idle handler while the retry was being finished; it must hold a value before it
    // is dereferenced.
    ASSERT_TRUE(resent);
    EXPECT_TRUE(finish(*resent));
    EXPECT_EQ(recording->serverNoteId(), QStringLiteral("5"));
    // The accepted edit also clears the refusal left by the last rejected action.
    EXPECT_EQ(m.refusal(), Refusal::none);
    EXPECT_EQ(m.refusalMessage(), QString());
    const auto edits = server.requests("PUT", updatePath);
    // Exactly one PUT shows that the rejected edit was not queued by the model as well. It also
    // guards the access to edits[0].
    ASSERT_EQ(edits.size(), 1);
    EXPECT_EQ(QJsonDocument::fromJson(edits[0].body).object().value("title").toString(),
              QStringLiteral("Kept title"));
    EXPECT_EQ(text->title(), QStringLiteral("Kept title"));
    EXPECT_TRUE(m.isIdle());
}

} // namespace
