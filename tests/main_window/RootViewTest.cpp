// The main window's root view loaded with the real root and home models:
// no QML warning, the main interactions reach the models, and a picture of
// each state in light and dark under build/screens/main_window/.

#include "RootFixture.h"

#include "QmlHarness.h"
#include "backend/APIError.h"
#include "home/HomeDestination.h"
#include "library/Note.h"
#include "platform/defaults/MemoryDefaults.h"
#include "platform/ui/FakeColorSchemeSource.h"
#include "platform/ui/Theme.h"
#include "platform/ui/UiKit.h"

#include <QQmlEngine>
#include <QQuickItem>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

// Statically linked QML modules register their types through plugin classes that nothing else here
// refers to; without these imports the linker may drop them and the view's QML imports would not
// resolve.
Q_IMPORT_QML_PLUGIN(Corvane_UiPlugin)
Q_IMPORT_QML_PLUGIN(Corvane_MainWindowPlugin)

namespace {

using Kind = HomeDestination::Kind;

// Adds a theme and a QML harness to the models of RootFixture. load() has to come first in a test,
// because item(), click() and picture() all go through the harness it creates.
class RootViewTest : public RootFixture {
protected:
    RootViewTest() { Theme::setShared(&theme); }
    ~RootViewTest() override {
        // The view goes first, while the theme and the root model it was loaded with still exist;
        // only then is the shared theme pointer cleared.
        harness.reset();
        Theme::setShared(nullptr);
    }

    // Loads the view over a fresh root model in the given scheme.
    QObject *load(bool dark) {
        // The old view is destroyed before makeRoot() replaces the model it was given. Clearing
        // the warnings after that also drops those raised by its teardown, so a pass counts just
        // its own.
        harness.reset();
        warnings.clear();
        expiredHandOffs = 0;
        themeDefaults.set(Theme::appearanceKey, dark ? QStringLiteral("dark") : QStringLiteral("light"));
        theme.refresh();
        scheme = dark ? QStringLiteral("dark") : QStringLiteral("light");
        makeRoot();
        harness = std::make_unique<QmlHarness>();
        UiKit::prepare(harness->engine());
        harness->collectWarnings(warnings);
        QObject *view = harness->load(QUrl(QStringLiteral("qrc:/Corvane/MainWindow/qml/RootView.qml")),
                                      {{QStringLiteral("root"), QVariant::fromValue<QObject *>(root.get())}},
                                      QSize(1100, 700));
        // ASSERT macros need a void function, so a failed load is recorded here and the null
        // result is left for the caller to stop on.
        EXPECT_NE(view, nullptr) << harness->errors().join('\n').toStdString();
        return view;
    }
    QQuickItem *item(const char *name) const {
        auto *found = harness->find<QQuickItem>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    // The sidebar row of a destination (list delegates are found by index).
    QQuickItem *sidebarRow(Kind kind) const {
        QQuickItem *list = item("sidebarList");
        const QString name = QStringLiteral("sidebarRow-%1").arg(int(kind));
        for (int i = 0; i < list->property("count").toInt(); ++i) {
            QQuickItem *entry = nullptr;
            // itemAtIndex gives null for a row whose delegate is not instantiated, so such an
            // index is skipped.
            QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, entry), Q_ARG(int, i));
            if (entry) {
                if (auto *row = entry->findChild<QQuickItem *>(name)) {
                    return row;
                }
            }
        }
        ADD_FAILURE() << "no sidebar row " << name.toStdString();
        return nullptr;
    }
    // Sends a mouse event to the window at the item's centre, so whatever lies on top there
    // receives it. An item of 200 by 40 at scene position (10, 100) is clicked at (110, 120). A
    // null target ends this helper with a failure, but the test itself goes on.
    void click(QQuickItem *target) {
        ASSERT_NE(target, nullptr);
        const QPoint centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2)).toPoint();
        QTest::mouseClick(harness->window(), Qt::LeftButton, Qt::NoModifier, centre);
    }
    // Lets animations end, then writes the picture of `state`.
    void picture(const QString &state) {
        QTest::qWait(300);
        // State and scheme both go into the name, as in root-offline-notice-dark, so the two
        // passes don't overwrite each other's pictures.
        const QString path = harness->grab(QStringLiteral("main_window/root-") + state + '-' + scheme);
        EXPECT_FALSE(path.isEmpty()) << state.toStdString();
    }

    // This and the next member are declared before the theme, which is given their addresses, so
    // they are built before it and destroyed after it.
    MemoryDefaults themeDefaults;
    FakeColorSchemeSource desktop;
    Theme theme{&themeDefaults, &desktop, [] {
                    return false;
                }};
    std::unique_ptr<QmlHarness> harness;
    QStringList warnings;
    QString scheme;
};

