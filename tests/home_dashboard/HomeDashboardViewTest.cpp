// The home pane in the main window with the real root and home models: the
// welcome page of a new account, the dashboard of a library, the companion
// app popover and sheet. No QML warning; clicks by objectName reach the
// models; a picture of each state in light and dark under
// build/screens/home_dashboard/.

#include "DashboardFixture.h"

#include "AccessiblePress.h"
#include "FrameCounter.h"
#include "MarkupProbe.h"
#include "QmlHarness.h"
#include "home/UploadProgressTracker.h"
#include "home_dashboard/HomeDashboardViewModel.h"
#include "home_dashboard/PhoneAppButtonModel.h"
#include "home_dashboard/SetupChecklist.h"
#include "platform/ui/FakeColorSchemeSource.h"
#include "platform/ui/Theme.h"
#include "platform/ui/UiKit.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickItem>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

// Drives the home pane as a user would, with mouse, keyboard and accessible presses, and checks
// what comes back in the models, the scripted server, the clipboard and the item tree. A test sets
// the clock, library and permissions through the base fixture, then calls load(), which builds a
// fresh root and QML view; the lookup and click helpers need that view. The long scenario is one
// chain in which each step starts from the state the last one left, so steps cannot be moved
// freely. Warnings gather from load() onwards and are checked at the end of a run.
Q_IMPORT_QML_PLUGIN(Corvane_UiPlugin)
Q_IMPORT_QML_PLUGIN(Corvane_MainWindowPlugin)
Q_IMPORT_QML_PLUGIN(Corvane_HomeDashboardPlugin)

namespace {

using Kind = HomeDestination::Kind;

class HomeDashboardViewTest : public DashboardFixture {
protected:
    // The shared theme is a plain pointer to this fixture's own member, so it is set once the
    // members exist and has to be taken back before they go.
    HomeDashboardViewTest() { Theme::setShared(&theme); }
    ~HomeDashboardViewTest() override {
        // The view goes first, while the theme it draws with is still shared. It also has to go
        // before the members do: warnings is declared after harness and so is destroyed earlier,
        // yet the harness was given that list to write to.
        harness.reset();
        Theme::setShared(nullptr);
    }

