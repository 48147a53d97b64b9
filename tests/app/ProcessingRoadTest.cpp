// The main road against the backend as the app meets it: a saved recording
// reaches its processed note while the user watches (no push reaches this
// desktop, so the app asks by itself), and an activation asks the backend
// once for what several parts of the app refresh together. Real models over
// one library and a local test server; the waits run on a manual clock.

#include "NoteScreenFixture.h"
#include "NotesResponses.h"
#include "ShellFakes.h"

#include "account/AccountService.h"
#include "account/ActiveAccountRefresh.h"
#include "app/ApiNotesPageSource.h"
#include "app/NoteSyncPageWriter.h"
#include "app/NotificationCoordinator.h"
#include "app/ProcessingWatch.h"
#include "backend/RecordingRepository.h"
#include "home/AudioImportService.h"
#include "home/ObjectStoreHomeLibraryStore.h"
#include "home/UploadProgressTracker.h"
#include "library/Craft.h"
#include "library/NoteTask.h"
#include "main_window/NoteRowsModel.h"
#include "note/CraftsSidePaneModel.h"
#include "note/NoteTasksModel.h"

#include <QFile>
#include <QJsonArray>

using namespace std::chrono_literals;

namespace {

constexpr qint64 recordedID = 501;

QJsonObject serverNote(const QString &status, const QString &title, const QString &summary,
                       const QJsonArray &tasks) {
    return {{"id", recordedID},
            {"title", title},
            {"text", ""},
            {"summary", summary},
            {"status", status},
            {"createdAt", "2023-11-14T22:13:20Z"},
            {"updatedAt", "2023-11-14T22:13:30Z"},
            {"isPinned", false},
            {"isLocked", false},
            {"noteType", "AUDIO"},
            {"recording_details", QJsonObject{{"id", 1},
                                              {"mimeType", "audio/mp4"},
                                              {"durationInSeconds", 11},
                                              {"type", "AUDIO"},
                                              {"createdAt", "2023-11-14T22:13:20Z"},
                                              {"updatedAt", "2023-11-14T22:13:20Z"},
                                              {"recordingUrl", "https://cdn.example/501.m4a"}}},
            {"tasks", tasks}};
}

QJsonObject serverTask(qint64 id, const QString &title) {
    return {{"id", id},
            {"title", title},
            {"status", "PENDING"},
            {"createdAt", "2023-11-14T22:13:30Z"},
            {"updatedAt", "2023-11-14T22:13:30Z"}};
}

class ProcessingRoadTest : public NoteScreenFixture {
protected:
    ProcessingRoadTest() {
        NotificationCoordinator::Dependencies deps;
        deps.defaults = &appDefaults;
        deps.session = &session;
        deps.clock = &clock;
        deps.sleeper = &clock;
        deps.pages = &notesSource;
        deps.makePageWriter = [](QSharedPointer<StoreContainer> library) {
            return std::unique_ptr<NotePageWriting>(std::make_unique<NoteSyncPageWriter>(std::move(library)));
        };
        deps.push = &push;
        deps.refreshProfile = [this] {
            auto refreshing = refreshProfile();
            Q_UNUSED(refreshing);
        };
        coordinator = std::make_unique<NotificationCoordinator>(std::move(deps));
        coordinator->applicationDidFinishLaunching();
        coordinator->configure(container);
    }
    ~ProcessingRoadTest() override { coordinator.reset(); }

    // The account refresh as the app runs it: a service over the test's client.
    QCoro::Task<void> refreshProfile() {
        AccountService service(&userRepository, appDefaults);
        auto refreshing = service.refresh();
        co_await std::move(refreshing);
    }

