// The note screen's section components in QML over the real models (a home
// model on a local test server, the transcript paging model, the tools model)
// and a stand-in player: the main interactions by objectName, no QML warning,
// and pictures of each state in light and dark under build/screens/note/.

#include "HomeModelFixture.h"
#include "QmlHarness.h"

#include "library/Craft.h"
#include "library/NoteTask.h"
#include "library/PublishWebService.h"
#include "note/NoteDetailViewModel.h"
#include "note/NoteToolsViewModel.h"
#include "platform/analytics/RecordingAnalyticsClient.h"
#include "platform/defaults/MemoryDefaults.h"
#include "platform/ui/FakeColorSchemeSource.h"
#include "platform/ui/Theme.h"
#include "platform/ui/UiKit.h"
#include "services/AnalyticsManager.h"
#include "study/CraftTypeRepository.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQuickItem>
#include <QQuickTextDocument>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QtQml/qqmlextensionplugin.h>

// Loads one section of the note screen at a time into a fresh QML engine and drives it with real
// mouse and key events. The fixture's constructor fills a note, starts the home model and builds
// the detail and tools models; load() hands these to the QML file as properties. A test then finds
// items by object name, clicks them and checks the effect in the model, the clipboard, the
// scripted server or a signal spy. Tests that loop over light and dark rebuild the engine on each
// pass but keep the note, models and player, so whatever one pass changes must be reset for the
// next. Waiting goes through waitUntil(), because delegates and server answers arrive by way of
// the event loop.
Q_IMPORT_QML_PLUGIN(Corvane_UiPlugin)
Q_IMPORT_QML_PLUGIN(Corvane_TasksPlugin)
Q_IMPORT_QML_PLUGIN(Corvane_NotePlugin)
Q_IMPORT_QML_PLUGIN(Corvane_StudyPlugin)

// Plays the player's part for the views: a position, a playing flag and the seeks asked for.
class StandInPlayer : public QObject {
    Q_OBJECT
    Q_PROPERTY(double currentTime READ currentTime NOTIFY changed)
    Q_PROPERTY(bool isPlaying READ isPlaying NOTIFY changed)
public:
    // Both properties share the one changed() signal, so a QML binding on either is evaluated
    // again after any play, tick or seek.
    double currentTime() const { return m_time; }
    bool isPlaying() const { return m_playing; }
    void play(double seconds) {
        m_playing = true;
        m_time = seconds;
        Q_EMIT changed();
    }
    // The next position report while playing.
    void tick(double seconds) {
        m_time = seconds;
        Q_EMIT changed();
    }
    // Invokable so that QML can call it on a plain QObject. It records the request and moves the
    // position at once, but leaves the playing flag as it was; play() and tick() add nothing to
    // the record.
    Q_INVOKABLE void seek(double seconds) {
        seeks.append(seconds);
        m_time = seconds;
        Q_EMIT changed();
    }
    // Grows until a test clears it, so a test that counts seeks clears it just before the click.
    QList<double> seeks;
Q_SIGNALS:
    void changed();

private:
    double m_time = 0;
    bool m_playing = false;
};

