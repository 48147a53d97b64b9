// The note tool views loaded with their real models over the local test
// server: each one's main interactions by objectName, no QML warnings, and
// pictures of each named state in light and dark under build/screens/note.
#include "NoteToolsUiFixture.h"

#include "library/NoteAttachment.h"
#include "main_window/AttachmentPreviewModel.h"
#include "note/AttachmentsTabModel.h"
#include "note/CraftsSidePaneModel.h"
#include "note/MemoryMediaPlayback.h"
#include "note/NoteAudioPlayer.h"
#include "note/SharePopoverModel.h"
#include "services/L10n.h"

#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

namespace {

// Finds a widget dialog, which is a top-level window and so outside the QML harness. Hidden ones
// are passed over, since a closed dialog from an earlier pass may still exist. The result is null
// when none shows up in time or the widget has another type than T.
template <typename T> T *openDialog(const QString &name) {
    T *found = nullptr;
    waitUntil([&] {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (widget->objectName() == name && widget->isVisible()) {
                found = qobject_cast<T *>(widget);
            }
        }
        return found != nullptr;
    });
    return found;
}

// A host that places a popup component below a small anchor, as the note screen does.
QByteArray hosted(const QByteArray &component, const QByteArray &extra = {}) {
    // The extra text is pasted behind the last binding on the same line, so it has to begin with a
    // semicolon. It can use the host properties declared here, which the caller fills by name. The
    // popup is found under the objectName hosted.
    return "import QtQuick\nimport Corvane.Ui\nimport Corvane.Note\nItem {\n    id: host\n    property var note\n"
           "    property var home\n    property var tools\n    property QtObject connectivity: null\n    property var craft: null\n"
           "    Rectangle { anchors.fill: parent; color: Theme.colors.background }\n"
           "    Item { x: 420; y: 12; width: 40; height: 20\n        " +
           component +
           " { id: shown; objectName: \"hosted\"; note: host.note; home: host.home; tools: host.tools" + extra +
           " }\n    }\n}\n";
}

// A host that fills the window with a section or tab, as the note screen does.
QByteArray filled(const QByteArray &component, const QByteArray &extra = {}) {
    // Works like hosted() but anchors the component to the whole window, and the host offers
    // player, root and defaults in place of craft. A component that needs another object needs a
    // property for it here first.
    return "import QtQuick\nimport Corvane.Ui\nimport Corvane.Note\nItem {\n    id: host\n    property var note\n"
           "    property var home\n    property var tools\n    property var player\n    property var root\n"
           "    property QtObject defaults: null\n    property QtObject connectivity: null\n"
           "    Rectangle { anchors.fill: parent; color: Theme.colors.background }\n    " +
           component + " { id: shown; objectName: \"hosted\"; anchors.fill: parent; note: host.note; home: host.home; "
                       "tools: host.tools" +
           extra + " }\n}\n";
}

} // namespace

class NoteToolsViews : public NoteToolsUiFixture {};

