// The note list loaded in the main window with the real root and home
// models: no QML warning; clicks, keys and the context menu reach the model;
// and a picture of each state in light and dark under
// build/screens/main_window/.

#include "RootFixture.h"

#include "FrameCounter.h"
#include "MarkupProbe.h"
#include "QmlHarness.h"
#include "home/AudioImporting.h"
#include "home/UploadProgressTracker.h"
#include "library/Note.h"
#include "library/NoteAttachment.h"
#include "main_window/AttachmentPreviewModel.h"
#include "platform/defaults/MemoryDefaults.h"
#include "platform/ui/FakeColorSchemeSource.h"
#include "platform/ui/Theme.h"
#include "platform/ui/UiKit.h"

#include <QBuffer>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QPdfWriter>
#include <QQmlEngine>
#include <QQuickItem>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Corvane_UiPlugin)
Q_IMPORT_QML_PLUGIN(Corvane_MainWindowPlugin)

namespace {

using Kind = HomeDestination::Kind;

// Records the uploads a retry asks for.
class RecordingImporter : public AudioImporting {
public:
    // No test here imports a file, so a call surfaces as an exception instead of returning a note
    // the test never made.
    Note *importFile(const QString &, std::optional<qint64>) override { throw AppError(QStringLiteral("unused")); }
    // co_return makes this a coroutine that completes at once. QCoro starts a task eagerly, so the
    // id is recorded before the caller gets the task back. The note itself stays unchanged.
    QCoro::Task<void> uploadAudio(Note *note) override {
        uploads.append(note->id());
        co_return;
    }
    // Ids rather than pointers, so an entry can still be compared after the library is refilled.
    QList<QUuid> uploads;
};

// Builds the file contents in memory, so the tests need no sample files on disk. "PDF" gives a
// one-page document; any other format gives a PNG.
QByteArray picture(const char *format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // Wrapped in QByteArray to compare the characters; == on two const char pointers would compare
    // addresses.
    if (QByteArray(format) == "PDF") {
        QPdfWriter writer(&buffer);
        // At 72 dpi one painter unit is one point, so the text at x 60 starts 60 points from the
        // edge of the paintable area. At QPdfWriter's default of 1200 dpi the same 60 units would
        // be 3.6 points and the drawing would shrink into a corner.
        writer.setResolution(72);
        QPainter painter(&writer);
        QFont font = painter.font();
        font.setPointSize(28);
        painter.setFont(font);
        painter.drawText(60, 120, QStringLiteral("Launch plan"));
        font.setPointSize(14);
        painter.setFont(font);
        painter.drawText(60, 170, QStringLiteral("1. Owners  2. Dates  3. Risks"));
        painter.fillRect(60, 220, 300, 140, QColor(60, 120, 220));
        // The document is completed when painting ends, and the buffer must still be open to
        // receive that last part.
        painter.end();
    } else {
        // A new QImage holds uninitialised pixels. The gradient below covers the full rectangle,
        // so none of them reach the file.
        QImage image(480, 300, QImage::Format_RGB32);
        QPainter painter(&image);
        QLinearGradient sky(0, 0, 0, 300);
        sky.setColorAt(0, QColor(90, 160, 230));
        sky.setColorAt(1, QColor(250, 210, 150));
        painter.fillRect(image.rect(), sky);
        painter.setBrush(QColor(40, 90, 60));
        // Centred below the image: the top edge is at 420 - 200 = 220, so just the cap between y
        // 220 and 300 shows, as a hill wider than the 480 pixels.
        painter.drawEllipse(QPoint(240, 420), 360, 200);
        painter.end();
        image.save(&buffer, "PNG");
    }
    return bytes;
}

// Adds to the root fixture a loaded QML scene, helpers that find and operate its items, and the
// objects load hands to the root.
class NoteListViewTest : public RootFixture {
protected:
    // The shared theme and the importer are in place before load makes a root or a scene. The two
    // paths must match the URLs fillLibrary builds from the file names.
    NoteListViewTest() {
        Theme::setShared(&theme);
        audioImporter = &recorder;
        server.route("GET", "/files/mountains.png", {200, picture("PNG"), {}, {}});
        server.route("GET", "/files/launch-plan.pdf", {200, picture("PDF"), {}, {}});
    }
    // The order matters. The scene shows the root, so it goes first. The root was given pointers
    // to members of this class and a lambda that captures this, so it must go before those members
    // do; left to the base class it would outlive them. The shared theme pointer is cleared last,
    // just before the theme itself is destroyed.
    ~NoteListViewTest() override {
        harness.reset();
        root.reset();
        Theme::setShared(nullptr);
    }