    // The dashboard's model, as the home pane shows it.
    HomeDashboardViewModel *dashboard() const {
        // Gives null when the dashboard is not on screen or its model has another type. The upload
        // steps use the result unchecked, so they need the dashboard to be showing.
        QQuickItem *section = lookUp(QStringLiteral("recentSection"));
        return section ? qvariant_cast<HomeDashboardViewModel *>(section->property("model")) : nullptr;
    }
    // Builds a new root and view in the wanted colour scheme. The old view is dropped before
    // makeRoot(), because it was handed a bare pointer to the old root. The engine is prepared and
    // warning collection started before the QML loads, so warnings raised during loading count
    // too. A failed load returns null after recording the errors, and callers assert on that.
    QObject *load(bool dark) {
        harness.reset();
        warnings.clear();
        // The stored appearance is written first and refresh() makes the existing theme object
        // read it. Both happen before the view is made, so its first frame already has the right
        // colours.
        themeDefaults.set(Theme::appearanceKey, dark ? QStringLiteral("dark") : QStringLiteral("light"));
        theme.refresh();
        scheme = dark ? QStringLiteral("dark") : QStringLiteral("light");
        makeRoot();
        harness = std::make_unique<QmlHarness>();
        UiKit::prepare(harness->engine());
        harness->collectWarnings(warnings);
        QObject *view = harness->load(QUrl(QStringLiteral("qrc:/Corvane/MainWindow/qml/RootView.qml")),
                                      {{QStringLiteral("root"), QVariant::fromValue<QObject *>(root.get())}},
                                      QSize(1180, 1000));
        EXPECT_NE(view, nullptr) << harness->errors().join('\n').toStdString();
        return view;
    }
    // The item called `name` in the window's item tree (delegates and popups included).
    QQuickItem *lookUp(const QString &name) const {
        // Walks the visual tree breadth first, so of several items with the same name the one
        // nearest the window's root wins. It follows childItems() and not QObject children,
        // because a delegate's QObject parent need not be the item it is drawn in. Hidden items
        // are found as well, so a hit does not mean the item can be seen.
        QList<QQuickItem *> pending{harness->window()->contentItem()};
        while (!pending.isEmpty()) {
            QQuickItem *next = pending.takeFirst();
            if (next->objectName() == name) {
                return next;
            }
            pending.append(next->childItems());
        }
        return nullptr;
    }
    bool shows(const char *name) const {
        QQuickItem *found = lookUp(QString::fromLatin1(name));
        // isVisible() is the effective state: an item under a hidden ancestor counts as not shown,
        // even if its own flag is on.
        return found && found->isVisible();
    }
    QQuickItem *item(const char *name) const {
        QQuickItem *found = lookUp(QString::fromLatin1(name));
        // A missing item is recorded as a failure but null is still returned, and many callers
        // dereference it at once. Wait for the name with lookUp() or shows() before using this on
        // something that appears late.
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    // Lets the window lay out and draw what changed (a new screen's layouts
    // settle in the frame after it is made).
    void settle() {
        // The spy is connected before the update is requested, so the frame cannot slip past
        // between the two. A failed assertion here leaves only settle(); the caller carries on.
        QSignalSpy drawn(harness->window(), &QQuickWindow::frameSwapped);
        harness->window()->update();
        ASSERT_TRUE(waitUntil([&] { return drawn.count() > 0; }));
    }
    // Sends a real click to the middle of the item, so whatever lies on top there receives it. The
    // position is read after settle(), since a layout still in motion would give a stale point: an
    // item 40 by 20 at scene position (100, 50) is clicked at (120, 60). The target itself is
    // looked up by the caller before that frame, so it must exist already.
    void click(QQuickItem *target) {
        settle();
        ASSERT_NE(target, nullptr);
        ASSERT_TRUE(target->isVisible()) << target->objectName().toStdString();
        const QPoint centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2)).toPoint();
        QTest::mouseClick(harness->window(), Qt::LeftButton, Qt::NoModifier, centre);
    }
    // Ends the root's sheet and waits until the window takes clicks again.
    void closeSheet() {
        // The root's state changes at once, but the sheet item may stay visible for a while and
        // would take the next click. With no sheet open the item is already invisible and the wait
        // ends straight away, so this may be called at any time after load().
        root->closeSheet();
        QObject *sheet = harness->find<QObject>(QStringLiteral("routeSheet"));
        ASSERT_NE(sheet, nullptr);
        ASSERT_TRUE(waitUntil([&] { return !sheet->property("visible").toBool(); }));
    }
    void resize(int width, int height) {
        harness->window()->resize(width, height);
        // The view gets the same size explicitly, so that its layout follows the window whether or
        // not the harness ties the two together.
        if (auto *view = qobject_cast<QQuickItem *>(harness->root())) {
            view->setSize(QSizeF(width, height));
        }
    }
    void picture(const QString &state) {
        // The pause lets running transitions finish before the grab. The scheme is part of the
        // name, for example "home_dashboard/dashboard-narrow-dark", so the second round does not
        // overwrite the first round's pictures.
        QTest::qWait(300);
        const QString path = harness->grab(QStringLiteral("home_dashboard/") + state + '-' + scheme);
        EXPECT_FALSE(path.isEmpty()) << state.toStdString();
    }
    // The sheet is closed first so that nothing covers the pane, and the wait covers a refresh
    // that choosing home may start. It does not leave an opened note; steps that open one call
    // root->back() themselves.
    void backHome() {
        closeSheet();
        model->selectDestination(Kind::home);
        ASSERT_TRUE(waitUntil([&] { return !model->isRefreshing() && model->hasLoaded(); }));
    }
    // A library with starred notes, tasks due soon and notes of several days.
    void fillBusyLibrary() {
        const struct {
            const char *title;
            double hoursAgo;
            double length;
            bool pinned;
        } notes[] = {{"Design review with the checkout team", 1, 1860, true},
                     {"Idea: weekly digest email", 3, 42, false},
                     {"Grocery list", 5, 0, false},
                     {"Customer call: Northwind", 26, 2710, true},
                     {"Quarterly planning", 24 * 6, 5400, true}};
        for (const auto &n : notes) {
            Note *made = recentNote(QString::fromUtf8(n.title), n.hoursAgo);
            made->setAudioLength(n.length);
            made->setIsPinned(n.pinned);
            // The id is derived from the title, so refilling the library in the same run gives a
            // note the same id again.
            made->setServerNoteId(QString::number(qHash(QString::fromUtf8(n.title)) % 100000));
            made->setText(n.length > 0 ? QStringLiteral("We agreed to ship the new flow on the 14th and to "
                                                         "review the pricing page copy on Friday.")
                                       : QStringLiteral("Eggs, oat milk, coffee beans, lemons"));
            // Only the newest note gets tasks. The one with -20 is overdue and therefore comes
            // first on the card, although it is added second; its server id 502 is the one the
            // scripted PUT reply carries.
            if (n.hoursAgo == 1) {
                NoteTask *t = dueTask(made, QStringLiteral("Send the revised mockups"), 4);
                t->setServerTaskId(QStringLiteral("501"));
                dueTask(made, QStringLiteral("Confirm the launch date with legal"), -20)
                    ->setServerTaskId(QStringLiteral("502"));
                dueTask(made, QStringLiteral("Book the launch-day call"), 24 * 3)->setServerTaskId(QStringLiteral("503"));
            }
        }
        reload();
    }