namespace {

const QString updatePath = QStringLiteral("/api/v1/notes/update");

// Builds `count` passages with the same eight words, four seconds apart, with speakers alternating
// from Ben. Passage starts are strings in seconds, while word times are numbers in milliseconds.
// Passage 40 starts at "160" and its words run from 160000 to 163200, which leaves 0.8 seconds
// without a word before passage 41. The playback test relies on these times.
QString transcript(int count) {
    QList<SegmentDTO> segments;
    const QStringList words = {QStringLiteral("We"),   QStringLiteral("agreed"), QStringLiteral("to"),
                               QStringLiteral("ship"), QStringLiteral("the"),    QStringLiteral("beta"),
                               QStringLiteral("on"),   QStringLiteral("Friday")};
    for (int i = 0; i < count; ++i) {
        SegmentDTO segment;
        segment.segmentIndex = i;
        segment.startTime = QString::number(i * 4);
        segment.speakerLabel = i % 2 ? QStringLiteral("Ana") : QStringLiteral("Ben");
        QList<WordDTO> timed;
        for (int w = 0; w < words.size(); ++w) {
            WordDTO word;
            word.text = words[w];
            word.start = i * 4000 + w * 400;
            // Start is an optional value, set on the line before, so reading it here is valid.
            // Each word ends exactly where the next one begins.
            word.end = *word.start + 400;
            timed.append(word);
        }
        segment.words = timed;
        segments.append(segment);
    }
    return SegmentDTO::transcriptJson(segments);
}

class NoteTabsViewTest : public HomeModelTest {
protected:
    // The order matters: the shared theme is set before any view can read it, the note and its
    // tasks are saved before make(), and the server's answers are routed before refresh() asks for
    // them.
    NoteTabsViewTest() {
        Theme::setShared(&theme);
        target = note(QStringLiteral("Weekly sync"), 1);
        target->setServerNoteId(QStringLiteral("42"));
        target->setText(QStringLiteral("Notes of the week"));
        target->setTagName(QStringLiteral("Work"));
        // Mixes a heading, emphasis, both kinds of list, a web link, a mail link, a script tag and
        // a file link. The summary test checks that the file address is not in the shown text, yet
        // expects a copy to equal this source exactly.
        target->setSummary(QStringLiteral(
            "## Decisions\nThe team agreed to ship the **beta** on *Friday*.\n\n- Review the [release "
            "notes](https://example.com/notes)\n- Write to [Ana](mailto:ana@example.com)\n- Ignore "
            "<script>alert(1)</script> and [this](file:///etc/passwd)\n\n1. Freeze the branch\n2. Tag the "
            "build"));
        // Ninety passages make three pages of 30, so after the first page there is still a full
        // page for the button to offer.
        target->setTranscriptionJson(transcript(90));
        NoteTask *agenda = task(target, QStringLiteral("Send the agenda"), 1);
        agenda->setServerTaskId(QStringLiteral("41"));
        agenda->setRepeatRate(QStringLiteral("weekly"));
        agenda->setTaskDescription(QStringLiteral("To the whole team"));
        agenda->setReminderTime(QDateTime(QDate(2026, 12, 20), QTime(9, 0), QTimeZone::utc()));
        NoteTask *room = task(target, QStringLiteral("Book the room"), 2);
        room->setServerTaskId(QStringLiteral("42"));
        room->setRepeatRate(QStringLiteral("None"));
        room->setIsCompleted(true);
        store->save();
        make();
        server.route("GET", "/api/v1/notes", notesPage(1, 1, 0));
        server.route("GET", "/api/v1/notes/tags", tagsAnswer(tag(1, "Home") + "," + tag(2, "Work")));
        server.route("GET", "/api/v1/users/me", profile(42, "Ada"));
        run(model->refresh());
        detail.loadTranscript(target->transcriptionJson());

        NoteToolsDependencies deps;
        deps.craftTypeRepository = &typeRepository;
        deps.craftRepository = &craftRepository;
        deps.publishService = &publishService;
        // The sleeper and the clock are the same object, so waiting and the time of day move
        // together under the test's control.
        deps.sleeper = &clock;
        deps.clock = &clock;
        deps.analytics = &analytics;
        tools = std::make_unique<NoteToolsViewModel>(target, deps);
    }
    ~NoteTabsViewTest() override {
        // The engine goes first, while the theme its items may read is still shared. It also has
        // to go before the members are destroyed: `warnings`, which the harness fills, is declared
        // after it and would otherwise be destroyed ahead of it.
        harness.reset();
        Theme::setShared(nullptr);
    }

    void addCrafts() {
        // The minute decides the place in a newest-first list: 3 gives row 0, 2 gives row 1, 1
        // gives row 2 and 0 gives row 3. The crafts are appended as 1, 2, 3, 0, which is neither
        // ascending nor descending, so the expected rows cannot come from the order of appending.
        const auto add = [&](const QString &type, const QString &text, int minutes) {
            auto *craft = new Craft;
            craft->setId(QUuid::createUuid());
            craft->setCraftType(type);
            craft->setCraftText(text);
            craft->setTimestamp(QDateTime(QDate(2026, 1, 1), QTime(8, minutes), QTimeZone::utc()));
            target->appendCraft(craft);
        };
        add(QStringLiteral("action-items"), QStringLiteral("- Send the agenda\n- Book the room"), 1);
        add(QStringLiteral("quiz"),
            QStringLiteral(R"({"questions":[{"question":"When does the beta ship?",)"
                           R"("options":[{"id":"a","text":"Friday"},{"id":"b","text":"Monday"}],"correctOptionId":"a"}]})"),
            2);
        add(QStringLiteral("key-points"), QStringLiteral("The beta ships on Friday."), 3);
        add(QStringLiteral("flashcards"),
            QStringLiteral(R"({"cards":[{"front":"Beta","back":"Friday"},{"front":"Room","back":"4B"},)"
                           R"({"front":"Agenda","back":"Sent"}]})"),
            0);
    }

