/*
 * Checks how the model completes, creates, edits and deletes a note's tasks when the backend
 * accepts, refuses or cannot be asked, and when the local save fails. The table tests rebuild the
 * same small library for each case, script the backend's answer, arm the save failures, run one
 * action and disarm them again. They then compare the request body, the stored task, the error
 * message and the context, which must hold no unsaved changes. The rule behind them is that the
 * local task changes once the backend has accepted and the save has succeeded. Further tests cover
 * locked notes, overlapping actions and a refresh that stores a new task before its creation
 * finishes.
 */
#include "HomeModelFixture.h"

#include "platform/json/Rfc3339.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {

const QString tasksPath = QStringLiteral("/api/v1/tasks");
const QString unsyncedText =
    QStringLiteral("This note hasn’t finished syncing. Refresh your notes and try again.");

ScriptedResponse taskAnswer(bool success, const QByteArray &data = R"({"id":9})") {
    return ScriptedResponse::json(200, R"({"status_code":200,"success":)" +
                                           QByteArray(success ? "true" : "false") +
                                           R"(,"message":"ok","errors":[],"data":)" + data + "}");
}

// Holds the backend's answer to a new task until `holding` ends.
class HeldTaskRepository : public TaskRepository {
public:
    using TaskRepository::TaskRepository;
    // The test has to set this to false, or createTask goes on sleeping and its caller never gets
    // the answer.
    bool holding = true;
    bool answered = false;
    QCoro::Task<CreateTaskDTO> createTask(CreateTaskRequest request, RequestContext context = {}) override {
        // The real request runs first and the hold comes after it, so the backend already knows
        // the task while the caller still waits. That is the window in which another model can
        // fetch it.
        auto creating = TaskRepository::createTask(std::move(request), std::move(context));
        CreateTaskDTO answer = co_await std::move(creating);
        answered = true;
        // Polls in steps of a millisecond through the event loop, so other coroutines go on
        // running while the answer is held.
        while (holding) {
            co_await QCoro::sleepFor(std::chrono::milliseconds(1));
        }
        co_return answer;
    }
};

// A model of account 42 over a note (server id 7) with one weekly task
// (server id 42) reminding at the base instant.
class TaskActionsTest : public HomeModelTest {
protected:
    TaskActionsTest() {
        // The model has to exist before reset, which ends by clearing its error.
        make();
        reset();
    }
    // An empty id means never synced and is stored as no value, not as an empty string. Other text
    // is stored unchanged, so the cases can pass malformed ids such as "4a2".
    void reset(const QString &noteServerId = QStringLiteral("7"),
               const QString &taskServerId = QStringLiteral("42")) {
        clearLibrary();
        owner = note(QStringLiteral("owner"), 1);
        owner->setServerNoteId(noteServerId.isEmpty() ? std::nullopt : std::optional<QString>(noteServerId));
        item = task(owner, QStringLiteral("Send the minutes"), 2);
        item->setServerTaskId(taskServerId.isEmpty() ? std::nullopt : std::optional<QString>(taskServerId));
        item->setTaskDescription(QStringLiteral("to everyone"));
        item->setRepeatRate(QStringLiteral("Weekly"));
        item->setReminderTime(at(0));
        store->save();
        // Requests, events and the error are dropped after the setup, so what a case finds
        // afterwards comes from its own action.
        server.clearRequests();
        events.clear();
        model->clearActionError();
    }
    QList<QJsonObject> sent(const QByteArray &method) const {
        QList<QJsonObject> list;
        for (const auto &request : server.requests(method, tasksPath)) {
            // Keeps the order of the requests. A body that is not a JSON object becomes an empty
            // object, whose id then reads as 0 and fails the comparison.
            list.append(QJsonDocument::fromJson(request.body).object());
        }
        return list;
    }
    QVariantMap lastEventProperties(const QString &name) const {
        // Searches from the newest event back, so an earlier event of the same name cannot answer
        // for the latest action. An event without properties gives an empty map, while a missing
        // event also fails the test.
        for (auto it = events.crbegin(); it != events.crend(); ++it) {
            if (it->name() == name) {
                return it->properties().value_or(QVariantMap());
            }
        }
        ADD_FAILURE() << "no event " << name.toStdString();
        return {};
    }

    Note *owner = nullptr;
    NoteTask *item = nullptr;
};

