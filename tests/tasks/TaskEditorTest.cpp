// The task editor: its starting values, what a save hands over, failure and
// retry, and the notification grant a reminder needs.

#include "RunSync.h"
#include "library/NoteTask.h"
#include "services/FakePermissionManager.h"
#include "tasks/TaskEditorModel.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

// What one call of the save callback received. An empty `reminder` means the task was saved
// without one.
struct Saved {
    QString title;
    QString description;
    std::optional<QDateTime> reminder;
    QString repeatRate;
};

class TaskEditorTest : public ::testing::Test {
protected:
    // A null task opens the editor for a new task, any other fills it from that task. The
    // callbacks write to the fixture, so an editor must not outlive it; the tests keep each one in
    // a local variable.
    std::unique_ptr<TaskEditorModel> make(const NoteTask *task) {
        TaskEditorModel::Dependencies deps;
        // The editor gets the address of the fixture's member, so a test can change the permission
        // answers after the editor is built.
        deps.permissions = &permissions;
        deps.reschedule = [this] {
            ++reschedules;
        };
        // With UTC, a typed "09:15" is expected back as 09:15 without any conversion.
        deps.zone = QTimeZone::utc();
        deps.save = [this](QString title, QString description, std::optional<QDateTime> reminder,
                           QString repeatRate) -> QCoro::Task<bool> {
            saves.append({title, description, reminder, repeatRate});
            // Answers are used up from the front, one for each save, and an empty list means
            // success. With {false, true} the first save fails and the second succeeds.
            co_return answers.isEmpty() ? true : answers.takeFirst();
        };
        return std::make_unique<TaskEditorModel>(task, now, std::move(deps));
    }
    // Saves and waits until the save is over.
    void save(TaskEditorModel &editor) {
        editor.save();
        // Saving is asynchronous, so the results can't be checked before this wait ends. A failed
        // ASSERT leaves only this helper, not the calling test, which is why callers check `saves`
        // again before reading from it.
        ASSERT_TRUE(waitUntil([&] { return !editor.isSaving(); }));
    }

    // The sheet opens at a moment with seconds: they must not reach a reminder.
    const QDateTime now = QDateTime(QDate(2026, 12, 16), QTime(10, 0, 54, 321), QTimeZone::utc());
    // One hour after `now` is 11:00:54.321; cut to the minute, that is the time the editor should
    // offer.
    const QDateTime anHourAhead = QDateTime(QDate(2026, 12, 16), QTime(11, 0), QTimeZone::utc());
    FakePermissionManager permissions;
    QList<Saved> saves;
    QList<bool> answers;
    int reschedules = 0;
};

TEST_F(TaskEditorTest, StartingValuesForANewTaskAndForAnExistingOne) {
    auto fresh = make(nullptr);
    EXPECT_FALSE(fresh->editing());
    EXPECT_TRUE(fresh->title().isEmpty());
    EXPECT_FALSE(fresh->hasReminder());
    // A time is offered even while the reminder is off, so switching it on needs no typing.
    EXPECT_EQ(fresh->reminder(), anHourAhead);
    EXPECT_EQ(fresh->repeatRate(), QStringLiteral("None"));
    EXPECT_EQ(fresh->repeatIndex(), 0);
    EXPECT_FALSE(fresh->canSave());

    // Indexes follow the order None, Daily, Weekly, Monthly, Yearly, starting at 0. A stored rate
    // outside these gives -1, but is still handed over with a capital letter and not replaced by a
    // known one.
    const struct {
        const char *stored;
        int index;
        const char *passed;
    } rates[] = {{"weekly", 2, "Weekly"}, {"MONTHLY", 3, "Monthly"}, {"biweekly", -1, "Biweekly"}};
    for (const auto &rate : rates) {
        SCOPED_TRACE(rate.stored);
        NoteTask task;
        task.setTitle(QStringLiteral("Send the minutes"));
        task.setTaskDescription(QStringLiteral("to everyone  "));
        task.setRepeatRate(QString::fromLatin1(rate.stored));
        auto editor = make(&task);
        EXPECT_TRUE(editor->editing());
        EXPECT_FALSE(editor->hasReminder());
        EXPECT_EQ(editor->reminder(), anHourAhead);
        EXPECT_EQ(editor->repeatIndex(), rate.index);
        save(*editor);
        ASSERT_FALSE(saves.isEmpty());
        EXPECT_EQ(saves.last().repeatRate, QString::fromLatin1(rate.passed));
        // Only the title is trimmed; the trailing spaces of a description survive the save.
        EXPECT_EQ(saves.last().description, QStringLiteral("to everyone  "));
    }
}