// The whole scenario runs in light and then in dark. Positions and failures come from the test
// itself, through factory.last(), and the player and its bar have to follow them.
TEST_F(NoteToolsViews, TheFloatingPlayerPlaysSkipsScrubsAndCollapses) {
    QTemporaryDir documents;
    MemoryMediaPlaybackFactory factory;
    NoteAudioPlayer player(factory, documents.path());
    shown->setServerAudioUrl(QStringLiteral("https://media.example/a.m4a"));
    // 125 seconds is 2 * 60 + 5, the 2:05 expected in the bar, and also the length that the click
    // on the track is measured against.
    shown->setAudioLength(125);
    MemoryDefaults defaults;
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        // Both passes begin alike: without the stored choice the bar comes up expanded, and
        // unload() followed by load() drops the playback state of the pass before.
        defaults.remove(QStringLiteral("mac.noteDetail.playerCollapsed"));
        player.unload();
        player.load(shown);
        QVariantMap properties = contract();
        properties.insert(QStringLiteral("player"), QVariant::fromValue<QObject *>(&player));
        properties.insert(QStringLiteral("defaults"), QVariant::fromValue<QObject *>(&defaults));
        ASSERT_NE(loadHosted(filled("NoteFloatingPlayer", "; player: host.player; defaults: host.defaults"), properties,
                             dark, QSize(900, 140)),
                  nullptr);
        ASSERT_TRUE(shows(QStringLiteral("playerExpanded")));
        expectNoWarnings();

        click(item(QStringLiteral("playButton")));
        EXPECT_TRUE(player.isPlaying());
        // The skips are 15 seconds either way: 42 + 15 is 57, and 57 - 15 is 42 again, which the
        // time label then shows as 0:42.
        factory.last()->report(42);
        click(item(QStringLiteral("skipForwardButton")));
        EXPECT_EQ(player.currentTime(), 57);
        click(item(QStringLiteral("skipBackButton")));
        EXPECT_EQ(player.currentTime(), 42);
        EXPECT_EQ(item(QStringLiteral("currentTime"))->property("text").toString(), QStringLiteral("0:42"));
        EXPECT_EQ(item(QStringLiteral("durationTime"))->property("text").toString(), QStringLiteral("2:05"));
        picture(QStringLiteral("player"), QStringLiteral("expanded"));

        // A click on the track seeks there; hovering shows the marker and the bubble.
        QQuickItem *track = item(QStringLiteral("playerScrubber"));
        ASSERT_TRUE(track->isEnabled()) << track->width();
        const QPoint quarter = track->mapToScene(QPointF(track->width() / 4, track->height() / 2)).toPoint();
        QTest::mouseClick(harness->window(), Qt::LeftButton, Qt::NoModifier, quarter);
        // A quarter of 125 is 31.25 seconds. The click lands on a whole pixel, so the position can
        // be slightly off; the tolerance of 1 second covers that.
        EXPECT_NEAR(player.currentTime(), 125.0 / 4, 1.0);
        QTest::mouseMove(harness->window(), quarter + QPoint(int(track->width() / 2), 0));
        EXPECT_TRUE(waitUntil([&] { return shows(QStringLiteral("scrubberBubble")); }));
        EXPECT_TRUE(shows(QStringLiteral("scrubberMarker")));
        picture(QStringLiteral("player"), QStringLiteral("scrubbing"));

        click(item(QStringLiteral("collapseButton")));
        EXPECT_TRUE(defaults.boolValue(QStringLiteral("mac.noteDetail.playerCollapsed")));
        ASSERT_TRUE(shows(QStringLiteral("playerCollapsed")));
        EXPECT_FALSE(shows(QStringLiteral("playerExpanded")));
        picture(QStringLiteral("player"), QStringLiteral("collapsed"));
        click(item(QStringLiteral("expandButton")));
        EXPECT_TRUE(shows(QStringLiteral("playerExpanded")));

        // A recording that cannot be played says so over the bar, with a retry.
        EXPECT_FALSE(shows(QStringLiteral("playerError")));
        // The reason given by the playback is not what the user reads: the bar shows its own fixed
        // sentence.
        factory.last()->fail(QStringLiteral("no data"));
        ASSERT_TRUE(shows(QStringLiteral("playerError")));
        EXPECT_EQ(item(QStringLiteral("playerErrorText"))->property("text").toString(),
                  QStringLiteral("This recording couldn’t be played."));
        EXPECT_FALSE(item(QStringLiteral("playButton"))->isEnabled());
        picture(QStringLiteral("player"), QStringLiteral("failed"));
        // A retry has to open a new playback, not restart the failed one, and goes on to play
        // without a second click. The count is taken first because the factory serves both passes.
        const qsizetype opened = factory.opened.size();
        click(item(QStringLiteral("playerRetryButton")));
        EXPECT_EQ(factory.opened.size(), opened + 1);
        EXPECT_FALSE(shows(QStringLiteral("playerError")));
        EXPECT_TRUE(player.isPlaying());

        // Without audio, play and the track are off.
        player.unload();
        EXPECT_FALSE(item(QStringLiteral("playButton"))->isEnabled());
        EXPECT_FALSE(item(QStringLiteral("playerScrubber"))->isEnabled());
        picture(QStringLiteral("player"), QStringLiteral("unavailable"));
        expectNoWarnings();
    }
}