    // A fresh engine in the given scheme that records every QML warning.
    void prepare(bool dark) {
        // The old engine is dropped before the theme changes, so no earlier view reacts to the
        // switch. The appearance is stored before refresh() so that the theme picks it up, and
        // warnings are collected before anything is loaded so that those raised during loading
        // count too.
        harness.reset();
        themeDefaults.set(Theme::appearanceKey, dark ? QStringLiteral("dark") : QStringLiteral("light"));
        theme.refresh();
        // Kept for picture(), which ends the file name with it; a picture therefore needs
        // prepare() or load() first.
        scheme = dark ? QStringLiteral("dark") : QStringLiteral("light");
        harness = std::make_unique<QmlHarness>();
        UiKit::prepare(harness->engine());
        harness->collectWarnings(warnings);
    }
    // Returns null when the file does not load. Since a function that returns a value cannot use
    // ASSERT, the failure is only recorded here and each caller stops its own test with ASSERT_NE.
    QObject *load(const QString &file, bool dark, QVariantMap extra = {}, QSize size = QSize(820, 640)) {
        prepare(dark);
        QVariantMap properties = {{QStringLiteral("note"), QVariant::fromValue<QObject *>(target)},
                                  {QStringLiteral("home"), QVariant::fromValue<QObject *>(model.get())},
                                  {QStringLiteral("player"), QVariant::fromValue<QObject *>(&player)},
                                  {QStringLiteral("detail"), QVariant::fromValue<QObject *>(&detail)},
                                  {QStringLiteral("tools"), QVariant::fromValue<QObject *>(tools.get())}};
        // Inserting a map replaces the values of keys already present, so `extra` can override one
        // of the five defaults as well as add properties such as hasAudio.
        properties.insert(extra);
        QObject *root =
            harness->load(QUrl(QStringLiteral("qrc:/Corvane/Note/qml/") + file), properties, size);
        EXPECT_NE(root, nullptr) << harness->errors().join('\n').toStdString();
        if (harness->window()) {
            // A tab draws on the note screen's background.
            harness->window()->setColor(theme.colors()->background());
        }
        return root;
    }
    // The passage's words drawn bold on the mark's colour, in the row called
    // `rowName`. A passage at rest is a plain Text, which marks nothing.
    QStringList markedWords(const QString &rowName) const {
        QStringList marked;
        QList<QQuickItem *> passages;
        // A passage is either a plain Text or, when it carries marks or can be selected, a text
        // edit. Both are looked up by class name or by the fixed sentence, and exactly one of them
        // may be visible in the row; a row showing both, or neither, fails.
        for (QQuickItem *child : item(rowName)->findChildren<QQuickItem *>()) {
            if (child->isVisible() && (child->inherits("QQuickTextEdit") ||
                                       child->property("text").toString() ==
                                           QStringLiteral("We agreed to ship the beta on Friday"))) {
                passages.append(child);
            }
        }
        EXPECT_EQ(passages.size(), 1);
        for (QQuickItem *passage : passages) {
            if (!passage->inherits("QQuickTextEdit")) {
                EXPECT_TRUE(passage->inherits("QQuickText"));
                EXPECT_EQ(passage->property("textFormat").toInt(), int(Qt::PlainText));
                continue;
            }
            EXPECT_EQ(passage->property("textFormat").toInt(), int(Qt::PlainText));
            const QTextDocument *document =
                passage->property("textDocument").value<QQuickTextDocument *>()->textDocument();
            // A fragment is a run of characters with one format, so a marked word comes back as
            // one string. The formats read are those stored in the document; formats a syntax
            // highlighter lays over the layout would not appear here.
            for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
                for (auto it = block.begin(); !it.atEnd(); ++it) {
                    const QTextCharFormat format = it.fragment().charFormat();
                    // Either sign of a mark is enough to enter, and then both are required. A word
                    // that is bold without the colour, or coloured without being bold, therefore
                    // fails instead of being passed over.
                    if (format.fontWeight() == QFont::Bold || format.hasProperty(QTextFormat::BackgroundBrush)) {
                        EXPECT_EQ(format.fontWeight(), QFont::Bold);
                        EXPECT_EQ(format.background().color(), Theme::shared()->colors()->accentAt(0.25));
                        marked.append(it.fragment().text());
                    }
                }
            }
        }
        return marked;
    }
    QQuickItem *item(const QString &name) const {
        // A missing item is recorded as a failure and null is returned. That makes it unfit for
        // polling for something not yet created; such waits call findVisual() directly.
        QQuickItem *found = harness->findVisual(name);
        EXPECT_NE(found, nullptr) << name.toStdString();
        return found;
    }
    void click(QQuickItem *clicked) {
        // ASSERT leaves only this helper, not the calling test, so a test carries on after a click
        // on a missing item, with the failure recorded.
        ASSERT_NE(clicked, nullptr);
        // The centre is mapped to the scene because the mouse event is sent to the window, not to
        // the item. The item must be scrolled into view for the click to reach it.
        const QPoint centre =
            clicked->mapToScene(QPointF(clicked->width() / 2, clicked->height() / 2)).toPoint();
        QTest::mouseClick(harness->window(), Qt::LeftButton, Qt::NoModifier, centre);
    }
    void picture(const QString &state) {
        // Keeps the event loop running for 250 ms of real time so that pending updates are drawn
        // before the grab. The fixture's own clock does not move during this wait.
        QTest::qWait(250);
        EXPECT_FALSE(harness->grab(QStringLiteral("note/") + state + '-' + scheme).isEmpty());
    }
    void noWarnings() {
        EXPECT_TRUE(warnings.isEmpty()) << warnings.join('\n').toStdString();
        // Emptied after the check so that a warning from the light pass is not reported again in
        // the dark one. Warnings raised after a test's last call go unchecked, so the call belongs
        // at the end of each pass.
        warnings.clear();
    }

