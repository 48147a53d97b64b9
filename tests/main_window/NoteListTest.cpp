// The note list's models over the real home model: rows that change by rows
// (a page appended, one note changed, one moved, the selection, an
// upload's progress), the list's header and empty-state choices, the menu's
// actions reaching the home model, dropped files, list playback and
// attachment previews from the local test server.

#include "RootFixture.h"

#include "RunSync.h"
#include "home/UploadProgressTracker.h"
#include "library/NoteAttachment.h"
#include "main_window/AttachmentPreviewModel.h"
#include "main_window/NoteRowsModel.h"
#include "note/AttachmentDownloadError.h"
#include "note/MemoryMediaPlayback.h"
#include "note/NoteAudioPlayer.h"
#include "services/L10n.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QSignalSpy>
#include <QTemporaryDir>

namespace {

using Kind = HomeDestination::Kind;
using Role = NoteRowsModel::Role;

// Runs each test on a root whose outside effects end in the members below: copied text, opened
// URLs and revealed paths are appended to lists that the tests read back.
class NoteListTest : public RootFixture {
protected:
    NoteListTest() {
        makeRoot([this](RootDependencies &deps) {
            deps.uploads = &uploads;
            deps.playback = &playback;
            deps.copyText = [this](const QString &text) {
                clipboard.append(text);
            };
            deps.openUrl = [this](const QUrl &url) {
                opened.append(url);
            };
            deps.revealFile = [this](const QString &path) {
                revealed.append(path);
            };
            // The attachment test builds this same path again to check where copies land, so the
            // two must stay equal.
            deps.attachmentDownloads.folder = temp.filePath(QStringLiteral("CorvaneAttachments"));
            // The test server's own address must pass as a download source; plain http to other
            // hosts is still expected to be refused.
            deps.attachmentDownloads.allowLoopbackHttp = true;
            // 1 << 20 is 1,048,576 bytes, far above the small files the tests serve.
            deps.attachmentDownloads.maxBytes = 1 << 20;
        });
    }
    // Members of this class are destroyed before those of the base, and the root holds pointers to
    // `uploads` and `playback`. Resetting it here ends it while they still exist.
    ~NoteListTest() override { root.reset(); }

    // `count` saved notes, newest first by their number.
    QList<Note *> notes(int count) {
        // The list keeps creation order, the reverse of the rows: with n notes, made.at(i) is
        // shown at row n - 1 - i. Of 45 notes, made.at(44) is row 0 and made.at(0) is row 44.
        QList<Note *> made;
        for (int i = 0; i < count; ++i) {
            made.append(note(QStringLiteral("Note %1").arg(i), i));
        }
        store->save();
        return made;
    }
    // Looked up through the root on each call, so it follows the root when a test builds another
    // one with makeRoot().
    NoteRowsModel &rows() const { return *root->noteRows(); }
    QVariant cell(int row, Role role) const { return rows().data(rows().index(row), role); }