    // The backend of a recording: the upload makes note 501, processed once
    // `processed` is set; its details say as much as a notes page.
    void routeRecording() {
        server.routeHandler("POST", "/api/v1/recordings/upload", [this](const RecordedRequest &) {
            uploaded = true;
            return envelope(
                R"({"id":31,"noteId":501,"durationInSeconds":11,"recordingUrl":"https://cdn.example/501.m4a"})");
        });
        const QJsonArray tasks{serverTask(71, QStringLiteral("Send the minutes")),
                               serverTask(72, QStringLiteral("Book the room"))};
        server.routeHandler("GET", "/api/v1/notes", [this, tasks](const RecordedRequest &) {
            if (!uploaded) {
                return NotesResponses::page({});
            }
            return processed ? NotesResponses::page(
                                   {serverNote("COMPLETED", "Standup", "We agreed on the plan.", tasks)})
                             : NotesResponses::page({serverNote("PROCESSING", "Voice Note 8D1C", "", {})});
        });
        server.routeHandler("POST", "/api/v1/notes/get-details", [this, tasks](const RecordedRequest &) {
            QJsonObject details{{"status", processed ? "COMPLETED" : "PROCESSING"}};
            if (processed) {
                details.insert("title", "Standup");
                details.insert("summary", "We agreed on the plan.");
                details.insert("segments", QJsonArray());
                details.insert("tasks", tasks);
            }
            return envelope(QJsonDocument(details).toJson(QJsonDocument::Compact));
        });
    }

    // A recording saved as the recording session saves it (imported and
    // uploaded through a home model of its own, then the library announced),
    // as the window's list shows it.
    Note *saveAndListRecording() {
        routeRecording();
        appear();
        model->setSelection(HomeDestination(HomeDestination::Kind::notes));
        const QString recording = dataDir.filePath(QStringLiteral("Voice Note 8D1C.m4a"));
        QFile file(recording);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(4096, 'a'));
        file.close();
        StoreContext saving(container);
        ObjectStoreHomeLibraryStore savingStore(saving);
        RecordingRepository recordings(api, appDefaults, clock);
        AudioImportService savingImporter(savingStore, recordings, UploadProgressTracker::shared(), clock,
                                          dataDir.path());
        HomeDependencies savingDeps = dependencies();
        savingDeps.audioImporter = &savingImporter;
        HomeViewModel saver(savingStore, savingDeps);
        EXPECT_TRUE(runSync(saver.importAudio(recording, std::nullopt)));
        AppNotices::instance().post(AppNotices::RemoteContentChanged);
        EXPECT_TRUE(uploaded);
        NoteRowsModel *rows = root->noteRows();
        EXPECT_TRUE(waitUntil([&] { return rows->rowCount() == 1; }));
        return qobject_cast<Note *>(rows->data(rows->index(0), NoteRowsModel::NoteRole).value<QObject *>());
    }

    int requestsTo(const QByteArray &method, const QString &path) const {
        return int(server.requests(method, QStringLiteral("/api/v1/") + path).size());
    }

    bool uploaded = false;
    bool processed = false;
    ApiNotesPageSource notesSource{api};
    RecordingPushProcessing push;
    std::unique_ptr<NotificationCoordinator> coordinator;
};

} // namespace

TEST_F(ProcessingRoadTest, ASavedRecordingBecomesItsProcessedNoteWithoutAnActivation) {
    Note *shown = saveAndListRecording();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->processingStatus(), AudioImportService::processingStatus);

    // The user opens it at once: still being processed.
    auto page = open(shown);
    NoteTasksModel noteTasks;
    noteTasks.setHome(model.get());
    noteTasks.setNote(shown);
    ASSERT_TRUE(waitUntil([&] { return !model->isLoadingDetails(shown); }));
    EXPECT_TRUE(noteTasks.isEmpty());
    EXPECT_TRUE(waitUntil([&] { return coordinator->processingWatch().isWaiting(); }));

    // The backend finishes. Nobody touches the app: its own reconciliation
    // brings the processed note to the row, the open page and its tasks.
    processed = true;
    NoteRowsModel *rows = root->noteRows();
    ASSERT_TRUE(driveUntil([&] {
        return rows->data(rows->index(0), NoteRowsModel::TitleRole).toString() == QLatin1String("Standup");
    })) << rows->data(rows->index(0), NoteRowsModel::TitleRole).toString().toStdString();
    ASSERT_TRUE(driveUntil([&] { return noteTasks.rowCount() == 2; }));
    EXPECT_EQ(page->draftTitle(), QStringLiteral("Standup"));
    EXPECT_EQ(shown->summary(), QStringLiteral("We agreed on the plan."));
    EXPECT_EQ(shown->processingStatus(), QStringLiteral("COMPLETED"));
    // Nothing is left to wait for.
    EXPECT_FALSE(coordinator->processingWatch().isWaiting());
    EXPECT_TRUE(coordinator->processingWatch().processing().isEmpty());
}