TEST_F(TaskActionsTest, CompletionAgainstTheBackend) {
    struct Case {
        const char *name;
        QString taskServerId;
        QString noteServerId;
        std::optional<bool> wasCompleted;
        std::optional<ScriptedResponse> answer;
        int failingSaves;
        const char *sentStatus; // nullptr: nothing sent
        // Optional, so that a task that never had a completion value can be told from one stored
        // as false; a refused change must keep that difference.
        std::optional<bool> stored;
        std::optional<QString> message;
    };
    const QString saveFailed =
        QStringLiteral("The change couldn’t be saved. Try again. If it persists, refresh your notes.");
    // A leading plus is accepted, so "+42" is sent as 42, while a space or a letter makes the id
    // count as unsynced and nothing is sent. In "absentCompletes" a missing completion counts as
    // open, so the toggle sends "completed" and stores true. In "saveFails" the backend has
    // accepted, yet the stored value goes back to false.
    const QList<Case> cases = {
        {"absentCompletes", "+42", "7", std::nullopt, taskAnswer(true), 0, "completed", true, std::nullopt},
        {"reopens", "42", "7", true, taskAnswer(true), 0, "pending", false, std::nullopt},
        {"refused", "42", "7", std::nullopt, taskAnswer(false), 0, "completed", std::nullopt, saveFailed},
        {"saveFails", "42", "7", false, taskAnswer(true), 1, "completed", false, saveFailed},
        {"taskIdWithSpace", " 42", "7", false, std::nullopt, 0, nullptr, false, unsyncedText},
        {"taskIdWithLetter", "4a2", "7", false, std::nullopt, 0, nullptr, false, unsyncedText},
        {"noteUnsynced", "42", "", false, std::nullopt, 0, nullptr, false, unsyncedText},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        reset(c.noteServerId, c.taskServerId);
        item->setIsCompleted(c.wasCompleted);
        store->save();
        if (c.answer) {
            server.route("PUT", tasksPath, *c.answer);
        }
        // Armed after the setup has been saved and zeroed right after the action, so that the
        // failure falls on the action's own save.
        failing.failingSaves = c.failingSaves;
        run(model->toggleTaskCompletion(item));
        failing.failingSaves = 0;
        const auto bodies = sent("PUT");
        // Has to be an ASSERT, since the checks below index the first body.
        ASSERT_EQ(bodies.size(), c.sentStatus ? 1 : 0);
        if (c.sentStatus) {
            EXPECT_EQ(bodies[0].value("id").toInteger(), 42);
            EXPECT_EQ(bodies[0].value("noteId").toInteger(), 7);
            EXPECT_EQ(bodies[0].value("title").toString(), QStringLiteral("Send the minutes"));
            EXPECT_EQ(bodies[0].value("description").toString(), QStringLiteral("to everyone"));
            // The task stores "Weekly" but the backend is sent the lower-case form.
            EXPECT_EQ(bodies[0].value("repeatRate").toString(), QStringLiteral("weekly"));
            EXPECT_EQ(bodies[0].value("reminderDateTime").toString(), QStringLiteral("2023-11-14T22:13:20Z"));
            EXPECT_EQ(bodies[0].value("status").toString(), QLatin1String(c.sentStatus));
        }
        EXPECT_EQ(item->isCompleted(), c.stored);
        EXPECT_EQ(model->actionError(), c.message);
        EXPECT_FALSE(model->isMutating());
        // A refused or failed action must leave nothing pending, or a later unrelated save would
        // write the half-done change.
        EXPECT_FALSE(context->hasChanges());
        if (!c.message) {
            // Both cases without a message have a stored value, so the dereference holds. The
            // event must report the new state, which is false for "reopens".
            EXPECT_EQ(lastEventProperties(QStringLiteral("task_completed")).value("is_completed"), *c.stored);
        }
    }
}

TEST_F(TaskActionsTest, LockedNotesAndReminderCompletion) {
    server.route("PUT", tasksPath, taskAnswer(true));
    owner->setIsLocked(true);
    store->save();
    // The backend would accept this, so the missing request shows that the model itself stops at
    // the lock.
    run(model->toggleTaskCompletion(item));
    EXPECT_TRUE(sent("PUT").isEmpty());
    EXPECT_FALSE(item->isCompleted().value_or(false));
    // Unlocking works on the selected note, so the owner has to be selected first. The same toggle
    // then goes through.
    model->selectNote(owner);
    ASSERT_TRUE(runSync(model->unlockSelectedNote()));
    run(model->toggleTaskCompletion(item));
    EXPECT_TRUE(item->isCompleted().value_or(false));

    // Drops the toggle's PUT, so the empty list below speaks for the two completeTask calls alone.
    server.clearRequests();
    // Unlike the toggle, completeTask sets a target state: a completed task counts as success
    // without a request and is not reopened. An unknown id gives false, also without a request.
    EXPECT_TRUE(finish(model->completeTask(item->id()))) << "already completed";
    EXPECT_FALSE(finish(model->completeTask(QUuid::createUuid())));
    EXPECT_TRUE(sent("PUT").isEmpty());
    item->setIsCompleted(false);
    store->save();
    EXPECT_TRUE(finish(model->completeTask(item->id())));
    EXPECT_TRUE(item->isCompleted().value_or(false));
}