    UploadProgressTracker uploads;
    MemoryMediaPlaybackFactory playback;
    QStringList clipboard;
    QList<QUrl> opened;
    QStringList revealed;
    QTemporaryDir temp;
};

// Counts what a model told its views.
struct RowSignals {
    // The spies count from construction on, so create this after the list is filled, or the first
    // fill is counted too.
    explicit RowSignals(QAbstractItemModel &model)
        : reset(&model, &QAbstractItemModel::modelReset), inserted(&model, &QAbstractItemModel::rowsInserted),
          removed(&model, &QAbstractItemModel::rowsRemoved), moved(&model, &QAbstractItemModel::rowsMoved),
          changed(&model, &QAbstractItemModel::dataChanged) {}
    void clear() {
        // The loop goes over pointers because a QSignalSpy is a QObject and can't be copied into
        // the braced list.
        for (QSignalSpy *spy : {&reset, &inserted, &removed, &moved, &changed}) {
            spy->clear();
        }
    }
    // Each spy keeps its signal's arguments. For inserted and removed, argument 1 is the first row
    // and argument 2 the last, both inclusive; for changed, arguments 0 and 1 are the top-left and
    // bottom-right indexes. The initializers above follow this order.
    QSignalSpy reset, inserted, removed, moved, changed;
};

// Walks one list of 45 notes through every kind of change, and each step builds on the rows the
// step before left. Clearing the spies between steps lets each count speak for its own step alone.
TEST_F(NoteListTest, RowsChangeByRowsNeverByAReset) {
    const QList<Note *> made = notes(45);
    appear();
    root->select(int(Kind::notes));
    ASSERT_EQ(rows().count(), HomeViewModel::pageSize);
    RowSignals spy(rows());
    QList<int> rowsWhenAnotherListComes; // the view goes to its top while it is empty
    // Records how many rows the model holds at the moment of the signal. A recorded 0 proves that
    // the signal falls after the old rows went and before the new ones came.
    QObject::connect(&rows(), &NoteRowsModel::aboutToShowAnotherList, &rows(),
                     [&] { rowsWhenAnotherListComes.append(rows().count()); });
    for (int row = 0; row < rows().count(); ++row) {
        cell(row, Role::TitleRole); // every row drawn once
    }

    // The next page comes below: 15 rows inserted after the 30 shown.
    root->loadMoreNotes();
    ASSERT_EQ(rows().count(), 45);
    EXPECT_EQ(spy.reset.count(), 0);
    ASSERT_EQ(spy.inserted.count(), 1);
    EXPECT_EQ(spy.inserted.at(0).at(1).toInt(), 30);
    EXPECT_EQ(spy.inserted.at(0).at(2).toInt(), 44);
    // All 45 notes are now shown, so no further page is offered.
    EXPECT_FALSE(root->showsLoadMore());

    // One note's title changes: its row alone is redrawn.
    spy.clear();
    Note *third = made.at(42); // newest first: row 2
    ASSERT_EQ(rows().rowOf(third->id()), 2);
    third->setTitle(QStringLiteral("Renamed"));
    ASSERT_EQ(spy.changed.count(), 1);
    EXPECT_EQ(spy.changed.at(0).at(0).toModelIndex().row(), 2);
    EXPECT_EQ(spy.changed.at(0).at(1).toModelIndex().row(), 2);
    EXPECT_EQ(cell(2, Role::TitleRole).toString(), "Renamed");

    // The selection moves: the old and the new selected rows.
    spy.clear();
    // Three signals in all: the first selection redraws row 0 alone, the second redraws row 0 as
    // it loses the selection and then row 2 as it gains it. That is why the last signal, at(2),
    // must name row 2.
    model->setSelectedNote(made.at(44));
    model->setSelectedNote(third);
    ASSERT_EQ(spy.changed.count(), 3);
    EXPECT_EQ(spy.changed.at(2).at(0).toModelIndex().row(), 2);
    EXPECT_TRUE(cell(2, Role::SelectedRole).toBool());
    EXPECT_FALSE(cell(0, Role::SelectedRole).toBool());

    // An upload's progress redraws the uploading row's status only.
    spy.clear();
    // Setting the flag may redraw the row by itself, so the spies are cleared again and only the
    // tracker's signals are looked at below.
    third->setIsUploading(true);
    spy.clear();
    uploads.begin(third->id());
    uploads.update(third->id(), 0.42);
    // How many redraws begin() and update() cause is left open; what counts is that there is at
    // least one and that none touches another row.
    ASSERT_GE(spy.changed.count(), 1);
    for (const auto &signal : spy.changed) {
        EXPECT_EQ(signal.at(0).toModelIndex().row(), 2);
    }
    EXPECT_EQ(cell(2, Role::UploadTextRole).toString(), "Uploading 42%");
    EXPECT_DOUBLE_EQ(cell(2, Role::UploadFractionRole).toDouble(), 0.42);

    // A note becomes the newest: one row moves to the top.
    spy.clear();
    // Created as number 10 of 45, so it sits at row 44 - 10 = 34.
    Note *older = made.at(10); // row 34
    // 1000 is later than the numbers 0 to 44 the other notes were made with, so this note must
    // sort first. The model takes up the new order on reloadFromLibrary(), after the save.
    older->setLastEdited(at(1000));
    store->save();
    model->reloadFromLibrary();
    EXPECT_EQ(spy.reset.count(), 0);
    EXPECT_EQ(spy.inserted.count() + spy.removed.count(), 0);
    ASSERT_EQ(spy.moved.count(), 1);
    EXPECT_EQ(rows().noteAt(0), older);
    EXPECT_EQ(rows().rowOf(older->id()), 0);
    // The renamed note was at row 2; the note that moved in above it pushes it down by one.
    EXPECT_EQ(rows().rowOf(third->id()), 3);

    // A note goes to the trash: one row removed.
    spy.clear();
    root->runNoteAction(made.at(0), QStringLiteral("moveToTrash"));
    // The action finishes later, so the test waits both for the model to be idle and for the row
    // to be gone: 45 - 1 = 44.
    ASSERT_TRUE(waitUntil([&] { return model->isIdle() && rows().count() == 44; }));
    EXPECT_EQ(spy.reset.count(), 0);
    EXPECT_EQ(spy.removed.count(), 1);
    // rowOf() gives -1 for a note that isn't in the shown list.
    EXPECT_EQ(rows().rowOf(made.at(0)->id()), -1);

    EXPECT_TRUE(rowsWhenAnotherListComes.isEmpty()) << "changes within the list keep where it is scrolled";

    // Another destination is another list: every shown row goes, views are
    // told to go back to their top, and the new rows come.
    spy.clear();
    root->select(int(Kind::trash));
    // The trash holds just the note trashed above. The switch must therefore remove rows 0 to 43,
    // signal, and insert rows 0 to 0.
    ASSERT_EQ(rows().count(), 1);
    EXPECT_EQ(rows().noteAt(0), made.at(0));
    EXPECT_EQ(spy.reset.count(), 0);
    ASSERT_EQ(spy.removed.count(), 1);
    EXPECT_EQ(spy.removed.at(0).at(1).toInt(), 0);
    EXPECT_EQ(spy.removed.at(0).at(2).toInt(), 43);
    ASSERT_EQ(spy.inserted.count(), 1);
    EXPECT_EQ(spy.inserted.at(0).at(1).toInt(), 0);
    EXPECT_EQ(spy.inserted.at(0).at(2).toInt(), 0);
    // The braces make a list with one element, the number 0, not an empty list: one signal, sent
    // while no rows were there.
    EXPECT_EQ(rowsWhenAnotherListComes, QList<int>{0});
    EXPECT_EQ(rows().rowOf(made.at(0)->id()), 0);
    EXPECT_EQ(rows().rowOf(made.at(44)->id()), -1);

    // Another destination whose list starts with the same note is another
    // list all the same.
    root->select(int(Kind::notes));
    // With the top note pinned, the notes list and the pinned list both start with it. Comparing
    // first rows would take the switch for a change within one list, and views would stay scrolled
    // where they were.
    Note *top = rows().noteAt(0);
    top->setIsPinned(true);
    store->save();
    model->reloadFromLibrary();
    ASSERT_EQ(rows().noteAt(0), top);
    // Going back to the notes list was a switch too and left its own entry; it is dropped so that
    // the check below sees the switch to the pinned list alone.
    rowsWhenAnotherListComes.clear();
    root->select(int(Kind::pinned));
    ASSERT_EQ(rows().count(), 1);
    EXPECT_EQ(rows().noteAt(0), top);
    EXPECT_EQ(rowsWhenAnotherListComes, QList<int>{0});
}

// Takes one root through pairs of destination and search text and checks the title and the flags
// the view reads. There are 31 notes, one more than a page of 30, so the plain notes list still
// has something to load.
TEST_F(NoteListTest, HeaderLoadMoreAndEmptyStateFollowTheDestinationAndSearch) {
    notes(31);
    appear();
    // An empty `title` means that the list shows the model's own destinationTitle(). `emptyAction`
    // follows from destination and search, not from the number of rows: it is true for the notes
    // list although that holds 31 notes.
    struct Case {
        const char *label;
        Kind kind;
        QString search;
        QString title;
        bool trashHeader;
        bool emptyTrash;
        bool loadMore;
        bool emptyAction;
    };
    const Case cases[] = {
        {"all notes", Kind::notes, QString(), QStringLiteral("All notes"), false, false, true, true},
        {"spaces are a search", Kind::notes, QStringLiteral("  "), QStringLiteral("Search results"), false, false,
         false, false},
        {"empty trash", Kind::trash, QString(), QString(), true, false, false, false},
        {"trash searched", Kind::trash, QStringLiteral("x"), QStringLiteral("Search results"), false, false, false,
         false},
        {"starred", Kind::pinned, QString(), QString(), false, false, false, false},
        {"audio", Kind::audio, QString(), QString(), false, false, false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        root->select(int(c.kind));
        // Set in each case, also when empty, because the root is shared and the search of the case
        // before would otherwise stay on.
        model->setSearchText(c.search);
        // The search waits for its debounce on the test's clock, so the clock has to be moved on
        // by that much before waiting for the model to become idle.
        clock.advance(HomeViewModel::searchDebounce);
        ASSERT_TRUE(waitUntil([&] { return model->isIdle(); }));
        if (!c.title.isEmpty()) {
            EXPECT_EQ(root->listTitle(), c.title);
        } else {
            EXPECT_EQ(root->listTitle(), model->destinationTitle());
        }
        EXPECT_EQ(root->showsTrashHeader(), c.trashHeader);
        EXPECT_EQ(root->showsEmptyTrash(), c.emptyTrash);
        EXPECT_EQ(root->showsLoadMore(), c.loadMore);
        EXPECT_EQ(root->showsEmptyAction(), c.emptyAction);
    }
    model->setSearchText(QString());
    clock.advance(HomeViewModel::searchDebounce);
    root->select(int(Kind::notes));
    // 30 is the first page of the 31 notes, which shows that the search is off and the list is
    // back.
    ASSERT_TRUE(waitUntil([&] { return model->isIdle() && rows().count() == 30; }));
    // Puts one note in the trash, so Empty Trash is now offered, unlike in the "empty trash" case
    // above. The message is still the trash's own, as emptyMessage() goes by the destination.
    root->runNoteAction(model->notes().first(), QStringLiteral("moveToTrash"));
    ASSERT_TRUE(waitUntil([&] { return model->isIdle(); }));
    root->select(int(Kind::trash));
    EXPECT_TRUE(root->showsEmptyTrash());
    EXPECT_EQ(root->emptyMessage(), L10n::text(QStringLiteral("mac.home.empty.trash.message"),
                                               QStringLiteral("Notes moved to Trash will appear here.")));
    root->select(int(Kind::pinned));
    EXPECT_EQ(root->emptyMessage(), L10n::text(QStringLiteral("home.empty.starred.subtitle")));
}

// Sends menu actions by name through runNoteAction() and looks at what comes out: the clipboard,
// an opened URL, the navigation path, the note's state. Each part goes back to the list before the
// next, since pathDepth() is compared with fixed numbers.
TEST_F(NoteListTest, MenuActionsReachTheModelOnlyWhileOffered) {
    const QList<Note *> made = notes(3);
    Note *target = made.at(2);
    target->setSummary(QStringLiteral("Gist"));
    target->setText(QStringLiteral("Body"));
    store->save();
    appear();
    root->select(int(Kind::notes));

    // Copy and share hand on title, summary and text.
    root->runNoteAction(target, QStringLiteral("copyText"));
    EXPECT_EQ(clipboard, QStringList{QStringLiteral("Note 2\n\nGist\n\nBody")});
    root->runNoteAction(target, QStringLiteral("share"));
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened.at(0).scheme(), "mailto");
    // mid(5) cuts off the five characters of `body=`. The query is taken fully encoded and decoded
    // once here, so the line breaks are compared as real ones.
    EXPECT_EQ(QUrl::fromPercentEncoding(opened.at(0).query(QUrl::FullyEncoded).mid(5).toUtf8()),
              QStringLiteral("Note 2\n\nGist\n\nBody"));

    // AI crafts opens the note with the crafts panel.
    root->runNoteAction(target, QStringLiteral("aiCrafts"));
    ASSERT_TRUE(waitUntil([&] { return root->pathDepth() == 1; }));
    EXPECT_EQ(root->currentInspector(), "crafts");
    root->back();

    // A locked note offers only Unlock note: other actions are not run.
    target->setIsLocked(true);
    store->save();
    root->runNoteAction(target, QStringLiteral("moveToTrash"));
    root->runNoteAction(target, QStringLiteral("copyText"));
    // Still the one entry from the copy made before the note was locked.
    EXPECT_EQ(clipboard.size(), 1);
    // isTrashed() is an optional; an unset value counts as not in the trash.
    EXPECT_FALSE(target->isTrashed().value_or(false));
    // The fixture's unlocker refuses first and agrees later, so the same action is seen both ways.
    // The refused try still selects the note but leaves the path empty.
    unlocker.answer = false;
    root->runNoteAction(target, QStringLiteral("unlock"));
    ASSERT_TRUE(waitUntil([&] { return unlocker.calls == 1 && model->isIdle(); }));
    EXPECT_EQ(root->pathDepth(), 0) << "a refused unlock opens nothing";
    EXPECT_EQ(model->selectedNote(), target);
    unlocker.answer = true;
    root->runNoteAction(target, QStringLiteral("unlock"));
    ASSERT_TRUE(waitUntil([&] { return root->pathDepth() == 1; }));
    root->back();

    // Trashed: Delete Permanently… only asks.
    Note *other = made.at(1);
    root->runNoteAction(other, QStringLiteral("moveToTrash"));
    ASSERT_TRUE(waitUntil([&] { return other->isTrashed().value_or(false) && model->isIdle(); }));
    root->runNoteAction(other, QStringLiteral("deletePermanently"));
    EXPECT_TRUE(root->permanentDeleteVisible());
    root->cancelPermanentDelete();
    // That the note can be restored shows that asking and cancelling deleted nothing.
    root->runNoteAction(other, QStringLiteral("restore"));
    ASSERT_TRUE(waitUntil([&] { return !other->isTrashed().value_or(false) && model->isIdle(); }));

    // The tag of a locked note is left alone.
    target->setIsLocked(true);
    // The agreed unlock above opened this note, so that unlock has to be forgotten before the note
    // counts as locked again.
    model->clearUnlockedNote();
    // Refused before anything is sent: the result is false and the server has seen no update
    // request.
    EXPECT_FALSE(runSync(root->assignTag(target, TagItem{1, QStringLiteral("Work"), {}, false, {}, {}})));
    EXPECT_TRUE(server.requests("PUT", "/api/v1/notes/update").isEmpty());
}

// Drops sets of URLs on the root and checks two separate answers: whether the drop is accepted,
// and which path, if any, the import sheet opens on.
TEST_F(NoteListTest, DroppedAudioOpensTheImportSheetForTheFirstAudioFile) {
    appear();
    const QString folder = temp.path();
    // The four bytes written are no audio, so a file here can count as audio by its name alone.
    // The QFile closes when the lambda returns, and the file stays in the temporary folder.
    const auto file = [&](const char *name) {
        QFile made(QDir(folder).filePath(QString::fromLatin1(name)));
        EXPECT_TRUE(made.open(QIODevice::WriteOnly));
        made.write("data");
        return QUrl::fromLocalFile(made.fileName());
    };
    const QUrl text = file("notes.txt");
    const QUrl first = file("Standup.m4a");
    const QUrl second = file("Retro.mp3");
    const QUrl remote(QStringLiteral("https://files.example/talk.m4a"));
    const QUrl missing = QUrl::fromLocalFile(QDir(folder).filePath(QStringLiteral("gone.wav")));

    QStringList paths;
    makeRoot([&](RootDependencies &deps) {
        deps.sheetModel = [&](const QString &route, const QVariantMap &arguments) -> std::unique_ptr<QObject> {
            // Route and path are joined into one string, such as `audioImport:/…/Standup.m4a`, so
            // one comparison checks both. Returning no model is enough here: the root still
            // reports the sheet as open.
            paths.append(route + u':' + arguments.value(QStringLiteral("path")).toString());
            return nullptr;
        };
    });
    struct Case {
        const char *label;
        QList<QUrl> urls;
        // Accepted and opened can differ. With {remote, first} the first audio URL is not a local
        // file: the drop is accepted, but nothing opens, and the local file after it is not taken
        // instead. With {second, first, first} the order of the drop decides.
        bool accepted;
        QString opened; // the path the import sheet opens on; empty: none
    };
    const Case cases[] = {
        {"text and audio", {text, first}, true, first.toLocalFile()},
        {"only text", {text}, false, QString()},
        {"three audio files", {second, first, first}, true, second.toLocalFile()},
        {"audio that is not here", {remote, first}, true, QString()},
        {"a file that went away", {missing}, true, QString()},
        {"nothing", {}, false, QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        paths.clear();
        screens.clear();
        // The steps follow a real drag: entering marks the pane as a target if the files are
        // accepted, and dropping takes the mark away in every case.
        EXPECT_EQ(root->dragEntered(c.urls), c.accepted);
        EXPECT_EQ(root->dropTargeted(), c.accepted);
        EXPECT_EQ(root->dropFiles(c.urls), c.accepted);
        EXPECT_FALSE(root->dropTargeted());
        if (c.opened.isEmpty()) {
            EXPECT_TRUE(paths.isEmpty());
            EXPECT_EQ(root->sheet(), "");
        } else {
            EXPECT_EQ(paths, QStringList{QStringLiteral("audioImport:") + c.opened});
            EXPECT_EQ(root->sheet(), "audioImport");
            EXPECT_EQ(screens, QList<Screen>{screen("UploadAudio")});
        }
        // Closed after each case, or the next one would find this sheet still open.
        root->closeSheet();
    }
}

// Drops the same good file in different places, so the place alone decides. When it is refused,
// all the answers agree: no highlight, no accepted drop and no sheet.
TEST_F(NoteListTest, OnlyTheLibraryPaneTakesDroppedAudio) {
    const QList<Note *> made = notes(1);
    appear();
    QFile audio(QDir(temp.path()).filePath(QStringLiteral("Standup.m4a")));
    ASSERT_TRUE(audio.open(QIODevice::WriteOnly));
    audio.write("data");
    audio.close();
    const QList<QUrl> urls{QUrl::fromLocalFile(audio.fileName())};
    // This local list of routes hides the fixture's `opened`, which holds URLs.
    QStringList opened;
    makeRoot([&](RootDependencies &deps) {
        deps.sheetModel = [&](const QString &route, const QVariantMap &) -> std::unique_ptr<QObject> {
            opened.append(route);
            return nullptr;
        };
    });
    struct Case {
        const char *label;
        Kind destination;
        bool noteOpen;
        bool takes;
    };
    const Case cases[] = {
        {"the note list", Kind::notes, false, true},
        {"the tasks screen", Kind::tasks, false, true},
        {"an open note", Kind::notes, true, false},
        {"Ask AI", Kind::askAI, false, false},
        {"the dictation history", Kind::dictations, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        opened.clear();
        root->select(int(c.destination));
        if (c.noteOpen) {
            // The note list is the same destination as in the first case; the open note on top of
            // it is what turns the drop away.
            runSync(root->openNote(made.first()));
            ASSERT_EQ(root->detailRoute(), "note");
        }
        EXPECT_EQ(root->acceptsAudioDrop(), c.takes);
        EXPECT_EQ(root->dragEntered(urls), c.takes);
        EXPECT_EQ(root->dropTargeted(), c.takes);
        EXPECT_EQ(root->dropFiles(urls), c.takes);
        EXPECT_EQ(opened, c.takes ? QStringList{QStringLiteral("audioImport")} : QStringList{});
        root->closeSheet();
        // Takes the opened note off again, so the next case starts from the bare destination.
        root->back();
    }
}

// Drives list playback by its one toggle. Notes 0 and 1 have audio and note 2 has none, which
// covers starting, switching, pausing, a note that can't play, and leaving the list.
TEST_F(NoteListTest, ListPlaybackPlaysOneNoteAtATimeAndStopsOffTheList) {
    const QList<Note *> made = notes(3);
    made.at(0)->setServerAudioUrl(QStringLiteral("https://files.example/0.m4a"));
    made.at(1)->setServerAudioUrl(QStringLiteral("https://files.example/1.m4a"));
    store->save();
    appear();
    root->select(int(Kind::notes));

    root->toggleListPlayback(made.at(0));
    EXPECT_EQ(root->playingNoteID(), made.at(0)->id());
    EXPECT_TRUE(root->isPlayingInList(made.at(0)));
    EXPECT_TRUE(playback.last()->playing);

    root->toggleListPlayback(made.at(1));
    EXPECT_EQ(root->playingNoteID(), made.at(1)->id());
    EXPECT_FALSE(root->isPlayingInList(made.at(0)));
    EXPECT_TRUE(root->isPlayingInList(made.at(1)));
    // opened.at(1) is the second player made: switching notes opens a new one for the new address.
    EXPECT_EQ(playback.opened.at(1)->url(), QUrl(QStringLiteral("https://files.example/1.m4a")));

    root->toggleListPlayback(made.at(1));
    EXPECT_FALSE(root->isPlayingInList(made.at(1))) << "pressed again: paused";
    // A paused note stays the current one: isPlayingInList() turns false while playingNoteID()
    // keeps its ID.
    EXPECT_EQ(root->playingNoteID(), made.at(1)->id());

    // Pressing a note without audio doesn't leave the former one current; the ID is cleared
    // altogether.
    root->toggleListPlayback(made.at(2));
    EXPECT_EQ(root->playingNoteID(), std::nullopt) << "no audio: nothing plays";

    root->toggleListPlayback(made.at(0));
    ASSERT_TRUE(root->isPlayingInList(made.at(0)));
    // Started again first, so that leaving the list has a running player to stop.
    root->select(int(Kind::tasks));
    EXPECT_EQ(root->playingNoteID(), std::nullopt) << "the list left the screen";
    EXPECT_FALSE(root->listAudioPlayer().isAvailable());
}

QByteArray pngBytes() {
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Draws a real PDF in memory. The writer starts with one page, so newPage() is called only before
// the second and later ones: for 2 pages, once.
QByteArray pdfBytes(int pages) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    QPainter painter(&writer);
    for (int i = 0; i < pages; ++i) {
        if (i) {
            writer.newPage();
        }
        painter.drawText(100, 100, QStringLiteral("Page %1").arg(i + 1));
    }
    // Ending the painter completes the document, so the bytes are whole when they are returned.
    painter.end();
    return bytes;
}

// Opens attachments one after another on one note and checks what the preview makes of them. The
// served bytes often disagree with file name and MIME type, and the expected kind follows the
// bytes.
TEST_F(NoteListTest, AttachmentsOpenInTheAppPreviewByTheirContent) {
    Note *owner = notes(1).first();
    appear();
    server.route("GET", "/files/photo", {200, pngBytes(), {}, {}});
    server.route("GET", "/files/slides", {200, pdfBytes(2), {}, {}});
    server.route("GET", "/files/readme", {200, "plain words\n", {}, {}});
    // The literal is split because `E` is a hex digit and would be read as part of \x7f. The
    // length is given because the data has zero bytes in it, at which a plain C string would end;
    // 12 counts the literal's closing zero too.
    server.route("GET", "/files/tool", {200, QByteArray("\x7f" "ELF\x02\x01\x01\0\0\0\0", 12), {}, {}});
    const QString local = QDir(temp.path()).filePath(QStringLiteral("kept.txt"));
    {
        // The block closes the file, so its text is on disk before the preview reads it.
        QFile file(local);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("kept here");
    }
    const QString folder = temp.filePath(QStringLiteral("CorvaneAttachments"));

    struct Case {
        const char *label;
        QString fileName;
        QString mimeType;
        // No value and an empty string are different inputs: "local copy first" has no address at
        // all, "no address" has an empty one.
        std::optional<QString> fileUrl;
        std::optional<QString> localPath;
        QString kind;   // the preview's; empty when it fails
        QString error;  // the alert's message
        int pages;
    };
    const QString base = server.baseUrl().toString();
    const Case cases[] = {
        {"image under a hostile name", QStringLiteral("../../x.png"), QStringLiteral("image/png"),
         base + "/files/photo", std::nullopt, QStringLiteral("image"), QString(), 0},
        {"pdf", QStringLiteral("slides.pdf"), QStringLiteral("application/pdf"), base + "/files/slides",
         std::nullopt, QStringLiteral("pdf"), QString(), 2},
        {"an image named as text is still an image", QStringLiteral("notes.txt"),
         QStringLiteral("text/plain"), base + "/files/photo", std::nullopt, QStringLiteral("image"),
         QString(), 0},
        {"plain text", QStringLiteral("readme"), QStringLiteral("text/plain"), base + "/files/readme",
         std::nullopt, QStringLiteral("text"), QString(), 0},
        {"a program is only shown in its folder", QStringLiteral("tool.png"), QStringLiteral("image/png"),
         base + "/files/tool", std::nullopt, QStringLiteral("other"), QString(), 0},
        {"local copy first", QStringLiteral("kept.txt"), QStringLiteral("text/plain"), std::nullopt, local,
         QStringLiteral("text"), QString(), 0},
        {"deleted local copy falls back to the server", QStringLiteral("readme"),
         QStringLiteral("text/plain"), base + "/files/readme", folder + QStringLiteral("/../gone.txt"),
         QStringLiteral("text"), QString(), 0},
        {"no address", QStringLiteral("a.pdf"), QStringLiteral("application/pdf"), QString(), std::nullopt,
         QString(), QStringLiteral("The attachment URL is unavailable."), 0},
        {"plain http elsewhere", QStringLiteral("a.pdf"), QStringLiteral("application/pdf"),
         QStringLiteral("http://files.example/a.pdf"), std::nullopt, QString(),
         QStringLiteral("The attachment URL is unavailable."), 0},
        {"not found", QStringLiteral("a.pdf"), QStringLiteral("application/pdf"), base + "/files/missing",
         std::nullopt, QString(),
         AttachmentDownloadError(AttachmentDownloadError::Kind::badServerResponse).localizedDescription(), 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        // Each case gets a new ID. Downloaded copies are named after it, so two cases that share a
        // file name don't meet in the folder.
        auto *attachment = new NoteAttachment;
        attachment->setId(QUuid::createUuid());
        attachment->setFileName(c.fileName);
        attachment->setMimeType(c.mimeType);
        attachment->setFileUrl(c.fileUrl);
        attachment->setLocalFilePath(c.localPath);
        attachment->setFileSize(0);
        attachment->setCreatedAt(at(1));
        owner->appendAttachment(attachment);
        // Taken before opening, so the checks below can tell whether this case sent a request.
        const int requests = int(server.requests().size());

        runSync(root->openAttachment(attachment));
        // The row's loading mark must be gone after a failure as well as after a success.
        EXPECT_FALSE(rows().isAttachmentLoading(attachment->id()));
        if (c.kind.isEmpty()) {
            EXPECT_EQ(root->attachmentError(), c.error);
            EXPECT_EQ(root->attachmentPreviewModel(), nullptr);
            // Addresses outside the test server must be turned down before any request. The "not
            // found" case is left out, since its error comes from the server's answer.
            if (!c.fileUrl || !c.fileUrl->startsWith(base)) {
                EXPECT_EQ(server.requests().size(), requests) << "nothing fetched";
            }
            root->dismissAttachmentError();
            continue;
        }
        ASSERT_NE(root->attachmentPreviewModel(), nullptr);
        AttachmentPreviewModel &preview = *root->attachmentPreviewModel();
        EXPECT_EQ(preview.kind(), c.kind);
        EXPECT_EQ(preview.title(), c.fileName);
        EXPECT_EQ(preview.pageCount(), c.pages);
        // Asks the disk, not just the case: a local path whose file doesn't exist has to take the
        // download branch.
        if (c.localPath && QFile::exists(*c.localPath)) {
            EXPECT_EQ(preview.path(), *c.localPath);
            EXPECT_EQ(server.requests().size(), requests) << "the local copy is not fetched again";
        } else {
            // absolutePath() is the directory part. For the name `../../x.png` this shows that its
            // dots didn't lead the copy out of the folder, while title() still gives the name as
            // it came.
            EXPECT_EQ(QFileInfo(preview.path()).absolutePath(), QDir(folder).absolutePath())
                << "the copy stays inside the private folder";
            // QUuid writes its hex digits in lower case and the file name has them in upper case,
            // hence toUpper().
            EXPECT_TRUE(QFileInfo(preview.path()).fileName().startsWith(
                attachment->id().toString(QUuid::WithoutBraces).toUpper() + u'-'));
        }
        if (c.kind == QLatin1String("other")) {
            // Reaches the fixture's revealFile callback, which records the path instead of opening
            // a file manager.
            preview.showInFolder();
            EXPECT_EQ(revealed.last(), preview.path());
        }
        root->closeAttachmentPreview();
    }
    // Keeps only the read and enter bits of group and others; none of them may be set on the
    // download folder.
    EXPECT_EQ(QFile::permissions(folder) & (QFile::ReadGroup | QFile::ReadOther | QFile::ExeGroup | QFile::ExeOther),
              QFile::Permissions());
}

} // namespace