    // Replaces the library with five notes. The second argument of note sets the age and the list
    // shows the newest first, so 500, 400, 300, 200 and 100 become rows 0 to 4. The tests address
    // rows by these numbers, so a changed time or an added note shifts them.
    void fillLibrary() {
        clearLibrary();
        Note *plan = note(QStringLiteral("Quarterly planning with the product team"), 500);
        plan->setIsPinned(true);
        plan->setServerNoteId(QStringLiteral("11"));
        plan->setServerAudioUrl(QStringLiteral("https://files.example/11.m4a"));
        plan->setAudioLength(1834);
        plan->setLastEdited(at(4100));
        plan->setTagName(QStringLiteral("Work"));
        plan->setSummary(QStringLiteral(
            "We agreed on three launch goals, named an owner for each and moved the beta to the second week of "
            "March so support can train on the new flows first."));
        // Deduction turns the literals into const char pointers, so both pairs have the same type
        // despite their different lengths and can share one initializer list.
        for (const auto &[name, type] : {std::pair{"mountains.png", "image/png"},
                                         std::pair{"launch-plan.pdf", "application/pdf"}}) {
            auto *file = new NoteAttachment;
            file->setId(QUuid::createUuid());
            file->setFileName(QString::fromLatin1(name));
            file->setMimeType(QString::fromLatin1(type));
            // Points at the fixture's own server, where the constructor registered the same names
            // under /files/.
            file->setFileUrl(server.baseUrl().toString() + QStringLiteral("/files/") + QString::fromLatin1(name));
            file->setFileSize(1000);
            file->setCreatedAt(at(500));
            plan->appendAttachment(file);
        }
        Note *diary = note(QStringLiteral("Diary"), 400);
        diary->setIsLocked(true);
        diary->setText(QStringLiteral("private"));
        // Kept in a member because the test reports progress under this note's id. Each fill makes
        // a new note, so a pointer read in an earlier pass must not be used after it.
        uploading = note(QStringLiteral("Call with Sam"), 300);
        uploading->setLocalAudioPath(QStringLiteral("call.m4a"));
        uploading->setAudioLength(95);
        uploading->setIsUploading(true);
        // Local audio with no server URL set and no uploading flag: the row treats this as a
        // failed upload, with Retry when online and a waiting text when offline.
        waiting = note(QStringLiteral("Voice memo on the way home"), 200);
        waiting->setLocalAudioPath(QStringLiteral("memo.m4a"));
        waiting->setAudioLength(42);
        Note *ideas = note(QStringLiteral("Ideas for the onboarding"), 100);
        ideas->setText(QStringLiteral("Shorter sign-up, a sample note to play with, and a tour of the recorder."));
        // Saved before load makes the root, so its first load finds the notes.
        store->save();
    }

