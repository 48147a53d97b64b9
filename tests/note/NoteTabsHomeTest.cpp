// The note screen's sections that change the library, over a real home model
// (a local test server, a manual clock): the tag menu and the new-tag sheet,
// the tasks section, and the note editor sheet.

#include "HomeModelFixture.h"
#include "NoteToolsFixture.h"

#include "home/AttachmentUploadService.h"
#include "library/NoteAttachment.h"
#include "library/NoteTask.h"
#include "note/AttachmentsTabModel.h"
#include "note/NoteEditorModel.h"
#include "note/NoteTagsModel.h"
#include "note/NoteTasksModel.h"
#include "note/PickedFileUploader.h"
#include "services/L10n.h"

#include <QAbstractItemModelTester>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <algorithm>
#include <functional>

namespace {

// Paths and messages shared by the tests. The messages are compared word for word, curly
// apostrophes included, so a change of wording in the app has to be made here too.
const QString updatePath = QStringLiteral("/api/v1/notes/update");
const QString tagsPath = QStringLiteral("/api/v1/notes/tags");
const QString tasksPath = QStringLiteral("/api/v1/tasks");
const QString busyText = QStringLiteral("Wait for the current operation to finish, then try again.");
const QString saveFailedText =
    QStringLiteral("The change couldn’t be saved. Try again. If it persists, refresh your notes.");
const QString unsyncedText =
    QStringLiteral("This note hasn’t finished syncing. Refresh your notes and try again.");

// The id 42 is the server id the fixture gives its target note. The text differs from the local
// one, so a test that depends on the note's text sets it again before each use.
ScriptedResponse updated(const QByteArray &title = "Plan") {
    return ScriptedResponse::json(
        200, R"({"status_code":200,"success":true,"message":"ok","errors":[],"data":{"id":42,"title":")" +
                 title + R"(","text":"server text","isPinned":false,"isLocked":null}})");
}

// The data is spliced into the envelope unescaped, so it has to be valid JSON already.
ScriptedResponse taskAnswer(const QByteArray &data = R"({"id":9})") {
    return ScriptedResponse::json(
        200, R"({"status_code":200,"success":true,"message":"ok","errors":[],"data":)" + data + "}");
}

class NoteTabsHomeTest : public HomeModelTest {
protected:
    // The note is stored before make() builds the model, and the routes are in place before the
    // first refresh asks for them. Because run() waits for that refresh, a test starts with the
    // tags Home (id 1, index 0) and Work (id 2, index 1) loaded. A test changes an answer by
    // routing the same method and path again.
    NoteTabsHomeTest() {
        target = note(QStringLiteral("Plan"), 1);
        target->setText(QStringLiteral("local text"));
        target->setServerNoteId(QStringLiteral("42"));
        store->save();
        make();
        server.route("GET", "/api/v1/notes", notesPage(1, 1, 0));
        server.route("GET", tagsPath, tagsAnswer(tag(1, "Home") + "," + tag(2, "Work")));
        server.route("GET", "/api/v1/users/me", profile(42, "Ada"));
        server.route("PUT", updatePath, updated());
        run(model->refresh());
    }

    static ScriptedResponse createdTag(qint64 id, const QByteArray &name) {
        return ScriptedResponse::json(
            200,
            R"({"status_code":200,"success":true,"message":"ok","errors":[],"data":)" + tag(id, name) + "}");
    }
    // Parses the recorded bodies of one method and path. A body that is not a JSON object comes
    // back as an empty object, so a wrong body shows up as missing values and not as a missing
    // entry.
    QList<QJsonObject> sent(const QByteArray &method, const QString &path) const {
        QList<QJsonObject> bodies;
        for (const auto &request : server.requests(method, path)) {
            bodies.append(QJsonDocument::fromJson(request.body).object());
        }
        return bodies;
    }
    // Tests call this before they end or start another case, so that a delayed refresh or a
    // pending update does not run on into what follows.
    void idle() {
        ASSERT_TRUE(waitUntil([&] { return model->isIdle(); }));
    }

    Note *target = nullptr;
};