// Opened once the backend has finished (before any reconciliation): the
// details bring the tasks and the status with the title and summary.
TEST_F(ProcessingRoadTest, OpeningAProcessedNoteBringsItsTasksAndStatusWithItsDetails) {
    Note *shown = saveAndListRecording();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_NE(shown, nullptr);
    processed = true;
    auto page = open(shown);
    NoteTasksModel noteTasks;
    noteTasks.setHome(model.get());
    noteTasks.setNote(shown);
    ASSERT_TRUE(waitUntil([&] { return !model->isLoadingDetails(shown); }));
    EXPECT_EQ(page->draftTitle(), QStringLiteral("Standup"));
    EXPECT_EQ(shown->processingStatus(), QStringLiteral("COMPLETED"));
    EXPECT_EQ(noteTasks.rowCount(), 2);
    // The stored status ended the wait.
    EXPECT_TRUE(waitUntil([&] { return !coordinator->processingWatch().isWaiting(); }));
}

TEST_F(ProcessingRoadTest, TheWatchWaitsLongerEachTimeAndStartsOverForANewRecording) {
    // A note stays in processing: the reconciliations come after 5, 10, 20,
    // 40 s and then every 60 s; a second note beginning brings the next one 5 s later.
    QJsonArray processing{serverNote("PROCESSING", "First", "", {})};
    server.routeHandler("GET", "/api/v1/notes",
                        [&](const RecordedRequest &) { return NotesResponses::page(processing); });
    // Brought in by the window's first refresh.
    appear();
    ASSERT_FALSE(HasFatalFailure());
    QList<std::chrono::milliseconds> waits;
    for (int i = 0; i < 6; ++i) {
        ASSERT_TRUE(waitUntil([&] { return clock.pendingSleeps() > 0; }));
        const int before = requestsTo("GET", QStringLiteral("notes"));
        waits.append(clock.requestedSleeps().last());
        clock.advanceToNextSleep();
        ASSERT_TRUE(waitUntil([&] { return requestsTo("GET", QStringLiteral("notes")) == before + 1; }));
    }
    EXPECT_EQ(waits, (QList<std::chrono::milliseconds>{5s, 10s, 20s, 40s, 60s, 60s}));

    QJsonObject another = serverNote("PROCESSING", "Second", "", {});
    another.insert("id", recordedID + 1);
    processing.append(another);
    ASSERT_TRUE(waitUntil([&] { return clock.pendingSleeps() > 0; }));
    clock.advanceToNextSleep();
    ASSERT_TRUE(waitUntil([&] { return coordinator->processingWatch().processing().size() == 2; }));
    ASSERT_TRUE(waitUntil([&] { return clock.pendingSleeps() > 0; }));
    EXPECT_EQ(clock.requestedSleeps().last(), 5s);

    // Both done: the app stops asking.
    QJsonObject first = serverNote("COMPLETED", "First", "Done.", {});
    another.insert("status", "COMPLETED");
    processing = {first, another};
    clock.advanceToNextSleep();
    ASSERT_TRUE(waitUntil([&] { return coordinator->processingWatch().processing().isEmpty(); }));
    QCoreApplication::processEvents();
    EXPECT_FALSE(coordinator->processingWatch().isWaiting());
    EXPECT_EQ(clock.pendingSleeps(), 0);
}

TEST_F(ProcessingRoadTest, AnActivationAsksTheBackendOnceForEachResource) {
    server.route("GET", "/api/v1/notes", NotesResponses::page({}));
    appear();
    ASSERT_FALSE(HasFatalFailure());
    // The profile answers slowly, as a busy backend does: the home model's
    // own profile read comes while the others' is still on its way.
    ScriptedResponse slowProfile = profile(42, "Ada Lovelace");
    slowProfile.delay = std::chrono::milliseconds(1500);
    server.route("GET", "/api/v1/users/me", slowProfile);
    server.clearRequests();

    // The three parts of the app that the activation wakes, as the app wires them.
    ActiveAccountRefresh accountRefresh([this] { return refreshProfile(); }, clock);
    accountRefresh.refreshIfNeeded();
    coordinator->applicationDidBecomeActive();
    root->windowActiveChanged(true);
    ASSERT_TRUE(waitUntil([&] {
        return !accountRefresh.isRunning() && !coordinator->isReconciling() && !model->isRefreshing();
    }));

    QStringList asked;
    for (const RecordedRequest &request : server.requests()) {
        asked.append(QString::fromLatin1(request.method) + ' ' + request.path);
    }
    asked.sort();
    EXPECT_EQ(asked,
              (QStringList{QStringLiteral("GET /api/v1/notes"), QStringLiteral("GET /api/v1/notes/tags"),
                           QStringLiteral("GET /api/v1/users/me")}))
        << asked.join(", ").toStdString();
}