    // Builds a fresh root and scene in the given appearance and returns the view, or null after
    // recording a failure. It may be called repeatedly; items, models and rows obtained before the
    // call are stale afterwards.
    QObject *load(bool dark) {
        // The old scene goes before makeRoot replaces the root it shows. Warnings are cleared
        // after that, so anything printed during teardown is not counted against the new scene.
        harness.reset();
        warnings.clear();
        // An explicit choice is stored first, then refresh makes the existing theme read it, so
        // the new scene starts in the right colours.
        themeDefaults.set(Theme::appearanceKey, dark ? QStringLiteral("dark") : QStringLiteral("light"));
        theme.refresh();
        // Becomes the last part of the picture names that shot writes.
        scheme = dark ? QStringLiteral("dark") : QStringLiteral("light");
        makeRoot([this](RootDependencies &deps) {
            deps.uploads = &uploads;
            // Copied text lands in a list, which leaves the desktop clipboard alone and lets a
            // test count the copies.
            deps.copyText = [this](const QString &text) {
                clipboard.append(text);
            };
            // Downloads go below the temporary directory, which QTemporaryDir removes along with
            // the fixture.
            deps.attachmentDownloads.folder = temp.filePath(QStringLiteral("CorvaneAttachments"));
            // The attachments come from the test server on this machine over plain HTTP, so their
            // downloads need this switch.
            deps.attachmentDownloads.allowLoopbackHttp = true;
        });
        harness = std::make_unique<QmlHarness>();
        // The engine is prepared and the warning list connected before loading, because bindings
        // already run, and can already warn, while the view is being created.
        UiKit::prepare(harness->engine());
        harness->collectWarnings(warnings);
        QObject *view = harness->load(QUrl(QStringLiteral("qrc:/Corvane/MainWindow/qml/RootView.qml")),
                                      {{QStringLiteral("root"), QVariant::fromValue<QObject *>(root.get())}},
                                      QSize(1100, 760));
        // EXPECT rather than ASSERT: ASSERT returns without a value and so does not compile in a
        // function that returns one. Callers stop on the null pointer themselves.
        EXPECT_NE(view, nullptr) << harness->errors().join('\n').toStdString();
        return view;
    }
    // A miss is recorded as a failure but still returns null, so the test carries on unless the
    // caller checks.
    QQuickItem *item(const char *name) const {
        auto *found = harness->find<QQuickItem>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    // The card of row `index`, scrolled into view.
    QQuickItem *row(int index) const {
        // A ListView creates cards just for rows in or near its viewport, and itemAtIndex gives
        // null for the others, hence the scroll first. Contain moves the list no further than
        // needed and leaves it still if the row is already in full view. Tests that check the
        // scroll position must not call this.
        QQuickItem *list = item("noteListView");
        QMetaObject::invokeMethod(list, "positionViewAtIndex", Q_ARG(int, index), Q_ARG(int, 4 /* Contain */));
        QQuickItem *found = nullptr;
        QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, found), Q_ARG(int, index));
        EXPECT_NE(found, nullptr) << "row " << index;
        return found;
    }
    // Searches the visual tree (items a Repeater made have no QObject parent).
    static QQuickItem *findItem(QQuickItem *in, const QString &name) {
        // Depth first: a child is compared before its own subtree, and the first match wins. The
        // starting item itself is not compared, and it must not be null.
        for (QQuickItem *child : in->childItems()) {
            if (child->objectName() == name) {
                return child;
            }
            if (QQuickItem *found = findItem(child, name)) {
                return found;
            }
        }
        return nullptr;
    }
    QQuickItem *inRow(int index, const char *name) const {
        // The null check protects findItem, which dereferences its argument. The second call to
        // row finds the list already positioned.
        QQuickItem *found = row(index) ? findItem(row(index), QString::fromLatin1(name)) : nullptr;
        EXPECT_NE(found, nullptr) << name << " in row " << index;
        return found;
    }
    // Searches the QObject children: a popup is not a child item of the card, so findItem would
    // pass it by. The row must exist.
    QObject *menuOf(int index) const { return row(index)->findChild<QObject *>(QStringLiteral("noteMenu")); }
    QQuickItem *menuItem(int index, const char *name) const {
        auto *found = menuOf(index)->findChild<QQuickItem *>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    // Sends the event to the window at the target's centre, so normal hit testing applies and an
    // item lying on top receives the click instead. A failed ASSERT leaves this helper but not the
    // calling test.
    void click(QQuickItem *target, Qt::MouseButton button = Qt::LeftButton) {
        ASSERT_NE(target, nullptr);
        ASSERT_TRUE(target->isVisible());
        const QPoint centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2)).toPoint();
        QTest::mouseClick(harness->window(), button, Qt::NoModifier, centre);
    }
    void hover(QQuickItem *target) {
        const QPoint centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2)).toPoint();
        QTest::mouseMove(harness->window(), centre);
    }
    // The pause gives transitions time to end before the grab. State "trash" after load(true)
    // gives main_window/note-list-trash-dark, so load must have run to set the scheme.
    void shot(const QString &state) {
        QTest::qWait(300);
        EXPECT_FALSE(harness->grab(QStringLiteral("main_window/note-list-") + state + u'-' + scheme).isEmpty())
            << state.toStdString();
    }

    RecordingImporter recorder;
    UploadProgressTracker uploads;
    QStringList clipboard;
    QTemporaryDir temp;
    Note *uploading = nullptr;
    Note *waiting = nullptr;

    // Declared before the theme, as is the colour scheme source, because the theme keeps company
    // with pointers to both: members are built in this order and destroyed in reverse.
    MemoryDefaults themeDefaults;
    FakeColorSchemeSource desktop;
    Theme theme{&themeDefaults, &desktop, [] {
                    return false;
                }};
    std::unique_ptr<QmlHarness> harness;
    // The harness writes here while the scene lives. This list is destroyed before the harness
    // member, which is one more reason the destructor resets the harness explicitly.
    QStringList warnings;
    QString scheme;
};