TEST_F(NoteTabsHomeTest, TagMenuShowsTheNotesTagAmongTheAccountsTags) {
    NoteTagsModel tags;
    tags.setHome(model.get());
    tags.setNote(target);
    const struct {
        // The label follows the note's own tag name even when the account has no such tag, as with
        // "Old". The check mark needs an exact match with a listed name, so "work" does not tick
        // "Work".
        const char *name;
        std::optional<QString> tagName;
        QString label;
        QString removeSymbol;
        QStringList checked;
    } cases[] = {
        {"untagged", std::nullopt, L10n::text(QStringLiteral("tags.addTag")), QStringLiteral("checkmark"), {}},
        {"a listed tag",
         QStringLiteral("Work"),
         QStringLiteral("Work"),
         QStringLiteral("tag.slash"),
         {QStringLiteral("Work")}},
        {"a tag renamed elsewhere",
         QStringLiteral("Old"),
         QStringLiteral("Old"),
         QStringLiteral("tag.slash"),
         {}},
        {"case differs", QStringLiteral("work"), QStringLiteral("work"), QStringLiteral("tag.slash"), {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Created anew for each case, so it counts the signals of this one change.
        QSignalSpy changed(&tags, &NoteTagsModel::menuChanged);
        // Compared before the setter runs: setting the tag the note already has must not announce
        // a menu change.
        const bool differs = target->tagName() != c.tagName;
        target->setTagName(c.tagName);
        EXPECT_EQ(changed.isEmpty(), !differs);
        EXPECT_EQ(tags.label(), c.label);
        EXPECT_EQ(tags.removeSymbol(), c.removeSymbol);
        QStringList names;
        QStringList checked;
        for (const QVariant &item : tags.items()) {
            const QVariantMap map = item.toMap();
            names.append(map.value(QStringLiteral("name")).toString());
            if (map.value(QStringLiteral("checked")).toBool()) {
                checked.append(map.value(QStringLiteral("name")).toString());
                EXPECT_EQ(map.value(QStringLiteral("symbol")).toString(), QStringLiteral("checkmark"));
            }
        }
        // The list holds the account's tags only; the note's unlisted "Old" is not added to it.
        EXPECT_EQ(names, (QStringList{QStringLiteral("Home"), QStringLiteral("Work")}));
        EXPECT_EQ(checked, c.checked);
    }
    // Flips the fixture's switch after the tags model was set up, which shows that the model asks
    // for the value when called instead of keeping a copy.
    tagsEnabled = false;
    EXPECT_FALSE(tags.tagsEnabled());
}

TEST_F(NoteTabsHomeTest, ChoosingOrRemovingATagSendsTheWholeNote) {
    NoteTagsModel tags;
    tags.setHome(model.get());
    tags.setNote(target);
    // The pin is set locally before the tag changes, so finding it in the request shows that the
    // other fields travel with the tag.
    target->setIsPinned(true);
    store->save();

    // Index 1 is Work, whose id 2 is expected in the first two bodies.
    run(tags.changeTag(model->tags().at(1)));
    // The current tag again: sent again.
    run(tags.changeTag(model->tags().at(1)));
    run(tags.changeTag(std::nullopt));
    const QList<QJsonObject> bodies = sent("PUT", updatePath);
    ASSERT_EQ(bodies.size(), 3);
    EXPECT_EQ(bodies[0].value("tag_id").toInteger(), 2);
    EXPECT_EQ(bodies[1].value("tag_id").toInteger(), 2);
    // Removing a tag is expressed by leaving the key out, not by sending null or zero.
    EXPECT_FALSE(bodies[2].contains("tag_id"));
    EXPECT_EQ(bodies[0].value("title").toString(), QStringLiteral("Plan"));
    EXPECT_TRUE(bodies[0].value("is_pinned").toBool());
    EXPECT_EQ(target->tagName(), std::nullopt);

    // A locked note that is not the unlocked one sends nothing.
    target->setIsLocked(true);
    store->save();
    run(tags.changeTag(model->tags().at(0)));
    // Still the three earlier requests: the refusal happens before anything is sent.
    EXPECT_EQ(sent("PUT", updatePath).size(), 3);
}

TEST_F(NoteTabsHomeTest, NewTagSheetCreatesOneTagPerPressAndGivesItToTheNote) {
    NoteTagsModel tags;
    tags.setHome(model.get());
    tags.setNote(target);

    // Spaces and tabs alone do not make a name, but a line break does: " \t " is refused and "\n"
    // is accepted.
    const struct {
        const char *name;
        bool canCreate;
    } names[] = {{"", false}, {" \t ", false}, {"\n", true}, {" x ", true}};
    for (const auto &n : names) {
        SCOPED_TRACE(n.name);
        tags.setNewTagName(QString::fromUtf8(n.name));
        EXPECT_EQ(tags.canCreate(), n.canCreate);
    }

    // Failure: the sheet stays open with the typed name.
    server.route("POST", tagsPath, ScriptedResponse::json(500, "{}"));
    tags.openNewTag();
    tags.setNewTagName(QStringLiteral(" Ideas "));
    // The typed name keeps its outer spaces in the field after a failure. They are trimmed only in
    // the request, where " Ideas " is sent as "Ideas".
    run(tags.createFromSheet());
    EXPECT_TRUE(tags.showingNewTag());
    EXPECT_EQ(tags.newTagName(), QStringLiteral(" Ideas "));
    EXPECT_TRUE(model->actionError());
    EXPECT_EQ(target->tagName(), std::nullopt);

    // Pressed twice while the first creation runs: one tag.
    ScriptedResponse slow = createdTag(7, "Ideas");
    // The delay holds the first creation open long enough for the second press to meet it.
    slow.delay = std::chrono::milliseconds(200);
    server.route("POST", tagsPath, slow);
    tags.createTag();
    EXPECT_TRUE(tags.isCreating());
    EXPECT_FALSE(tags.canCreate());
    tags.createTag();
    // The checks below follow without further waiting, so isCreating() has to stay true until the
    // sheet is closed and the note has its tag, not just until the tag exists.
    ASSERT_TRUE(waitUntil([&] { return !tags.isCreating(); }));
    EXPECT_EQ(server.requests("POST", tagsPath).size(), 2); // the failed one and this one
    EXPECT_EQ(sent("POST", tagsPath).last().value("name").toString(), QStringLiteral("Ideas"));
    EXPECT_FALSE(tags.showingNewTag());
    EXPECT_TRUE(tags.newTagName().isEmpty());
    EXPECT_EQ(target->tagName(), QStringLiteral("Ideas"));
    // The id 7 comes from the creation answer, so the update must use the server's new tag and not
    // a position in the list.
    EXPECT_EQ(sent("PUT", updatePath).last().value("tag_id").toInteger(), 7);

    // Cancel keeps the name for the next opening.
    tags.openNewTag();
    tags.setNewTagName(QStringLiteral("Later"));
    tags.cancelNewTag();
    EXPECT_FALSE(tags.showingNewTag());
    EXPECT_EQ(tags.newTagName(), QStringLiteral("Later"));

    // While the model refreshes the tag is created but not given; the sheet closes.
    server.route("POST", tagsPath, createdTag(8, "Later"));
    ScriptedResponse slowPage = notesPage(1, 1, 0);
    // The slow page keeps the refresh running while the tag's own request is answered at once.
    slowPage.delay = std::chrono::milliseconds(300);
    server.route("GET", "/api/v1/notes", slowPage);
    tags.openNewTag();
    // Started before the creation, so the model is already busy when the new tag would be given to
    // the note.
    model->requestRefresh();
    ASSERT_TRUE(model->isRefreshing());
    run(tags.createFromSheet());
    EXPECT_FALSE(tags.showingNewTag());
    // The note keeps its earlier tag, yet the sheet has closed and the new tag is in the list: the
    // creation counts as a success even though the second half was refused.
    EXPECT_EQ(target->tagName(), QStringLiteral("Ideas"));
    bool listed = false;
    for (const TagItem &t : model->tags()) {
        listed = listed || t.name == QStringLiteral("Later");
    }
    EXPECT_TRUE(listed);
    idle();
}

TEST_F(NoteTabsHomeTest, TasksSectionListsTheNotesTasksAndChangesThemThroughTheHomeModel) {
    // Leaves completed as an optional, because an unset state has to be shown as not completed,
    // and passes the repeat rate through as stored, in whatever letter case.
    const auto add = [&](const QString &title, const QString &serverID, const QString &rate,
                         std::optional<bool> completed, const QString &description) {
        NoteTask *t = task(target, title, 1);
        t->setServerTaskId(serverID);
        t->setRepeatRate(rate);
        t->setIsCompleted(completed);
        t->setTaskDescription(description);
        return t;
    };
    NoteTask *call =
        add(QStringLiteral("Call"), QStringLiteral("41"), QStringLiteral("None"), true, QString());
    NoteTask *send = add(QStringLiteral("Send"), QStringLiteral("42"), QStringLiteral("every OTHER day"),
                         std::nullopt, QStringLiteral("the minutes"));
    NoteTask *book =
        add(QStringLiteral("Book"), QStringLiteral("43"), QStringLiteral("weekly"), false, QString());
    book->setReminderTime(QDateTime(QDate(2026, 12, 20), QTime(9, 5), QTimeZone::utc()));
    store->save();

    TasksScreenDependencies deps;
    // A fixed time zone and locale make the reminder text the same on machines with other
    // settings.
    deps.calendar = TaskCalendar(QTimeZone::utc(), QLocale(QLocale::English, QLocale::UnitedStates));
    deps.now = [this] {
        return clock.now();
    };
    QStringList screens;
    deps.screen = [&screens](const QString &name) {
        screens.append(name);
    };
    NoteTasksModel tasks(deps);
    // In Fatal mode the tester aborts the run as soon as the model breaks the rules of item
    // models, for example by changing its row count without announcing it.
    QAbstractItemModelTester tester(&tasks, QAbstractItemModelTester::FailureReportingMode::Fatal);
    EXPECT_TRUE(tasks.isEmpty());
    tasks.setHome(model.get());
    tasks.setNote(target);

    // The repeat text is "None" for a task that does not repeat, but showsRepeat is false, so a
    // view has to look at that flag first. "every OTHER day" shows that stored rates are matched
    // without regard to case and shown in title case.
    const struct {
        const char *title;
        bool completed;
        bool hasDescription;
        bool showsRepeat;
        const char *repeat;
        const char *reminder;
    } rows[] = {
        {"Call", true, false, false, "None", ""},
        {"Send", false, true, true, "Every Other Day", ""},
        {"Book", false, false, true, "Weekly", "Dec 20, 2026, 9:05\u202fAM"},
    };
    ASSERT_EQ(tasks.rowCount(), 3);
    for (int row = 0; row < 3; ++row) {
        SCOPED_TRACE(rows[row].title);
        const auto at = [&](NoteTasksModel::Role role) {
            return tasks.data(tasks.index(row), role);
        };
        EXPECT_EQ(at(NoteTasksModel::TitleRole).toString(), QString::fromUtf8(rows[row].title));
        EXPECT_EQ(at(NoteTasksModel::CompletedRole).toBool(), rows[row].completed);
        EXPECT_EQ(at(NoteTasksModel::HasDescriptionRole).toBool(), rows[row].hasDescription);
        EXPECT_EQ(at(NoteTasksModel::ShowsRepeatRole).toBool(), rows[row].showsRepeat);
        EXPECT_EQ(at(NoteTasksModel::RepeatTextRole).toString(), QString::fromUtf8(rows[row].repeat));
        // The first character of the expected text is the terminator when it is empty, so an empty
        // string stands for a task without a reminder.
        EXPECT_EQ(at(NoteTasksModel::HasReminderRole).toBool(), *rows[row].reminder != 0);
        // Locale data may put a narrow no-break space or a plain one before AM. Both sides are
        // brought to a plain space so that either passes.
        EXPECT_EQ(at(NoteTasksModel::ReminderTextRole).toString().replace(u'\u202f', u' '),
                  QString::fromUtf8(rows[row].reminder).replace(u'\u202f', u' '));
    }

    // Tick: sent, and the row follows the stored state.
    server.route("PUT", tasksPath, taskAnswer());
    QSignalSpy rowChanged(&tasks, &QAbstractItemModel::dataChanged);
    // Row 1 is Send, whose completion was unset; ticking it has to store true.
    tasks.toggle(1);
    idle();
    ASSERT_EQ(sent("PUT", tasksPath).size(), 1);
    EXPECT_TRUE(send->isCompleted().value_or(false));
    EXPECT_TRUE(tasks.data(tasks.index(1), NoteTasksModel::CompletedRole).toBool());

    // No ticking while the model refreshes.
    ScriptedResponse slowPage = notesPage(1, 1, 0);
    slowPage.delay = std::chrono::milliseconds(300);
    server.route("GET", "/api/v1/notes", slowPage);
    model->requestRefresh();
    EXPECT_FALSE(tasks.canToggle());
    // Called directly although canToggle() is false: the method itself must refuse, not just the
    // button. The count of 1 below is still the tick of Send, and Call stays completed.
    tasks.toggle(0);
    idle();
    EXPECT_TRUE(tasks.canToggle());
    EXPECT_EQ(sent("PUT", tasksPath).size(), 1);
    EXPECT_TRUE(call->isCompleted().value_or(false));

    // Edit through the task editor.
    tasks.edit(2);
    ASSERT_NE(tasks.editor(), nullptr);
    EXPECT_TRUE(tasks.editor()->editing());
    EXPECT_TRUE(screens.isEmpty()) << "editing a task is no screen of its own";
    tasks.editor()->setTitle(QStringLiteral("Book the room"));
    tasks.editor()->save();
    // The editor becomes null when the save has succeeded, so this waits for the server's answer
    // as well as for the closing.
    ASSERT_TRUE(waitUntil([&] { return tasks.editor() == nullptr; }));
    EXPECT_EQ(sent("PUT", tasksPath).last().value("title").toString(), QStringLiteral("Book the room"));
    EXPECT_EQ(tasks.data(tasks.index(2), NoteTasksModel::TitleRole).toString(),
              QStringLiteral("Book the room"));

    // Add a task to this note.
    server.route("POST", tasksPath, taskAnswer(R"({"id":50,"title":"Follow up","status":"pending"})"));
    tasks.add();
    ASSERT_NE(tasks.editor(), nullptr);
    EXPECT_FALSE(tasks.editor()->editing());
    // Adding reports a screen, whereas the edit above left the list empty.
    EXPECT_EQ(screens, QStringList{QStringLiteral("CreateTask")});
    tasks.editor()->setTitle(QStringLiteral("Follow up"));
    tasks.editor()->save();
    ASSERT_TRUE(waitUntil([&] { return tasks.editor() == nullptr; }));
    ASSERT_EQ(sent("POST", tasksPath).size(), 1);
    // The new row arrives through the note's tasks, which may change after the editor has closed,
    // so it is waited for separately.
    ASSERT_TRUE(waitUntil([&] { return tasks.rowCount() == 4; }));

    // Delete, without a confirmation.
    server.route("DELETE", tasksPath, taskAnswer());
    tasks.remove(0);
    ASSERT_TRUE(waitUntil([&] { return tasks.rowCount() == 3; }));
    EXPECT_EQ(server.requests("DELETE", tasksPath).size(), 1);
    // Row 0 was Call; with it gone, Send moves up into its place.
    EXPECT_EQ(tasks.data(tasks.index(0), NoteTasksModel::TitleRole).toString(), QStringLiteral("Send"));
}

// A task changed anywhere (a sync, the tasks screen) redraws its row in the
// section, whichever field the row shows; a task of another note, or one
// taken off this note, redraws nothing.
TEST_F(NoteTabsHomeTest, ATaskChangedAnywhereRedrawsItsRow) {
    NoteTask *first = task(target, QStringLiteral("First"), 1);
    NoteTask *second = task(target, QStringLiteral("Second"), 2);
    // Belongs to a second note, so its change must not reach a section that shows the target.
    NoteTask *elsewhere = task(note(QStringLiteral("Other"), 3), QStringLiteral("Elsewhere"), 3);
    // Saves the starting values that the rollback step later returns to.
    store->save();

    NoteTasksModel tasks;
    QAbstractItemModelTester tester(&tasks, QAbstractItemModelTester::FailureReportingMode::Fatal);
    tasks.setHome(model.get());
    tasks.setNote(target);
    ASSERT_EQ(tasks.rowCount(), 2);
    QSignalSpy redrawn(&tasks, &QAbstractItemModel::dataChanged);
    // Returns the rows redrawn since the last call and empties the spy, so one step's signals are
    // not counted for the next. It takes the top-left index of each signal, which is the row
    // itself when rows are announced singly.
    const auto rowsRedrawn = [&] {
        QList<int> rows;
        for (const QList<QVariant> &signal : std::as_const(redrawn)) {
            rows.append(signal.at(0).toModelIndex().row());
        }
        redrawn.clear();
        return rows;
    };

    // The changes pile up without a save. The rollback therefore undoes edits on both tasks, and
    // rows 0 and 1 must both be redrawn, while a change of the server id, which no role shows,
    // redraws none.
    const struct {
        const char *change;
        std::function<void()> make;
        QList<int> rows;
    } steps[] = {
        {"title", [&] { second->setTitle(QStringLiteral("Second, renamed")); }, {1}},
        {"ticked", [&] { first->setIsCompleted(true); }, {0}},
        {"description", [&] { second->setTaskDescription(QStringLiteral("the minutes")); }, {1}},
        {"reminder", [&] { first->setReminderTime(at(60)); }, {0}},
        {"repeat", [&] { second->setRepeatRate(QStringLiteral("weekly")); }, {1}},
        {"a field no row shows", [&] { first->setServerTaskId(QStringLiteral("7")); }, {}},
        {"another note's task", [&] { elsewhere->setTitle(QStringLiteral("Not here")); }, {}},
        {"rolled back to the stored values", [&] { context->rollback(); }, {0, 1}},
    };
    for (const auto &step : steps) {
        SCOPED_TRACE(step.change);
        step.make();
        QList<int> rows = rowsRedrawn();
        // The rollback restores several fields of one task and may announce a row more than once,
        // in no fixed order. Sorting and removing repeats compares just which rows were redrawn.
        std::sort(rows.begin(), rows.end());
        rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
        EXPECT_EQ(rows, step.rows);
    }
    EXPECT_EQ(tasks.data(tasks.index(1), NoteTasksModel::TitleRole).toString(), QStringLiteral("Second"));

    // Leaves second as the one remaining task, so it moves from row 1 to row 0, the row expected
    // at the end.
    target->setTasks(QList<NoteTask *>{second});
    ASSERT_EQ(tasks.rowCount(), 1);
    // Drops signals caused by the new list itself, so that what follows comes from the title
    // changes.
    redrawn.clear();
    first->setTitle(QStringLiteral("Taken off"));
    EXPECT_TRUE(redrawn.isEmpty());
    second->setTitle(QStringLiteral("Kept"));
    EXPECT_EQ(rowsRedrawn(), QList<int>{0});
}

TEST_F(NoteTabsHomeTest, EditorSheetTellsARefusalFromAFailure) {
    const QString expiredText = QStringLiteral("Your session has expired. Sign in again to sync changes.");
    enum class Setup { none, locked, unsynced, serverFails, refreshing, sessionExpired };
    // The error is what the sheet shows, and actionErrorAfter is what stays in the model. After a
    // server failure the sheet has the message and the model has none, so the text is moved over
    // and not shown twice. A refusal sends nothing; a failure has one request behind it.
    const struct {
        const char *name;
        Setup setup;
        bool closed;
        QString error;
        int sent;
        std::optional<QString> actionErrorAfter;
    } cases[] = {
        {"saved", Setup::none, true, QString(), 1, std::nullopt},
        {"locked note", Setup::locked, false, busyText, 0, std::nullopt},
        {"not synced yet", Setup::unsynced, false, unsyncedText, 0, std::nullopt},
        {"server failure", Setup::serverFails, false, saveFailedText, 1, std::nullopt},
        {"model became busy", Setup::refreshing, false, busyText, 0, std::nullopt},
        // The pending message is not this save's: it stays with the model.
        {"session expired earlier", Setup::sessionExpired, false, busyText, 0, expiredText},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh model for each case, so a message or a running refresh from the one before
        // cannot change the result.
        make();
        server.clearRequests();
        // The note's fields are set again each time because an earlier case changes them: the
        // successful save, for instance, leaves its new title and text on the note.
        target->setIsLocked(c.setup == Setup::locked);
        target->setServerNoteId(c.setup == Setup::unsynced ? std::nullopt
                                                           : std::optional(QStringLiteral("42")));
        target->setTitle(QStringLiteral("Plan"));
        target->setText(QStringLiteral("local text"));
        store->save();
        server.route("PUT", updatePath,
                     c.setup == Setup::serverFails ? ScriptedResponse::json(500, "{}") : updated("Plan B"));
        if (c.setup == Setup::refreshing) {
            ScriptedResponse slowPage = notesPage(1, 1, 0);
            slowPage.delay = std::chrono::milliseconds(300);
            server.route("GET", "/api/v1/notes", slowPage);
            // The refresh has to be running before the save is tried, and the 300 ms delay keeps
            // it so.
            model->requestRefresh();
        }
        if (c.setup == Setup::sessionExpired) {
            // Gives the model an expired-session message before the sheet opens. The save is then
            // refused as busy, and the older message must still be there afterwards.
            model->messageForError(std::make_exception_ptr(APIError(APIError::Kind::unauthorized)), false);
        }

        NoteEditorModel editor;
        QSignalSpy closed(&editor, &NoteEditorModel::closeRequested);
        editor.setHome(model.get());
        editor.setNote(target);
        editor.appeared();
        EXPECT_EQ(editor.title(), QStringLiteral("Plan"));
        EXPECT_EQ(editor.text(), QStringLiteral("local text"));
        // The id of an existing note's sheet is its UUID in upper case without braces; a sheet
        // without a note uses "new".
        EXPECT_EQ(editor.sheetId(), target->id().toString(QUuid::WithoutBraces).toUpper());
        // Outer white space is trimmed from the title in the request but kept in the text: "  Plan
        // B \n" goes out as "Plan B", " body " unchanged.
        editor.setTitle(QStringLiteral("  Plan B \n"));
        editor.setText(QStringLiteral(" body "));
        // Called as the click would, whatever the button's state.
        finish(editor.performSave());
        EXPECT_FALSE(editor.saving());
        EXPECT_EQ(closed.count(), c.closed ? 1 : 0);
        EXPECT_EQ(editor.error(), c.error);
        EXPECT_EQ(model->actionError(), c.actionErrorAfter);
        const QList<QJsonObject> bodies = sent("PUT", updatePath);
        ASSERT_EQ(bodies.size(), c.sent);
        if (c.sent) {
            EXPECT_EQ(bodies[0].value("title").toString(), QStringLiteral("Plan B"));
            EXPECT_EQ(bodies[0].value("text").toString(), QStringLiteral(" body "));
        }
        // A sheet that stays open keeps the title exactly as typed, spaces included, so the user
        // can try again.
        if (!c.closed) {
            EXPECT_EQ(editor.title(), QStringLiteral("  Plan B \n"));
        }
        // Lets the slow refresh finish before make() replaces the model it belongs to.
        idle();
    }
}

TEST_F(NoteTabsHomeTest, EditorSheetCreatesANewNoteAndCountsItsWords) {
    QList<AnalyticsEvent> tracked;
    QStringList screens;
    NoteEditorModel::Dependencies deps;
    deps.track = [&tracked](const AnalyticsEvent &event) {
        tracked.append(event);
    };
    deps.screen = [&screens](const QString &name) {
        screens.append(name);
    };
    // The editor gets a home but no note, and that is what makes the save create a note instead of
    // updating one.
    NoteEditorModel editor(deps);
    editor.setHome(model.get());
    editor.appeared();
    EXPECT_EQ(screens, QStringList{QStringLiteral("CreateNote")});
    EXPECT_EQ(editor.sheetId(), QStringLiteral("new"));
    EXPECT_EQ(editor.heading(), QStringLiteral("New note"));
    EXPECT_TRUE(editor.title().isEmpty());

    // A line break counts as blank here, so " \n\t " cannot be saved, unlike the new-tag sheet,
    // where "\n" is accepted as a name.
    const struct {
        const char *title;
        bool canSave;
    } titles[] = {{"", false}, {" \n\t ", false}, {" x\n", true}};
    for (const auto &t : titles) {
        SCOPED_TRACE(t.title);
        editor.setTitle(QString::fromUtf8(t.title));
        EXPECT_EQ(editor.canSave(), t.canSave);
    }
    // Runs of spaces, tabs and line breaks separate words, so "one  two\nthree" is 3 and blank
    // text is 0.
    const struct {
        const char *text;
        qint64 words;
    } counts[] = {{"", 0}, {"   ", 0}, {"one  two\nthree", 3}, {" a\tb ", 2}};
    for (const auto &c : counts) {
        EXPECT_EQ(NoteEditorModel::wordCount(QString::fromUtf8(c.text)), c.words) << c.text;
    }

    // The answer's text "milk" is a single word, so the tracked count of 3 below can only come
    // from the text that was typed.
    server.route(
        "POST", "/api/v1/notes",
        ScriptedResponse::json(200, R"({"status_code":200,"success":true,"message":"ok","errors":[],"data":)"
                                    R"({"id":77,"title":"Groceries","text":"milk","summary":null}})"));
    editor.setTitle(QStringLiteral(" Groceries "));
    editor.setText(QStringLiteral("one  two\nthree"));
    QSignalSpy closed(&editor, &NoteEditorModel::closeRequested);
    EXPECT_TRUE(finish(editor.performSave()));
    EXPECT_EQ(closed.count(), 1);
    const QList<QJsonObject> bodies = sent("POST", "/api/v1/notes");
    ASSERT_EQ(bodies.size(), 1);
    EXPECT_EQ(bodies[0].value("title").toString(), QStringLiteral("Groceries"));
    ASSERT_EQ(tracked.size(), 1);
    EXPECT_EQ(tracked[0].name(), QStringLiteral("manual_note_created"));
    EXPECT_EQ(tracked[0].properties()->value(QStringLiteral("word_count")).toLongLong(), 3);
    EXPECT_EQ(tracked[0].properties()->value(QStringLiteral("is_private")).toBool(), false);
}


TEST_F(NoteTabsHomeTest, AnUploadedFileTheNoteDoesNotTakeIsFreed) {
    // The upload ends when the test calls succeed(), which lets the test decide what the note's
    // state is at that moment.
    ScriptedUploader uploader;
    CraftTypeRepository typeRepository{api};
    PublishWebService publishService{api};
    AnalyticsManager analytics{QStringLiteral("test-project-key"), QUrl(QStringLiteral("http://127.0.0.1:9")),
                               std::make_shared<RecordingAnalyticsClient>()};
    NoteToolsDependencies deps;
    deps.craftTypeRepository = &typeRepository;
    deps.craftRepository = &craftRepository;
    deps.publishService = &publishService;
    deps.attachmentUploader = &uploader;
    deps.sleeper = &clock;
    deps.clock = &clock;
    deps.analytics = &analytics;
    // The dependencies are passed as pointers to the locals above, which are declared first and so
    // outlive the tools.
    NoteToolsViewModel tools(target, deps);
    AttachmentsTabModel tab;
    tab.setToolsObject(&tools);
    // The tab needs both objects: the tools run the upload, and the home model stores the result
    // on the note.
    tab.setHomeObject(model.get());

    const ScriptedResponse refused = ScriptedResponse::json(
        200, R"({"status_code":200,"success":false,"message":"no","errors":[],"data":null})");
    // In the last case the server would accept the update, so the lock alone keeps the file from
    // being taken.
    const struct {
        const char *name;
        bool locked;
        ScriptedResponse answer;
        bool taken;
    } cases[] = {
        {"taken", false, updated(), true},
        {"the backend refuses the list", false, refused, false},
        {"the note is locked", true, updated(), false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        target->setIsLocked(c.locked);
        store->save();
        server.route("PUT", updatePath, c.answer);
        tab.add(QUrl::fromLocalFile(QStringLiteral("/tmp/minutes.txt")));
        // The upload has to be under way before succeed() is called for it.
        ASSERT_TRUE(waitUntil([&] { return tools.isUploadingAttachment(); }));
        auto *uploaded = new NoteAttachment;
        uploaded->setId(QUuid::createUuid());
        uploaded->setServerMediaId(31);
        uploaded->setFileName(QStringLiteral("minutes.txt"));
        uploaded->setMimeType(QStringLiteral("text/plain"));
        uploaded->setFileSize(28);
        uploaded->setCreatedAt(QDateTime(QDate(2026, 1, 2), QTime(9, 0), Qt::UTC));
        // The attachment is created without a parent, so nothing owns it yet. The QPointer turns
        // null when the object is deleted, which lets the test watch for that without touching
        // freed memory.
        QPointer<NoteAttachment> watched(uploaded);
        uploader.succeed(uploaded);
        if (c.taken) {
            ASSERT_TRUE(waitUntil([&] { return watched && watched->note() == target; }));
            // A taken file also has a parent, so its lifetime is now tied to an owner.
            EXPECT_NE(watched->parent(), nullptr);
        } else {
            // The deletion may come only after control returns to the event loop, hence the wait
            // instead of a direct check.
            EXPECT_TRUE(waitUntil([&] { return watched.isNull(); })) << "nobody holds it any more";
        }
        idle();
    }
    target->setIsLocked(false);
    store->save();
}
// A file dropped on the attachments tab goes through the app's uploader, the
// backend's attachment service by the file's path, and joins the note; only
// the first of several dropped files is taken, and a drop of nothing or of a
// link is refused without a request.
TEST_F(NoteTabsHomeTest, ADroppedFileIsUploadedByItsPathAndJoinsTheNote) {
    QTemporaryDir files;
    // Writes a real file, because this test's uploader reads from the path; the content is looked
    // for in the request body later.
    const auto write = [&](const QString &name) {
        QFile file(files.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("Minutes of the planning meeting");
        return QUrl::fromLocalFile(file.fileName());
    };
    const QUrl minutes = write(QStringLiteral("minutes.txt"));
    const QUrl agenda = write(QStringLiteral("agenda.txt"));
    server.route("POST", "/api/v1/media/upload",
                 ScriptedResponse::json(
                     200, R"({"status_code":200,"success":true,"message":"ok","errors":[],)"
                          R"("data":{"id":31,"fileName":"minutes.txt","fileUrl":"https://files.example/31",)"
                          R"("mimeType":"text/plain","fileSize":31,"createdAt":"2026-01-02T09:00:00Z"}})"));
    // The real chain is used here instead of the scripted uploader: the tab hands over a path, the
    // picked-file uploader passes it to the service, and the service posts it through the
    // fixture's api.
    AttachmentUploadService service{api, clock};
    PickedFileUploader uploader{service};
    NoteToolsDependencies deps;
    deps.attachmentUploader = &uploader;
    deps.sleeper = &clock;
    deps.clock = &clock;
    NoteToolsViewModel tools(target, deps);
    AttachmentsTabModel tab;
    tab.setToolsObject(&tools);
    tab.setHomeObject(model.get());

    EXPECT_FALSE(tab.drop({}));
    // The first entry decides: a web link in front refuses the whole drop, even though a usable
    // file follows it.
    EXPECT_FALSE(tab.drop({QUrl(QStringLiteral("https://example.test/minutes.txt")), minutes}));
    // Gives a request started by mistake the chance to go out before the check that there is none.
    QCoreApplication::processEvents();
    EXPECT_TRUE(server.requests("POST", "/api/v1/media/upload").isEmpty());

    EXPECT_TRUE(tab.drop({minutes, agenda}));
    // Waits for both the attachment and the end of the upload, since the two need not happen in
    // the same step. The note's list may be unset until then, so value_or supplies an empty one.
    ASSERT_TRUE(waitUntil([&] {
        return target->attachments().value_or(QList<NoteAttachment *>()).size() == 1 &&
               !tools.isUploadingAttachment();
    })) << tools.errorMessage().toStdString();
    const auto uploads = server.requests("POST", "/api/v1/media/upload");
    // One request for two files: agenda.txt was left out, as the file name and content below
    // confirm.
    ASSERT_EQ(uploads.size(), 1);
    EXPECT_TRUE(uploads[0].body.contains(R"(filename="minutes.txt")"));
    EXPECT_TRUE(uploads[0].body.contains("Minutes of the planning meeting"));
    EXPECT_EQ(target->attachments()->first()->serverMediaId(), 31);
    EXPECT_EQ(tools.errorMessage(), QString());
    idle();
}
// A file whose upload ends while the library refreshes (as when the window
// comes back from the file chooser) joins the note once the refresh is over,
// instead of being lost to the busy model's refusal.
TEST_F(NoteTabsHomeTest, AFileUploadedDuringARefreshJoinsTheNoteAfterIt) {
    using namespace std::chrono_literals;
    ScriptedUploader uploader;
    NoteToolsDependencies deps;
    deps.attachmentUploader = &uploader;
    deps.sleeper = &clock;
    deps.clock = &clock;
    NoteToolsViewModel tools(target, deps);
    AttachmentsTabModel tab;
    tab.setToolsObject(&tools);
    tab.setHomeObject(model.get());
    tab.add(QUrl::fromLocalFile(QStringLiteral("/tmp/minutes.txt")));
    // The upload starts while the model is idle; the refresh begins afterwards, so only the end of
    // the upload falls into the busy time.
    ASSERT_TRUE(waitUntil([&] { return tools.isUploadingAttachment(); }));

    ScriptedResponse slowPage = notesPage(1, 1, 0);
    slowPage.delay = 300ms;
    server.route("GET", "/api/v1/notes", slowPage);
    // Holds the running refresh without waiting for it, so the test can go on while it is in
    // progress and ask later whether it is done.
    Started<void> refreshing(model->refresh());
    ASSERT_TRUE(model->isRefreshing());
    auto *uploaded = new NoteAttachment;
    uploaded->setId(QUuid::createUuid());
    uploaded->setServerMediaId(31);
    uploaded->setFileName(QStringLiteral("minutes.txt"));
    uploaded->setMimeType(QStringLiteral("text/plain"));
    uploaded->setFileSize(28);
    uploaded->setCreatedAt(QDateTime(QDate(2026, 1, 2), QTime(9, 0), Qt::UTC));
    QPointer<NoteAttachment> watched(uploaded);
    // Ends the upload while the refresh is still waiting for its delayed page, the moment at which
    // the model would refuse a change.
    uploader.succeed(uploaded);
    ASSERT_TRUE(waitUntil([&] { return watched && watched->note() == target; })) << "the upload was lost";
    // The note has just received the file, so a finished refresh at this point shows that the
    // joining waited for it.
    EXPECT_TRUE(refreshing.done());
    // A single update was sent: waiting did not cost a second request.
    EXPECT_EQ(sent("PUT", updatePath).size(), 1);
    idle();
}

} // namespace
