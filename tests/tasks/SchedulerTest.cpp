/*
 * Runs a reminder scheduler against a library on disk, a clock moved by hand and a notification
 * centre held in memory, then checks which requests it adds, removes or leaves alone. Most tests
 * save tasks, start the scheduler on the library and let one pass finish before they look at the
 * centre, because a save or a request for a pass takes effect only after a coalescing wait.
 * Answers to notifications skip that path: they are built by a helper, given straight to the
 * scheduler and observed through the list of completed ids, the centre or signals. The last test
 * uses the desktop centre instead, with a pending file that outlives a simulated restart.
 */
#include "RunSync.h"
#include "library/LibrarySchema.h"
#include "library/Note.h"
#include "library/NoteTask.h"
#include "platform/async/ManualClock.h"
#include "platform/core/AppNotices.h"
#include "platform/notifications/LocalNotificationCenter.h"
#include "platform/notifications/MemoryNotificationCenter.h"
#include "platform/store/Store.h"
#include "tasks/TaskReminderScheduler.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using Scheduler = TaskReminderScheduler;

// A fixed zone keeps the expected hours the same on every machine. In January it is one hour ahead
// of UTC.
const QTimeZone kBerlin("Europe/Berlin");

// The framework builds a new fixture for each test, so the library directory, clock, centre and
// recorded ids start fresh every time.
class SchedulerTest : public ::testing::Test {
protected:
    // The clock stands at 09:00 UTC, which is 10:00 in Berlin, until a test advances it. The zone
    // is set here, before any test can start a pass.
    SchedulerTest() : clock(QDateTime(QDate(2026, 1, 14), QTime(9, 0), Qt::UTC)) {
        scheduler.setTimeZone(kBerlin);
    }

    // Each account name gets its own directory below the temporary one, so "a" and "b" are
    // separate libraries.
    QSharedPointer<StoreContainer> openLibrary(const QString &account) {
        return StoreContainer::open(dir.filePath(account + "/Library.store"), LibrarySchema::accountSchema());
    }

    // A saved task with a reminder `minutes` from now on the note with server id 42
    // (made by the first call; a library holds one note per server id).
    QUuid addTask(const QSharedPointer<StoreContainer> &container, const QString &title, int minutes,
                  bool isCompleted = false) {
        // Counted from the manual clock, not the real one: 30 minutes is 1800 s, so 09:30 UTC
        // while the clock is still at 09:00.
        return addTaskAt(container, title, clock.now().addSecs(60 * minutes), isCompleted);
    }
    QUuid addTaskAt(const QSharedPointer<StoreContainer> &container, const QString &title,
                    const QDateTime &reminder, bool isCompleted = false) {
        StoreContext context(container);
        const auto existing = context.fetch<Note>(
            {Store::Predicate::equals(QStringLiteral("serverNoteId"), QStringLiteral("42"))});
        // With no match, value(0) gives a null pointer, which leads to the branch that creates the
        // note.
        Note *note = existing.value(0);
        if (!note) {
            note = new Note;
            note->setId(QUuid::createUuid());
            note->setTitle("Note");
            note->setTimestamp(clock.now());
            note->setServerNoteId(QStringLiteral("42"));
            context.insert(note);
        }
        auto *task = new NoteTask;
        task->setId(QUuid::createUuid());
        task->setTitle(title);
        task->setTimestamp(clock.now());
        task->setReminderTime(reminder);
        task->setRepeatRate("None");
        task->setIsCompleted(isCompleted);
        // The task is never passed to insert() itself; attaching it to the note is what brings it
        // into the save.
        note->appendTask(task);
        context.save();
        return task->id();
    }

    // Lets the coalescing wait run out and the pass finish.
    void runPass() {
        // Using the scheduler's own constant keeps the tests valid if the wait changes. The
        // advance has to come first, since events processed before it would find no pass due.
        clock.advance(Scheduler::kCoalescing);
        QCoreApplication::processEvents();
    }

    // Must match the identifiers the scheduler gives its requests. Snoozed reminders use
    // "task-reminder-snooze." instead, and the dot after "reminder" keeps the two prefixes from
    // matching each other.
    static QString reminderId(const QUuid &id) { return "task-reminder." + TaskReminderRules::idText(id); }