    // Declaration order matters here: the theme keeps pointers to the defaults and the colour
    // scheme source, so both must be built before it and destroyed after it.
    MemoryDefaults themeDefaults;
    FakeColorSchemeSource desktop;
    Theme theme{&themeDefaults, &desktop, [] {
                    return false;
                }};
    // Null until load() has run. The lookup, click and resize helpers dereference it without a
    // check.
    std::unique_ptr<QmlHarness> harness;
    QStringList warnings;
    QString scheme;
};

TEST_F(HomeDashboardViewTest, EveryStateInLightAndDark) {
    // A fixed time of day keeps the day grouping stable. From 10:15, notes 1, 3 and 5 hours old
    // fall on today and one 26 hours old on yesterday at 08:15; shortly after midnight the same
    // ages would land on other days.
    setTime(10, 15);
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        // The dark round reuses the fixture, so whatever the light round changed is put back: the
        // library is filled, the companion app button hidden, a permission requested and detection
        // switched off by the time it ends. The hidden key and the permissions are set before
        // load(), so the new view starts from them.
        clearLibrary();
        paneDefaults.remove(PhoneAppButtonModel::hiddenKey);
        permissions.statuses = {{Permission::Microphone, PermissionStatus::Authorized},
                                {Permission::SystemAudio, PermissionStatus::NotDetermined},
                                {Permission::Notifications, PermissionStatus::Denied}};
        permissions.requested.clear();
        detection.setEnabled(true);
        ASSERT_NE(load(dark), nullptr);
        ASSERT_TRUE(waitUntil([&] { return model->hasLoaded() && !model->isRefreshing(); }));

        // ---- a new account: the welcome page --------------------------------------
        ASSERT_EQ(root->detailRoute(), "welcome");
        ASSERT_TRUE(waitUntil([&] { return lookUp(QStringLiteral("homeWelcome")); }))
            << warnings.join('\n').toStdString() << root->detailComponent().toString().toStdString();
        // Microphone is authorized and gets an "allowed-" mark, while system audio is undetermined
        // and gets an "allow-" button, which is the one pressed below.
        ASSERT_TRUE(waitUntil([&] { return shows("allowed-microphone"); }));
        picture(QStringLiteral("welcome-new-account"));
        click(item("tile-newNote"));
        EXPECT_EQ(root->sheet(), "noteEditor");
        closeSheet();
        click(item("allow-systemAudio"));
        // Waiting for exactly one request works because the list was cleared at the start of the
        // round.
        ASSERT_TRUE(waitUntil([&] { return permissions.requested.size() == 1; }));
        EXPECT_EQ(permissions.requested.first(), Permission::SystemAudio);
        click(item("detectionSwitch"));
        EXPECT_FALSE(detection.enabled());
        // The counter is compared with its value just before the click, since it may already hold
        // the count from the earlier round.
        const int opened = dictationSettingsOpened;
        click(item("changeShortcut"));
        EXPECT_EQ(dictationSettingsOpened, opened + 1);
        // In a narrow window the setup card stands above the example note.
        resize(900, 1400);
        picture(QStringLiteral("welcome-narrow"));
        // Back to the size load() uses, so the following pictures and layouts are those of the
        // wide window.
        resize(1180, 1000);

        // ---- notes, but nothing starred or due: those sections stay out -------------
        recentNote(QStringLiteral("Morning pages"), 0.5)->setText(QStringLiteral("Slept badly, big day ahead."));
        recentNote(QStringLiteral("Podcast notes"), 30)->setAudioLength(1320);
        reload();
        ASSERT_EQ(root->detailRoute(), "homeDashboard");
        ASSERT_TRUE(waitUntil([&] { return lookUp(QStringLiteral("recentSection")); }));
        // The starred area stays in the item tree when it has nothing to show, so the check is on
        // visibility and not on absence.
        EXPECT_FALSE(item("starredArea")->isVisible());
        EXPECT_TRUE(item("recentSection")->isVisible());
        picture(QStringLiteral("dashboard-empty-sections"));

        // ---- a busy library ----------------------------------------------------------
        clearLibrary();
        fillBusyLibrary();
        // Button numbers start at 0, so number 2 belongs to the third task and its presence means
        // that all three due tasks have rows.
        ASSERT_TRUE(waitUntil([&] { return lookUp(QStringLiteral("completeButton-2")); }));
        EXPECT_TRUE(item("starredArea")->isVisible());
        picture(QStringLiteral("dashboard-busy-library"));

        click(item("chipActionItems"));
        EXPECT_EQ(model->selectionKind(), Kind::askAI);
        EXPECT_EQ(model->pendingAskAIPrompt(), "What are my open action items?");
        // The prompt is cleared so that the check after the loop proves something: the plain
        // links, "askButton" among them, must reach their destination without leaving a prompt
        // behind.
        model->setPendingAskAIPrompt(std::nullopt);
        const struct {
            const char *control;
            Kind destination;
        } links[] = {{"askButton", Kind::askAI},
                     {"allNotesLink", Kind::notes},
                     {"seeAllStarred", Kind::pinned},
                     {"allTasksLink", Kind::tasks},
                     {"openTask-0", Kind::tasks}};
        for (const auto &l : links) {
            SCOPED_TRACE(l.control);
            // Each link leads away from the dashboard, so it is brought back first, and the
            // control is waited for again in case the pane was made anew.
            backHome();
            ASSERT_TRUE(waitUntil([&] { return lookUp(QString::fromLatin1(l.control)); }));
            click(item(l.control));
            EXPECT_EQ(model->selectionKind(), l.destination);
        }
        EXPECT_EQ(model->pendingAskAIPrompt(), std::nullopt);

        backHome();
        ASSERT_TRUE(waitUntil([&] { return lookUp(QStringLiteral("recentRow-2")); }));
        click(item("recentRow-2"));
        ASSERT_TRUE(waitUntil([&] { return root->pathDepth() == 1; }));
        // Row numbers count the rows that are not notes too. One such row stands ahead of the
        // first note, so row 1 is notes().at(0) and row 2 is notes().at(1).
        EXPECT_EQ(root->currentNote(), model->notes().at(1));
        root->back();

        // A right click on a recent row opens the note's actions, as in the note list.
        ASSERT_TRUE(waitUntil([&] { return lookUp(QStringLiteral("recentRow-2")); }));
        {
            QQuickItem *row = item("recentRow-2");
            settle();
            QTest::mouseClick(harness->window(), Qt::RightButton, Qt::NoModifier,
                              row->mapToScene(QPointF(row->width() / 2, row->height() / 2)).toPoint());
            // The search starts at the row because other rows may have a menu of the same name.
            auto *menu = row->findChild<QObject *>(QStringLiteral("recentNoteMenu"));
            ASSERT_NE(menu, nullptr);
            ASSERT_TRUE(waitUntil([&] { return menu->property("opened").toBool(); }));
            EXPECT_GT(menu->property("count").toInt(), 3);
            // Lists the object names of the menu's entries in order. The menu is known here only
            // as a QObject, so itemAt is called by name; an index without an item adds an empty
            // string, which keeps the list as long as count. Comparing two such lists shows that
            // both ways of opening give the same menu.
            const auto entries = [&] {
                QStringList names;
                for (int i = 0; i < menu->property("count").toInt(); ++i) {
                    QQuickItem *entry = nullptr;
                    QMetaObject::invokeMethod(menu, "itemAt", Q_RETURN_ARG(QQuickItem *, entry), Q_ARG(int, i));
                    names << (entry ? entry->objectName() : QString());
                }
                return names;
            };
            const QStringList byRightClick = entries();
            QMetaObject::invokeMethod(menu, "close");
            ASSERT_TRUE(waitUntil([&] { return !menu->property("visible").toBool(); }));

            // The more-actions button: shown on the selected row; on another its
            // place is kept but unseen until the pointer is over it. It opens the
            // same menu and not the note.
            QQuickItem *more = row->findChild<QQuickItem *>(QStringLiteral("moreActionsButton"));
            ASSERT_NE(more, nullptr);
            ASSERT_TRUE(row->property("selected").toBool());
            QQuickItem *other = nullptr;
            // Takes the first row that is visible and not selected. The null assertion is also
            // what ends the search: when the numbers run past the last row the test fails instead
            // of looping on.
            for (int i = 0; !other; ++i) {
                QQuickItem *candidate = lookUp(QStringLiteral("recentRow-%1").arg(i));
                ASSERT_NE(candidate, nullptr);
                if (candidate->isVisible() && !candidate->property("selected").toBool()) {
                    other = candidate;
                }
            }
            QQuickItem *otherMore = other->findChild<QQuickItem *>(QStringLiteral("moreActionsButton"));
            // The right click left the pointer over a row, so it is parked in the window's corner
            // to make sure no hover is showing a button.
            QTest::mouseMove(harness->window(), QPoint(2, 2));
            ASSERT_TRUE(waitUntil([&] { return otherMore->opacity() == 0; }));
            EXPECT_EQ(more->opacity(), 1);
            // The button is hidden through opacity and keeps its width, so the row's text does not
            // shift when the pointer arrives.
            EXPECT_EQ(otherMore->width(), more->width());
            QTest::mouseMove(harness->window(),
                             other->mapToScene(QPointF(other->width() / 3, other->height() / 2)).toPoint());
            ASSERT_TRUE(waitUntil([&] { return otherMore->opacity() == 1; }));
            click(more);
            ASSERT_TRUE(waitUntil([&] { return menu->property("opened").toBool(); }));
            EXPECT_EQ(entries(), byRightClick);
            // A depth of 0 shows that the press on the button did not also count as a click on the
            // row beneath it.
            EXPECT_EQ(root->pathDepth(), 0);
            picture(QStringLiteral("dashboard-row-more-actions"));
            QTest::keyClick(harness->window(), Qt::Key_Escape);
            ASSERT_TRUE(waitUntil([&] { return !menu->property("visible").toBool(); }));
            EXPECT_EQ(root->pathDepth(), 0);
        }

        click(item("starredCard-0"));
        ASSERT_TRUE(waitUntil([&] { return root->pathDepth() == 1; }));
        root->back();

        // A right click on a starred card opens the note's actions, not the note.
        ASSERT_TRUE(waitUntil([&] { return shows("starredCard-0"); }));
        {
            QQuickItem *card = item("starredCard-0");
            settle();
            QTest::mouseClick(harness->window(), Qt::RightButton, Qt::NoModifier,
                              card->mapToScene(QPointF(card->width() / 2, card->height() / 2)).toPoint());
            auto *menu = card->findChild<QObject *>(QStringLiteral("starredNoteMenu"));
            ASSERT_NE(menu, nullptr);
            ASSERT_TRUE(waitUntil([&] { return menu->property("opened").toBool(); }));
            EXPECT_GT(menu->property("count").toInt(), 3);
            picture(QStringLiteral("dashboard-starred-menu"));
            QTest::keyClick(harness->window(), Qt::Key_Escape);
            ASSERT_TRUE(waitUntil([&] { return !menu->property("visible").toBool(); }));
            EXPECT_EQ(root->pathDepth(), 0);
        }

        server.route("PUT", "/api/v1/tasks",
                     ScriptedResponse::json(200, R"({"status_code":200,"success":true,"message":"ok","errors":[],)"
                                                 R"("data":{"id":502}})"));
        // Earlier requests are forgotten, so the first one recorded from here on must be the task
        // update.
        server.clearRequests();
        ASSERT_TRUE(waitUntil([&] { return lookUp(QStringLiteral("completeButton-0")); }));
        click(item("completeButton-0"));
        ASSERT_TRUE(server.waitForRequests(1));
        EXPECT_EQ(server.requests().first().method, "PUT");
        EXPECT_EQ(server.requests().first().path, "/api/v1/tasks");
        // The overdue task was first; once done it leaves the card.
        ASSERT_TRUE(waitUntil([&] { return model->isIdle() && root->detailRoute() == "homeDashboard"; }));
        EXPECT_FALSE(model->actionError().has_value());

        const struct {
            const char *button;
            const char *sheet;
        } captures[] = {{"capture-meeting", "capture"}, {"capture-newNote", "noteEditor"},
                        {"capture-importAudio", "audioImport"}};
        for (const auto &c : captures) {
            // Each capture button leaves a sheet open that would cover the next button. In the
            // first pass there is none and the call returns quickly; the last sheet is closed
            // after the loop.
            closeSheet();
            click(item(c.button));
            EXPECT_EQ(root->sheet(), c.sheet) << c.button;
        }
        closeSheet();

        // ---- the companion app: popover from the button, then the sheet ----------------
        click(item("phoneAppButton"));
        ASSERT_TRUE(waitUntil([&] { return shows("copyLink"); }));
        EXPECT_TRUE(item("qrCode")->property("hasCode").toBool());
        EXPECT_TRUE(item("hideButton")->isVisible());
        picture(QStringLiteral("dashboard-companion-app-popover"));
        click(item("copyLink"));
        EXPECT_EQ(QGuiApplication::clipboard()->text(), "https://apps.example.test/app/corvane?id=42");
        // The label is read directly after the click, without a wait, so the button has to change
        // its text while handling the press.
        EXPECT_EQ(item("copyLink")->property("text").toString(), "Copied");
        click(item("openAppStore"));
        // last() must not be called on an empty list, hence the assertion first. The newest entry
        // is the one that counts, as older ones may be there.
        ASSERT_FALSE(openedUrls.isEmpty());
        EXPECT_EQ(openedUrls.last(), QUrl(QStringLiteral("https://apps.example.test/app/corvane?id=42")));
        click(item("hideButton"));
        // The choice is stored under the key that each round removes at its start; left in place,
        // it would keep the button hidden in the next round.
        EXPECT_TRUE(paneDefaults.value(PhoneAppButtonModel::hiddenKey).toBool());
        ASSERT_TRUE(waitUntil([&] { return !item("phoneAppButton")->isVisible(); }));

        // The sheet is reached through the root, so hiding the button on the dashboard does not
        // take the feature away. Return has to close it from the keyboard.
        root->showPhoneApp();
        ASSERT_TRUE(waitUntil([&] { return shows("doneButton"); }));
        picture(QStringLiteral("companion-app-sheet"));
        QTest::keyClick(harness->window(), Qt::Key_Return);
        ASSERT_TRUE(waitUntil([&] { return root->sheet().isEmpty(); }));

        // ---- a narrow window: stacked greeting, no chips, blocks one above the other ----
        resize(900, 1250); // the window's minimum width
        // The capture bar's width shows when the new layout has taken effect; the window's size
        // alone changes before the items follow.
        ASSERT_TRUE(waitUntil([&] { return item("captureBar")->width() < 700; }));
        EXPECT_LE(item("starredArea")->width(), item("captureBar")->width());
        picture(QStringLiteral("dashboard-narrow"));
        resize(1180, 1000);

        // ---- recent rows with an upload running and one failed ---------------------
        {
            Note *running = nullptr;
            Note *failed = nullptr;
            // The notes are found by the titles fillBusyLibrary() gave them, so a title changed
            // there must be changed here too.
            for (Note *n : model->notes()) {
                if (n->title() == "Idea: weekly digest email") {
                    running = n;
                } else if (n->title() == "Customer call: Northwind") {
                    failed = n;
                }
            }
            ASSERT_TRUE(running && failed);
            // Every note row's height before any upload line shows.
            settle();
            QHash<QObject *, qreal> heightBefore;
            DashboardRows *recent = dashboard()->recentRows();
            for (int i = 0; i < recent->count(); ++i) {
                if (recent->value(i, QStringLiteral("kind")).toString() == "note") {
                    // Heights are kept by note and not by row number, so they can still be matched
                    // if rows are renumbered. Rows of another kind are left out.
                    heightBefore.insert(recent->value(i, QStringLiteral("note")).value<QObject *>(),
                                        lookUp(QStringLiteral("recentRow-%1").arg(i))->height());
                }
            }
            // The tracker is shared by the whole process. The guard ends the upload even when an
            // assertion leaves the test early, so no progress is carried into later rounds or
            // tests.
            const auto finishUpload =
                qScopeGuard([&] { UploadProgressTracker::shared().finish(running->id()); });
            running->setIsUploading(true);
            UploadProgressTracker::shared().begin(running->id());
            UploadProgressTracker::shared().update(running->id(), 0.4);
            failed->setIsUploadFailed(true);
            // Finds the row afresh on each call, since the delegate or its number may change while
            // upload states change. Rows without a note hold a null object and so cannot match.
            const auto rowOf = [&](Note *n) -> QQuickItem * {
                DashboardRows *rows = dashboard()->recentRows();
                for (int i = 0; i < rows->count(); ++i) {
                    if (rows->value(i, QStringLiteral("note")).value<QObject *>() == n) {
                        return lookUp(QStringLiteral("recentRow-%1").arg(i));
                    }
                }
                return nullptr;
            };
            // Accepts a null row and passes null on, which lets the polling condition below run
            // while a row is briefly absent. Searching from the row matters because every note row
            // has parts with these names.
            const auto part = [](QQuickItem *row, const char *name) {
                return row ? row->findChild<QQuickItem *>(QString::fromLatin1(name)) : nullptr;
            };
            ASSERT_TRUE(waitUntil([&] {
                QQuickItem *retry = part(rowOf(failed), "uploadRetry");
                return retry && retry->isVisible();
            }));
            QQuickItem *progress = part(rowOf(running), "uploadProgress");
            ASSERT_NE(progress, nullptr);
            EXPECT_TRUE(progress->isVisible());
            EXPECT_TRUE(part(rowOf(running), "uploadBar")->isVisible());
            // The tracker's fraction of 0.4 must be shown as a whole percentage.
            EXPECT_EQ(part(rowOf(running), "uploadText")->property("text").toString(), "Uploading 40%");
            EXPECT_FALSE(part(rowOf(model->notes().first()), "rowStatus")->isVisible());

            // A row with an upload line grows to hold it under its preview; the
            // others keep their height, padded alike above and below.
            ASSERT_TRUE(waitUntil([&] { return rowOf(running)->height() > heightBefore.value(running); }));
            ASSERT_TRUE(waitUntil([&] { return rowOf(failed)->height() > heightBefore.value(failed); }));
            // The heights have grown, but the parts inside may still be moving; one more frame
            // lets them settle before positions are compared.
            settle();
            // Gives an item's rectangle in the coordinates of another item. The parts have
            // different parents, so their own x and y could not be compared with each other.
            const auto box = [](QQuickItem *item, QQuickItem *in) {
                return item->mapRectToItem(in, QRectF(0, 0, item->width(), item->height()));
            };
            int withLine = 0;
            for (int i = 0; i < recent->count(); ++i) {
                if (recent->value(i, QStringLiteral("kind")).toString() != "note") {
                    continue;
                }
                QObject *note = recent->value(i, QStringLiteral("note")).value<QObject *>();
                QQuickItem *row = lookUp(QStringLiteral("recentRow-%1").arg(i));
                SCOPED_TRACE(recent->value(i, QStringLiteral("title")).toString().toStdString());
                QQuickItem *content = part(row, "rowContent");
                QQuickItem *preview = part(row, "rowPreview");
                QQuickItem *title = part(row, "rowTitle");
                QQuickItem *status = part(row, "rowStatus");
                ASSERT_TRUE(content && preview && title && status);
                // The upload line goes under the preview, or under the title when the note has no
                // visible preview, so the alignment is measured against whichever is there.
                const QRectF mainLine = preview->isVisible() ? box(preview, row) : box(title, row);
                const QRectF main = box(content, row);
                if (recent->value(i, QStringLiteral("uploadState")).toString() == "none") {
                    EXPECT_FALSE(status->isVisible());
                    EXPECT_DOUBLE_EQ(row->height(), heightBefore.value(note));
                    // The space above the content must equal the space below it, give or take half
                    // a pixel. In a row 60 high with content from 10 to 50, both are 10.
                    EXPECT_NEAR(main.top(), row->height() - main.bottom(), 0.5);
                } else {
                    ++withLine;
                    EXPECT_TRUE(status->isVisible());
                    EXPECT_GT(row->height(), heightBefore.value(note));
                    const QRectF line = box(status, row);
                    EXPECT_GT(line.height(), 0);
                    EXPECT_GE(line.top(), main.bottom());
                    EXPECT_GE(line.top(), mainLine.bottom());
                    EXPECT_NEAR(line.left(), mainLine.left(), 0.5);
                    // Padded below as the main line is above.
                    EXPECT_NEAR(row->height() - line.bottom(), main.top(), 0.5);
                }
            }
            // Exactly the running and the failed note have a line. The count also proves that the
            // loop reached the branch for upload rows.
            EXPECT_EQ(withLine, 2);
            picture(QStringLiteral("dashboard-uploads"));

            // The retry asks the root to upload the note again and does not open it.
            QSignalSpy mutating(model.get(), &HomeViewModel::isMutatingChanged);
            click(part(rowOf(failed), "uploadRetry"));
            ASSERT_TRUE(waitUntil([&] { return mutating.count() > 0; }));
            ASSERT_TRUE(waitUntil([&] { return model->isIdle(); }));
            EXPECT_EQ(root->pathDepth(), 0);
            running->setIsUploading(false);
        }

        // Checked inside the loop because load() empties the list; after the loop, the light
        // round's warnings would be lost.
        EXPECT_TRUE(warnings.isEmpty()) << warnings.join('\n').toStdString();
    }
}

