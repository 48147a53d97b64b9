// The tasks screen and the create-task sheet over a real home model (a local
// test server, a manual clock): selection and the detail panel, edit, delete
// and create through the home model, and the view in light and dark with a
// picture of each state under build/screens/tasks/.

#include "FrameCounter.h"
#include "HomeModelFixture.h"
#include "MarkupProbe.h"
#include "QmlHarness.h"
#include "library/Note.h"
#include "library/NoteTask.h"
#include "platform/defaults/MemoryDefaults.h"
#include "platform/ui/FakeColorSchemeSource.h"
#include "platform/ui/Theme.h"
#include "platform/ui/UiKit.h"
#include "services/FakePermissionManager.h"
#include "tasks/TasksScreenModel.h"

#include <QAbstractItemModelTester>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQuickItem>
#include <QSignalSpy>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

// Drives the tasks screen model, and in the second fixture its QML view too, over one home model,
// one note store and one scripted server. The base fixture sets the server's answers before it
// builds the home model and adds two notes; savedTask() then saves and reloads, so that a screen
// made by screen() finds the task in the home model. Tests act on that screen and read back its
// rows, its open panel or sheet, and the request bodies the server recorded. Saving, deleting and
// opening popups finish later, so tests wait for the state that ends them before checking. The
// view fixture loads the same kind of model into a QML harness, sends real clicks and keys to its
// window and gathers QML warnings.
Q_IMPORT_QML_PLUGIN(Corvane_UiPlugin)
Q_IMPORT_QML_PLUGIN(Corvane_TasksPlugin)

namespace {

// Create, edit and delete all use this one path, so the tests tell the requests apart by HTTP
// method.
const QString tasksPath = QStringLiteral("/api/v1/tasks");

// The HTTP status stays 200 in both cases; success or refusal is told by the flag in the body. The
// data argument is spliced in as raw text and so must be valid JSON itself. For example,
// taskAnswer(true) ends in "errors":[],"data":{"id":9}}.
ScriptedResponse taskAnswer(bool success, const QByteArray &data = R"({"id":9})") {
    return ScriptedResponse::json(200, R"({"status_code":200,"success":)" +
                                           QByteArray(success ? "true" : "false") +
                                           R"(,"message":"ok","errors":[],"data":)" + data + "}");
}

// A home model of account 42 over notes "Planning" (server id 7) and
// "Retro" (server id 8), with tasks due around the screen's now.
class TasksScreenTest : public HomeModelTest {
protected:
    // The routes come before make(), so a request sent from then on already has an answer.
    // savedNote() doesn't reload the home model, hence the single reload at the end, once both
    // notes are stored. The times 10 and 20 make Retro the newer note, an order the create sheet
    // test relies on.
    TasksScreenTest() {
        server.route("GET", "/api/v1/notes", notesPage(1, 0, 0, 1, true, 0));
        routeTail();
        make();
        planning = savedNote(QStringLiteral("Planning"), 10, QStringLiteral("7"));
        retro = savedNote(QStringLiteral("Retro"), 20, QStringLiteral("8"));
        model->reloadFromLibrary(false, true);
    }

    // Passing std::nullopt leaves the note without a server id, as one that was never uploaded.
    // The caller has to reload the home model afterwards if a screen is to see the note.
    Note *savedNote(const QString &title, qint64 time, const std::optional<QString> &serverID) {
        Note *n = note(title, time);
        n->setServerNoteId(serverID);
        store->save();
        return n;
    }
    // The reminder is an offset in seconds from the fixture's fixed now, so -3 * 3600 is 09:00 on
    // 14 November and 3 * 86400 is noon on the 17th. With std::nullopt no reminder is set. The
    // reload at the end is what lets a screen list the task.
    NoteTask *savedTask(Note *owner, const QString &title, std::optional<qint64> reminderFromNow,
                        const QString &serverID, bool completed = false) {
        NoteTask *t = task(owner, title, 1);
        t->setServerTaskId(serverID);
        t->setRepeatRate(QStringLiteral("None"));
        t->setIsCompleted(completed);
        if (reminderFromNow) {
            t->setReminderTime(now.addSecs(*reminderFromNow));
        }
        store->save();
        model->reloadFromLibrary(false, true);
        return t;
    }
    // One task for each open group: 09:00 today is already overdue at noon, 14:00 is still to come
    // today, the third is due on the 17th and the last has no date. Tests look these tasks up by
    // title and count on exactly four.
    void someTasks() {
        savedTask(planning, QStringLiteral("Send the agenda"), -3 * 3600, QStringLiteral("41"));
        savedTask(planning, QStringLiteral("Book the room"), 2 * 3600, QStringLiteral("42"));
        savedTask(retro, QStringLiteral("Collect feedback"), 3 * 86400, QStringLiteral("43"));
        savedTask(retro, QStringLiteral("Update the wiki"), std::nullopt, QStringLiteral("44"));
    }