TEST_F(TaskEditorTest, SaveHandsOverTrimmedTitleAndTheReminderOnlyWhenOn) {
    auto editor = make(nullptr);
    // With permission already granted, switching the reminder on causes no request and no
    // reschedule, so the single reschedule counted below comes from the save.
    permissions.statuses.insert(Permission::Notifications, PermissionStatus::Authorized);
    // Spaces and line breaks alone trim to an empty title, which can't be saved.
    editor->setTitle(QStringLiteral("   \n "));
    EXPECT_FALSE(editor->canSave());
    editor->setTitle(QStringLiteral("  Call the venue\n"));
    editor->setDetails(QStringLiteral("ask about chairs "));
    editor->setHasReminder(true);
    // Date and time are typed separately, and each setter reports whether its text could be read.
    // Together they make one moment, 2026-12-20 09:15.
    ASSERT_TRUE(editor->setReminderDateText(QStringLiteral("2026-12-20")));
    ASSERT_TRUE(editor->setReminderTimeText(QStringLiteral("09:15")));
    editor->setRepeatIndex(1);
    QSignalSpy closed(editor.get(), &TaskEditorModel::closeRequested);
    save(*editor);
    ASSERT_EQ(saves.size(), 1);
    EXPECT_EQ(saves[0].title, QStringLiteral("Call the venue"));
    EXPECT_EQ(saves[0].description, QStringLiteral("ask about chairs "));
    EXPECT_EQ(saves[0].reminder, QDateTime(QDate(2026, 12, 20), QTime(9, 15), QTimeZone::utc()));
    EXPECT_EQ(saves[0].repeatRate, QStringLiteral("Daily"));
    EXPECT_EQ(closed.count(), 1);
    EXPECT_EQ(reschedules, 1);

    // A reminder whose time was left as offered is sent to the minute, and so
    // is a stored one that came with seconds.
    auto offered = make(nullptr);
    offered->setTitle(QStringLiteral("Book the room"));
    offered->setHasReminder(true);
    save(*offered);
    EXPECT_EQ(saves.last().reminder, anHourAhead);
    NoteTask stored;
    stored.setTitle(QStringLiteral("Water the plants"));
    // Only the date is edited below, so the time has to be carried over from here: 07:45:12 on the
    // 18th becomes 07:45:00 on the 19th.
    stored.setReminderTime(QDateTime(QDate(2026, 12, 18), QTime(7, 45, 12), QTimeZone::utc()));
    auto kept = make(&stored);
    ASSERT_TRUE(kept->setReminderDateText(QStringLiteral("2026-12-19")));
    save(*kept);
    EXPECT_EQ(saves.last().reminder, QDateTime(QDate(2026, 12, 19), QTime(7, 45), QTimeZone::utc()));

    // The reminder switched off: no reminder, the repeat rate still goes.
    auto off = make(nullptr);
    off->setTitle(QStringLiteral("Tidy up"));
    off->setRepeatIndex(4);
    save(*off);
    EXPECT_EQ(saves.last().reminder, std::nullopt);
    EXPECT_EQ(saves.last().repeatRate, QStringLiteral("Yearly"));
}