    CraftTypeRepository typeRepository{api};
    PublishWebService publishService{api};
    std::shared_ptr<RecordingAnalyticsClient> analyticsClient = std::make_shared<RecordingAnalyticsClient>();
    AnalyticsManager analytics{QStringLiteral("test-project-key"), QUrl(QStringLiteral("http://127.0.0.1:9")),
                               analyticsClient};
    // Runs on the fixture's clock, so its delay before showing more passages ends when a test
    // advances that clock.
    NoteDetailViewModel detail{clock};
    StandInPlayer player;
    std::unique_ptr<NoteToolsViewModel> tools;
    Note *target = nullptr;

    MemoryDefaults themeDefaults;
    FakeColorSchemeSource desktop;
    // Holds pointers to the two members above, so it must stay declared after them to be built
    // later and destroyed earlier.
    Theme theme{&themeDefaults, &desktop, [] {
                    return false;
                }};
    std::unique_ptr<QmlHarness> harness;
    QStringList warnings;
    QString scheme;
};

TEST_F(NoteTabsViewTest, TranscriptFollowsPlaybackAndSeeksOnAClick) {
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        // The previous pass ended in continuous mode, and the detail model outlives the engine, so
        // the mode is set again here.
        detail.setTranscriptMode(TranscriptMode::Timeline);
        QObject *tab =
            load(QStringLiteral("NoteTranscriptTab.qml"), dark, {{QStringLiteral("hasAudio"), true}});
        ASSERT_NE(tab, nullptr);
        // Playing passage 40 (beyond the first page), after its last word.
        player.play(40 * 4);
        // The last word of passage 40 ends at 163.2 seconds and passage 41 begins at 164, so at
        // 163.5 the passage is playing but no word is being spoken.
        player.tick(40 * 4 + 3.5);
        ASSERT_TRUE(
            waitUntil([&] { return harness->findVisual(QStringLiteral("transcriptRow_40")) != nullptr; }));
        // Row 40 lies past the 30 passages of the first page. One more page, 60 in all, is enough
        // to hold it, and the third page must stay unloaded.
        EXPECT_EQ(detail.displayedSegmentCount(), 60);
        EXPECT_EQ(markedWords(QStringLiteral("transcriptRow_40")), QStringList());
        // Its fourth word spoken: only that word of the playing passage is
        // marked; the passages are plain text.
        player.tick(40 * 4 + 1.3);
        EXPECT_EQ(markedWords(QStringLiteral("transcriptRow_40")), QStringList{QStringLiteral("ship")});
        EXPECT_EQ(markedWords(QStringLiteral("transcriptRow_39")), QStringList());
        // 2100 ms into the passage falls in the word at index 5, from 2000 to 2400 ms. The mark
        // has to move, so "ship" must no longer be in the list.
        player.tick(40 * 4 + 2.1);
        EXPECT_EQ(markedWords(QStringLiteral("transcriptRow_40")), QStringList{QStringLiteral("beta")});
        picture(QStringLiteral("transcript-following-playback"));

        player.seeks.clear();
        click(item(QStringLiteral("transcriptRow_40")));
        ASSERT_EQ(player.seeks.size(), 1);
        // The seek goes to the start of the passage, 40 × 4 seconds, and not to the word under the
        // pointer or the current 162.1.
        EXPECT_DOUBLE_EQ(player.seeks.first(), 160.0);

        // The signal is declared in QML and the tab is known here only as a QObject, so the spy
        // has to name it by its text signature.
        QSignalSpy copied(tab, SIGNAL(itemCopied(QString)));
        click(item(QStringLiteral("copyPassageButton_40")));
        ASSERT_EQ(copied.size(), 1);
        EXPECT_EQ(copied.first().first().toString(), QStringLiteral("transcript-40"));
        EXPECT_EQ(QGuiApplication::clipboard()->text(),
                  QStringLiteral("We agreed to ship the beta on Friday"));

        click(item(QStringLiteral("continuousModeButton")));
        EXPECT_EQ(detail.transcriptMode(), TranscriptMode::Continuous);
        picture(QStringLiteral("transcript-continuous"));
        noWarnings();
    }
}