// One long journey per appearance, in which the steps build on each other: five notes, four once
// row 4 is in the trash, then the trash itself with one row and finally none. Moving a step
// changes the rows and counts that later ones expect.
TEST_F(NoteListViewTest, EveryStateInLightAndDark) {
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        fillLibrary();
        // The recorded results belong to the fixture and outlive a pass; without this the second
        // pass would find two copied texts where it expects one.
        clipboard.clear();
        recorder.uploads.clear();
        connectivity.setOnline(true);
        ASSERT_NE(load(dark), nullptr);
        ASSERT_TRUE(waitUntil([&] { return model->hasLoaded() && model->isIdle(); }));
        root->select(int(Kind::notes));
        ASSERT_TRUE(waitUntil([&] { return root->noteRows()->count() == 5; }));
        // Progress is keyed by note id and goes straight into the tracker the root was given; 0.42
        // appears in row 2 as "Uploading 42%".
        uploads.begin(uploading->id());
        uploads.update(uploading->id(), 0.42);

        // Pinned, locked, uploading and failed rows; the star, tag, attachments and status read right.
        ASSERT_TRUE(waitUntil([&] { return row(0) && row(4); }));
        EXPECT_TRUE(inRow(0, "rowStar")->isVisible());
        EXPECT_TRUE(inRow(0, "rowTag")->isVisible());
        EXPECT_TRUE(inRow(0, "rowAttachments")->isVisible());
        EXPECT_FALSE(inRow(1, "rowTag")->isVisible());
        EXPECT_TRUE(inRow(2, "uploadBar")->isVisible());
        EXPECT_EQ(inRow(2, "uploadText")->property("text").toString(), "Uploading 42%");
        EXPECT_TRUE(inRow(3, "uploadRetry")->isVisible());
        shot(QStringLiteral("pinned-locked-uploading"));

        // Offline the failed upload waits instead of offering a retry.
        connectivity.setOnline(false);
        EXPECT_TRUE(inRow(3, "uploadWaiting")->isVisible());
        EXPECT_FALSE(inRow(3, "uploadRetry")->isVisible());
        shot(QStringLiteral("upload-waiting-offline"));
        connectivity.setOnline(true);
        // Lets any work started by the returning connection finish before the retry is clicked.
        ASSERT_TRUE(waitUntil([&] { return model->isIdle(); }));

        // Retry starts the upload of that note.
        hover(row(3));
        shot(QStringLiteral("upload-failed-retry"));
        click(inRow(3, "uploadRetry"));
        ASSERT_TRUE(waitUntil([&] { return recorder.uploads.contains(waiting->id()); }));
        // An event that must not happen cannot be waited for, so a short pause gives a wrongly
        // opened note time to show up in the path depth.
        QTest::qWait(50);
        EXPECT_EQ(root->pathDepth(), 0) << "the retry button does not open the note";

        // The context menu by right click, the More actions button and the menu key.
        click(row(4), Qt::RightButton);
        ASSERT_TRUE(waitUntil([&] { return menuOf(4)->property("opened").toBool(); }));
        EXPECT_EQ(root->pathDepth(), 0) << "a right click does not open the note";
        EXPECT_TRUE(row(4)->property("highlighted").toBool()) << "the card of the open menu stays highlighted";
        shot(QStringLiteral("context-menu"));
        click(menuItem(4, "menu-copyText"));
        QTest::qWait(50);
        EXPECT_EQ(root->pathDepth(), 0) << "a click on the menu does not reach the card";
        ASSERT_EQ(clipboard.size(), 1);
        // The copy starts with the title, then an empty line, then the note's text.
        EXPECT_TRUE(clipboard.first().startsWith(QStringLiteral("Ideas for the onboarding\n\n")));
        // The menu must be closed before the next step, or it could still take the focus and the
        // clicks meant for row 1.
        ASSERT_TRUE(waitUntil([&] { return !menuOf(4)->property("opened").toBool(); }));

        row(1)->forceActiveFocus(); // a focused card shows its More actions button
        ASSERT_TRUE(waitUntil([&] { return inRow(1, "moreActionsButton")->isVisible(); }));
        click(inRow(1, "moreActionsButton"));
        ASSERT_TRUE(waitUntil([&] { return menuOf(1)->property("opened").toBool(); }));
        EXPECT_EQ(menuOf(1)->property("count").toInt(), 1) << "a locked note offers Unlock note only";
        QTest::keyClick(harness->window(), Qt::Key_Escape);
        ASSERT_TRUE(waitUntil([&] { return !menuOf(1)->property("opened").toBool(); }));

        row(4)->forceActiveFocus();
        QTest::keyClick(harness->window(), Qt::Key_Menu);
        ASSERT_TRUE(waitUntil([&] { return menuOf(4)->property("opened").toBool(); }));
        click(menuItem(4, "menu-moveToTrash"));
        // The note "Ideas for the onboarding" leaves the list, so the count drops from 5 to 4 and
        // row 4 no longer exists from here on.
        ASSERT_TRUE(waitUntil([&] { return model->isIdle() && root->noteRows()->count() == 4; }));

        // A click on a card opens its note; Return on a focused card too.
        click(inRow(0, "rowPreview"));
        ASSERT_TRUE(waitUntil([&] { return root->pathDepth() == 1; }));
        root->back();
        // Going back shows the list again; the card is fetched anew once it exists instead of
        // being kept from before.
        ASSERT_TRUE(waitUntil([&] { return row(2) != nullptr; }));
        row(2)->forceActiveFocus();
        QTest::keyClick(harness->window(), Qt::Key_Return);
        ASSERT_TRUE(waitUntil([&] { return root->pathDepth() == 1; }));
        root->back();

        // Attachment chips open their preview inside the app.
        ASSERT_TRUE(waitUntil([&] { return row(0) != nullptr; }));
        // A chip's object name is "attachment-" followed by the file name, so it depends on the
        // names set in fillLibrary.
        click(inRow(0, "attachment-mountains.png"));
        ASSERT_TRUE(waitUntil([&] { return root->attachmentPreviewModel() != nullptr; }));
        EXPECT_EQ(root->attachmentPreviewModel()->kind(), "image");
        // Looked up once and used again for the PDF below, so the sheet object has to survive the
        // closing of the first preview.
        QObject *sheet = harness->find<QObject>(QStringLiteral("attachmentPreviewSheet"));
        ASSERT_NE(sheet, nullptr);
        ASSERT_TRUE(waitUntil([&] { return sheet->property("opened").toBool(); }));
        QQuickItem *image = item("previewImage");
        // 1 is Image.Ready; 2 would mean still loading and 3 an error.
        ASSERT_TRUE(waitUntil([&] { return image->property("status").toInt() == 1; })) << "the image loads";
        shot(QStringLiteral("attachment-preview-image"));
        QTest::keyClick(harness->window(), Qt::Key_Escape);
        ASSERT_TRUE(waitUntil([&] { return root->attachmentPreviewModel() == nullptr; }));

        click(inRow(0, "attachment-launch-plan.pdf"));
        ASSERT_TRUE(waitUntil([&] { return root->attachmentPreviewModel() != nullptr; }));
        EXPECT_EQ(root->attachmentPreviewModel()->kind(), "pdf");
        ASSERT_TRUE(waitUntil([&] { return sheet->property("opened").toBool(); }));
        shot(QStringLiteral("attachment-preview-pdf"));
        click(harness->find<QQuickItem>(QStringLiteral("previewClose")));
        ASSERT_TRUE(waitUntil([&] { return root->attachmentPreviewModel() == nullptr; }));

        // The trash: its header, Restore and the permanent delete behind the row's menu.
        root->select(int(Kind::trash));
        // The one row is the note moved to the trash above.
        ASSERT_TRUE(waitUntil([&] { return root->noteRows()->count() == 1 && row(0); }));
        EXPECT_TRUE(item("trashWarning")->isVisible());
        EXPECT_TRUE(item("emptyTrashButton")->isVisible());
        ASSERT_TRUE(waitUntil([&] { return model->isIdle(); }));
        row(0)->forceActiveFocus();
        shot(QStringLiteral("trash"));
        click(inRow(0, "restoreButton"));
        ASSERT_TRUE(waitUntil([&] { return model->isIdle() && root->noteRows()->count() == 0; }));
        EXPECT_TRUE(item("noteListEmpty")->isVisible());
        EXPECT_FALSE(item("emptyTrashButton")->isVisible());
        shot(QStringLiteral("empty-trash"));

        // A search without results, and the capture bar's New note.
        root->select(int(Kind::notes));
        model->setSearchText(QStringLiteral("zebra"));
        // Moves the fixture's clock by the full debounce, so the search runs without a real wait.
        clock.advance(HomeViewModel::searchDebounce);
        ASSERT_TRUE(waitUntil([&] { return model->notes().isEmpty(); }));
        EXPECT_EQ(item("listTitle")->property("text").toString(), "Search results");
        shot(QStringLiteral("search-no-results"));
        click(item("captureNewNote"));
        EXPECT_EQ(root->sheet(), "noteEditor");
        root->closeSheet();
        // Emptying the search is debounced too, so the clock has to advance again before it takes
        // effect.
        model->setSearchText(QString());
        clock.advance(HomeViewModel::searchDebounce);

        // The tracker outlives the pass and the next fill gives the note a new id, so the old
        // entry is ended here.
        uploads.finish(uploading->id());
        // Checked inside the loop because the next load clears the list.
        EXPECT_TRUE(warnings.isEmpty()) << warnings.join('\n').toStdString();
    }
}