TEST_F(NoteToolsViews, TheCraftsPanelGeneratesOpensCopiesAndDeletes) {
    // The craft with server id 9 is the one opened, copied and deleted below, which is why the
    // DELETE route ends in 9. The quiz holds two questions and the flashcards three cards, the
    // numbers their study cards have to show.
    Craft *text = addCraft(QStringLiteral("Email summary"), QStringLiteral("Hi team,\nhere is what we decided."), 9, 10);
    Craft *quiz = addCraft(QStringLiteral("Quiz"),
                           QStringLiteral(R"({"questions":[{"question":"When?","options":[{"id":"a","text":"Friday"}],)"
                                          R"("correctOptionId":"a"},{"question":"Where?","options":[{"id":"a",)"
                                          R"("text":"4B"}],"correctOptionId":"a"}]})"),
                           10, 5);
    Craft *cards = addCraft(QStringLiteral("Flashcards"),
                            QStringLiteral(R"({"cards":[{"front":"Beta","back":"Friday"},{"front":"Room","back":"4B"},)"
                                           R"({"front":"Agenda","back":"Sent"}]})"),
                            11, 3);
    // The answer carries no craft, so a generation stays open and waits on the manual clock for as
    // long as the test needs it to.
    server.route("POST", "/api/v1/crafts/generate", envelope("{}"));
    server.route("DELETE", "/api/v1/crafts/9", envelope("null"));
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        // A new tools model per pass leaves no running generation behind. It has to be made before
        // contract(), which takes its pointer.
        makeTools();
        QVariantMap properties = contract();
        properties.insert(QStringLiteral("connectivity"), QVariant::fromValue<QObject *>(&connectivity));
        ASSERT_NE(loadHosted(filled("NoteCraftsSidePane", "; connectivity: host.connectivity"), properties, dark,
                             QSize(380, 900)),
                  nullptr);
        QObject *panel = harness->find<QObject>(QStringLiteral("hosted"));
        ASSERT_NE(panel, nullptr);
        ASSERT_TRUE(waitUntil([&] { return harness->findVisual(QStringLiteral("craftType-Quiz")) != nullptr; }))
            << warnings.join('\n').toStdString() << " types: " << tools->craftTypes().size();
        EXPECT_TRUE(shows(QStringLiteral("languagePicker")));
        picture(QStringLiteral("crafts"), QStringLiteral("catalogue"));

        // Signals declared in QML have no C++ member pointer, so the spies need the string form,
        // with QVariant for the parameter.
        QSignalSpy opened(panel, SIGNAL(craftOpened(QVariant)));
        QSignalSpy studied(panel, SIGNAL(studyCraftRequested(QVariant)));
        click(item(QStringLiteral("craftOpen-Email summary")));
        ASSERT_EQ(opened.size(), 1);
        EXPECT_EQ(opened[0][0].value<QObject *>(), text);
        // A quiz or a flashcard set shows the study card with its count, and
        // delete but neither open nor copy; its start opens it to study.
        struct StudyRow {
            const char *type;
            const char *subtitle;
            Craft *craft;
        };
        for (const StudyRow &study : {StudyRow{"Quiz", "2 questions", quiz}, StudyRow{"Flashcards", "3 cards", cards}}) {
            SCOPED_TRACE(study.type);
            const QString type = QString::fromUtf8(study.type);
            QQuickItem *studyCard = item(QStringLiteral("craftStudy-") + type);
            ASSERT_NE(studyCard, nullptr);
            EXPECT_TRUE(studyCard->isVisible());
            // The inner names are the same in both study cards, so the search starts from this
            // card; a search of the whole window could return the other one's parts.
            auto *title = studyCard->findChild<QQuickItem *>(QStringLiteral("studyCardTitle"));
            auto *subtitle = studyCard->findChild<QQuickItem *>(QStringLiteral("studyCardSubtitle"));
            auto *start = studyCard->findChild<QQuickItem *>(QStringLiteral("studyCardStartButton"));
            ASSERT_TRUE(title && subtitle && start) << "the row shows the study module's card";
            EXPECT_EQ(title->property("text").toString(), type);
            EXPECT_EQ(subtitle->property("text").toString(), QString::fromUtf8(study.subtitle));
            EXPECT_FALSE(item(QStringLiteral("craftOpen-") + type)->isVisible());
            EXPECT_FALSE(item(QStringLiteral("craftCopy-") + type)->isVisible());
            EXPECT_TRUE(item(QStringLiteral("craftDelete-") + type)->isVisible());
            // The spy gathers the signals of both rows, so the count is compared with the one
            // before the click: 0 becomes 1 for the quiz, then 1 becomes 2 for the flashcards.
            const int before = int(studied.size());
            click(start);
            ASSERT_EQ(studied.size(), before + 1);
            EXPECT_EQ(studied.last().first().value<QObject *>(), study.craft);
        }
        // Still the one signal from the e-mail summary: starting to study must not emit
        // craftOpened as well.
        EXPECT_EQ(opened.size(), 1);
        click(item(QStringLiteral("craftCopy-Email summary")));
        EXPECT_EQ(QGuiApplication::clipboard()->text(), text->craftText());

        // A generation: buttons off and progress while it waits for the craft.
        const int sent = int(server.requests("POST", QStringLiteral("/api/v1/crafts/generate")).size());
        click(item(QStringLiteral("craftType-Quiz")));
        // A pending sleep means the model has gone into its wait. The manual clock stands still
        // until it is advanced, so the generating state holds while it is checked and pictured.
        ASSERT_TRUE(waitUntil([&] { return tools->isGeneratingCraft() && clock.pendingSleeps() > 0; }));
        EXPECT_EQ(int(server.requests("POST", QStringLiteral("/api/v1/crafts/generate")).size()), sent + 1);
        EXPECT_FALSE(item(QStringLiteral("craftType-Email summary"))->isEnabled());
        EXPECT_TRUE(shows(QStringLiteral("craftsGenerating")));
        picture(QStringLiteral("crafts"), QStringLiteral("generating"));

        // Another one meanwhile (as a regeneration would) is refused with its text.
        auto *inspector = panel->property("model").value<CraftsSidePaneModel *>();
        ASSERT_NE(inspector, nullptr);
        // The buttons are off by now, so the refusal is reached by calling the view's own model
        // directly.
        Started<int> refused(inspector->generating(1));
        ASSERT_TRUE(waitUntil([&] { return refused.done(); }));
        EXPECT_TRUE(shows(QStringLiteral("craftsRefusal")));
        EXPECT_EQ(item(QStringLiteral("craftsRefusalText"))->property("text").toString(),
                  CraftsSidePaneModel::generationRunningText());
        picture(QStringLiteral("crafts"), QStringLiteral("refused"));
        // Each step ends one wait without real time passing, and processing events lets the model
        // go on from it. Once the generation is over, a disabled button below is down to the
        // connection and not to a busy model.
        while (tools->isGeneratingCraft() && clock.pendingSleeps() > 0) {
            clock.advanceToNextSleep();
            QCoreApplication::processEvents();
        }

        connectivity.setOnline(false);
        EXPECT_FALSE(item(QStringLiteral("craftType-Quiz"))->isEnabled());
        picture(QStringLiteral("crafts"), QStringLiteral("offline"));
        // The connection object outlives this pass, so it has to be back online for the next one
        // and for the delete after the loop.
        connectivity.setOnline(true);
        expectNoWarnings();
    }

    // Deleting goes through the home model and the row goes.
    drain();
    // This uses the view left from the dark pass. Waits and refreshes were run out first, so that
    // a refresh still under way does not change the crafts while they are counted below.
    click(item(QStringLiteral("craftDelete-Email summary")));
    ASSERT_TRUE(waitUntil([&] { return !server.requests("DELETE", QStringLiteral("/api/v1/crafts/9")).isEmpty(); }));
    ASSERT_TRUE(waitUntil([&] { return shown->crafts().value_or(QList<Craft *>()).size() == 2; }));
    EXPECT_EQ(harness->findVisual(QStringLiteral("craftRow-Email summary")), nullptr);

    // Without crafts the empty text shows.
    shown->setCrafts(QList<Craft *>{});
    EXPECT_TRUE(waitUntil([&] { return shows(QStringLiteral("craftsEmpty")); }));
    picture(QStringLiteral("crafts"), QStringLiteral("empty"));
    expectNoWarnings();
}