    // Builds the answer to a shown reminder. The task id is inserted last, so it replaces any
    // "task_id" in `extra`; callers use `extra` for an account or note id.
    NotificationResponse response(const QUuid &task, const QString &action, QVariantMap extra = {}) {
        extra.insert("task_id", TaskReminderRules::idText(task));
        return {
            reminderId(task), action, NotificationContent{"Title", "Body", "TASK_REMINDER", extra, true}, {}};
    }

    QTemporaryDir dir;
    ManualClock clock;
    MemoryNotificationCenter center;
    QList<QUuid> completed;
    // Read when a completion runs, not when the scheduler is built, so a test can switch it at any
    // time before the response.
    bool completionSucceeds = true;
    // Declared last so that the centre and clock it is built with exist before it and are
    // destroyed after it. The same clock fills both clock arguments, so everything timed moves
    // together.
    Scheduler scheduler{center, clock, clock,
                        [this](QSharedPointer<StoreContainer>, QUuid id) -> QCoro::Task<bool> {
                            // Recorded before the answer is given, so a completion that reports
                            // failure is in the list too.
                            completed.append(id);
                            co_return completionSucceeds;
                        }};
};

TEST_F(SchedulerTest, SchedulesFutureRemindersWithCategoryAndUserInfo) {
    auto library = openLibrary("a");
    const QUuid open = addTask(library, "Call", 30);
    addTask(library, "Done already", 30, true);
    scheduler.start(library, "a");
    runPass();

    ASSERT_EQ(center.categories().size(), 1);
    EXPECT_EQ(center.categories()[0].identifier, "TASK_REMINDER");
    ASSERT_EQ(center.categories()[0].actions.size(), 2);
    EXPECT_EQ(center.categories()[0].actions[0].identifier, "TASK_REMINDER_DONE");
    EXPECT_EQ(center.categories()[0].actions[1].title, "Snooze 10 minutes");

    // The exact list also proves that the completed task got no request, although its reminder is
    // at the same time.
    ASSERT_EQ(center.pendingIdentifiers(), QStringList{reminderId(open)});
    const NotificationRequest request = center.pending()[0];
    EXPECT_EQ(request.content.categoryIdentifier, "TASK_REMINDER");
    EXPECT_EQ(request.content.userInfo.value("task_id"), TaskReminderRules::idText(open));
    // The note stores its server id as text, but the request carries it as a value that reads as
    // the number 42.
    EXPECT_EQ(request.content.userInfo.value("note_id").toLongLong(), 42);
    EXPECT_EQ(request.trigger.kind, NotificationTrigger::Kind::Calendar);
    EXPECT_FALSE(request.trigger.repeats);
    EXPECT_EQ(request.trigger.components.hour, 10); // 09:30 UTC is 10:30 in Berlin
}

TEST_F(SchedulerTest, TenSavesWithinTheCoalescingWaitGiveOnePass) {
    auto library = openLibrary("a");
    scheduler.start(library, "a");
    runPass();
    // Forgets the calls of the first pass, so the counts below belong to the ten saves alone.
    center.clearCalls();
    for (int i = 0; i < 10; ++i) {
        addTask(library, QStringLiteral("Task %1").arg(i), 60 + i); // each save asks for a pass
        // Ten steps of 30 ms move the clock 300 ms in all, and no pass may have started by the end
        // of them.
        clock.advance(30ms);
    }
    EXPECT_EQ(center.pendingRequestCalls(), 0);
    runPass();
    EXPECT_EQ(center.pendingRequestCalls(), 1);
    EXPECT_EQ(center.pending().size(), 10);
}