TEST_F(NoteListViewTest, LoadMoreAddsThePageBelowWithoutMovingTheList) {
    clearLibrary();
    for (int i = 0; i < 40; ++i) {
        note(QStringLiteral("Note %1").arg(i), i);
    }
    store->save();
    ASSERT_NE(load(false), nullptr);
    ASSERT_TRUE(waitUntil([&] { return model->hasLoaded() && model->isIdle(); }));
    root->select(int(Kind::notes));
    // 40 notes exist but the first page holds 30, which leaves 10 for the button to add.
    ASSERT_TRUE(waitUntil([&] { return root->noteRows()->count() == 30; }));
    QQuickItem *list = item("noteListView");
    list->setProperty("contentY", 400.0);
    // Read back instead of assuming 400, so the comparison uses the position the list really took.
    const double before = list->property("contentY").toDouble();
    ASSERT_TRUE(item("loadMoreButton")->property("visible").toBool());
    // Emits the signal directly: bringing the button into view for a mouse click could move the
    // very position under test.
    QMetaObject::invokeMethod(item("loadMoreButton"), "clicked");
    // No wait here: the added rows must be present as soon as the signal returns.
    ASSERT_EQ(root->noteRows()->count(), 40);
    EXPECT_DOUBLE_EQ(list->property("contentY").toDouble(), before);
    EXPECT_FALSE(item("loadMoreButton")->property("visible").toBool());
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join('\n').toStdString();
}