TEST_F(NoteTabsViewTest, TranscriptShowsTheNextPageFromTheButtonAtItsEnd) {
    detail.setTranscriptMode(TranscriptMode::Timeline);
    // Not the section shown: reaching the end leaves the next page to the button.
    QObject *tab = load(QStringLiteral("NoteTranscriptTab.qml"), false,
                        {{QStringLiteral("hasAudio"), true}, {QStringLiteral("selected"), false}});
    ASSERT_NE(tab, nullptr);
    EXPECT_EQ(detail.displayedSegmentCount(), 30);
    // Scrolling is done by calling the list's own method, which brings the footer into view
    // without depending on row heights.
    QMetaObject::invokeMethod(item(QStringLiteral("transcriptList")), "positionViewAtEnd");
    ASSERT_TRUE(waitUntil([&] {
        QQuickItem *button = harness->findVisual(QStringLiteral("showMorePassagesButton"));
        // The button can exist before it has been laid out, so its height is awaited too; the
        // measurements below need its final geometry.
        return button && button->isVisible() && button->height() > 0;
    }));
    QQuickItem *more = item(QStringLiteral("showMorePassagesButton"));
    // Its label with the padding around it, all of it in the footer under the last row.
    // Its label inside the padding around it.
    QQuickItem *label = nullptr;
    for (QQuickItem *child : more->findChildren<QQuickItem *>()) {
        if (child->property("text").toString() == QStringLiteral("Show 30 more passages")) {
            label = child;
        }
    }
    ASSERT_NE(label, nullptr);
    // Both rectangles are mapped into the coordinates of the item they are compared with: the
    // label into the button here, and the button into the list's viewport further down, where 0 to
    // the list's height is the visible part.
    const QRectF text = label->mapRectToItem(more, label->boundingRect());
    EXPECT_GT(text.height(), 0);
    EXPECT_GE(text.left(), 18 + 6);
    EXPECT_LE(text.right(), more->width() - 18 + 0.5);
    EXPECT_GE(text.top(), 10);
    EXPECT_LE(text.bottom(), more->height() - 10);
    const QRectF shown = more->mapRectToItem(item(QStringLiteral("transcriptList")), more->boundingRect());
    EXPECT_GE(shown.top(), 0);
    EXPECT_LE(shown.bottom(), item(QStringLiteral("transcriptList"))->height());
    picture(QStringLiteral("transcript-show-more"));

    click(more);
    // Loading is checked before the clock moves, since the page arrives only after the delay.
    // Advancing the fake clock by 100 ms ends it without a real wait and takes the count from 30
    // to 60.
    EXPECT_TRUE(detail.isLoadingMoreSegments());
    clock.advance(std::chrono::milliseconds(100));
    ASSERT_TRUE(waitUntil([&] { return detail.displayedSegmentCount() == 60; }));
    // Rows count from 0, so row 30 is the first one of the second page.
    EXPECT_TRUE(
        waitUntil([&] { return harness->findVisual(QStringLiteral("transcriptRow_30")) != nullptr; }));
    noWarnings();
}