TEST_F(NoteToolsViews, TheCraftSheetCopiesRefusesABusyRegenerationAndCloses) {
    // The text looks like JSON, but the type is neither a quiz nor flashcards, so the sheet has to
    // show it unparsed.
    Craft *craft = addCraft(QStringLiteral("Translation"), QStringLiteral("{\"raw\": \"shown verbatim\"}"), 9, 0);
    server.route("POST", "/api/v1/crafts/generate", envelope("{}"));
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        makeTools();
        QVariantMap properties = contract();
        properties.insert(QStringLiteral("craft"), QVariant::fromValue<QObject *>(craft));
        // No open call follows: with a craft bound, the sheet comes up by itself. On dismissal it
        // tells the host, and the host sets craft to null, which the end of the pass checks.
        QObject *host = loadHosted(hosted("CraftDetailSheet", "; craft: host.craft; onDismissed: host.craft = null"),
                                   properties, dark);
        ASSERT_NE(host, nullptr);
        ASSERT_TRUE(waitUntil([&] { return shows(QStringLiteral("craftSheetBody")); }));
        EXPECT_EQ(item(QStringLiteral("craftSheetTitle"))->property("text").toString(), QStringLiteral("Translation"));
        EXPECT_EQ(item(QStringLiteral("craftSheetBody"))->property("text").toString(), craft->craftText());
        click(item(QStringLiteral("craftSheetCopy")));
        EXPECT_EQ(QGuiApplication::clipboard()->text(), craft->craftText());
        EXPECT_TRUE(shows(QStringLiteral("craftSheetBody"))) << "copy keeps the sheet open";
        picture(QStringLiteral("craft-sheet"), QStringLiteral("open"));

        // While another generation runs, regenerate is refused and the sheet stays.
        run(tools->loadCraftTypes());
        tools->generateCraft(tools->craftTypes().first());
        ASSERT_TRUE(waitUntil([&] { return clock.pendingSleeps() > 0; }));
        click(item(QStringLiteral("craftSheetRegenerate")));
        ASSERT_TRUE(waitUntil([&] { return shows(QStringLiteral("craftSheetRefusal")); }));
        picture(QStringLiteral("craft-sheet"), QStringLiteral("refused"));
        while (tools->isGeneratingCraft() && clock.pendingSleeps() > 0) {
            clock.advanceToNextSleep();
            QCoreApplication::processEvents();
        }

        // Escape closes without regenerating or deleting, and the host clears the craft.
        QTest::keyClick(harness->window(), Qt::Key_Escape);
        ASSERT_TRUE(waitUntil([&] { return host->property("craft").value<QObject *>() == nullptr; }));
        // The one craft is still there: Escape deleted nothing, and the dark pass can use it
        // again.
        EXPECT_EQ(shown->crafts().value_or(QList<Craft *>()).size(), 1);
        expectNoWarnings();
    }
}