// An assistive technology's press acts on every button of the home pane as a
// click does: the welcome page of a new account, then the dashboard of a busy
// library. Each press may open a sheet, a note or another destination; the
// pane is brought back before the next.
// Note and task titles and previews that look like markup are shown as
// written in the recent rows, the starred cards and the due tasks, and their
// images are never fetched.
// The dashboard of a busy library, once laid out, draws nothing more.
TEST_F(HomeDashboardViewTest, AtRestDrawsNoFrame) {
    setTime(10, 15);
    clearLibrary();
    // The library is filled before the view is made, so the window opens on the dashboard and does
    // not pass through the welcome page.
    fillBusyLibrary();
    ASSERT_NE(load(false), nullptr);
    FrameCounter frames(harness->window());
    ASSERT_TRUE(waitUntil([&] { return model->hasLoaded() && !model->isRefreshing(); }));
    ASSERT_TRUE(waitUntil([&] { return lookUp(QStringLiteral("completeButton-2")); }));
    // Loading and layout draw frames of their own, so counting starts only after the window has
    // come to rest. From then on, an animation that never stops or an item that keeps asking for
    // repaints makes the count rise above 0.
    frames.waitForRest();
    EXPECT_EQ(frames.framesDuring(), 0);
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join('\n').toStdString();
}