TEST_F(TaskEditorTest, AHalfTypedReminderShowsAsTypedAndRefusesToSave) {
    permissions.statuses.insert(Permission::Notifications, PermissionStatus::Authorized);
    struct Case {
        const char *name;
        const char *date;
        const char *time;
    };
    // The first two are unfinished; the last two are fully typed but name a time or day that
    // doesn't exist. All four must be refused alike, not rounded to something near.
    const Case cases[] = {
        {"half a date", "2026-12-", "09:15"},
        {"half a time", "2026-12-20", "9:"},
        {"no such time", "2026-12-20", "25:99"},
        {"no such day", "2026-02-30", "09:15"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The list is shared by all cases of this test, and the checks below expect it to start
        // empty.
        saves.clear();
        auto editor = make(nullptr);
        editor->setTitle(QStringLiteral("Call the venue"));
        editor->setHasReminder(true);
        editor->setReminderDateText(QString::fromLatin1(c.date));
        editor->setReminderTimeText(QString::fromLatin1(c.time));
        EXPECT_EQ(editor->reminderDateText(), QString::fromLatin1(c.date));
        EXPECT_EQ(editor->reminderTimeText(), QString::fromLatin1(c.time));
        EXPECT_TRUE(editor->reminderIncomplete());
        EXPECT_FALSE(editor->canSave());
        // Called directly and not through the helper, since a refused save must leave nothing to
        // wait for.
        editor->save();
        EXPECT_TRUE(saves.isEmpty()) << "never the earlier reminder in place of the typed one";

        // Off, the reminder's fields hold nothing back.
        editor->setHasReminder(false);
        EXPECT_TRUE(editor->canSave());
        editor->setHasReminder(true);

        // Typed to the end, the reminder is the one typed.
        EXPECT_TRUE(editor->setReminderDateText(QStringLiteral("2026-12-20")));
        EXPECT_TRUE(editor->setReminderTimeText(QStringLiteral("09:15")));
        EXPECT_FALSE(editor->reminderIncomplete());
        save(*editor);
        ASSERT_EQ(saves.size(), 1);
        EXPECT_EQ(saves[0].reminder, QDateTime(QDate(2026, 12, 20), QTime(9, 15), QTimeZone::utc()));
    }
}

TEST_F(TaskEditorTest, AFailedSaveKeepsEverythingAndARetryCloses) {
    auto editor = make(nullptr);
    editor->setTitle(QStringLiteral("Plan the offsite"));
    editor->setDetails(QStringLiteral("two days"));
    QSignalSpy closed(editor.get(), &TaskEditorModel::closeRequested);
    // The first save is refused and the second accepted, with nothing typed again in between.
    answers = {false, true};
    save(*editor);
    EXPECT_TRUE(editor->saveFailed());
    EXPECT_EQ(closed.count(), 0);
    EXPECT_EQ(editor->title(), QStringLiteral("Plan the offsite"));
    EXPECT_EQ(editor->details(), QStringLiteral("two days"));
    // Nothing was stored, so there is nothing new to schedule.
    EXPECT_EQ(reschedules, 0);
    save(*editor);
    EXPECT_FALSE(editor->saveFailed());
    EXPECT_EQ(closed.count(), 1);
}

TEST_F(TaskEditorTest, AReminderAsksForNotificationsOnceAndWarnsWhenRefused) {
    // `answer` is what the user replies if asked, and is empty where no question may be put. Only
    // a grant given just now leads to a reschedule; one that existed before, or a refusal, leads
    // to none.
    const struct {
        const char *name;
        PermissionStatus before;
        std::optional<PermissionStatus> answer;
        bool asked;
        bool warning;
        int reschedules;
    } cases[] = {
        {"never asked, allowed", PermissionStatus::NotDetermined, PermissionStatus::Authorized, true, false,
         1},
        {"never asked, refused", PermissionStatus::NotDetermined, PermissionStatus::Denied, true, true, 0},
        {"already refused", PermissionStatus::Denied, std::nullopt, false, true, 0},
        {"already allowed", PermissionStatus::Authorized, std::nullopt, false, false, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Assigned in place, so the editor's pointer to the member stays valid while the requests
        // and answers of the previous case are cleared.
        permissions = FakePermissionManager();
        reschedules = 0;
        permissions.statuses.insert(Permission::Notifications, c.before);
        if (c.answer) {
            permissions.afterRequest.insert(Permission::Notifications, *c.answer);
        }
        auto editor = make(nullptr);
        // Switching the reminder on is what triggers the question; no save is involved.
        editor->setHasReminder(true);
        ASSERT_TRUE(waitUntil([&] { return editor->showsNotificationsWarning() == c.warning; }));
        // Where no warning is expected, the wait above is satisfied at once. Processing events
        // gives a late request or reschedule the chance to appear before the exact checks.
        QCoreApplication::processEvents();
        EXPECT_EQ(!permissions.requested.isEmpty(), c.asked);
        EXPECT_EQ(reschedules, c.reschedules);
        EXPECT_EQ(editor->showsNotificationsWarning(), c.warning);
        // Switching the reminder off hides the warning; saving is still possible.
        editor->setHasReminder(false);
        EXPECT_FALSE(editor->showsNotificationsWarning());
    }
}

} // namespace