// Another destination's list replaces the rows shown (the view reuses the
// cards): it shows from its top with its own rows, wherever the last list
// was scrolled to.
TEST_F(NoteListViewTest, AnotherDestinationShowsItsListFromTheTop) {
    clearLibrary();
    for (int i = 0; i < 40; ++i) {
        Note *made = note(QStringLiteral("Note %1").arg(i), i);
        // Pins 0, 4, 8 and so on up to 36: ten notes, which fit on one page.
        made->setIsPinned(i % 4 == 0);
    }
    store->save();
    ASSERT_NE(load(false), nullptr);
    ASSERT_TRUE(waitUntil([&] { return model->hasLoaded() && model->isIdle(); }));
    root->select(int(Kind::notes));
    ASSERT_TRUE(waitUntil([&] { return root->noteRows()->count() == 30 && row(0); }));
    QQuickItem *list = item("noteListView");
    // The top is measured rather than taken as 0, since a ListView's content may start at another
    // offset, for instance when it has a header.
    const double top = list->property("contentY").toDouble();
    const int current = list->property("currentIndex").toInt();
    list->setProperty("contentY", 900.0);
    QTest::qWait(50);

    root->select(int(Kind::pinned));
    ASSERT_TRUE(waitUntil([&] { return root->noteRows()->count() == 10; }));
    // The rows can be replaced before the view has settled, so it gets a moment before its
    // position is read.
    QTest::qWait(50);
    EXPECT_DOUBLE_EQ(list->property("contentY").toDouble(), top);
    EXPECT_EQ(list->property("currentIndex").toInt(), current);
    for (int index : {0, 1}) {
        SCOPED_TRACE(index);
        QQuickItem *card = nullptr;
        // Asks the list directly instead of using row, which would scroll the card into view and
        // hide a wrong position.
        QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, card), Q_ARG(int, index));
        ASSERT_NE(card, nullptr);
        EXPECT_TRUE(card->isVisible());
        // The newest note is 39 and the newest pinned one is 39 - 3 = 36. Each further row is four
        // older, so index 0 expects "Note 36" and index 1 expects "Note 32".
        EXPECT_EQ(findItem(card, QStringLiteral("rowTitle"))->property("text").toString(),
                  QStringLiteral("Note %1").arg(39 - 3 - 4 * index));
        EXPECT_TRUE(findItem(card, QStringLiteral("rowStar"))->isVisible());
    }
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join('\n').toStdString();
}