TEST_F(RootViewTest, EveryStateInLightAndDark) {
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        // Both passes share one fixture, so the notes of the light pass must go before the dark
        // pass expects an empty library.
        clearLibrary();
        ASSERT_NE(load(dark), nullptr);
        ASSERT_TRUE(waitUntil([&] { return model->hasLoaded() && !model->isRefreshing(); }));
        EXPECT_EQ(screens.first(), screen("Home"));

        // Empty library: All notes through its sidebar row.
        click(sidebarRow(Kind::notes));
        ASSERT_EQ(model->selectionKind(), Kind::notes);
        EXPECT_EQ(screens.last(), screen("Home", "all"));
        EXPECT_TRUE(item("noteListEmpty")->isVisible());
        picture(QStringLiteral("empty-library"));

        // Library with notes.
        for (int i = 0; i < 4; ++i) {
            Note *n = note(QStringLiteral("Weekly planning %1").arg(i + 1), i);
            n->setText(QStringLiteral("Agenda, owners and the dates we agreed on for the launch."));
        }
        store->save();
        model->reloadFromLibrary();
        ASSERT_EQ(root->noteRows()->count(), 4);
        EXPECT_FALSE(item("noteListEmpty")->isVisible());
        picture(QStringLiteral("library-with-notes"));

        // Typing in the search field searches the home model; Escape clears it.
        QTest::keyClick(harness->window(), Qt::Key_F, Qt::ControlModifier);
        // Keys are sent to the window and reach the item that has focus, so typing is pointless
        // unless the field has it.
        ASSERT_TRUE(item("searchField")->hasActiveFocus());
        for (const char key : {'z', 'e', 'b', 'r', 'a'}) {
            QTest::keyClick(harness->window(), key);
        }
        EXPECT_EQ(model->searchText(), "zebra");
        // The search text changes at once, but the notes are filtered only after the debounce,
        // which the test clock skips without real waiting. None of the four notes contains
        // "zebra", so the list becomes empty.
        clock.advance(HomeViewModel::searchDebounce);
        ASSERT_TRUE(waitUntil([&] { return model->notes().isEmpty(); }));
        EXPECT_EQ(root->emptyTitle(), "No matching notes");
        picture(QStringLiteral("search-no-results"));
        QTest::keyClick(harness->window(), Qt::Key_Escape);
        EXPECT_EQ(model->searchText(), "");
        clock.advance(HomeViewModel::searchDebounce);
        ASSERT_TRUE(waitUntil([&] { return model->notes().size() == 4; }));

        // Offline notice.
        connectivity.setOnline(false);
        EXPECT_TRUE(item("offlineBanner")->isVisible());
        picture(QStringLiteral("offline-notice"));
        connectivity.setOnline(true);
        // Coming back online may start a refresh, which has to settle before the rows are clicked.
        ASSERT_TRUE(waitUntil([&] { return !model->isRefreshing(); }));

        // A click on a row opens the note; its screen is not built yet, so the
        // route names itself; Back returns to the list.
        QQuickItem *firstRow = nullptr;
        QMetaObject::invokeMethod(item("noteListView"), "itemAtIndex", Q_RETURN_ARG(QQuickItem *, firstRow),
                                  Q_ARG(int, 0));
        EXPECT_TRUE(item("audioDropArea")->isEnabled());
        click(firstRow);
        ASSERT_TRUE(waitUntil([&] { return root->pathDepth() == 1; }));
        EXPECT_TRUE(item("routeEmptyState")->isVisible());
        EXPECT_FALSE(item("audioDropArea")->isEnabled()) << "a note screen takes its own drops";
        click(item("backButton"));
        EXPECT_EQ(root->pathDepth(), 0);
        EXPECT_TRUE(item("audioDropArea")->isEnabled());

        // Delete on a focused row moves its note to the trash; the toast offers Undo.
        Note *trashed = model->notes().first();
        // The row is asked for again instead of reusing the earlier pointer, since a ListView may
        // destroy and recreate its delegates.
        QMetaObject::invokeMethod(item("noteListView"), "itemAtIndex", Q_RETURN_ARG(QQuickItem *, firstRow),
                                  Q_ARG(int, 0));
        ASSERT_NE(firstRow, nullptr);
        firstRow->forceActiveFocus();
        QTest::keyClick(harness->window(), Qt::Key_Delete);
        ASSERT_TRUE(waitUntil([&] { return trashed->isTrashed().value_or(false) && model->isIdle(); }));
        click(sidebarRow(Kind::trash));
        ASSERT_EQ(model->selectionKind(), Kind::trash);
        EXPECT_TRUE(root->toastVisible());
        picture(QStringLiteral("trash-undo-toast"));
        click(item("undoButton"));
        ASSERT_TRUE(waitUntil([&] { return !trashed->isTrashed().value_or(false); }));
        EXPECT_FALSE(root->toastVisible());

        // The session ends: the app model gets it and the alert says so.
        model->messageForError(std::make_exception_ptr(APIError(APIError::Kind::unauthorized)), false);
        EXPECT_EQ(expiredHandOffs, 1);
        EXPECT_FALSE(item("recordButton")->isEnabled());
        // Looked up as a plain QObject because a Qt Quick popup is not an Item; its visuals hang
        // under contentItem, where the confirm button is searched. `opened` turns true only once
        // the enter transition has ended, so the click waits for it.
        QObject *alert = harness->find<QObject>(QStringLiteral("actionErrorAlert"));
        ASSERT_NE(alert, nullptr);
        ASSERT_TRUE(waitUntil([&] { return alert->property("opened").toBool(); }));
        picture(QStringLiteral("session-expired-alert"));
        auto *alertContent = alert->property("contentItem").value<QQuickItem *>();
        click(alertContent->findChild<QQuickItem *>(QStringLiteral("alertConfirm")));
        EXPECT_FALSE(model->actionError().has_value());

        EXPECT_TRUE(warnings.isEmpty()) << warnings.join('\n').toStdString();
    }
}

} // namespace