TEST_F(NoteToolsViews, TheSharePopoverHandsOnPrintsExportsAndPublishes) {
    server.route("POST", "/api/v1/notes/publish",
                 envelope(R"({"isPublished":true,"isPasswordProtected":false,"burnAfterRead":false,)"
                          R"("publishedUrl":"https://n.example/p/abc"})"));
    QTemporaryDir dir;
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        // The light pass leaves the note published. Clearing both fields before makeTools() gives
        // the new tools model an unpublished note to start from.
        shown->setIsPublished(false);
        shown->setPublishedUrl(std::nullopt);
        makeTools();
        QVariantMap properties = contract();
        properties.insert(QStringLiteral("connectivity"), QVariant::fromValue<QObject *>(&connectivity));
        QObject *host =
            loadHosted(hosted("NoteSharePopover", "; connectivity: host.connectivity"), properties, dark, QSize(900, 900));
        ASSERT_NE(host, nullptr);
        QObject *popover = harness->find<QObject>(QStringLiteral("hosted"));
        ASSERT_NE(popover, nullptr);
        auto *share = popover->property("model").value<SharePopoverModel *>();
        ASSERT_NE(share, nullptr);
        QList<QUrl> mails;
        // The popover's model hands links to this hook; collecting them keeps the test from
        // starting a mail program.
        share->setOpenUrl([&](const QUrl &url) { mails.append(url); });
        // Unlike the craft sheet, the popover has to be opened. Its open method is reached through
        // the QML type, so it is called by name.
        QMetaObject::invokeMethod(popover, "open");
        ASSERT_TRUE(waitUntil([&] { return shows(QStringLiteral("publishRow")); }));
        EXPECT_FALSE(shows(QStringLiteral("linkRow")));
        picture(QStringLiteral("share"), QStringLiteral("unpublished"));

        click(item(QStringLiteral("shareSummary")));
        EXPECT_EQ(QGuiApplication::clipboard()->text(), shown->summary());
        click(item(QStringLiteral("shareTranscript")));
        EXPECT_EQ(QGuiApplication::clipboard()->text(), shown->text());
        click(item(QStringLiteral("shareEmail")));
        ASSERT_EQ(mails.size(), 1);
        EXPECT_EQ(mails[0].scheme(), QStringLiteral("mailto"));

        // Export asks for the file, then writes it.
        click(item(QStringLiteral("shareExport")));
        auto *save = openDialog<QFileDialog>(QStringLiteral("noteExportDialog"));
        ASSERT_NE(save, nullptr);
        // The chooser offers the note's title as the file name; accepting writes it there.
        ASSERT_EQ(save->selectedFiles().size(), 1);
        const QString exported = save->selectedFiles().first();
        EXPECT_TRUE(exported.endsWith(QStringLiteral("/Weekly sync.md"))) << exported.toStdString();
        // A file left from an earlier run would make the wait below succeed at once, so it is
        // removed before the export.
        QFile::remove(exported);
        // accept() is protected in QFileDialog but public in QDialog, so the call goes through the
        // base class; being virtual, it still runs the file dialog's version.
        static_cast<QDialog *>(save)->accept();
        ASSERT_TRUE(waitUntil([&] { return QFile::exists(exported); }));
        QFile written(exported);
        ASSERT_TRUE(written.open(QIODevice::ReadOnly));
        // The export begins with the title as a Markdown heading and a blank line. The file is
        // deleted after the check so that nothing is left for the dark pass.
        EXPECT_TRUE(written.readAll().startsWith("# Weekly sync\n\n"));
        written.remove();
        EXPECT_EQ(tools->statusMessage(), QStringLiteral("Exported Successfully"));

        // Print goes through the print dialog; confirming prints the note.
        click(item(QStringLiteral("sharePrint")));
        auto *print = openDialog<QPrintDialog>(QStringLiteral("printDialog"));
        ASSERT_NE(print, nullptr);
        EXPECT_EQ(print->printer()->docName(), shown->title());
        const QString pdf = dir.filePath(QStringLiteral("print-") + scheme + QStringLiteral(".pdf"));
        // The dialog's printer is turned to a PDF file before the job starts, so nothing reaches a
        // real printer. The scheme in the name keeps the passes apart: a light PDF cannot satisfy
        // the dark check.
        print->printer()->setOutputFormat(QPrinter::PdfFormat);
        print->printer()->setOutputFileName(pdf);
        // Emitting accepted stands for the Print button. The file is checked without a wait, so
        // the handler has to print before the emit returns.
        Q_EMIT print->accepted();
        print->close();
        ASSERT_TRUE(QFile::exists(pdf));
        const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
        if (!pdftotext.isEmpty()) {
            QProcess run;
            run.start(pdftotext, {QStringLiteral("-l"), QStringLiteral("1"), pdf, QStringLiteral("-")});
            ASSERT_TRUE(run.waitForFinished(60000));
            EXPECT_TRUE(QString::fromUtf8(run.readAllStandardOutput()).contains(shown->title()));
        }

        // Publishing: the switch sends the request; the options show once published.
        const auto publishedBefore = server.requests("POST", QStringLiteral("/api/v1/notes/publish")).size();
        click(item(QStringLiteral("publishRow")));
        // Both conditions matter: the link must have reached the note, and the request must be
        // over before the options are used.
        ASSERT_TRUE(waitUntil([&] { return shown->publishedUrl().has_value() && !tools->isPublishing(); }));
        EXPECT_EQ(server.requests("POST", QStringLiteral("/api/v1/notes/publish")).size(), publishedBefore + 1);
        ASSERT_TRUE(waitUntil([&] { return shows(QStringLiteral("viewOnceRow")); }));
        EXPECT_EQ(item(QStringLiteral("linkText"))->property("text").toString(), QStringLiteral("https://n.example/p/abc"));
        click(item(QStringLiteral("copyLinkButton")));
        EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("https://n.example/p/abc"));
        picture(QStringLiteral("share"), QStringLiteral("published"));

        // With both options the fields show; password protection waits for Save.
        tools->setHasExpiry(true);
        // Changing the expiry may send a request of its own; letting it end keeps it from
        // overlapping with the password steps.
        ASSERT_TRUE(waitUntil([&] { return !tools->isPublishing(); }));
        click(item(QStringLiteral("passwordRow")));
        // The switch is on while no password has been typed, so there is nothing to save yet and
        // the button stays off.
        EXPECT_TRUE(tools->isPasswordProtected());
        EXPECT_TRUE(shows(QStringLiteral("expiryFields")));
        EXPECT_TRUE(shows(QStringLiteral("passwordFields")));
        EXPECT_FALSE(item(QStringLiteral("savePasswordButton"))->isEnabled());
        picture(QStringLiteral("share"), QStringLiteral("options"));

        // A request in flight: spinners, switches off, the updating line.
        auto slow = envelope(R"({"isPublished":true,"isPasswordProtected":false,"burnAfterRead":true,)"
                             R"("publishedUrl":"https://n.example/p/abc"})");
        // 400 ms is longer than the 250 ms that picture() waits, so the request can still be open
        // while the publishing state is captured.
        slow.delay = std::chrono::milliseconds(400);
        server.route("POST", "/api/v1/notes/publish", slow);
        // Turning protection off sends a request at once, with no Save step, so isPublishing() can
        // be checked without a wait.
        tools->setIsPasswordProtected(false);
        ASSERT_TRUE(tools->isPublishing());
        EXPECT_TRUE(shows(QStringLiteral("shareStatus")));
        picture(QStringLiteral("share"), QStringLiteral("publishing"));
        ASSERT_TRUE(waitUntil([&] { return !tools->isPublishing(); }));
        // Puts back the answer without the delay for the dark pass, which uses the same server.
        server.route("POST", "/api/v1/notes/publish",
                     envelope(R"({"isPublished":true,"isPasswordProtected":false,"burnAfterRead":false,)"
                              R"("publishedUrl":"https://n.example/p/abc"})"));

        connectivity.setOnline(false);
        EXPECT_FALSE(item(QStringLiteral("publishCard"))->isEnabled());
        picture(QStringLiteral("share"), QStringLiteral("offline"));
        connectivity.setOnline(true);
        QMetaObject::invokeMethod(popover, "close");
        expectNoWarnings();
    }
}

TEST_F(NoteToolsViews, TheAttachmentsTabUploadsOpensInThePreviewAndAsksBeforeDeleting) {
    QTemporaryDir dir;
    const QString localPath = dir.filePath(QStringLiteral("minutes.txt"));
    {
        // The inner block closes the file, which flushes the text to disk before the upload and
        // the preview use it.
        QFile file(localPath);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("The minutes of the meeting.\n");
    }
    ScriptedResponse slides;
    slides.body = "Downloaded slides.";
    server.route("GET", "/files/slides.txt", slides);
    // Builds an attachment from two optional sources: a local path opens directly, a URL has to be
    // downloaded first, and with neither the card can just report an error. The order of the calls
    // sets the indexes used below.
    const auto attach = [&](const QString &name, const QString &mime, std::optional<QString> url,
                            std::optional<QString> local) {
        auto *a = new NoteAttachment;
        a->setId(QUuid::createUuid());
        a->setFileName(name);
        a->setMimeType(mime);
        a->setFileSize(42'000);
        a->setCreatedAt(QDateTime(QDate(2026, 3, 4), QTime(12, 0), Qt::UTC));
        a->setFileUrl(url);
        a->setLocalFilePath(local);
        shown->appendAttachment(a);
        return a;
    };

    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        // Drops the three attachments of the light pass, so the tab starts empty and the final
        // count of 3 holds in both passes.
        shown->setAttachments(QList<NoteAttachment *>{});
        makeTools();
        QVariantMap properties = contract();
        properties.insert(QStringLiteral("root"), QVariant::fromValue<QObject *>(root.get()));
        ASSERT_NE(loadHosted(filled("NoteAttachmentsTab", "; root: host.root"), properties, dark, QSize(900, 600)),
                  nullptr);
        QObject *tab = harness->find<QObject>(QStringLiteral("hosted"));
        ASSERT_NE(tab, nullptr);
        auto *tabModel = tab->property("model").value<AttachmentsTabModel *>();
        ASSERT_NE(tabModel, nullptr);
        AttachmentDownloadOptions options;
        // A folder for each scheme makes the dark pass download its own copy. The test server
        // speaks plain HTTP on the loopback address, which the next option has to allow.
        options.folder = dir.filePath(QStringLiteral("copies-") + scheme);
        options.allowLoopbackHttp = true;
        tabModel->setDownloadOptions(options);
        QStringList revealed;
        tabModel->setReveal([&](const QString &path) { revealed.append(path); });
        EXPECT_TRUE(shows(QStringLiteral("attachmentsEmpty")));
        // Centred in the tab, not left at its widest line's width.
        QQuickItem *empty = item(QStringLiteral("attachmentsEmpty"));
        auto *tabItem = qobject_cast<QQuickItem *>(tab);
        ASSERT_NE(tabItem, nullptr);
        // Both centres are mapped to the scene, because the items' own coordinates cannot be
        // compared directly; 1 pixel is left for rounding.
        EXPECT_NEAR(empty->mapToScene(QPointF(empty->width() / 2, 0)).x(),
                    tabItem->mapToScene(QPointF(tabItem->width() / 2, 0)).x(), 1.0);
        picture(QStringLiteral("attachments"), QStringLiteral("empty"));

        // Adding: the file chooser, then the upload with its progress.
        click(item(QStringLiteral("addAttachmentButton")));
        auto *chooser = openDialog<QFileDialog>(QStringLiteral("attachmentFileDialog"));
        ASSERT_NE(chooser, nullptr);
        EXPECT_EQ(chooser->fileMode(), QFileDialog::ExistingFile);
        // The offscreen file system model fills in too late to type a choice: the choice is
        // handed over as the dialog hands it.
        Q_EMIT chooser->fileSelected(localPath);
        chooser->close();
        ASSERT_TRUE(waitUntil([&] { return tools->isUploadingAttachment(); }));
        EXPECT_EQ(uploader.fileUrls.last(), QUrl::fromLocalFile(localPath));
        // The value 0.42 has to arrive unchanged for the exact comparison, and the view shows it
        // as 42 with the percent sign of the current locale.
        uploader.progress(0.42);
        ASSERT_TRUE(waitUntil([&] { return tools->attachmentUploadProgress() == 0.42; }));
        EXPECT_TRUE(shows(QStringLiteral("uploadBox")));
        EXPECT_FALSE(shows(QStringLiteral("attachmentsEmpty")));
        EXPECT_FALSE(item(QStringLiteral("addAttachmentButton"))->isEnabled());
        EXPECT_EQ(item(QStringLiteral("uploadPercent"))->property("text").toString(), QLocale().toString(42) + QLocale().percent());
        picture(QStringLiteral("attachments"), QStringLiteral("uploading"));
        // The failure ends the upload, and its text becomes the tools model's error. No attachment
        // comes of it, so the three below are the whole list.
        uploader.fail(std::make_exception_ptr(AppError(QStringLiteral("Too large"))));
        ASSERT_TRUE(waitUntil([&] { return !tools->isUploadingAttachment(); }));
        EXPECT_EQ(tools->errorMessage(), QStringLiteral("Too large"));

        NoteAttachment *local = attach(QStringLiteral("minutes.txt"), QStringLiteral("text/plain"), std::nullopt, localPath);
        // The name has folder parts in it. They must not reach the path of the download, yet the
        // card is still found under the full name.
        NoteAttachment *remote = attach(QStringLiteral("../../slides.txt"), QStringLiteral("application/pdf"),
                                        server.baseUrl().toString() + QStringLiteral("/files/slides.txt"), std::nullopt);
        attach(QStringLiteral("lost.png"), QStringLiteral("image/png"), std::nullopt, std::nullopt);
        ASSERT_TRUE(waitUntil([&] { return harness->findVisual(QStringLiteral("attachmentCard-lost.png")) != nullptr; }));
        picture(QStringLiteral("attachments"), QStringLiteral("list"));

        // A local file opens at once in the app's own preview.
        click(item(QStringLiteral("attachmentCard-minutes.txt")));
        ASSERT_TRUE(waitUntil([&] { return root->attachmentPreviewModel() != nullptr; }));
        EXPECT_EQ(root->attachmentPreviewModel()->path(), localPath);
        EXPECT_EQ(root->attachmentPreviewModel()->kind(), QStringLiteral("text"));
        // The wait after the next click is for a preview model that is not null, so this one has
        // to be closed first.
        root->closeAttachmentPreview();

        // A server copy is downloaded under a safe name first.
        click(item(QStringLiteral("attachmentCard-../../slides.txt")));
        ASSERT_TRUE(waitUntil([&] { return root->attachmentPreviewModel() != nullptr; }));
        const QString copy = root->attachmentPreviewModel()->path();
        EXPECT_TRUE(copy.startsWith(options.folder + QLatin1Char('/'))) << copy.toStdString();
        // The name ../../slides.txt is cut to slides.txt and put behind a prefix and a dash, and
        // the path starts with the folder set above.
        EXPECT_TRUE(copy.endsWith(QStringLiteral("-slides.txt"))) << copy.toStdString();
        root->closeAttachmentPreview();
        // Index 1 is the downloaded file, second in the list. Revealing it has to use the copy
        // already fetched, whose path is the one recorded.
        tabModel->reveal(1);
        EXPECT_EQ(revealed, QStringList{copy});
        Q_UNUSED(local);
        Q_UNUSED(remote);

        // No address and no copy: the error alert, no download line.
        click(item(QStringLiteral("attachmentCard-lost.png")));
        ASSERT_TRUE(waitUntil([&] { return popupShown(QStringLiteral("downloadErrorAlert")); }));
        EXPECT_EQ(tabModel->downloadError(), L10n::text("attachments.error.invalidUrl", ""));
        EXPECT_FALSE(shows(QStringLiteral("downloadingLine")));
        picture(QStringLiteral("attachments"), QStringLiteral("download-error"));
        tabModel->dismissError();

        // Delete asks first; cancelling keeps the file.
        tabModel->askDelete(0);
        ASSERT_TRUE(waitUntil([&] { return popupShown(QStringLiteral("deleteAttachmentAlert")); }));
        picture(QStringLiteral("attachments"), QStringLiteral("delete"));
        // Asking must leave the list as it is: after cancelling, the three files are still there.
        tabModel->cancelDelete();
        EXPECT_EQ(shown->attachments().value_or(QList<NoteAttachment *>()).size(), 3);
        expectNoWarnings();
    }
}