// All notes, at the top, scrolled down and after the next page came: once
// the list is laid out, the screen draws nothing more.
TEST_F(NoteListViewTest, AllNotesAtRestDrawsNoFrame) {
    clearLibrary();
    for (int i = 0; i < 40; ++i) {
        note(QStringLiteral("Note %1").arg(i), i)->setText(QStringLiteral("A preview of note %1.").arg(i));
    }
    store->save();
    ASSERT_NE(load(false), nullptr);
    // Needs the window, so it is made after load; as a local it is gone before the harness is
    // reset.
    FrameCounter frames(harness->window());
    ASSERT_TRUE(waitUntil([&] { return model->hasLoaded() && model->isIdle(); }));
    root->select(int(Kind::notes));
    ASSERT_TRUE(waitUntil([&] { return root->noteRows()->count() == 30; }));
    QQuickItem *list = item("noteListView");
    // The steps run in this order and add up: the next page is loaded while the list is still
    // scrolled down.
    const std::pair<const char *, std::function<void()>> steps[] = {
        {"at the top",
         [] {
         }},
        {"scrolled down",
         [&] {
             list->setProperty("contentY", 900.0);
         }},
        {"with the next page",
         [&] {
             QMetaObject::invokeMethod(item("loadMoreButton"), "clicked");
         }},
    };
    for (const auto &[name, step] : steps) {
        SCOPED_TRACE(name);
        step();
        // Frames drawn while a step settles are allowed; what counts is drawing after that, such
        // as an animation left running.
        frames.waitForRest();
        EXPECT_EQ(frames.framesDuring(), 0);
    }
    // Shows that the last step really added the page; otherwise its zero frames would say nothing.
    EXPECT_EQ(root->noteRows()->count(), 40);
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join('\n').toStdString();
}

