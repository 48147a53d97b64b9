// The note screen in the real root view: opening a note shows its page,
// typing reaches the backend also across an offline spell and leaving the
// note, the header's menu and the presentations open, and each state is
// pictured in light and dark under build/screens/note/.

#include "NoteScreenFixture.h"

#include "QmlHarness.h"
#include "library/Craft.h"
#include "platform/ui/FakeColorSchemeSource.h"
#include "platform/ui/Theme.h"
#include "platform/ui/UiKit.h"

#include <QQmlEngine>
#include <QQuickItem>
#include <QTest>
#include <iostream>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Corvane_UiPlugin)
Q_IMPORT_QML_PLUGIN(Corvane_MainWindowPlugin)
Q_IMPORT_QML_PLUGIN(Corvane_NotePlugin)
Q_IMPORT_QML_PLUGIN(Corvane_StudyPlugin)
Q_IMPORT_QML_PLUGIN(Corvane_AskAIPlugin)

namespace {

class NoteScreenViewTest : public NoteScreenFixture {
protected:
    NoteScreenViewTest() {
        Theme::setShared(&theme);
        routes.add(QStringLiteral("note"), QUrl(QStringLiteral("qrc:/Corvane/Note/qml/NoteRoute.qml")));
    }
    ~NoteScreenViewTest() override {
        harness.reset();
        MacNoteScreenModel::setDefaultDependencies({});
        Theme::setShared(nullptr);
    }

    QObject *load(bool dark) {
        harness.reset();
        warnings.clear();
        themeDefaults.set(Theme::appearanceKey, dark ? QStringLiteral("dark") : QStringLiteral("light"));
        theme.refresh();
        scheme = dark ? QStringLiteral("dark") : QStringLiteral("light");
        makeRoot();
        keeper();
        MacNoteScreenModel::setDefaultDependencies(screenDependencies());
        harness = std::make_unique<QmlHarness>();
        UiKit::prepare(harness->engine());
        QObject::connect(&harness->engine(), &QQmlEngine::warnings, [this](const QList<QQmlError> &list) {
            for (const QQmlError &error : list) {
                warnings.append(error.toString());
            }
        });
        QObject *view = harness->load(QUrl(QStringLiteral("qrc:/Corvane/MainWindow/qml/MacRootView.qml")),
                                      {{QStringLiteral("root"), QVariant::fromValue<QObject *>(root.get())}},
                                      QSize(1200, 760));
        EXPECT_NE(view, nullptr) << harness->errors().join('\n').toStdString();
        return view;
    }
    QQuickItem *item(const char *name) const {
        QQuickItem *found = harness->findVisual(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    bool shown(const char *name) const {
        QQuickItem *found = harness->findVisual(QString::fromLatin1(name));
        return found && found->isVisible();
    }
    // A popup (sheet, alert, popover) by objectName is open.
    bool popupShown(const char *name) const {
        QObject *found = harness->find<QObject>(QString::fromLatin1(name));
        if (QQuickItem *pageItem = harness->findVisual(QStringLiteral("mac.note.detail")); !found && pageItem) {
            found = pageItem->findChild<QObject *>(QString::fromLatin1(name));
        }
        return found && found->property("visible").toBool();
    }
    MacNoteScreenModel *page() const {
        QQuickItem *found = harness->findVisual(QStringLiteral("mac.note.detail"));
        return found ? found->property("screen").value<MacNoteScreenModel *>() : nullptr;
    }
    void click(QQuickItem *target) {
        ASSERT_NE(target, nullptr);
        const QPoint centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2)).toPoint();
        QTest::mouseClick(harness->window(), Qt::LeftButton, Qt::NoModifier, centre);
    }
    void openNote(Note *n) {
        root->open(n);
        ASSERT_TRUE(waitUntil([&] { return page() && page()->note() == n; }));
    }
    void picture(const QString &state) {
        QTest::qWait(300);
        const QString path = harness->grab(QStringLiteral("note/note-") + state + '-' + scheme);
        EXPECT_FALSE(path.isEmpty()) << state.toStdString();
    }