    // The callbacks capture the fixture, and the model gets the home model as a raw pointer, so a
    // screen must not outlive either. Every call builds a fresh screen with default filters, while
    // the home model and its search text are shared between them.
    std::unique_ptr<TasksScreenModel> screen() {
        TasksScreenDependencies deps;
        // The screen reads the time through this callback, so the groups don't depend on the day
        // the test runs.
        deps.now = [this] {
            return now;
        };
        // UTC and US English are fixed so that the machine's time zone and language can't move a
        // day's edge or change a text. Noon plus two hours therefore stays on the 14th everywhere.
        deps.calendar = TaskCalendar(QTimeZone::utc(), QLocale(QLocale::English, QLocale::UnitedStates));
        deps.permissions = &permissions;
        deps.reschedule = [this] {
            ++reschedules;
        };
        deps.screen = [this](const QString &name) {
            screenNames.append(name);
        };
        return std::make_unique<TasksScreenModel>(model.get(), std::move(deps));
    }
    // The screen takes and reports task ids as text without braces, so ids have to be put in that
    // form before they are passed in or compared.
    static QString idOf(const NoteTask *task) { return task->id().toString(QUuid::WithoutBraces); }
    // Headers and tasks go into one flat list in row order, so a single comparison checks the
    // grouping, the order within groups and that no empty group has a header.
    static QStringList listed(const TasksScreenModel &screen) {
        QStringList keys;
        for (const auto &item : screen.rows()->items()) {
            keys.append(item.isHeader ? item.headerTitle : item.content.title);
        }
        return keys;
    }
    // Gives one object per recorded request, in the list's order. A body that isn't a JSON object
    // becomes an empty object rather than being skipped, so the size still equals the number of
    // requests.
    QList<QJsonObject> sent(const QByteArray &method) const {
        QList<QJsonObject> list;
        for (const auto &request : server.requests(method, tasksPath)) {
            list.append(QJsonDocument::fromJson(request.body).object());
        }
        return list;
    }

