#pragma once

#include "BackendFixture.h"
#include "FailingLibraryStore.h"
#include "HomeStoreFixture.h"

#include "account/DefaultsSessionStore.h"
#include "account/UserRepository.h"
#include "backend/TagRepository.h"
#include "home/AudioImporting.h"
#include "home/HomeViewModel.h"
#include "home/NoteUnlocking.h"
#include "library/NoteDetailsRepository.h"
#include "library/NoteRepository.h"
#include "library/TaskRepository.h"
#include "study/CraftRepository.h"
#include "sync/SyncRepository.h"

#include <QCoroTimer>

// Answers after one turn of the event loop; `during` runs while the "sheet" is up.
class FakeUnlocker : public NoteUnlocking {
public:
    bool answer = true;
    int calls = 0;
    QStringList reasons;
    std::function<void()> during;

    QCoro::Task<bool> unlock(QString reason) override {
        ++calls;
        reasons.append(reason);
        co_await QCoro::sleepFor(std::chrono::milliseconds(0));
        if (during) {
            during();
        }
        co_return answer;
    }
};

class UnusedImporter : public AudioImporting {
public:
    Note *importFile(const QString &, std::optional<qint64>) override {
        throw AppError(QStringLiteral("unused"));
    }
    QCoro::Task<void> uploadAudio(Note *) override { throw AppError(QStringLiteral("unused")); }
};

// A home model for account 42 over a temporary library and the backend
// client wired to a LocalHttpServer, on a manual clock in UTC.
class HomeModelTest : public BackendFixture, protected HomeLibraryFiles {
protected:
    HomeModelTest() {
        appDefaults.set(DefaultsSessionStore::userIDKey, 42);
        appDefaults.set(DefaultsSessionStore::loggedInKey, true);
    }
    // The model goes first: the requests it cancels end while the network
    // manager and the server are still here. An abort is queued, and so may be
    // the resumption it causes: a few rounds of delivery.
    ~HomeModelTest() override {
        model.reset();
        for (int round = 0; round < 4; ++round) {
            QCoreApplication::sendPostedEvents();
        }
    }

    HomeViewModel &make() {
        model = std::make_unique<HomeViewModel>(failing, dependencies());
        return *model;
    }

    // The fixture's collaborators (the importer in use included), as make() passes them.
    HomeDependencies dependencies() {
        HomeDependencies deps;
        deps.audioImporter = audioImporter ? audioImporter : &importer;
        deps.noteUnlocker = &unlocker;
        deps.syncRepository = &pages;
        deps.noteRepository = &noteRepository;
        deps.detailsRepository = &detailsRepository;
        deps.taskRepository = &taskRepository;
        deps.tagRepository = &tagRepository;
        deps.craftRepository = &craftRepository;
        deps.userRepository = &userRepository;
        deps.api = &api;
        deps.session = &session;
        deps.defaults = &appDefaults;
        deps.tagsEnabled = [this] {
            return tagsEnabled;
        };
        deps.clock = &clock;
        deps.sleeper = &clock;
        deps.timeZone = QTimeZone::utc();
        deps.track = [this](const AnalyticsEvent &event) {
            events.append(event);
        };
        deps.dataDirectory = dataDir.path();
        return deps;
    }

    // Drives a model coroutine to its end, moving the clock to each wait it makes.
    void run(QCoro::Task<void> task) { finish(completed(std::move(task))); }
    static QCoro::Task<bool> completed(QCoro::Task<void> task) {
        co_await std::move(task);
        co_return true;
    }

    // A notes page answer: `count` notes with ids from `firstId`.
    static ScriptedResponse notesPage(qint64 page, qint64 totalPages, int count = 1, qint64 firstId = 1,
                                      bool success = true, qint64 totalCount = 1) {
        QByteArray items;
        for (int i = 0; i < count; ++i) {
            const QByteArray id = QByteArray::number(firstId + i);
            items +=
                (i ? "," : "") + QByteArray(R"({"id":)") + id + R"(,"title":"Server )" + id +
                R"(","status":"DONE","createdAt":"2026-01-01T08:00:00Z","updatedAt":"2026-01-01T08:00:00Z",)"
                R"("isPinned":false,"isLocked":false,"noteType":"TEXT"})";
        }
        return ScriptedResponse::json(
            200, R"({"status_code":200,"success":)" + QByteArray(success ? "true" : "false") +
                     R"(,"message":"ok","data":{"items":[)" + items + R"(],"meta":{"total_count":)" +
                     QByteArray::number(totalCount) + R"(,"current_page":)" + QByteArray::number(page) +
                     R"(,"totalPages":)" + QByteArray::number(totalPages) + "}}}");
    }
    static ScriptedResponse tagsAnswer(const QByteArray &names) {
        return ScriptedResponse::json(
            200, R"({"status_code":200,"success":true,"message":"ok","errors":[],"data":[)" + names + "]}");
    }
    static QByteArray tag(qint64 id, const QByteArray &name) {
        return R"({"id":)" + QByteArray::number(id) + R"(,"name":")" + name +
               R"(","color":"#ff0000","isSystemTag":false,"createdAt":"x","updatedAt":"y"})";
    }
    static ScriptedResponse profile(qint64 userId, const QByteArray &fullName) {
        return ScriptedResponse::json(
            200,
            R"({"status_code":200,"success":true,"message":"ok","errors":[],"data":{"userId":)" +
                QByteArray::number(userId) + R"(,"fullName":")" + fullName +
                R"(","email":"a@example.test","autoGenerateTitle":true,"autoGenerateSummary":true,)"
                R"("liveTranscriptionEnabled":false,"autoGenerateTasks":true,"autoGenerateTags":false}})");
    }
    // The usual answers of a refresh tail.
    void routeTail() {
        server.route("GET", "/api/v1/notes/tags", tagsAnswer(tag(1, "Work")));
        server.route("GET", "/api/v1/users/me", profile(42, "Ada Lovelace"));
    }

    QTemporaryDir dataDir;
    MemoryDefaults appDefaults;
    DefaultsSessionStore session{appDefaults};
    FailingLibraryStore failing{*store};
    SyncRepository pages{api};
    NoteRepository noteRepository{api, appDefaults, clock};
    NoteDetailsRepository detailsRepository{api, appDefaults, clock};
    TaskRepository taskRepository{api, appDefaults, clock};
    TagRepository tagRepository{api};
    CraftRepository craftRepository{api, appDefaults, clock};
    UserRepository userRepository{api};
    UnusedImporter importer;
    AudioImporting *audioImporter = nullptr; // the unused one when null
    FakeUnlocker unlocker;
    bool tagsEnabled = true;
    QList<AnalyticsEvent> events;
    std::unique_ptr<HomeViewModel> model;
};