TEST_F(SchedulerTest, PassReconcilesOnlyItsOwnRequests) {
    auto library = openLibrary("a");
    const QUuid keep = addTask(library, "Keep", 30);
    const QUuid done = addTask(library, "Done", 30, true);
    scheduler.start(library, "a");
    runPass();
    // Kept as the reference: the request added again later must equal this one in full, signature
    // included.
    const NotificationRequest scheduled = center.pending()[0];

    // Same identifier as the real reminder but without its signature, so the pass can't accept it
    // as its own and has to replace it.
    NotificationRequest unsigned_ = scheduled;
    unsigned_.content.userInfo.remove("signature");
    center.putPending(unsigned_);
    center.putPending({"task-reminder-snooze." + TaskReminderRules::idText(keep), {}, {}});
    center.putPending({"task-reminder-snooze." + TaskReminderRules::idText(done), {}, {}});
    center.putPending({"task-reminder." + TaskReminderRules::idText(QUuid::createUuid()), {}, {}});
    center.putPending({"recording-limit", {}, {}});
    center.clearCalls();

    scheduler.requestReschedule();
    runPass();
    // Unsigned and orphaned reminders and the completed task's snooze go; the
    // open task's snooze and foreign requests stay; the reminder is re-added.
    ASSERT_EQ(center.removeCalls().size(), 1);
    // Of the five requests planted, three go: the unsigned reminder, the completed task's snooze
    // and the reminder whose id belongs to no task.
    EXPECT_EQ(center.removeCalls()[0].size(), 3);
    EXPECT_TRUE(center.pendingIdentifiers().contains("recording-limit"));
    EXPECT_TRUE(
        center.pendingIdentifiers().contains("task-reminder-snooze." + TaskReminderRules::idText(keep)));
    ASSERT_EQ(center.addCalls().size(), 1);
    EXPECT_EQ(center.addCalls()[0], scheduled);

    // An unchanged library leaves everything in place.
    center.clearCalls();
    scheduler.requestReschedule();
    runPass();
    // A pass with nothing to remove still makes one removal call, with an empty list. When
    // notifications are denied there is no call at all.
    EXPECT_EQ(center.removeCalls(), QList<QStringList>{QStringList()});
    EXPECT_TRUE(center.addCalls().isEmpty());
}

TEST_F(SchedulerTest, DeniedNotificationsChangeNothing) {
    auto library = openLibrary("a");
    addTask(library, "Call", 30);
    center.putPending({"task-reminder.stale", {}, {}});
    center.setAuthorized(false);
    scheduler.start(library, "a");
    runPass();
    EXPECT_TRUE(center.addCalls().isEmpty());
    EXPECT_TRUE(center.removeCalls().isEmpty());

    center.setAuthorized(true);
    scheduler.requestReschedule(); // e.g. on activation
    runPass();
    // One request means the stale one was removed and the task's own added; had the stale one
    // stayed, there would be two.
    EXPECT_EQ(center.pending().size(), 1);
}

TEST_F(SchedulerTest, AFailedTaskFetchChangesNothing) {
    auto library = openLibrary("a");
    addTask(library, "Call", 30);
    scheduler.start(library, "a");
    runPass();
    const QStringList before = center.pendingIdentifiers();
    ASSERT_EQ(before.size(), 1);

    // Renaming the table makes the task fetch fail while the library stays open. If the failure
    // were taken for an empty result, every reminder would look orphaned and be removed.
    library->execute(QStringLiteral("ALTER TABLE \"NoteTask\" RENAME TO \"Elsewhere\""), {},
                     StoreError::Kind::Fetch);
    center.clearCalls();
    scheduler.requestReschedule();
    runPass();
    EXPECT_EQ(center.pendingIdentifiers(), before);
    EXPECT_TRUE(center.removeCalls().isEmpty());
}

TEST_F(SchedulerTest, ReleasingTheLibraryRemovesOnlyReminders) {
    auto library = openLibrary("a");
    addTask(library, "Call", 30);
    scheduler.start(library, "a");
    runPass();
    center.putPending({"task-reminder-snooze.X", {}, {}});
    center.putPending({"recording-limit", {}, {}});
    // Permission is withdrawn first to show that clearing up after a library doesn't depend on it,
    // unlike an ordinary pass.
    center.setAuthorized(false);

    scheduler.start(nullptr);
    // The clock isn't advanced here: removal on release doesn't wait for the coalescing time.
    QCoreApplication::processEvents();
    EXPECT_EQ(center.pendingIdentifiers(), QStringList{"recording-limit"});
}