// A passage is text a user selects and copies: the pointer over it, a double
// click takes a word and Ctrl+C copies that word, whether or not a click seeks.
TEST_F(NoteTabsViewTest, TranscriptPassageTextIsSelectedAndCopiedUnderThePointer) {
    for (const bool hasAudio : {false, true}) {
        SCOPED_TRACE(hasAudio ? "with audio" : "without audio");
        detail.setTranscriptMode(TranscriptMode::Timeline);
        QObject *tab =
            load(QStringLiteral("NoteTranscriptTab.qml"), false, {{QStringLiteral("hasAudio"), hasAudio}});
        ASSERT_NE(tab, nullptr);
        ASSERT_TRUE(
            waitUntil([&] { return harness->findVisual(QStringLiteral("transcriptRow_2")) != nullptr; }));
        // Where the passage of row 2 shows: its first word, "We".
        QQuickItem *shown = nullptr;
        for (QQuickItem *child : item(QStringLiteral("transcriptRow_2"))->findChildren<QQuickItem *>()) {
            if (child->isVisible() && child->property("text").toString() ==
                                          QStringLiteral("We agreed to ship the beta on Friday")) {
                shown = child;
            }
        }
        ASSERT_NE(shown, nullptr);
        // The point is taken from the resting text and used again after the text edit has replaced
        // it, so it hits "We" only if the two lie at the same place. That is checked below by
        // comparing their scene positions.
        const QPoint firstWord = shown->mapToScene(QPointF(6, shown->height() / 4)).toPoint();
        // Starting from the corner makes the next move a real entry into the passage, which is
        // what brings up the selectable text edit.
        QTest::mouseMove(harness->window(), QPoint(1, 1));
        QTest::mouseMove(harness->window(), firstWord);
        QQuickItem *field = nullptr;
        ASSERT_TRUE(waitUntil([&] {
            for (QQuickItem *child : item(QStringLiteral("transcriptRow_2"))->findChildren<QQuickItem *>()) {
                if (child->inherits("QQuickTextEdit") && child->isVisible()) {
                    field = child;
                }
            }
            return field != nullptr;
        }));
        EXPECT_EQ(field->property("text").toString(), QStringLiteral("We agreed to ship the beta on Friday"));
        EXPECT_TRUE(field->property("readOnly").toBool());
        EXPECT_EQ(field->mapToScene(QPointF()), shown->mapToScene(QPointF()));

        player.seeks.clear();
        // Without this the second pass would find "We" left over from the first and pass even if
        // Ctrl+C did nothing.
        QGuiApplication::clipboard()->clear();
        QTest::mouseDClick(harness->window(), Qt::LeftButton, Qt::NoModifier, firstWord);
        EXPECT_EQ(field->property("selectedText").toString(), QStringLiteral("We"));
        QTest::keyClick(harness->window(), Qt::Key_C, Qt::ControlModifier);
        EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("We"));
        // Selecting must not switch off seeking: with audio the double click seeks as well, and
        // without audio nothing may be sought.
        EXPECT_EQ(player.seeks.isEmpty(), !hasAudio);
        noWarnings();
    }
}

TEST_F(NoteTabsViewTest, SummaryShowsListsAndLinksAndCopiesTheMarkdown) {
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        QObject *tab = load(QStringLiteral("NoteSummaryTab.qml"), dark);
        ASSERT_NE(tab, nullptr);
        const QString shown = item(QStringLiteral("summaryText"))->property("text").toString();
        EXPECT_FALSE(shown.contains(QStringLiteral("file:")));
        picture(QStringLiteral("summary-lists-and-links"));

        QSignalSpy copied(tab, SIGNAL(itemCopied(QString)));
        click(item(QStringLiteral("copySummaryButton")));
        ASSERT_EQ(copied.size(), 1);
        // The clipboard must hold the Markdown source, including the link that the shown text
        // leaves out.
        EXPECT_EQ(QGuiApplication::clipboard()->text(), target->summary());
        // The test sets the copied id itself; once it matches "summary", the button's symbol must
        // turn into the checkmark.
        tab->setProperty("copiedItemID", QStringLiteral("summary"));
        EXPECT_EQ(item(QStringLiteral("copySummaryButton"))->property("symbol").toString(),
                  QStringLiteral("checkmark"));
        noWarnings();
    }
}

