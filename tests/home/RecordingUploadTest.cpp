#include "HomeModelFixture.h"

#include "backend/RecordingRepository.h"
#include "home/MacAudioImportService.h"
#include "home/MacUploadProgress.h"

#include <QFile>

namespace {

const QString uploadPath = QStringLiteral("/api/v1/recordings/upload");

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

// Counts the uploads a model starts, then lets the real importer run them.
class CountingImporter : public MacAudioImporting {
public:
    explicit CountingImporter(MacAudioImporting &inner) : m_inner(inner) {}
    int uploads = 0;
    Note *importFile(const QString &path, std::optional<qint64> accountID) override {
        return m_inner.importFile(path, accountID);
    }
    QCoro::Task<void> uploadAudio(Note *note) override {
        ++uploads;
        return m_inner.uploadAudio(note);
    }

private:
    MacAudioImporting &m_inner;
};

// Home models whose audio goes through the real importer and the recording
// upload against the local server.
class RecordingUploadTest : public HomeModelTest {
protected:
    RecordingUploadTest() {
        audioImporter = &counting;
        source = dataDir.filePath(QStringLiteral("Standup.m4a"));
        writeSource(16);
    }
    ~RecordingUploadTest() override { MacHomeViewModel::uploadingNoteIDs().clear(); }

    void writeSource(qint64 bytes) {
        QFile file(source);
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        file.write(QByteArray(bytes, 'a'));
    }
    void networkDown() { qputenv("CORVANE_API_BASE_URL", "http://127.0.0.1:1/api/v1"); }
    void signIn(qint64 userId) { appDefaults.set(UserDefaultsMacSessionStore::userIDKey, userId); }
    int eventCount(const QString &name) const {
        return int(std::count_if(events.begin(), events.end(),
                                 [&](const AnalyticsEvent &e) { return e.name() == name; }));
    }

    QString source;
    RecordingRepository recordings{api, appDefaults, clock};
    MacUploadProgress progress;
    MacAudioImportService realImporter{failing, recordings, progress, clock, dataDir.path()};
    CountingImporter counting{realImporter};
};

TEST_F(RecordingUploadTest, WaitingPassOverThreeRecordings) {
    enum class Answer { ok, refused };
    struct Case {
        const char *name;
        QList<Answer> answers; // one per request that reaches the server
        int downAfter;         // the network goes down after this many requests (0: never)
        int switchAfter;       // another account signs in during this request (0: never)
        int inFlight;          // index of a note another model uploads (-1: none)
        int leftUploading;     // index of a note marked uploading by an earlier run (-1: none)
        int attempts;
        int count;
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
        qputenv("CORVANE_API_BASE_URL", (server.baseUrl().toString() + QStringLiteral("/api/v1")).toUtf8());
        server.clearRequests();
        MacHomeViewModel &m = make();
        QList<Note *> notes;
        for (int i = 0; i < 3; ++i) {
            notes.append(realImporter.importFile(source, 42));
        }
        if (c.leftUploading >= 0) {
            notes[c.leftUploading]->setIsUploading(true);
            store->save();
        }
        if (c.inFlight >= 0) {
            MacHomeViewModel::uploadingNoteIDs().insert(notes[c.inFlight]->id());
        }
        if (c.downAfter < 0) {
            networkDown();
        }
        int served = 0;
        counting.uploads = 0;
        server.routeHandler("POST", uploadPath, [&](const RecordedRequest &) {
            ++served;
            if (served == c.downAfter) {
                networkDown();
            }
            if (served == c.switchAfter) {
                signIn(7);
            }
            return c.answers.value(served - 1) == A::ok ? uploaded(100 + served) : refused();
        });

        EXPECT_EQ(finish(m.uploadPendingRecordings()), c.count);
        EXPECT_EQ(served, c.answers.size());
        EXPECT_EQ(counting.uploads, c.attempts);
        for (int i = 0; i < notes.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(notes[i]->serverNoteId().has_value(), c.uploaded[i]);
            EXPECT_EQ(notes[i]->isUploadFailed().value_or(false), !c.uploaded[i]);
            EXPECT_FALSE(notes[i]->isUploading().value_or(false));
        }
        EXPECT_FALSE(m.isMutating());
        EXPECT_FALSE(m.actionError());
        EXPECT_FALSE(context->hasChanges());
        // The pass itself reports nothing; only imports and retries do.
        EXPECT_EQ(eventCount(QStringLiteral("audio_uploaded")), 0);
        MacHomeViewModel::uploadingNoteIDs().clear();
    }
}

TEST_F(RecordingUploadTest, PassWithNothingWaitingOrRefusedChangesNothing) {
    MacHomeViewModel &m = make();
    int busyChanges = 0;
    QObject::connect(&m, &MacHomeViewModel::isMutatingChanged, [&] { ++busyChanges; });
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
    writeSource(3'145'728);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        events.clear();
        MacHomeViewModel &m = make();
        m.selectDestination(MacHomeDestination::Kind::trash);
        server.route("POST", uploadPath, c.answer);
        EXPECT_TRUE(finish(m.importAudio(source, c.title)));
        Note *n = m.selectedNote();
        ASSERT_TRUE(n);
        EXPECT_EQ(m.selectionKind(), MacHomeDestination::Kind::notes);
        EXPECT_TRUE(m.notes().contains(n));
        EXPECT_EQ(n->title(), c.storedTitle);
        EXPECT_EQ(n->serverNoteId().has_value(), c.uploaded);
        EXPECT_FALSE(m.isMutating());
        EXPECT_FALSE(m.actionError()) << "an upload failure shows on the note only";
        EXPECT_EQ(m.recordingsWaiting(), c.uploaded ? 0 : 1);
        ASSERT_EQ(eventCount(QStringLiteral("audio_uploaded")), c.uploaded ? 1 : 0);
        if (c.uploaded) {
            const QVariantMap properties = events.last().properties().value_or(QVariantMap());
            EXPECT_EQ(properties.value(QStringLiteral("duration_seconds")).toDouble(), 75.0);
            EXPECT_EQ(properties.value(QStringLiteral("file_size_mb")).toDouble(), 3.0);
        }
        clearLibrary();
    }
}

TEST_F(RecordingUploadTest, ImportRefusedOrFailingMakesNoNote) {
    MacHomeViewModel &m = make();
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
    MacHomeViewModel &m = make();
    Note *n = realImporter.importFile(source, 42);
    server.route("POST", uploadPath, uploaded(5));

    MacHomeViewModel::uploadingNoteIDs().insert(n->id());
    run(m.retryUpload(n));
    EXPECT_TRUE(server.requests("POST", uploadPath).isEmpty());
    EXPECT_FALSE(m.isMutating());
    EXPECT_TRUE(m.hasLoaded());
    MacHomeViewModel::uploadingNoteIDs().clear();

    // An expired session does not stop a retry the user asked for.
    server.route("GET", "/api/v1/notes", ScriptedResponse::json(401, "{}"));
    run(m.refresh());
    ASSERT_TRUE(m.sessionExpired());
    run(m.retryUpload(n));
    EXPECT_EQ(n->serverNoteId(), QStringLiteral("5"));
    EXPECT_EQ(eventCount(QStringLiteral("audio_uploaded")), 1);
    EXPECT_TRUE(MacHomeViewModel::uploadingNoteIDs().isEmpty());
}

} // namespace