TEST_F(SchedulerTest, DoneWithoutALibraryWaitsForTheSameAccount) {
    const QUuid forA = QUuid::createUuid();
    const QUuid forB = QUuid::createUuid();
    const QUuid unknown = QUuid::createUuid();
    scheduler.start(nullptr);
    EXPECT_TRUE(scheduler.handleResponse(response(forA, "TASK_REMINDER_DONE", {{"account_id", "a"}})));
    EXPECT_TRUE(scheduler.handleResponse(response(forB, "TASK_REMINDER_DONE", {{"account_id", "b"}})));
    // With no account id, the response counts for whichever library is opened next.
    EXPECT_TRUE(scheduler.handleResponse(response(unknown, "TASK_REMINDER_DONE")));
    QCoreApplication::processEvents();
    EXPECT_TRUE(completed.isEmpty());

    int contentChanged = 0;
    QObject context;
    AppNotices::instance().observe(AppNotices::RemoteContentChanged, &context,
                                   [&](const QVariantMap &) { ++contentChanged; });
    scheduler.start(openLibrary("a"), "a");
    QCoreApplication::processEvents();
    // Held completions run in the order they arrived, without the id that named account "b". Each
    // of the two posts its own content notice.
    EXPECT_EQ(completed, (QList<QUuid>{forA, unknown}));
    EXPECT_EQ(contentChanged, 2);

    // The other account's id was dropped, not kept for later.
    scheduler.start(nullptr);
    scheduler.start(openLibrary("b"), "b");
    QCoreApplication::processEvents();
    EXPECT_EQ(completed.size(), 2);
}

TEST_F(SchedulerTest, FailedDoneShowsTheFailureNotice) {
    scheduler.start(openLibrary("a"), "a");
    completionSucceeds = false;
    const QUuid task = QUuid::createUuid();
    scheduler.handleResponse(response(task, "TASK_REMINDER_DONE"));
    QCoreApplication::processEvents();
    // The failure notice is looked for among the shown notifications, not the pending ones,
    // because it appears at once instead of waiting for a trigger.
    ASSERT_EQ(center.shown().size(), 1);
    const NotificationRequest notice = center.shown()[0];
    EXPECT_EQ(notice.identifier, "task-reminder-failed." + TaskReminderRules::idText(task));
    EXPECT_EQ(notice.content.body, "Couldn’t mark the task as done. Open Corvane and try again.");
    EXPECT_TRUE(notice.content.categoryIdentifier.isEmpty());
    EXPECT_FALSE(notice.content.sound);
}

TEST_F(SchedulerTest, ResponsesByAction) {
    scheduler.start(openLibrary("a"), "a");
    const QUuid task = QUuid::createUuid();

    // Another category is not ours; a reminder without a usable id is handled, doing nothing.
    NotificationResponse other = response(task, "default");
    other.content.categoryIdentifier = "RECORDING";
    EXPECT_FALSE(scheduler.handleResponse(other));
    // The category alone decides whether a response is claimed. Here the task id is the number 5,
    // not an id text, so the result is true but no completion is started.
    EXPECT_TRUE(scheduler.handleResponse(
        {"x", "TASK_REMINDER_DONE", {"T", "B", "TASK_REMINDER", {{"task_id", 5}}}, {}}));
    EXPECT_TRUE(scheduler.handleResponse(response(task, "SOMETHING_ELSE")));

    // Snooze: the same content again in 600 s.
    const NotificationResponse snoozed = response(task, "TASK_REMINDER_SNOOZE");
    EXPECT_TRUE(scheduler.handleResponse(snoozed));
    QCoreApplication::processEvents();
    ASSERT_EQ(center.pending().size(), 1);
    EXPECT_EQ(center.pending()[0].identifier, "task-reminder-snooze." + TaskReminderRules::idText(task));
    EXPECT_EQ(center.pending()[0].content, snoozed.content);
    // A snooze counts from the moment of the answer, so it has a relative trigger where the
    // reminder itself has a calendar one.
    EXPECT_EQ(center.pending()[0].trigger, NotificationTrigger::after(600s));

    // A click raises the window and opens the note when there is a note id.
    QList<QVariantMap> opened;
    int activations = 0;
    QObject context;
    AppNotices::instance().observe(AppNotices::OpenNoteRequested, &context,
                                   [&](const QVariantMap &info) { opened.append(info); });
    QObject::connect(&scheduler, &Scheduler::activationRequested, &context, [&] { ++activations; });
    // The note id arrives as a floating-point number, as numbers read from JSON do, and must still
    // come out as the integer 42.
    scheduler.handleResponse(response(task, "default", {{"note_id", 42.0}}));
    scheduler.handleResponse(response(task, "default"));
    EXPECT_EQ(activations, 2);
    // Both clicks activated the window, but only the first carried a note id, so only one note is
    // opened.
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0].value("noteId").toLongLong(), 42);
    EXPECT_TRUE(completed.isEmpty());
}