TEST_F(NoteTabsViewTest, CraftsEmptyAndWithItems) {
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        // Removes the crafts added by the previous pass, before loading, so that the tab starts
        // out empty again.
        target->setCrafts(QList<Craft *>());
        QObject *tab = load(QStringLiteral("NoteCraftsTab.qml"), dark);
        ASSERT_NE(tab, nullptr);
        QQuickItem *empty = item(QStringLiteral("craftsEmptyState"));
        EXPECT_TRUE(empty->isVisible());
        // Centred in the tab, not left at its widest line's width.
        auto *tabItem = qobject_cast<QQuickItem *>(tab);
        EXPECT_NEAR(empty->mapToScene(QPointF(empty->width() / 2, 0)).x(),
                    tabItem->mapToScene(QPointF(tabItem->width() / 2, 0)).x(), 1.0);
        picture(QStringLiteral("crafts-tab-empty"));
        QSignalSpy inspector(tab, SIGNAL(inspectorRequested()));
        click(item(QStringLiteral("openCraftsPaneButton")));
        EXPECT_EQ(inspector.size(), 1);

        // The crafts are added while the tab is already shown, so the cards appear only if the
        // view follows changes to the note.
        addCrafts();
        ASSERT_TRUE(
            waitUntil([&] { return harness->findVisual(QStringLiteral("craftCard_quiz")) != nullptr; }));
        picture(QStringLiteral("crafts-tab-with-items"));
        QSignalSpy opened(tab, SIGNAL(craftOpened(QVariant)));
        QSignalSpy studied(tab, SIGNAL(studyCraftRequested(QVariant)));
        click(item(QStringLiteral("openCraftButton_0")));
        EXPECT_EQ(opened.size(), 1);

        // Newest first: key points, the quiz, action items, the flashcards. A
        // study craft shows the study card with its count and opens to study.
        struct StudyRow {
            int row;
            const char *title;
            const char *subtitle;
        };
        for (const StudyRow &study :
             {StudyRow{1, "Quiz", "1 question"}, StudyRow{3, "Flashcards", "3 cards"}}) {
            SCOPED_TRACE(study.title);
            QQuickItem *studyCard = item(QStringLiteral("studyCraftCard_%1").arg(study.row));
            ASSERT_NE(studyCard, nullptr);
            EXPECT_TRUE(studyCard->isVisible());
            EXPECT_EQ(studyCard->findChild<QQuickItem *>(QStringLiteral("studyCardTitle"))
                          ->property("text")
                          .toString(),
                      QString::fromUtf8(study.title));
            EXPECT_EQ(studyCard->findChild<QQuickItem *>(QStringLiteral("studyCardSubtitle"))
                          ->property("text")
                          .toString(),
                      QString::fromUtf8(study.subtitle));
            // The ordinary open button still exists in a study row, so it is looked up and must be
            // hidden, not absent.
            EXPECT_FALSE(item(QStringLiteral("openCraftButton_%1").arg(study.row))->isVisible());
            // The spy keeps counting across both study rows, so each click is measured against the
            // count before it.
            const int before = int(studied.size());
            click(studyCard->findChild<QQuickItem *>(QStringLiteral("studyCardStartButton")));
            ASSERT_EQ(studied.size(), before + 1);
            // The craft type is the title in lower case, as with "Quiz" and "quiz", which proves
            // that the signal carried the craft of the clicked row.
            EXPECT_EQ(studied.last().first().value<QObject *>()->property("craftType").toString(),
                      QString::fromUtf8(study.title).toLower());
        }
        // Still the single opening from row 0: starting a study craft must not also emit
        // craftOpened.
        EXPECT_EQ(opened.size(), 1);
        noWarnings();
    }
}

TEST_F(NoteTabsViewTest, TagsMenuAndTheNewTagSheet) {
    server.route("POST", "/api/v1/notes/tags",
                 ScriptedResponse::json(
                     200, R"({"status_code":200,"success":true,"message":"ok","errors":[],"data":)" +
                              tag(9, "Ideas") + "}"));
    server.route(
        "PUT", updatePath,
        ScriptedResponse::json(200, R"({"status_code":200,"success":true,"message":"ok","errors":[],)"
                                    R"("data":{"id":42,"title":"Weekly sync","text":"Notes of the week"}})"));
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        QObject *row = load(QStringLiteral("NoteTagsRow.qml"), dark, {}, QSize(520, 380));
        ASSERT_NE(row, nullptr);
        click(item(QStringLiteral("tagMenuButton")));
        ASSERT_TRUE(
            waitUntil([&] { return harness->findVisual(QStringLiteral("tagItem_Home")) != nullptr; }));
        picture(QStringLiteral("tags-menu"));
        click(item(QStringLiteral("addTagItem")));
        ASSERT_TRUE(
            waitUntil([&] { return harness->findVisual(QStringLiteral("newTagNameField")) != nullptr; }));
        EXPECT_FALSE(item(QStringLiteral("createTagButton"))->isEnabled());
        // The click gives the field keyboard focus; the key events go to the window and reach
        // whichever item has it.
        click(item(QStringLiteral("newTagNameField")));
        for (const QChar c : QStringLiteral("Ideas")) {
            QTest::keyClick(harness->window(), c.toLatin1());
        }
        EXPECT_TRUE(item(QStringLiteral("createTagButton"))->isEnabled());
        picture(QStringLiteral("tags-new-tag-sheet"));
        // Clears the log so that the count below covers just this pass, which must send exactly
        // one request to create the tag.
        server.clearRequests();
        click(item(QStringLiteral("createTagButton")));
        ASSERT_TRUE(waitUntil([&] { return target->tagName() == QStringLiteral("Ideas"); }));
        EXPECT_EQ(server.requests("POST", "/api/v1/notes/tags").size(), 1);
        // Puts the first tag back. Otherwise the next pass would find "Ideas" already set and its
        // wait would end before the server had answered.
        target->setTagName(QStringLiteral("Work"));
        noWarnings();
    }
}

