/*
 * Runs LibraryHomeModel::completeTask() against a library on disk and a local HTTP server. The
 * constructor points the client at that server and stores a signed-in session; addTask() fills the
 * library; the test then checks the request that was sent and, through storedCompletion(), what
 * was saved. An unknown task id must send nothing.
 */
#include "app/model/LibraryHomeModel.h"
#include "account/AuthTokenStore.h"
#include "account/DefaultsSessionStore.h"
#include "library/LibrarySchema.h"
#include "library/Note.h"
#include "library/NoteTask.h"
#include "platform/defaults/JsonFileDefaults.h"
#include "platform/store/StoreContainer.h"
#include "platform/store/StoreContext.h"

#include "LocalHttpServer.h"
#include "RunSync.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The app's own home model over a library, its backend client pointed at a
// local server: what a reminder's Done action runs.
class LibraryHomeModelTest : public ::testing::Test {
protected:
    LibraryHomeModelTest() {
        // The server is a member, so it already exists when this body runs and its address is
        // known. The client finds it through this variable, which has to be set before
        // completeTask() is called.
        qputenv("CORVANE_API_BASE_URL", (server.baseUrl().toString() + QStringLiteral("/api/v1")).toUtf8());
        defaults.set(DefaultsSessionStore::loggedInKey, true);
        defaults.set(DefaultsSessionStore::userIDKey, qint64(42));
        AuthTokenStore::forDefaults(defaults).saveToken(QStringLiteral("token-42"));
    }
    ~LibraryHomeModelTest() override {
        // The settings come from JsonFileDefaults::standard() and not from the temporary folder,
        // so what the constructor stored is taken out again here.
        AuthTokenStore::forDefaults(defaults).clearToken();
        defaults.remove(DefaultsSessionStore::loggedInKey);
        defaults.remove(DefaultsSessionStore::userIDKey);
        qunsetenv("CORVANE_API_BASE_URL");
    }

    // A synced note (server id 7) with one open task (server id 31).
    QUuid addTask() {
        StoreContext context(library);
        auto *note = new Note;
        note->setId(QUuid::createUuid());
        note->setTitle(QStringLiteral("Planning"));
        note->setTimestamp(QDateTime::currentDateTimeUtc());
        note->setSummary(QString());
        note->setText(QString());
        note->setAudioLength(0);
        note->setIsPinned(false);
        note->setServerNoteId(QStringLiteral("7"));
        context.insert(note);
        auto *task = new NoteTask;
        task->setId(QUuid::createUuid());
        task->setServerTaskId(QStringLiteral("31"));
        task->setTitle(QStringLiteral("Book the room"));
        task->setTaskDescription(QString());
        task->setTimestamp(QDateTime::currentDateTimeUtc());
        task->setRepeatRate(QStringLiteral("Never"));
        task->setIsCompleted(false);
        context.insert(task);
        note->appendTask(task);
        // Saved before returning, since the test reads through other contexts. The caller gets the
        // id and not the task, because this context ends with the method.
        context.save();
        return task->id();
    }
    std::optional<bool> storedCompletion(const QUuid &id) {
        // A new context reads what was saved and not objects left in memory. An empty result means
        // that the task was not found, which differs from a task that is still open.
        StoreContext reader(library);
        for (NoteTask *task : reader.fetch<NoteTask>()) {
            if (task->id() == id) {
                return task->isCompleted();
            }
        }
        return std::nullopt;
    }

    LocalHttpServer server;
    Defaults &defaults = JsonFileDefaults::standard();
    // Declared before the library, whose path it supplies, and therefore destroyed after it.
    QTemporaryDir folder;
    QSharedPointer<StoreContainer> library = StoreContainer::open(
        folder.filePath(QStringLiteral("Library.store")), LibrarySchema::accountSchema());
};

TEST_F(LibraryHomeModelTest, AReminderDoneCompletesTheStoredTaskOnTheBackendAndInTheLibrary) {
    server.route(
        "PUT", QStringLiteral("/api/v1/tasks"),
        ScriptedResponse::json(
            200, R"({"status_code":200,"success":true,"message":"ok","errors":[],"data":{"id":31}})"));
    const QUuid id = addTask();

    EXPECT_TRUE(runSync(LibraryHomeModel::completeTask(library, id)));
    const QList<RecordedRequest> sent = server.requests("PUT", QStringLiteral("/api/v1/tasks"));
    ASSERT_EQ(sent.size(), 1);
    const QJsonObject body = QJsonDocument::fromJson(sent.first().body).object();
    // The ids are stored as the strings "31" and "7" but are sent as JSON numbers.
    EXPECT_EQ(body.value("id").toInteger(), 31);
    EXPECT_EQ(body.value("noteId").toInteger(), 7);
    EXPECT_EQ(body.value("status").toString(), QStringLiteral("completed"));
    EXPECT_EQ(storedCompletion(id), std::optional<bool>(true));

    // A task that is gone is not completed, and nothing is sent for it.
    server.clearRequests();
    // A random id matches no stored task. The requests were cleared just before, so an empty list
    // proves that this call sent nothing.
    EXPECT_FALSE(runSync(LibraryHomeModel::completeTask(library, QUuid::createUuid())));
    EXPECT_TRUE(server.requests().isEmpty());
}

} // namespace