// Shows nothing; records what would be shown.
class RecordingPresenter : public NotificationPresenter {
public:
    QCoro::Task<bool> isAvailable() override { co_return true; }
    void present(const NotificationRequest &request, const QList<NotificationAction> &) override {
        shown.append(request.identifier);
    }
    // In order and with repeats, so a reminder shown twice appears as a second entry.
    QStringList shown;
};

TEST_F(SchedulerTest, AShownReminderIsNeverShownAgainForTheSameTaskAndTime) {
    // The desktop centre fires a one-shot at the start of its minute, and at once when
    // that minute has begun: passes later in the minute must not show it again.
    RecordingPresenter presenter;
    // Both desktop centres below use this path, so the second finds what the first left on disk.
    const QString pendingPath = dir.filePath("Notifications/pending.json");
    // These two replace the fixture's centre and scheduler, which are never started in this test.
    // The completer is empty because no response is handled here.
    auto desktop = std::make_unique<LocalNotificationCenter>(presenter, clock, clock, pendingPath, kBerlin);
    auto reminders = std::make_unique<Scheduler>(*desktop, clock, clock, Scheduler::TaskCompleter());
    reminders->setTimeZone(kBerlin);

    auto library = openLibrary("a");
    const QDateTime minute(QDate(2026, 1, 14), QTime(9, 30), Qt::UTC);
    // Due at 09:30:45, while the centre fires at 09:30:00. Those 45 seconds are the span in which
    // the task still looks due although it was already shown.
    const QUuid call = addTaskAt(library, "Call", minute.addSecs(45));
    reminders->start(library, "a");
    runPass();
    EXPECT_EQ(desktop->nextFireDate(reminderId(call)), minute);

    // The pass above has already moved the clock by the coalescing wait, so the remaining time is
    // computed instead of assumed to be 30 minutes.
    clock.advance(std::chrono::milliseconds(clock.now().msecsTo(minute)));
    ASSERT_EQ(presenter.shown, QStringList{reminderId(call)});

    // A click activates the app (a pass), an edit of the task changes its request, the
    // app restarts: all within the reminder's minute, before its seconds have passed.
    clock.advance(5s);
    reminders->requestReschedule();
    runPass();
    {
        StoreContext context(library);
        // The new title changes the content of the request, so comparing contents alone would
        // treat it as a new reminder. The save itself asks for the pass that follows.
        context.fetch<NoteTask>().value(0)->setTitle("Call Ana");
        context.save();
    }
    runPass();
    // The scheduler refers to the centre and has to go first. The old centre is gone before a new
    // one opens the same file.
    reminders.reset();
    desktop.reset();
    desktop = std::make_unique<LocalNotificationCenter>(presenter, clock, clock, pendingPath, kBerlin);
    reminders = std::make_unique<Scheduler>(*desktop, clock, clock, Scheduler::TaskCompleter());
    reminders->setTimeZone(kBerlin);
    reminders->start(library, "a");
    runPass();
    EXPECT_EQ(presenter.shown, QStringList{reminderId(call)});

    // A reminder set within the current minute that was not shown yet still fires at once.
    const QUuid late = addTaskAt(library, "Late", clock.now().addSecs(20));
    runPass();
    EXPECT_EQ(presenter.shown, (QStringList{reminderId(call), reminderId(late)}));

    // Once the seconds have passed, nothing of either is pending and nothing more is shown.
    clock.advance(60s);
    reminders->requestReschedule();
    runPass();
    EXPECT_TRUE(runSync(desktop->pendingRequests()).isEmpty());
    EXPECT_EQ(presenter.shown.size(), 2);
}

} // namespace