    MemoryDefaults themeDefaults;
    FakeColorSchemeSource desktop;
    Theme theme{&themeDefaults, &desktop, [] {
                    return false;
                }};
    std::unique_ptr<QmlHarness> harness;
    QStringList warnings;
    QString scheme;
};

TEST_F(NoteScreenViewTest, TypedTextReachesTheServerAfterGoingOfflineAndLeavingTheNote) {
    Note *plan = syncedNote(QStringLiteral("Launch plan"), 42);
    ASSERT_NE(load(false), nullptr);
    openNote(plan);
    MacNoteScreenModel *first = page();
    EXPECT_EQ(first->selectedTab(), MacNoteDetailTab::note);

    // The same note keeps its page while the window changes around it.
    model->setSearchText(QStringLiteral("x"));
    QCoreApplication::processEvents();
    EXPECT_EQ(page(), first);

    updateAnswer = Answer::drop; // the server cannot be reached
    QQuickItem *editor = item("noteBodyEditor");
    click(editor);
    ASSERT_TRUE(editor->hasActiveFocus());
    QTest::keyClick(harness->window(), Qt::Key_End, Qt::ControlModifier);
    for (const QChar c : QStringLiteral(" and more")) {
        QTest::keyClick(harness->window(), c.toLatin1());
    }
    EXPECT_EQ(first->draftText(), QStringLiteral("Body of Launch plan and more"));
    pass(std::chrono::milliseconds(700));
    ASSERT_TRUE(driveUntil([&] {
        const auto kept = keeper().draft(plan->id());
        return kept && kept->status == MacNoteDraftKeeper::Status::offline;
    })) << (keeper().draft(plan->id()) ? int(keeper().draft(plan->id())->status) : -1) << " " << sentUpdates().size()
        << " " << model->actionError().value_or("-").toStdString();
    ASSERT_TRUE(waitUntil([&] { return shown("noteDraftNotice"); }));
    // The window reports the failed save in its own alert; the page keeps its notice.
    ASSERT_TRUE(root->actionErrorVisible());
    root->dismissActionError();
    ASSERT_TRUE(waitUntil([&] { return !popupShown("actionErrorAlert"); }));
    picture(QStringLiteral("editing-unsaved-draft"));

    // Leave the note while offline: the page goes, the draft stays.
    click(item("noteBackButton"));
    ASSERT_TRUE(waitUntil([&] { return !page(); }));
    EXPECT_EQ(plan->text(), QStringLiteral("Body of Launch plan"));

    updateAnswer = Answer::accept;
    connectivity.setOnline(false);
    connectivity.setOnline(true);
    ASSERT_TRUE(driveUntil([&] { return !keeper().draft(plan->id()) && model->isIdle(); }));
    EXPECT_EQ(sentUpdates().last().value("text").toString(), QStringLiteral("Body of Launch plan and more"));
    EXPECT_EQ(plan->text(), QStringLiteral("Body of Launch plan and more"));
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join('\n').toStdString();
}

TEST_F(NoteScreenViewTest, EveryStateInLightAndDark) {
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        clearLibrary();
        Note *talk = syncedNote(QStringLiteral("Quarterly review with the design team"), 42);
        talk->setAudioLength(1865);
        talk->setServerAudioUrl(QStringLiteral("https://example.test/review.m4a"));
        talk->setTranscriptionJson(QStringLiteral("[]"));
        auto *craft = new Craft;
        craft->setId(QUuid::createUuid());
        craft->setCraftType(QStringLiteral("outline"));
        craft->setCraftText(QStringLiteral("1. Goals"));
        craft->setTimestamp(clock.now());
        talk->appendCraft(craft);
        auto *quiz = new Craft;
        quiz->setId(QUuid::createUuid());
        quiz->setCraftType(QStringLiteral("quiz"));
        quiz->setCraftText(QStringLiteral(
            R"({"questions":[{"question":"Capital of France?","options":[{"id":"a","text":"Paris"},{"id":"b","text":"Rome"}],"correctOptionId":"a"}]})"));
        quiz->setTimestamp(clock.now());
        talk->appendCraft(quiz);
        Note *secret = syncedNote(QStringLiteral("Salary notes"), 43);
        secret->setIsLocked(true);
        Note *old = syncedNote(QStringLiteral("Old draft"), 44);
        old->setIsTrashed(true);
        store->save();
        ASSERT_NE(load(dark), nullptr);

        // A note with audio and a summary opens on the summary with the player.
        openNote(talk);
        EXPECT_EQ(page()->selectedTab(), MacNoteDetailTab::summary);
        EXPECT_TRUE(shown("noteFloatingPlayer"));
        EXPECT_TRUE(shown("noteSummaryTab"));
        picture(QStringLiteral("audio-with-summary"));

        // The tabs that scroll their own list get the page's height, and the crafts tab shows its crafts.
        for (const auto &[tab, name] : {std::pair{MacNoteDetailTab::crafts, "noteCraftsTab"},
                                        std::pair{MacNoteDetailTab::tasks, "noteTasksTab"},
                                        std::pair{MacNoteDetailTab::attachments, "noteAttachmentsTab"}}) {
            SCOPED_TRACE(name);
            page()->selectTab(tab);
            ASSERT_TRUE(waitUntil([&] { return shown(name); }));
            EXPECT_GE(harness->findVisual(QString::fromLatin1(name))->height(), 320);
        }
        page()->selectTab(MacNoteDetailTab::crafts);
        ASSERT_TRUE(waitUntil([&] { return shown("noteCraftsTab"); }));
        EXPECT_TRUE(waitUntil([&] { return shown("craftCard_outline"); }));
        picture(QStringLiteral("crafts-tab"));
        page()->selectTab(MacNoteDetailTab::summary);

        // The actions menu.
        click(item("noteMenuButton"));
        ASSERT_TRUE(waitUntil([&] { return shown("noteMenu-copyText"); }))
            << warnings.join('\n').toStdString() << model->actionError().value_or("-").toStdString()
            << root->actionErrorVisible();
        picture(QStringLiteral("actions-menu-open"));
        QTest::keyClick(harness->window(), Qt::Key_Escape);
        ASSERT_TRUE(waitUntil([&] { return !shown("noteMenu-copyText"); }));

        // The crafts pane and a craft's sheet; Escape closes the sheet, then the pane.
        click(item("noteCraftsButton"));
        ASSERT_TRUE(waitUntil([&] { return shown("noteCraftsInspector"); }));
        picture(QStringLiteral("crafts-pane"));
        page()->openCraft(craft);
        ASSERT_TRUE(waitUntil([&] { return popupShown("craftDetailSheet"); }));
        picture(QStringLiteral("craft-sheet"));
        QTest::keyClick(harness->window(), Qt::Key_Escape);
        ASSERT_TRUE(waitUntil([&] { return !page()->selectedCraftObject() && !popupShown("craftDetailSheet"); }));
        // A quiz opens in the study sheet, a plain craft never does; Escape closes it.
        page()->openStudyCraft(craft);
        ASSERT_TRUE(waitUntil([&] { return page()->selectedCraftObject() == craft; }));
        EXPECT_EQ(page()->studySheet(), nullptr);
        page()->closeCraft();
        ASSERT_TRUE(waitUntil([&] { return !popupShown("craftDetailSheet"); }));
        page()->openStudyCraft(quiz);
        ASSERT_TRUE(waitUntil([&] { return popupShown("studyCraftSheet"); }));
        EXPECT_EQ(page()->selectedCraftObject(), nullptr);
        picture(QStringLiteral("study-sheet"));
        QTest::keyClick(harness->window(), Qt::Key_Escape);
        ASSERT_TRUE(waitUntil([&] { return page()->studySheet() == nullptr && !popupShown("studyCraftSheet"); }));
        click(item("noteShareButton"));
        ASSERT_TRUE(waitUntil([&] { return popupShown("noteSharePopover"); }));
        picture(QStringLiteral("share-popover"));
        QTest::keyClick(harness->window(), Qt::Key_Escape);
        ASSERT_TRUE(waitUntil([&] { return !page()->showingShare() && !popupShown("noteSharePopover"); }));

        // The tools' error alert.
        page()->tools()->setErrorMessage(QStringLiteral("The craft couldn’t be made. Try again."));
        ASSERT_TRUE(waitUntil([&] { return popupShown("noteToolsErrorAlert"); }));
        picture(QStringLiteral("tools-error-alert"));
        click(item("alertConfirm"));
        ASSERT_TRUE(waitUntil([&] { return page()->tools()->errorMessage().isEmpty(); }));
        ASSERT_TRUE(waitUntil([&] { return !popupShown("noteToolsErrorAlert"); }));

        // A locked note: header and locked state only.
        root->back();
        openNote(secret);
        model->clearUnlockedNote(); // as when the window was left
        ASSERT_TRUE(waitUntil([&] { return shown("noteLockedState"); }));
        EXPECT_FALSE(shown("noteSectionArea"));
        EXPECT_FALSE(shown("noteShareButton"));
        picture(QStringLiteral("locked"));
        click(item("noteLockedStateAction"));
        ASSERT_TRUE(waitUntil([&] { return shown("noteSectionArea"); }));

        // A note in the trash and its delete alert.
        root->back();
        openNote(old);
        EXPECT_TRUE(shown("noteTitleText"));
        page()->runMenuAction(QStringLiteral("deletePermanently"));
        ASSERT_TRUE(waitUntil([&] { return popupShown("notePermanentDeleteAlert"); }));
        picture(QStringLiteral("delete-permanently-alert"));
        click(item("alertCancel"));
        ASSERT_TRUE(waitUntil([&] { return !page()->confirmPermanentDelete(); }));

        EXPECT_TRUE(warnings.isEmpty()) << warnings.join('\n').toStdString();
        root->back();
        QCoreApplication::processEvents();
    }
}

} // namespace