TEST_F(TaskActionsTest, ASecondActionWhileOneWaitsIsRefused) {
    server.route("PUT", tasksPath, taskAnswer(true));
    // A success is scripted for the deletion too, so the false result below can only come from the
    // model refusing it.
    server.route("DELETE", tasksPath, taskAnswer(true));
    Started<bool> first(model->setTaskCompleted(item, true));
    // Holds before the event loop has run again, so the action marks itself as running before its
    // first wait. The deletion on the next line depends on that.
    EXPECT_TRUE(model->isMutating());
    EXPECT_FALSE(finish(model->deleteTask(item)));
    EXPECT_TRUE(finish(first));
    EXPECT_TRUE(sent("DELETE").isEmpty());
    EXPECT_TRUE(store->taskWithID(item->id()));
}

TEST_F(TaskActionsTest, CreationStoresTheBackendsTask) {
    const QDateTime entered = QDateTime(QDate(2026, 2, 1), QTime(9, 0), Qt::UTC);
    struct Case {
        const char *name;
        QString noteServerId;
        std::optional<ScriptedResponse> answer;
        int failingSaves;
        bool created;
        QString title;
        std::optional<QDateTime> reminder;
        QString repeatRate;
        bool completed;
    };
    // Fields the backend sends replace the entered ones, and absent or unreadable ones leave the
    // entry as it was: {"id":9} keeps "Call back" and the entered reminder, and so does a reminder
    // of "soon". The repeat rate is normalised, so "every WEEK" is stored as "Every Week", and the
    // status matches in any letter case used here. The note id "+7" is sent as 7.
    const QList<Case> cases = {
        {"answerWins", "7",
         taskAnswer(true, R"({"id":9,"title":"From backend","description":"d2",)"
                          R"("reminderDateTime":"2026-03-01T10:00:00.250Z","repeatRate":"every WEEK",)"
                          R"("status":"Completed"})"),
         0, true, "From backend", Rfc3339::parse(u"2026-03-01T10:00:00.250Z"), "Every Week", true},
        {"bareAnswerKeepsTheEntry", "7", taskAnswer(true), 0, true, "Call back", entered, "Weekly", false},
        {"unreadableReminderKeepsTheEntry", "+7",
         taskAnswer(true, R"({"id":9,"reminderDateTime":"soon","status":"pending"})"), 0, true, "Call back",
         entered, "Weekly", false},
        {"refused", "7", taskAnswer(false), 0, false, {}, {}, {}, false},
        {"saveFails", "7", taskAnswer(true), 1, false, {}, {}, {}, false},
        {"noteUnsynced", "", std::nullopt, 0, false, {}, {}, {}, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        reset(c.noteServerId);
        if (c.answer) {
            server.route("POST", tasksPath, *c.answer);
        }
        failing.failingSaves = c.failingSaves;
        // The lambda captures locals by reference, which holds because finish waits for the result
        // before they go out of scope.
        const bool done = finish(model->performMutation([&] {
            return model->createTask(owner, QStringLiteral("Call back"), QStringLiteral("about the offer"),
                                     entered, QStringLiteral("Weekly"));
        }));
        failing.failingSaves = 0;
        EXPECT_EQ(done, c.created);
        EXPECT_FALSE(context->hasChanges());
        const auto bodies = sent("POST");
        ASSERT_EQ(bodies.size(), c.answer ? 1 : 0);
        if (c.answer) {
            EXPECT_EQ(bodies[0].value("noteId").toInteger(), 7);
            EXPECT_EQ(bodies[0].value("repeatRate").toString(), QStringLiteral("weekly"));
            EXPECT_EQ(bodies[0].value("reminderDateTime").toString(), QStringLiteral("2026-02-01T09:00:00Z"));
        } else {
            EXPECT_EQ(model->actionError(), unsyncedText);
        }
        const QList<NoteTask *> tasks = owner->tasks().value_or(QList<NoteTask *>());
        // The task from reset is always there, so success makes two and failure leaves one, also
        // when the backend accepted the task but the save failed.
        ASSERT_EQ(tasks.size(), c.created ? 2 : 1);
        EXPECT_EQ(tasks.first(), item);
        if (!c.created) {
            EXPECT_TRUE(model->actionError());
            // Without a new task the last entry would be the old one, and the checks below would
            // look at the wrong task.
            continue;
        }
        const NoteTask *made = tasks.last();
        EXPECT_EQ(store->taskWithID(made->id()), made);
        EXPECT_EQ(made->serverTaskId(), QStringLiteral("9"));
        EXPECT_EQ(made->title(), c.title);
        EXPECT_EQ(made->reminderTime(), c.reminder);
        EXPECT_EQ(made->repeatRate(), c.repeatRate);
        // Compares an optional with a bool, so an unset completion would fail: a new open task
        // must be stored as false, not left empty.
        EXPECT_EQ(made->isCompleted(), c.completed);
        // The time comes from the injected clock, not from the backend's answer.
        EXPECT_EQ(made->timestamp(), clock.now());
        EXPECT_EQ(lastEventProperties(QStringLiteral("task_created")).value("from_note"), true);
    }
}

TEST_F(TaskActionsTest, ANewTaskAReconciliationStoredFirstIsAdoptedNotDoubled) {
    routeTail();
    server.route("POST", tasksPath, taskAnswer(true, R"({"id":9,"title":"Call back","status":"pending"})"));
    // The backend's page already holds the new task beside the note's first one.
    server.route(
        "GET", "/api/v1/notes",
        ScriptedResponse::json(
            200,
            R"({"status_code":200,"success":true,"message":"ok","data":{"items":[{"id":7,"title":"owner",)"
            R"("status":"DONE","createdAt":"2026-01-01T08:00:00Z","updatedAt":"2026-01-01T08:00:00Z",)"
            R"("isPinned":false,"isLocked":false,"noteType":"TEXT","tasks":[{"id":9,"title":"Call back",)"
            R"("status":"pending","createdAt":"2026-01-01T08:00:00Z","updatedAt":"2026-01-01T08:00:00Z"}]}],)"
            R"("meta":{"total_count":1,"current_page":1,"totalPages":1}}})"));
    // Replaces the task repository of the first model alone. The second model below takes the
    // plain dependencies, so its refresh is not held up.
    HeldTaskRepository held{api, appDefaults, clock};
    HomeDependencies deps = dependencies();
    deps.taskRepository = &held;
    model = std::make_unique<HomeViewModel>(failing, deps);

    // A second model over a context of its own reconciles while the first waits.
    StoreContext otherContext(container);
    ObjectStoreHomeLibraryStore otherStore(otherContext);
    HomeViewModel other(otherStore, dependencies());

    Started<bool> creating(model->performMutation([&] {
        return model->createTask(owner, QStringLiteral("Call back"), QString(), std::nullopt,
                                 QStringLiteral("None"));
    }));
    // From here the backend has answered with task 9, but the first model has not yet seen the
    // answer and so has stored nothing for it.
    ASSERT_TRUE(waitUntil([&] { return held.answered; }));
    run(other.refresh());
    // Proves the order under test: the refresh has stored task 9 before the creation is let go.
    // Without it the test could pass with no race at all.
    ASSERT_TRUE(otherStore.taskWithServerID(QStringLiteral("9")));
    held.holding = false;

    EXPECT_TRUE(finish(creating));
    EXPECT_FALSE(model->actionError());
    EXPECT_FALSE(context->hasChanges());
    // A new context reads what was really saved, not the objects the first model holds in memory.
    StoreContext fresh(container);
    EXPECT_EQ(fresh.fetchCount<NoteTask>(Store::FetchDescriptor(
                  Store::Predicate::equals(QStringLiteral("serverTaskId"), QStringLiteral("9")))),
              1);
    // The page lists task 9 alone, so a total of two also means that the refresh kept the note's
    // first task, server id 42.
    EXPECT_EQ(fresh.fetchCount<NoteTask>(), 2);
    ASSERT_TRUE(store->noteWithID(owner->id()));
    EXPECT_EQ(owner->tasks().value_or(QList<NoteTask *>()).size(), 2);
    EXPECT_EQ(lastEventProperties(QStringLiteral("task_created")).value("from_note"), true);
}

TEST_F(TaskActionsTest, EditsKeepTheCompletionAndTheRepeatRateAsEntered) {
    struct Case {
        const char *name;
        bool completed;
        std::optional<ScriptedResponse> answer;
        int failingSaves;
        const char *sentStatus;
        bool changed;
    };
    // An edit carries the completion along unchanged, so the status sent follows the stored flag.
    // The last two cases differ in where they fail, at the backend or at the save, but must leave
    // the same old task.
    const QList<Case> cases = {
        {"completedStaysCompleted", true, taskAnswer(true), 0, "completed", true},
        {"pendingStaysPending", false, taskAnswer(true), 0, "pending", true},
        {"refused", false, taskAnswer(false), 0, "pending", false},
        {"saveFails", false, taskAnswer(true), 1, "pending", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        reset();
        item->setIsCompleted(c.completed);
        store->save();
        server.route("PUT", tasksPath, *c.answer);
        failing.failingSaves = c.failingSaves;
        const bool done = finish(model->performMutation([&] {
            // The missing reminder is meant as a removal, not as "leave it alone": the body omits
            // the field and a successful edit clears the stored one.
            return model->editTask(item, QStringLiteral("Send the notes"), QStringLiteral("to the team"),
                                   std::nullopt, QStringLiteral("Daily"));
        }));
        failing.failingSaves = 0;
        EXPECT_EQ(done, c.changed);
        const auto bodies = sent("PUT");
        ASSERT_EQ(bodies.size(), 1);
        EXPECT_EQ(bodies[0].value("status").toString(), QLatin1String(c.sentStatus));
        EXPECT_EQ(bodies[0].value("repeatRate").toString(), QStringLiteral("daily"));
        EXPECT_FALSE(bodies[0].contains("reminderDateTime"));
        // All the edited fields move together. After a failure the title, the repeat rate and the
        // reminder must still be the old ones.
        EXPECT_EQ(item->title(),
                  c.changed ? QStringLiteral("Send the notes") : QStringLiteral("Send the minutes"));
        EXPECT_EQ(item->repeatRate(), c.changed ? QStringLiteral("Daily") : QStringLiteral("Weekly"));
        EXPECT_EQ(item->reminderTime().has_value(), !c.changed);
        EXPECT_EQ(item->isCompleted(), c.completed);
        EXPECT_EQ(model->actionError().has_value(), !c.changed);
        EXPECT_FALSE(context->hasChanges());
    }
}

TEST_F(TaskActionsTest, DeletionKeepsWhatTheBackendRefused) {
    struct Case {
        const char *name;
        QString taskServerId;
        QString noteServerId;
        std::optional<ScriptedResponse> answer;
        int failingSaves;
        bool deleted;
    };
    // The task's own server id is what a deletion needs: an unsynced note does not stop it,
    // whereas creating or completing a task there is refused. A task without a server id is not
    // removed locally either.
    const QList<Case> cases = {
        {"deleted", "42", "7", taskAnswer(true, "null"), 0, true},
        {"noteUnsyncedStillDeletes", "42", "", taskAnswer(true, "null"), 0, true},
        {"refusedStays", "42", "7", taskAnswer(false, "null"), 0, false},
        {"backendErrorStays", "42", "7", ScriptedResponse::json(500, "{}"), 0, false},
        {"saveFailsStays", "42", "7", taskAnswer(true, "null"), 1, false},
        {"taskUnsynced", "", "7", std::nullopt, 0, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        reset(c.noteServerId, c.taskServerId);
        // The stamp outlives reset, so one left by an earlier case would hide that this case wrote
        // none.
        appDefaults.remove(QStringLiteral("last_sync_date"));
        // Copied before the deletion, since the task object must not be read once it has been
        // deleted.
        const QUuid id = item->id();
        if (c.answer) {
            server.route("DELETE", tasksPath, *c.answer);
        }
        failing.failingSaves = c.failingSaves;
        EXPECT_EQ(finish(model->deleteTask(item)), c.deleted);
        failing.failingSaves = 0;
        const auto bodies = sent("DELETE");
        ASSERT_EQ(bodies.size(), c.answer ? 1 : 0);
        if (c.answer) {
            EXPECT_EQ(bodies[0].value("id").toInteger(), 42);
        }
        EXPECT_EQ(store->taskWithID(id) == nullptr, c.deleted);
        EXPECT_EQ(owner->tasks().value_or(QList<NoteTask *>()).size(), c.deleted ? 0 : 1);
        EXPECT_EQ(model->actionError().has_value(), !c.deleted);
        // The stamp follows the backend's acceptance, not the local result: "saveFailsStays" keeps
        // the task and still has a stamp, while a refusal or a 500 leaves none.
        EXPECT_EQ(appDefaults.contains(QStringLiteral("last_sync_date")), c.deleted || c.failingSaves > 0);
        EXPECT_FALSE(context->hasChanges());
    }
}

} // namespace