TEST_F(HomeDashboardViewTest, DataThatLooksLikeMarkupIsShownAsWritten) {
    setTime(10, 15);
    MarkupProbe probe;
    // Each field gets its own label, so a failure tells whether the title, the preview or the task
    // was drawn wrongly.
    const QString title = probe.text(QStringLiteral("title"));
    const QString text = probe.text(QStringLiteral("text"));
    const QString taskTitle = probe.text(QStringLiteral("task"));
    clearLibrary();
    Note *shown = recentNote(title, 1);
    // Starring the note and giving it a due task puts the probe texts on the starred card and the
    // task card as well as in the recent row.
    shown->setIsPinned(true);
    shown->setText(text);
    dueTask(shown, taskTitle, 4)->setServerTaskId(QStringLiteral("501"));
    reload();
    ASSERT_NE(load(false), nullptr);
    ASSERT_TRUE(waitUntil([&] { return model->hasLoaded() && !model->isRefreshing(); }));
    ASSERT_TRUE(waitUntil([&] { return lookUp(QStringLiteral("recentSection")) && shows("starredArea"); }));
    QQuickWindow *window = harness->window();
    for (const QString &data : {title, taskTitle}) {
        EXPECT_TRUE(waitUntil([&] { return probe.shows(window, data); }, std::chrono::seconds(5)))
            << data.toStdString() << "\nshown:\n"
            << probe.shownProbeTexts(window).join('\n').toStdString();
    }
    // For the preview only a fragment is looked for, with its tags still readable as text; the
    // title and the task are looked up with their full probe strings above.
    EXPECT_TRUE(probe.shownProbeTexts(window).join('\n').contains(QStringLiteral("text <b>x</b>")))
        << probe.shownProbeTexts(window).join('\n').toStdString();
    EXPECT_EQ(probe.problems(window), QStringList());
    picture(QStringLiteral("markup-as-text"));
    // Read last, after the pause inside picture(), so that an image fetch started late by a text
    // item would have had time to show up.
    EXPECT_EQ(probe.requestsAfter(), QStringList());
}