// A craft asked for from the crafts panel arrives through the app's
// reconciliation; once it is in the note the waiting and the asking stop, and
// the panel no longer says it is being made.
TEST_F(ProcessingRoadTest, ARequestedCraftEndsTheWaitOnceItIsInTheNote) {
    bool generated = false;
    server.routeHandler("POST", "/api/v1/crafts/generate", [&](const RecordedRequest &) {
        generated = true;
        return envelope(R"({"status":"queued"})");
    });
    // The server's copy of the note: unchanged but for the craft (and its update time).
    server.routeHandler("GET", "/api/v1/notes", [&](const RecordedRequest &) {
        QJsonObject item = serverNote("COMPLETED", "Plan", "A summary", {});
        item.insert("recording_details", QJsonValue::Null);
        item.insert("noteType", "TEXT");
        item.insert("text", "Body of Plan");
        if (generated) {
            item.insert("updatedAt", "2023-11-14T23:00:00Z");
            item.insert("userCrafts",
                        QJsonArray{QJsonObject{
                            {"id", 900},
                            {"text", R"({"questions":[]})"},
                            {"createdAt", "2023-11-14T23:00:00Z"},
                            {"updatedAt", "2023-11-14T23:00:00Z"},
                            {"craftTypeId", 1},
                            {"craftType", QJsonObject{{"slug", "outline"}, {"name", "Outline"}}}}});
        }
        return NotesResponses::page({item});
    });
    appear();
    ASSERT_FALSE(HasFatalFailure());
    model->setSelection(HomeDestination(HomeDestination::Kind::notes));
    NoteRowsModel *rows = root->noteRows();
    ASSERT_TRUE(waitUntil([&] { return rows->rowCount() == 1; }));
    Note *shown =
        qobject_cast<Note *>(rows->data(rows->index(0), NoteRowsModel::NoteRole).value<QObject *>());
    ASSERT_NE(shown, nullptr);
    auto notePage = open(shown);
    CraftsSidePaneModel inspector;
    inspector.setTools(notePage->tools());
    inspector.setHomeObject(model.get());
    inspector.setSleeper(&clock);
    ASSERT_TRUE(waitUntil([&] { return !notePage->tools()->craftTypes().isEmpty(); }));
    // The window's first refresh has reached the server (on a loaded machine
    // its requests can arrive after the page opened) before counting starts.
    ASSERT_TRUE(waitUntil([&] {
        return requestsTo("GET", QStringLiteral("users/me")) > 0 &&
               requestsTo("GET", QStringLiteral("notes/tags")) > 0;
    }));
    server.clearRequests();

    Started<int> asking(inspector.generating(0));
    // The reconciliation the generation asks for brings the craft into the
    // note; the clock moves on only then, as real waits would outlast the
    // local server's answer (moved at once, on a loaded machine it ran
    // through every wait before the answer came).
    ASSERT_TRUE(waitUntil([&] { return asking.done() || !shown->crafts().value_or(QList<Craft *>()).isEmpty(); }));
    ASSERT_TRUE(driveUntil([&] { return asking.done(); }));
    EXPECT_EQ(NoteToolsViewModel::GenerateOutcome(asking.result()),
              NoteToolsViewModel::GenerateOutcome::Accepted);
    EXPECT_EQ(inspector.crafts()->count(), 1);
    EXPECT_FALSE(notePage->tools()->isGeneratingCraft());
    EXPECT_TRUE(notePage->tools()->statusMessage().isEmpty())
        << notePage->tools()->statusMessage().toStdString();
    // One reconciliation brought it; nothing was asked for after.
    EXPECT_EQ(requestsTo("GET", QStringLiteral("notes")), 1);
    EXPECT_EQ(requestsTo("GET", QStringLiteral("notes/tags")), 0);
    EXPECT_EQ(requestsTo("GET", QStringLiteral("users/me")), 0);
}