    // Tuesday 2023-11-14, noon UTC (the fixture's base instant is 22:13).
    const QDateTime now = QDateTime(QDate(2023, 11, 14), QTime(12, 0), QTimeZone::utc());
    // Lent to the screens by address. As a member of the base fixture it is destroyed after the
    // view fixture's screen model and after any screen local to a test.
    FakePermissionManager permissions;
    // Counts the calls to the reschedule callback, so a test can tell one call from several.
    int reschedules = 0;
    QStringList screenNames;
    // Plain pointers to notes the fixture never deletes. They are set in the constructor and are
    // of no use once a test has called clearLibrary().
    Note *planning = nullptr;
    Note *retro = nullptr;
};

TEST_F(TasksScreenTest, GroupsFollowTheScreensClockAndTheLibrary) {
    someTasks();
    auto tasks = screen();
    // The tester listens to the model's signals for the rest of the test, so the search, the
    // clearing and the completion below are checked too. In Fatal mode an inconsistent insert,
    // remove or index ends the program at once.
    QAbstractItemModelTester tester(tasks->rows(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    EXPECT_EQ(listed(*tasks), (QStringList{"Overdue", "Send the agenda", "Today", "Book the room", "Upcoming",
                                           "Collect feedback", "No Date", "Update the wiki"}));
    EXPECT_EQ(tasks->countText(), QStringLiteral("4 tasks"));

    // A search through the home model; nothing matching offers Clear Filters.
    model->setSearchText(QStringLiteral("nothing like this"));
    // The search was set on the home model, not on the screen, yet the screen has to follow it.
    // Clearing goes the other way: clearFilters() on the screen empties the home model's text.
    EXPECT_TRUE(tasks->isEmpty());
    EXPECT_TRUE(tasks->offersClearFilters());
    tasks->clearFilters();
    EXPECT_TRUE(model->searchText().isEmpty());
    // Eight rows are the four tasks plus one header for each of their four groups.
    EXPECT_EQ(tasks->rows()->items().size(), 8);

    // A completed task leaves the open list at once.
    NoteTask *room =
        model->tasks().at(0)->title() == QStringLiteral("Book the room") ? model->tasks().at(0) : nullptr;
    // Finds the task by title, wherever the home model's order has put it. The at(0) above needs a
    // list that isn't empty, which someTasks() sees to.
    for (NoteTask *t : model->tasks()) {
        if (t->title() == QStringLiteral("Book the room")) {
            room = t;
        }
    }
    ASSERT_NE(room, nullptr);
    // Nothing is saved or reloaded after this, so the row can disappear only if the screen reacts
    // to the change in the task itself.
    room->setIsCompleted(true);
    EXPECT_FALSE(listed(*tasks).contains(QStringLiteral("Book the room")));
}

TEST_F(TasksScreenTest, AHalfTypedRangeShowsAsTypedAndTheScreenSaysTheListKeepsThePreviousOne) {
    someTasks();
    auto tasks = screen();
    // The filter is set by its position among allCases(), not by its raw value, so the index is
    // looked up here.
    tasks->setDateFilter(int(TaskDateFilter::allCases().indexOf(TaskDateFilter::Custom)));
    ASSERT_TRUE(tasks->setRangeStartText(QStringLiteral("2023-11-14")));
    ASSERT_TRUE(tasks->setRangeEndText(QStringLiteral("2023-11-14")));
    // The list for a whole range of one day, 14 November, serves as the reference: every refused
    // entry below must leave it as it is.
    const QStringList shown = listed(*tasks);
    EXPECT_TRUE(tasks->rangeNotice().isEmpty());
    struct Case {
        const char *name;
        bool start;
        const char *typed;
    };
    // The first two are unfinished dates, the third is complete in form but not in the calendar,
    // and the last is a real date refused because the start is the 14th.
    const Case cases[] = {
        {"half a start", true, "2023-11-"},
        {"half an end", false, "2023-1"},
        {"no such day", true, "2023-02-30"},
        {"an end before the start", false, "2023-11-01"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString typed = QString::fromLatin1(c.typed);
        // The setter's result says whether the text was taken as a date. A refused text still
        // comes back from the getter, so the field and the range in force can differ for a while.
        EXPECT_FALSE(c.start ? tasks->setRangeStartText(typed) : tasks->setRangeEndText(typed));
        EXPECT_EQ(c.start ? tasks->rangeStartText() : tasks->rangeEndText(), typed) << "shown as typed";
        EXPECT_FALSE(tasks->rangeNotice().isEmpty());
        EXPECT_EQ(listed(*tasks), shown) << "the list keeps the previous range";
        // Typing on to a whole date ends it.
        EXPECT_TRUE(c.start ? tasks->setRangeStartText(QStringLiteral("2023-11-14"))
                            : tasks->setRangeEndText(QStringLiteral("2023-11-14")));
        // Both ends are whole again here, so the next case starts from the same range and not from
        // the leftovers of this one.
        EXPECT_TRUE(tasks->rangeNotice().isEmpty());
    }
    // An end refused for coming before the start is taken once the start moves before it.
    EXPECT_FALSE(tasks->setRangeEndText(QStringLiteral("2023-11-10")));
    // The start moves to the 1st, which makes the waiting 10th a valid end. The end isn't typed
    // again: the text kept from the refusal is taken up now and the notice goes.
    EXPECT_TRUE(tasks->setRangeStartText(QStringLiteral("2023-11-01")));
    EXPECT_EQ(tasks->rangeEndText(), QStringLiteral("2023-11-10"));
    EXPECT_TRUE(tasks->rangeNotice().isEmpty());
    // The earliest task is due on the 14th, so none falls between the 1st and the 10th and the
    // list can't equal the reference.
    EXPECT_NE(listed(*tasks), shown);
}

TEST_F(TasksScreenTest, OnePanelAtATimeAndWhatClosesIt) {
    someTasks();
    auto tasks = screen();
    // Records each request to open a note together with its argument, so both the count and the
    // note can be checked.
    QSignalSpy opened(tasks.get(), &TasksScreenModel::openNoteRequested);
    // someTasks() keeps no pointers, so ids are found through the home model by title. An unknown
    // title gives an empty string, which is also how the screen reports that nothing is selected.
    const auto find = [&](const char *title) {
        for (NoteTask *t : model->tasks()) {
            if (t->title() == QLatin1String(title)) {
                return idOf(t);
            }
        }
        return QString();
    };
    const QString a = find("Send the agenda");
    const QString b = find("Book the room");

    tasks->select(a);
    tasks->select(b);
    // A's popover reports it closed after B was chosen: B stays.
    tasks->panelClosed(a);
    EXPECT_EQ(tasks->selectedID(), b);
    // Selecting the row that is already selected keeps its panel open; select() is not a toggle.
    tasks->select(b);
    EXPECT_EQ(tasks->selectedID(), b);

    // The context menu opens the note and leaves the selection; the panel's button closes it.
    tasks->openSourceNote(b, false);
    EXPECT_EQ(tasks->selectedID(), b);
    tasks->openSourceNote(b, true);
    EXPECT_TRUE(tasks->selectedID().isEmpty());
    // Both calls ask for the note, whatever their second argument; that argument decides only
    // whether the panel closes as well.
    ASSERT_EQ(opened.count(), 2);
    // The signal carries the note as a QObject. Planning is expected because it owns "Book the
    // room".
    EXPECT_EQ(opened.last().first().value<QObject *>(), planning);

    // Edit closes the panel before the editor opens; a filter hiding the row closes it too.
    tasks->select(b);
    tasks->edit(b);
    EXPECT_TRUE(tasks->selectedID().isEmpty());
    // The editor is a separate model and not part of the selection: it exists although the
    // selection has just been emptied.
    ASSERT_NE(tasks->editor(), nullptr);
    tasks->closeEditor();
    tasks->select(b);
    // "Book the room" is due at 14:00 and now is noon, so the Overdue filter hides its row and the
    // selection has to go with it.
    tasks->setDateFilter(3); // Overdue
    EXPECT_TRUE(tasks->selectedID().isEmpty());
}

TEST_F(TasksScreenTest, EditAndDeleteGoThroughTheHomeModel) {
    // The routes must be set before anything is saved or deleted, or the requests would meet no
    // scripted answer.
    server.route("PUT", tasksPath, taskAnswer(true));
    server.route("DELETE", tasksPath, taskAnswer(true));
    NoteTask *agenda = savedTask(planning, QStringLiteral("Send the agenda"), 3600, QStringLiteral("41"));
    auto tasks = screen();
    const QString id = idOf(agenda);

    tasks->edit(id);
    TaskEditorModel *editor = tasks->editor();
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(editor->hasReminder());
    editor->setTitle(QStringLiteral("Send the final agenda"));
    editor->save();
    // save() finishes only after the server has answered. The screen then drops the editor, so the
    // editor pointer must not be used beyond this wait.
    ASSERT_TRUE(waitUntil([&] { return tasks->editor() == nullptr; }));
    ASSERT_EQ(sent("PUT").size(), 1);
    EXPECT_EQ(sent("PUT").first().value(QStringLiteral("title")).toString(),
              QStringLiteral("Send the final agenda"));
    EXPECT_TRUE(listed(*tasks).contains(QStringLiteral("Send the final agenda")));
    // Checked before the deletion below, so the count belongs to the saved edit alone.
    EXPECT_EQ(reschedules, 1);

    tasks->select(id);
    // Asking raises the question and closes the panel. Confirming is a separate call, and the row
    // leaves later, hence the wait for an empty screen; this was the library's one task.
    tasks->askDelete(id);
    EXPECT_TRUE(tasks->deleteAsked());
    EXPECT_TRUE(tasks->selectedID().isEmpty());
    tasks->confirmDelete();
    EXPECT_FALSE(tasks->deleteAsked());
    ASSERT_TRUE(waitUntil([&] { return tasks->isEmpty(); }));
    EXPECT_EQ(server.requests("DELETE", tasksPath).size(), 1);
}

TEST_F(TasksScreenTest, CreateSheetOffersNotesThatCanTakeATask) {
    // Unset flags count as not trashed and not locked. The server id must read as a number: "+22"
    // does, while "2a" and the empty text do not, and a note without an id can't take a task
    // either.
    const struct {
        const char *title;
        std::optional<bool> trashed;
        std::optional<bool> locked;
        std::optional<QString> serverID;
        bool offered;
    } cases[] = {
        {"Unflagged", std::nullopt, std::nullopt, QStringLiteral("21"), true},
        {"Plus sign", false, false, QStringLiteral("+22"), true},
        {"Letters", false, false, QStringLiteral("2a"), false},
        {"Empty id", false, false, QString(), false},
        {"Never uploaded", false, false, std::nullopt, false},
        {"Locked", false, true, QStringLiteral("23"), false},
        {"Trashed", true, false, QStringLiteral("24"), false},
    };
    // The times start above the 10 and 20 of the fixture's notes and rise with each case. Newest
    // first, the expected list is therefore Plus sign, Unflagged, Retro, Planning.
    qint64 time = 100;
    QStringList expected;
    for (const auto &c : cases) {
        Note *n = note(QString::fromLatin1(c.title), time++);
        n->setIsTrashed(c.trashed);
        n->setIsLocked(c.locked);
        n->setServerNoteId(c.serverID);
        if (c.offered) {
            expected.prepend(QString::fromLatin1(c.title)); // newest first
        }
    }
    store->save();
    expected.append({QStringLiteral("Retro"), QStringLiteral("Planning")});

    auto tasks = screen();
    tasks->showCreate();
    CreateTaskModel *sheet = tasks->createSheet();
    ASSERT_NE(sheet, nullptr);
    // The whole list is compared, so this also shows that making the screen reported no name;
    // opening the sheet did.
    EXPECT_EQ(screenNames, QStringList{QStringLiteral("CreateTask")});
    QStringList titles;
    for (int row = 0; row < sheet->rowCount(); ++row) {
        titles.append(sheet->data(sheet->index(row), CreateTaskModel::TitleRole).toString());
    }
    EXPECT_EQ(titles, expected);
    // No note has been chosen yet, so there is nothing to continue with, even though notes are on
    // offer.
    EXPECT_FALSE(sheet->canContinue());

    sheet->setSearch(QStringLiteral("no such note"));
    EXPECT_TRUE(sheet->noNotes());
    // The note is called "Retro", so a match shows that the picker's search ignores case. It finds
    // one row, and the empty text after it brings all four back.
    sheet->setSearch(QStringLiteral("RETRO"));
    EXPECT_EQ(sheet->rowCount(), 1);
    sheet->setSearch(QString());
    EXPECT_EQ(sheet->rowCount(), expected.size());
}

TEST_F(TasksScreenTest, ASearchTypedAfterChoosingKeepsTheChosenNote) {
    // The answer describes the created task with its id, title and status, as an alternative to
    // the bare id that taskAnswer() gives by default.
    server.route("POST", tasksPath, taskAnswer(true, R"({"id":9,"title":"Call back","status":"pending"})"));
    auto tasks = screen();
    tasks->showCreate();
    CreateTaskModel *sheet = tasks->createSheet();
    ASSERT_NE(sheet, nullptr);
    // The choice is made by note id and not by row number, so it keeps its meaning when a search
    // changes the rows.
    sheet->setSelectedNoteID(retro->id().toString(QUuid::WithoutBraces));
    sheet->continueToEditor();
    ASSERT_NE(sheet->editor(), nullptr);
    // The search now hides the chosen note.
    sheet->setSearch(QStringLiteral("Planning"));
    // Retro is no longer among the rows, yet the choice stands. Saving below must still create the
    // task.
    EXPECT_TRUE(sheet->canContinue());

    TaskEditorModel *editor = sheet->editor();
    editor->setTitle(QStringLiteral("Call back"));
    editor->save();
    // The sheet is dropped once the task is saved, so this wait covers the request and its answer.
    // Neither sheet nor editor may be used after it.
    ASSERT_TRUE(waitUntil([&] { return tasks->createSheet() == nullptr; }));
    const QList<QJsonObject> posted = sent("POST");
    ASSERT_EQ(posted.size(), 1);
    EXPECT_EQ(posted.first().value(QStringLiteral("title")).toString(), QStringLiteral("Call back"));
    EXPECT_TRUE(listed(*tasks).contains(QStringLiteral("Call back")));
}

TEST_F(TasksScreenTest, AChosenNoteThatCanNoLongerTakeATaskSendsNothing) {
    auto tasks = screen();
    tasks->showCreate();
    CreateTaskModel *sheet = tasks->createSheet();
    sheet->setSelectedNoteID(retro->id().toString(QUuid::WithoutBraces));
    sheet->continueToEditor();
    // The note is locked after the editor has opened, when the picker's own filter has already let
    // it through. Saving therefore has to look at the note again.
    retro->setIsLocked(true);
    store->save();
    TaskEditorModel *editor = sheet->editor();
    editor->setTitle(QStringLiteral("Call back"));
    editor->save();
    // The failure is awaited first, so the empty request list below is read after the attempt has
    // ended and not before it began.
    ASSERT_TRUE(waitUntil([&] { return editor->saveFailed(); }));
    EXPECT_TRUE(server.requests("POST", tasksPath).isEmpty());
    // A failed save leaves the sheet open, so the typed title isn't lost.
    EXPECT_NE(tasks->createSheet(), nullptr);
}

// The view over the real models.
class TasksViewTest : public TasksScreenTest {
protected:
    TasksViewTest() { Theme::setShared(&theme); }
    // The views read the shared theme, so the harness must go before the pointer is cleared. Left
    // to member destruction, the harness would still be alive when setShared(nullptr) runs.
    ~TasksViewTest() override {
        harness.reset();
        Theme::setShared(nullptr);
    }

    // A new screen model and its view in the given scheme.
    TasksScreenModel &load(bool dark) {
        // The old view holds a plain pointer to the old screen model, so it has to be gone before
        // the next line replaces that model.
        harness.reset();
        tasksModel = screen();
        themeDefaults.set(Theme::appearanceKey, dark ? QStringLiteral("dark") : QStringLiteral("light"));
        // The appearance is stored and refreshed before the harness exists, so the view is already
        // loaded in the wanted scheme and no change of colours gets into the pictures.
        theme.refresh();
        scheme = dark ? QStringLiteral("dark") : QStringLiteral("light");
        harness = std::make_unique<QmlHarness>();
        UiKit::prepare(harness->engine());
        // Collecting starts before the QML is loaded, so warnings raised during loading count as
        // well.
        harness->collectWarnings(warnings);
        QObject *view = harness->load(
            QUrl(QStringLiteral("qrc:/Corvane/Tasks/qml/TasksScreen.qml")),
            {{QStringLiteral("model"), QVariant::fromValue<QObject *>(tasksModel.get())}}, QSize(1000, 760));
        EXPECT_NE(view, nullptr) << harness->errors().join('\n').toStdString();
        // The model belongs to the fixture and lives until the next load(); a reference or pointer
        // from an earlier call is invalid after that.
        return *tasksModel;
    }
    // The row of the task titled `title` (list delegates are found by index).
    QQuickItem *row(const QString &title) const {
        // ListView has no public C++ class, so its count and itemAtIndex are reached by name
        // through the meta-object.
        QQuickItem *list = harness->find<QQuickItem>(QStringLiteral("taskList"));
        const QString name = QStringLiteral("taskRow_") + title;
        for (int i = 0; list && i < list->property("count").toInt(); ++i) {
            QQuickItem *entry = nullptr;
            // itemAtIndex gives null for a row whose delegate isn't created at the moment, for
            // instance one scrolled far out of view. Such rows are passed over, so a task must be
            // on or near the visible part to be found.
            QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, entry), Q_ARG(int, i));
            if (auto *found = entry ? entry->findChild<QQuickItem *>(name) : nullptr) {
                return found;
            }
        }
        ADD_FAILURE() << "no row " << name.toStdString();
        return nullptr;
    }
    // A missing item fails the test here, so this suits items that must already exist. For
    // something that is still to appear, overlayItem() can be polled, since it just returns null.
    QQuickItem *item(const QString &name) const {
        auto *found = harness->find<QQuickItem>(name);
        EXPECT_NE(found, nullptr) << name.toStdString();
        return found;
    }
    // An item anywhere in the window's visual tree: popups and sheets (in the
    // window's overlay) and list delegates included; null when there is none.
    QQuickItem *overlayItem(const QString &name) const { return harness->findVisual(name); }
    // The event goes to the window and not to the item, so whatever lies on top at that point
    // receives it, as with a real click. An item of 40 by 20 at scene position (100, 50) is
    // clicked at (120, 60). ASSERT_NE leaves just this helper; the test itself runs on.
    void click(QQuickItem *target) {
        ASSERT_NE(target, nullptr);
        const QPoint centre =
            target->mapToScene(QPointF(target->width() / 2, target->height() / 2)).toPoint();
        QTest::mouseClick(harness->window(), Qt::LeftButton, Qt::NoModifier, centre);
    }
    void picture(const QString &state) {
        // Gives fades and popups time to finish, so the picture shows the settled state. The
        // scheme becomes part of the name, as in tasks/tasks-empty-dark.
        QTest::qWait(300);
        EXPECT_FALSE(harness->grab(QStringLiteral("tasks/tasks-") + state + '-' + scheme).isEmpty());
    }

    MemoryDefaults themeDefaults;
    FakeColorSchemeSource desktop;
    // Holds the addresses of the two members above, which are therefore declared first and
    // destroyed last.
    Theme theme{&themeDefaults, &desktop, [] {
                    return false;
                }};
    std::unique_ptr<TasksScreenModel> tasksModel; // outlives the view
    std::unique_ptr<QmlHarness> harness;
    // Grows over successive loads until a test clears it. It is destroyed before the harness that
    // writes to it, which is harmless because the destructor has reset the harness by then.
    QStringList warnings;
    QString scheme;
};

TEST_F(TasksViewTest, EveryStateInLightAndDark) {
    server.route("PUT", tasksPath, taskAnswer(true));
    someTasks();
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        // The search text lives in the home model and outlasts each screen, so it is reset before
        // a new view is loaded.
        model->setSearchText(QString());
        TasksScreenModel *tasks = &load(dark);
        picture(QStringLiteral("grouped-by-day"));

        // A click on a row opens its panel; the close button closes it.
        click(row(QStringLiteral("Book the room")));
        ASSERT_FALSE(tasks->selectedID().isEmpty());
        // The selection changes with the click itself, but the panel's items are created later and
        // have to be waited for.
        ASSERT_TRUE(waitUntil([&] { return overlayItem(QStringLiteral("closeDetailsButton")) != nullptr; }));
        picture(QStringLiteral("detail-panel"));
        click(overlayItem(QStringLiteral("closeDetailsButton")));
        EXPECT_TRUE(tasks->selectedID().isEmpty());

        // Search.
        model->setSearchText(QStringLiteral("agenda"));
        picture(QStringLiteral("search"));
        model->setSearchText(QStringLiteral("nothing like this"));
        EXPECT_TRUE(item(QStringLiteral("clearFiltersButton"))->isVisible());
        picture(QStringLiteral("search-no-results"));
        click(item(QStringLiteral("clearFiltersButton")));
        EXPECT_TRUE(model->searchText().isEmpty());

        // The create sheet, then the editor over it.
        click(item(QStringLiteral("addTaskButton")));
        ASSERT_NE(tasks->createSheet(), nullptr);
        // The sheet's model exists as soon as the button is clicked; its rows on screen follow
        // later.
        ASSERT_TRUE(waitUntil([&] { return overlayItem(QStringLiteral("noteChoice_Retro")) != nullptr; }));
        click(overlayItem(QStringLiteral("noteChoice_Retro")));
        EXPECT_TRUE(tasks->createSheet()->canContinue());
        picture(QStringLiteral("create-sheet"));
        click(overlayItem(QStringLiteral("continueButton")));
        ASSERT_NE(tasks->createSheet()->editor(), nullptr);
        ASSERT_TRUE(waitUntil([&] { return overlayItem(QStringLiteral("taskTitleField")) != nullptr; }));
        picture(QStringLiteral("create-sheet-editor"));
        // The editor is closed first and then the sheet that owns it. Nothing is saved, so the
        // tasks are the same for the dark pass.
        tasks->createSheet()->editor()->close();
        tasks->closeCreate();

        EXPECT_TRUE(warnings.isEmpty()) << warnings.join('\n').toStdString();
        // Emptied so that warnings from the light pass aren't reported again under dark.
        warnings.clear();
    }

    // Empty library.
    clearLibrary();
    model->reloadFromLibrary(false, true);
    for (const bool dark : {false, true}) {
        TasksScreenModel *tasks = &load(dark);
        EXPECT_TRUE(tasks->isEmpty());
        // Nothing is hidden by a filter when the library itself is empty, so there is nothing for
        // Clear Filters to bring back.
        EXPECT_FALSE(tasks->offersClearFilters());
        // Centred in its column, not left at its widest line's width.
        QQuickItem *empty = item(QStringLiteral("emptyState"));
        QQuickItem *column = empty->parentItem();
        // Both centres are mapped to scene coordinates, since the two items measure x from
        // different origins. One pixel of difference is allowed for rounding.
        EXPECT_NEAR(empty->mapToScene(QPointF(empty->width() / 2, 0)).x(),
                    column->mapToScene(QPointF(column->width() / 2, 0)).x(), 1.0);
        picture(QStringLiteral("empty"));
        EXPECT_TRUE(warnings.isEmpty()) << warnings.join('\n').toStdString();
    }
}

TEST_F(TasksViewTest, HalfTypedDatesAreSaidAndHoldCreateBack) {
    someTasks();
    // The permission is granted before the screen is used, because the reminder switch further
    // down is expected to turn on.
    permissions.statuses.insert(Permission::Notifications, PermissionStatus::Authorized);
    TasksScreenModel *tasks = &load(false);
    // Ctrl+A selects the old text, so the first key replaces it instead of adding to it. The keys
    // go to the window and reach whichever item has the focus, which is why the field takes it
    // first.
    const auto typeInto = [&](QQuickItem *field, const char *keys) {
        ASSERT_NE(field, nullptr);
        field->forceActiveFocus();
        QTest::keyClick(harness->window(), Qt::Key_A, Qt::ControlModifier);
        for (const char *key = keys; *key; ++key) {
            QTest::keyClick(harness->window(), *key);
        }
    };

    // The custom range: half a start date leaves the list on the previous range, and says so.
    click(overlayItem(QStringLiteral("dateFilter5")));
    ASSERT_TRUE(tasks->showsCustomRange());
    // Kept to show that the half-typed text really reached the model; the notice alone would not
    // prove that.
    const QString start = tasks->rangeStartText();
    EXPECT_FALSE(overlayItem(QStringLiteral("rangeNotice"))->isVisible());
    typeInto(overlayItem(QStringLiteral("rangeStartField")), "2023");
    EXPECT_NE(tasks->rangeStartText(), start);
    EXPECT_TRUE(overlayItem(QStringLiteral("rangeNotice"))->isVisible());
    picture(QStringLiteral("custom-range-half-typed"));
    typeInto(overlayItem(QStringLiteral("rangeStartField")), "20231101");
    // Eight digits were typed without dashes, and the model holds 2023-11-01, so the separators
    // don't have to be typed.
    EXPECT_EQ(tasks->rangeStartText(), QStringLiteral("2023-11-01"));
    EXPECT_FALSE(overlayItem(QStringLiteral("rangeNotice"))->isVisible());

    // The editor: half a reminder time holds Create back until the time is whole.
    click(item(QStringLiteral("addTaskButton")));
    ASSERT_TRUE(waitUntil([&] { return overlayItem(QStringLiteral("noteChoice_Retro")) != nullptr; }));
    click(overlayItem(QStringLiteral("noteChoice_Retro")));
    click(overlayItem(QStringLiteral("continueButton")));
    TaskEditorModel *editor = tasks->createSheet()->editor();
    ASSERT_NE(editor, nullptr);
    // Opened, the sheet puts the focus in its title field.
    ASSERT_TRUE(waitUntil([&] {
        // Without this wait the sheet could still take the focus while the time is being typed,
        // and the keys would end up in the title.
        QQuickItem *title = overlayItem(QStringLiteral("taskTitleField"));
        return title && title->hasActiveFocus();
    }));
    editor->setTitle(QStringLiteral("Call the venue"));
    click(overlayItem(QStringLiteral("reminderSwitch")));
    // The reminder may turn on some time after the click, so the button is looked at only once the
    // model has it.
    ASSERT_TRUE(waitUntil([&] { return editor->hasReminder(); }));
    QQuickItem *create = overlayItem(QStringLiteral("editorConfirmButton"));
    EXPECT_TRUE(create->isEnabled());
    typeInto(overlayItem(QStringLiteral("reminderTimeField")), "09");
    EXPECT_TRUE(editor->reminderIncomplete());
    EXPECT_TRUE(overlayItem(QStringLiteral("reminderIncompleteLabel"))->isVisible());
    EXPECT_FALSE(create->isEnabled());
    picture(QStringLiteral("editor-reminder-half-typed"));
    // These keys go straight to the window, because typeInto() would select and replace the "09"
    // already there. Together they make 0915, read as 09:15.
    QTest::keyClick(harness->window(), '1');
    QTest::keyClick(harness->window(), '5');
    EXPECT_FALSE(editor->reminderIncomplete());
    EXPECT_EQ(editor->reminder().time(), QTime(9, 15));
    EXPECT_FALSE(overlayItem(QStringLiteral("reminderIncompleteLabel"))->isVisible());
    EXPECT_TRUE(create->isEnabled());
    editor->close();
    tasks->closeCreate();
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join('\n').toStdString();
}

// Saving closes the sheets: the views go without reading their models while
// those are torn down (any warning fails), and the note picker is not shown
// behind the task form meanwhile.
TEST_F(TasksViewTest, SavingATaskClosesItsSheetsCleanly) {
    server.route("POST", tasksPath, taskAnswer(true, R"({"id":9,"title":"Call back","status":"pending"})"));
    server.route("PUT", tasksPath, taskAnswer(true));
    someTasks();
    TasksScreenModel *tasks = &load(false);

    // Add Task: pick the note, then the form over it.
    click(item(QStringLiteral("addTaskButton")));
    ASSERT_TRUE(waitUntil([&] { return overlayItem(QStringLiteral("noteChoice_Retro")) != nullptr; }));
    click(overlayItem(QStringLiteral("noteChoice_Retro")));
    click(overlayItem(QStringLiteral("continueButton")));
    ASSERT_TRUE(waitUntil([&] { return overlayItem(QStringLiteral("taskTitleField")) != nullptr; }));
    // The picker is looked up while the form is already open; it still exists in the visual tree,
    // so its being hidden has to be measured.
    QQuickItem *picker = overlayItem(QStringLiteral("noteChoices"));
    ASSERT_NE(picker, nullptr);
    // isVisible() says nothing about opacity, and opacity is inherited, so the values are
    // multiplied up to the root. An item at 1 inside a parent at 0.005 gives 0.005 and counts as
    // hidden although isVisible() is true.
    const auto shown = [](QQuickItem *shownItem) {
        double opacity = 1;
        for (QQuickItem *at = shownItem; at; at = at->parentItem()) {
            opacity *= at->opacity();
        }
        return shownItem->isVisible() && opacity > 0.01;
    };
    EXPECT_TRUE(waitUntil([&] { return !shown(picker); })) << "the note picker shows behind the task form";
    tasks->createSheet()->editor()->setTitle(QStringLiteral("Call back"));
    click(overlayItem(QStringLiteral("editorConfirmButton")));
    ASSERT_TRUE(waitUntil([&] { return tasks->createSheet() == nullptr; }));
    // The model goes first and the form's items some time later. That gap is when a view could
    // still read a model that no longer exists.
    ASSERT_TRUE(waitUntil([&] { return overlayItem(QStringLiteral("taskTitleField")) == nullptr; }));
    QTest::qWait(300); // the closing sheets finish fading
    EXPECT_EQ(sent("POST").size(), 1);

    // Edit from a row's panel, saved.
    click(row(QStringLiteral("Book the room")));
    ASSERT_TRUE(waitUntil([&] { return overlayItem(QStringLiteral("closeDetailsButton")) != nullptr; }));
    tasks->edit(tasks->selectedID());
    ASSERT_TRUE(waitUntil([&] { return overlayItem(QStringLiteral("taskTitleField")) != nullptr; }));
    // The form is confirmed without any change, and exactly one PUT is still expected.
    click(overlayItem(QStringLiteral("editorConfirmButton")));
    ASSERT_TRUE(waitUntil([&] { return tasks->editor() == nullptr; }));
    ASSERT_TRUE(waitUntil([&] { return overlayItem(QStringLiteral("taskTitleField")) == nullptr; }));
    QTest::qWait(300);
    EXPECT_EQ(sent("PUT").size(), 1);
    // Checked after the last fade, so a warning raised while either sheet was closing is included.
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join('\n').toStdString();
}

// The tasks grouped by day, and with a task's panel open: once laid out,
// the screen draws nothing more.
TEST_F(TasksViewTest, AtRestDrawsNoFrame) {
    someTasks();
    TasksScreenModel *tasks = &load(false);
    FrameCounter frames(harness->window());
    // Loading and layout draw frames of their own. They must be over before counting starts, or
    // they would be taken for needless redraws; the same holds after the panel opens.
    frames.waitForRest();
    EXPECT_EQ(frames.framesDuring(), 0);

    click(row(QStringLiteral("Book the room")));
    ASSERT_FALSE(tasks->selectedID().isEmpty());
    frames.waitForRest();
    EXPECT_EQ(frames.framesDuring(), 0);
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join('\n').toStdString();
}

TEST_F(TasksViewTest, TheRowsButtonsReachTheHomeModel) {
    server.route("PUT", tasksPath, taskAnswer(true));
    // Both methods are answered, so the test doesn't depend on which one marking a task as
    // completed uses.
    server.route("PATCH", tasksPath, taskAnswer(true));
    NoteTask *agenda = savedTask(planning, QStringLiteral("Send the agenda"), 3600, QStringLiteral("41"));
    load(false);
    QQuickItem *agendaRow = row(QStringLiteral("Send the agenda"));
    ASSERT_NE(agendaRow, nullptr);
    click(agendaRow->findChild<QQuickItem *>(QStringLiteral("completionButton")));
    // The flag is optional, and an unset one counts as not completed. The wait is on the stored
    // task itself, so it shows that the click got past the view.
    ASSERT_TRUE(waitUntil([&] { return agenda->isCompleted().value_or(false); }));
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join('\n').toStdString();
}

// Task titles, descriptions and note titles that look like markup are shown as
// written in the rows, the detail panel and the create sheet, and their
// images are never fetched.
TEST_F(TasksViewTest, DataThatLooksLikeMarkupIsShownAsWritten) {
    MarkupProbe probe;
    const QString title = probe.text(QStringLiteral("task"));
    const QString description = probe.text(QStringLiteral("description"));
    const QString noteTitle = probe.text(QStringLiteral("note"));
    // The fixture's own notes go, so the test makes a new owner and must not touch planning or
    // retro afterwards.
    clearLibrary();
    Note *owner = savedNote(noteTitle, 10, QStringLiteral("7"));
    NoteTask *shown = savedTask(owner, title, 3600, QStringLiteral("41"));
    shown->setTaskDescription(description);
    store->save();
    model->reloadFromLibrary(false, true);
    TasksScreenModel &tasks = load(false);
    QQuickWindow *window = harness->window();
    // The description is left out at this point; it joins the check once the panel is open.
    for (const QString &data : {title, noteTitle}) {
        EXPECT_TRUE(waitUntil([&] { return probe.shows(window, data); }, std::chrono::seconds(5)))
            << data.toStdString() << "\nshown:\n"
            << probe.shownProbeTexts(window).join('\n').toStdString();
    }
    EXPECT_EQ(probe.problems(window), QStringList());

    click(row(title));
    ASSERT_FALSE(tasks.selectedID().isEmpty());
    for (const QString &data : {title, description, noteTitle}) {
        EXPECT_TRUE(waitUntil([&] { return probe.shows(window, data); }, std::chrono::seconds(5)))
            << data.toStdString() << "\nshown:\n"
            << probe.shownProbeTexts(window).join('\n').toStdString();
    }
    EXPECT_EQ(probe.problems(window), QStringList());
    picture(QStringLiteral("markup-as-text-panel"));
    tasks.closePanel();

    click(item(QStringLiteral("addTaskButton")));
    ASSERT_NE(tasks.createSheet(), nullptr);
    EXPECT_TRUE(waitUntil([&] { return probe.shows(window, noteTitle); }, std::chrono::seconds(5)))
        << probe.shownProbeTexts(window).join('\n').toStdString();
    EXPECT_EQ(probe.problems(window), QStringList());
    tasks.closeCreate();
    // Asked last, after the rows, the panel and the sheet have all shown the texts, so an image
    // request from any of them would be in the list.
    EXPECT_EQ(probe.requestsAfter(), QStringList());
}

} // namespace