TEST_F(HomeDashboardViewTest, EveryButtonActsOnAnAccessiblePress) {
    setTime(10, 15);
    clearLibrary();
    // The companion app button must be visible, because PhoneAppButton.qml is among the files from
    // which a button has to be pressed.
    paneDefaults.remove(PhoneAppButtonModel::hiddenKey);
    permissions.statuses = {{Permission::Microphone, PermissionStatus::Authorized},
                            {Permission::SystemAudio, PermissionStatus::NotDetermined}};
    detection.setEnabled(true);
    // Pressing a complete button sends a task update, so a successful reply is set up before any
    // press happens.
    server.route("PUT", "/api/v1/tasks",
                 ScriptedResponse::json(200,
                                        R"({"status_code":200,"success":true,"message":"ok","errors":[],)"
                                        R"("data":{"id":502}})"));
    ASSERT_NE(load(false), nullptr);
    ASSERT_TRUE(waitUntil([&] { return model->hasLoaded() && !model->isRefreshing(); }));
    // The order counts: the welcome page exists only while the library is empty, and filling it
    // for the second entry is what brings up the dashboard.
    const struct {
        const char *pane;
        // An item that shows once the pane is filled.
        const char *filled;
        // QML files that must each have had at least one button pressed.
        QSet<QString> files;
    } panes[] = {
        {"homeWelcome", "tile-newNote", {QStringLiteral("WelcomeTile.qml")}},
        {"homeDashboard",
         "recentRow-2",
         {QStringLiteral("HomeDashboardView.qml"), QStringLiteral("DueTaskRow.qml"),
          QStringLiteral("StarredCard.qml"), QStringLiteral("RecentNoteRow.qml"),
          QStringLiteral("TextLinkButton.qml"), QStringLiteral("PhoneAppButton.qml")}},
    };
    for (const auto &p : panes) {
        SCOPED_TRACE(p.pane);
        if (QString::fromLatin1(p.pane) == "homeDashboard") {
            fillBusyLibrary();
        }
        const QString pane = QString::fromLatin1(p.pane);
        // Both the pane and an item inside it are waited for, as the pane may be there before its
        // content. A failed assertion leaves only this lambda; the message gives the route, sheet
        // and destination the window was stuck on.
        const auto filled = [&] {
            ASSERT_TRUE(waitUntil([&] { return shows(p.pane) && shows(p.filled); }))
                << root->detailRoute().toStdString() << " " << root->sheet().toStdString() << " "
                << int(model->selectionKind());
            settle();
        };
        // Undoes whatever a press did, in an order that matters: running work ends first, then the
        // sheet closes, then opened notes are left one by one, and only then is home selected and
        // its content waited for.
        const auto restore = [&] {
            ASSERT_TRUE(waitUntil([&] { return model->isIdle(); }));
            closeSheet();
            while (root->pathDepth() > 0) {
                root->back();
            }
            model->selectDestination(Kind::home);
            ASSERT_TRUE(waitUntil([&] { return !model->isRefreshing() && model->hasLoaded(); }));
            filled();
        };
        filled();
        // The pane is passed as a function and not as a pointer, because going away and back may
        // replace the item between two presses.
        const AccessiblePress::Result result =
            AccessiblePress::pressAll([&] { return lookUp(pane); }, {root.get(), model.get()}, restore);
        EXPECT_TRUE(result.inert.isEmpty()) << result.inert.join('\n').toStdString();
        // An empty inert list would also result from pressing nothing, so the files that were
        // reached are checked as well.
        for (const QString &file : p.files) {
            EXPECT_TRUE(result.files.contains(file)) << file.toStdString() << " not pressed; pressed:\n"
                                                     << result.pressed.join('\n').toStdString();
        }
    }
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join('\n').toStdString();
}

} // namespace