// Titles, tags, file names and previews that look like markup are shown as
// written in the rows and the sidebar, and their images are never fetched.
TEST_F(NoteListViewTest, DataThatLooksLikeMarkupIsShownAsWritten) {
    // Supplies marked texts, then looks for them in the window and reports the requests that they
    // caused.
    MarkupProbe probe;
    const QString title = probe.text(QStringLiteral("title"));
    const QString tag = probe.text(QStringLiteral("tag"));
    const QString file = probe.text(QStringLiteral("file"));
    const QString summary = probe.text(QStringLiteral("summary"));
    const QJsonObject tagJson{
        {"id", 7},          {"name", tag},     {"color", "#ff0000"}, {"isSystemTag", false},
        {"createdAt", "x"}, {"updatedAt", "y"}};
    // Registered before load so the first fetch of tags gets this answer. Writing the tag through
    // QJsonDocument escapes its quotes; sliced and chopped then remove the outer brackets, so
    // [{"id":7}] is passed on as {"id":7}.
    server.route(
        "GET", "/api/v1/notes/tags",
        tagsAnswer(QJsonDocument(QJsonArray{tagJson}).toJson(QJsonDocument::Compact).sliced(1).chopped(1)));
    clearLibrary();
    Note *shown = note(title, 500);
    shown->setTagName(tag);
    shown->setSummary(summary);
    auto *attachment = new NoteAttachment;
    attachment->setId(QUuid::createUuid());
    attachment->setFileName(file);
    attachment->setMimeType(QStringLiteral("image/png"));
    attachment->setFileSize(1000);
    attachment->setCreatedAt(at(500));
    shown->appendAttachment(attachment);
    store->save();

    ASSERT_NE(load(false), nullptr);
    ASSERT_TRUE(waitUntil([&] { return model->hasLoaded() && model->isIdle(); }));
    root->select(int(Kind::notes));
    ASSERT_TRUE(waitUntil([&] { return root->noteRows()->count() == 1 && row(0); }));
    QQuickWindow *window = harness->window();
    ASSERT_TRUE(waitUntil([&] { return probe.shows(window, tag); }));
    for (const QString &data : {title, tag, file}) {
        EXPECT_TRUE(probe.shows(window, data))
            << data.toStdString() << "\nshown: " << probe.shownProbeTexts(window).join('\n').toStdString();
    }
    // Looks for a fragment instead of the complete summary, so the test does not depend on how
    // much of it the preview shows. The tags around x must appear as characters.
    EXPECT_TRUE(probe.shownProbeTexts(window).join('\n').contains(QStringLiteral("summary <b>x</b>")))
        << probe.shownProbeTexts(window).join('\n').toStdString();
    EXPECT_EQ(probe.problems(window), QStringList());
    shot(QStringLiteral("markup-as-text"));
    // Asked after the picture, whose pause and grab give the window time to render and a wrongly
    // interpreted image time to be requested.
    EXPECT_EQ(probe.requestsAfter(), QStringList());
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join('\n').toStdString();
}

} // namespace