TEST_F(NoteTabsViewTest, TasksTicksThroughTheHomeModel) {
    server.route("PUT", "/api/v1/tasks",
                 ScriptedResponse::json(200,
                                        R"({"status_code":200,"success":true,"message":"ok","errors":[],)"
                                        R"("data":{"id":9}})"));
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        QObject *tab = load(QStringLiteral("NoteTasksTab.qml"), dark);
        ASSERT_NE(tab, nullptr);
        picture(QStringLiteral("tasks"));
        server.clearRequests();
        click(item(QStringLiteral("taskCheckbox_Send the agenda")));
        // Waiting for the request alone is not enough, as it is logged before the model has dealt
        // with the answer. Waiting for the idle model as well keeps that work from running into
        // the next steps.
        ASSERT_TRUE(waitUntil(
            [&] { return model->isIdle() && server.requests("PUT", "/api/v1/tasks").size() == 1; }));
        click(item(QStringLiteral("createNoteTaskButton")));
        ASSERT_TRUE(
            waitUntil([&] { return harness->findVisual(QStringLiteral("taskTitleField")) != nullptr; }));
        picture(QStringLiteral("tasks-new-task"));
        // Closed before the warnings are checked, so that any raised by closing count, and so that
        // the engine is not torn down with the editor open.
        QMetaObject::invokeMethod(tab->property("tasks").value<QObject *>(), "closeEditor");
        noWarnings();
    }
}

TEST_F(NoteTabsViewTest, EditorSheetSavesAndShowsWhyItCouldNot) {
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        prepare(dark);
        // The sheet is wrapped in an item that passes the two models on, so it can be opened by a
        // call. As load() takes a file, prepare() is called directly here.
        QObject *root = harness->loadData(
            "import QtQuick\nimport Corvane.Note\n"
            "Item { id: root; property var home: null; property var note: null\n"
            "  NoteEditorSheet { objectName: \"editorSheet\"; home: root.home; note: root.note } }",
            {{QStringLiteral("home"), QVariant::fromValue<QObject *>(model.get())},
             {QStringLiteral("note"), QVariant::fromValue<QObject *>(target)}},
            QSize(760, 620));
        ASSERT_NE(root, nullptr) << harness->errors().join('\n').toStdString();
        QObject *sheet = root->findChild<QObject *>(QStringLiteral("editorSheet"));
        ASSERT_NE(sheet, nullptr);
        QMetaObject::invokeMethod(sheet, "open");
        // Opening fills the field from the note, so the wait is for the note's title and not
        // merely for the field to exist.
        ASSERT_TRUE(waitUntil([&] {
            QQuickItem *field = harness->findVisual(QStringLiteral("noteTitleField"));
            return field && field->property("text").toString() == QStringLiteral("Weekly sync");
        }));
        picture(QStringLiteral("editor-sheet"));

        server.route("PUT", updatePath, ScriptedResponse::json(500, "{}"));
        server.clearRequests();
        click(item(QStringLiteral("saveNoteButton")));
        // item() records a failure when nothing is found, so the error label has to exist, hidden,
        // before the save fails.
        ASSERT_TRUE(waitUntil([&] { return item(QStringLiteral("noteEditorError"))->isVisible(); }));
        EXPECT_EQ(
            item(QStringLiteral("noteEditorError"))->property("text").toString(),
            QStringLiteral("The change couldn’t be saved. Try again. If it persists, refresh your notes."));
        // The failure belongs to the sheet: it is shown there and must not also be raised as the
        // home model's own action error.
        EXPECT_FALSE(model->actionError());
        picture(QStringLiteral("editor-sheet-error"));
        noWarnings();
    }
}

} // namespace

#include "NoteTabsViewTest.moc"
