/*
 * Drives the study sheet and card in a real QML window with clicks, keys and accessible presses,
 * and checks the view models behind them. A test sets the colour scheme, then opens a sheet: this
 * builds a fresh harness and model, hands the model to the QML and opens the popup. From there it
 * waits for the model to reach a state, sends input to the window, compares phases, selections and
 * marks, and grabs pictures on the way. QML warnings gather in one list that must be empty at the
 * end of a pass. Opening another sheet destroys the previous model and window.
 */
#include "StudyTexts.h"

#include "AccessiblePress.h"
#include "MarkupProbe.h"
#include "QmlHarness.h"
#include "RunSync.h"
#include "library/Craft.h"
#include "platform/async/Sleeper.h"
#include "platform/defaults/MemoryDefaults.h"
#include "platform/ui/FakeColorSchemeSource.h"
#include "platform/ui/Theme.h"
#include "platform/ui/UiKit.h"
#include "study/CraftDetailsRepositoryProtocol.h"
#include "study/StudyCraftSheetModel.h"
#include "study/StudyCraftSummary.h"

#include <QCoroSignal>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQuickItem>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>
#include <gtest/gtest.h>
#include <memory>

// Refers to the statically linked QML plugins so that the linker keeps them; the QML loaded below
// imports both modules.
Q_IMPORT_QML_PLUGIN(Corvane_UiPlugin)
Q_IMPORT_QML_PLUGIN(Corvane_StudyPlugin)

namespace {

// The tests count on five questions with the right answers a, b, a, b, a. Choosing "a" for
// question 3, counted from zero, is therefore wrong. The first question alone has three options
// and an explanation.
const QString quizText = QStringLiteral(R"({"questions":[
    {"question":"Which organelle makes most of a cell's energy?","options":[{"id":"a","text":"Mitochondrion"},
     {"id":"b","text":"Ribosome"},{"id":"c","text":"Golgi apparatus"}],"correctOptionId":"a",
     "explanation":"Mitochondria turn nutrients into ATP."},
    {"question":"Where is DNA kept?","options":[{"id":"a","text":"Cell membrane"},{"id":"b","text":"Nucleus"}],
     "correctOptionId":"b"},
    {"question":"What do ribosomes build?","options":[{"id":"a","text":"Proteins"},{"id":"b","text":"Lipids"}],
     "correctOptionId":"a"},
    {"question":"Which process copies DNA?","options":[{"id":"a","text":"Translation"},{"id":"b","text":"Replication"}],
     "correctOptionId":"b"},
    {"question":"What surrounds a plant cell?","options":[{"id":"a","text":"Cell wall"},{"id":"b","text":"Capsid"}],
     "correctOptionId":"a"}]})");
// Three cards, so the tests use the indexes 0 to 2.
const QString deckText = QStringLiteral(R"({"cards":[
    {"front":"Mitochondrion","back":"Makes most of the cell's energy as ATP"},
    {"front":"Ribosome","back":"Builds proteins"},
    {"front":"Nucleus","back":"Holds the DNA"}]})");

// A backend whose answer never comes: the sheet stays loading until it goes
// away and cancels the request.
struct SilentDetails : CraftDetailsRepositoryProtocol {
    QCoro::Task<CraftDetailsDTO> fetchCraftDetails(qint64, RequestContext context) override {
        // Ends early only through the request's cancel token. The wait then throws, and the error
        // leaves this coroutine, so the empty answer below is not given.
        auto waiting = SystemSleeper::shared().sleep(std::chrono::hours(24), context.cancel);
        co_await std::move(waiting);
        co_return CraftDetailsDTO{};
    }
};

} // namespace

// The study sheet and card over their real models, in light and dark.
class StudyViews : public ::testing::Test {
protected:
    // The theme member is complete by the time this body runs, so the shared pointer refers to a
    // finished object.
    StudyViews() { Theme::setShared(&theme); }
    ~StudyViews() override {
        // The view goes first because its bindings read the model and the theme. It also has to go
        // while the list of warnings still exists: that member is declared after the harness and
        // would otherwise be destroyed before it.
        harness.reset();
        sheet.reset();
        Theme::setShared(nullptr);
    }

    Craft *craft(const QString &type, const QString &text, std::optional<qint64> serverId = std::nullopt) {
        // The parent object owns the crafts, and as a member declared before the sheet and the
        // harness it outlives both. No store is involved.
        auto *made = new Craft(&crafts);
        made->setCraftType(type);
        made->setCraftText(text);
        // Without an id the model has nothing to ask the backend for, so an empty text ends as
        // Unavailable; with one, the sheet stays loading on the silent backend.
        made->setServerCraftId(serverId);
        return made;
    }

    void scheme(bool dark) {
        // The scheme goes in as the stored appearance setting, and refresh makes the theme read it
        // again. The name is kept for the picture files, so a test calls this before its first
        // picture.
        themeDefaults.set(Theme::appearanceKey, dark ? QStringLiteral("dark") : QStringLiteral("light"));
        theme.refresh();
        schemeName = dark ? QStringLiteral("dark") : QStringLiteral("light");
    }

    void startHarness() {
        // The old harness is dropped before the new one is made; a plain assignment would build
        // the second window and engine while the first were still there.
        harness.reset();
        harness = std::make_unique<QmlHarness>();
        UiKit::prepare(harness->engine());
        harness->collectWarnings(warnings);
    }

    // The sheet over `studied`, opened in a window of the app's size.
    StudyCraftSheetModel &open(Craft *studied, std::shared_ptr<CraftDetailsRepositoryProtocol> details = {},
                               const QString &noteTitle = QStringLiteral("Cell biology, week 3")) {
        // Comes before the model is replaced: it destroys the old view, which still points at the
        // old model.
        startHarness();
        // A caller that gives no backend gets the silent one, so a craft with an id stays in
        // loading. The null context means that no store takes part.
        sheet = std::make_unique<StudyCraftSheetModel>(
            studied, noteTitle,
            StudyCraftSheetModel::Dependencies{details ? details : std::make_shared<SilentDetails>(),
                                               nullptr});
        // The model is a required property, so it has to be passed in as the root is created and
        // cannot be set afterwards. Nothing here calls load; callers wait for the model to move
        // on.
        QObject *root = harness->loadData(
            R"(
            import QtQuick
            import Corvane.Study
            Item {
                id: root
                required property StudyCraftSheetModel sheetModel
                StudyCraftSheet { model: root.sheetModel }
            })",
            {{QStringLiteral("sheetModel"), QVariant::fromValue<QObject *>(sheet.get())}}, QSize(1100, 800));
        // EXPECT and not ASSERT, because ASSERT returns without a value and this function returns
        // a reference.
        EXPECT_NE(root, nullptr) << harness->errors().join('\n').toStdString();
        harness->window()->requestActivate();
        // Keyboard focus and shortcuts need an active window, so the keys that the tests send
        // depend on this wait.
        EXPECT_TRUE(QTest::qWaitForWindowActive(harness->window()));
        QObject *popup = harness->find<QObject>(QStringLiteral("studyCraftSheet"));
        EXPECT_NE(popup, nullptr);
        // Called by name, as the popup is known here only as a QObject.
        QMetaObject::invokeMethod(popup, "open");
        return *sheet;
    }

    QQuickItem *item(const QString &name) {
        QQuickItem *found = nullptr;
        // The lookup repeats because an item may appear only after a change of screen. On a
        // timeout the failure is recorded and null is returned, so callers check the result.
        waitUntil([&] { return (found = harness->findVisual(name)) != nullptr; }, std::chrono::seconds(10));
        EXPECT_NE(found, nullptr) << name.toStdString();
        return found;
    }
    void click(const QString &name) {
        QQuickItem *target = item(name);
        // Leaves only this helper when it fails; the calling test goes on.
        ASSERT_NE(target, nullptr);
        // A mouse event takes window coordinates, so the item's own centre is mapped to the scene.
        // An unscaled item of 100 by 40 whose corner lies at (20, 30) is clicked at (70, 50).
        const QPoint centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2)).toPoint();
        QTest::mouseClick(harness->window(), Qt::LeftButton, Qt::NoModifier, centre);
    }
    void key(Qt::Key pressed) { QTest::keyClick(harness->window(), pressed); }
    void picture(const QString &screen, const QString &state) {
        // Keeps events running for a fixed time so that transitions can settle before the grab.
        QTest::qWait(700);
        // The name is made of screen, state and scheme, as in study/quiz-intro-dark. The test
        // itself asks only that the result is not empty.
        EXPECT_FALSE(harness->grab(QStringLiteral("study/%1-%2-%3").arg(screen, state, schemeName)).isEmpty());
    }
    void noWarnings() {
        EXPECT_TRUE(warnings.isEmpty()) << warnings.join('\n').toStdString();
        // Cleared so that the next scheme or case does not report the same warnings again.
        warnings.clear();
    }

    // The theme below holds pointers to this and the next member, so both are declared before it
    // and destroyed after it.
    MemoryDefaults themeDefaults;
    FakeColorSchemeSource desktop;
    Theme theme{&themeDefaults, &desktop, [] {
                    return false;
                }};
    QObject crafts;
    std::unique_ptr<StudyCraftSheetModel> sheet; // outlives the view
    std::unique_ptr<QmlHarness> harness;
    QStringList warnings;
    QString schemeName;
};

TEST_F(StudyViews, QuizScreensInEveryState) {
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        scheme(dark);
        // The craft carries its text, so the quiz comes from the craft and the backend is not
        // needed.
        StudyCraftSheetModel &model = open(craft(QStringLiteral("quiz"), quizText));
        ASSERT_TRUE(waitUntil([&] { return model.quiz() != nullptr; }));
        QuizViewModel *quiz = model.quiz()->quiz();
        picture("quiz", "intro");

        key(Qt::Key_Return);
        ASSERT_TRUE(waitUntil([&] { return quiz->phase() == QuizViewModel::QuizPhase::Question; }));
        // The number in the item's name counts from zero, so this is the second option, b.
        click("quizOption_1");
        EXPECT_EQ(quiz->selection(0), QStringLiteral("b"));
        // The digit keys count from one, so 1 is the first option, a. It also shows that a later
        // choice replaces an earlier one.
        key(Qt::Key_1);
        EXPECT_EQ(quiz->selection(0), QStringLiteral("a")) << "the digit chooses the option";
        picture("quiz", "question");

        key(Qt::Key_Right);
        EXPECT_EQ(quiz->currentIndex(), 1);
        click("quizNextButton"); // refused: no answer yet
        EXPECT_EQ(quiz->currentIndex(), 1);
        // Back to question 0, which keeps its answer a; the loop below therefore starts at 1.
        key(Qt::Key_Left);
        EXPECT_EQ(quiz->currentIndex(), 0);
        for (int i = 1; i < 5; ++i) {
            quiz->jump(i);
            // Question 3 gets a where b is right, and the others get their right answer, so four
            // of five are correct and the review has one wrong row to show.
            quiz->select(i == 3 ? QStringLiteral("a") : quiz->questions().at(i).correctOptionId);
        }
        // The loop ended on question 4, the last, with all five answered, so Next leads to the
        // result and not to another question.
        click("quizNextButton");
        ASSERT_EQ(quiz->phase(), QuizViewModel::QuizPhase::Result);
        picture("quiz", "result");

        key(Qt::Key_Return);
        ASSERT_TRUE(waitUntil([&] { return quiz->phase() == QuizViewModel::QuizPhase::Review; }));
        picture("quiz", "review");
        // The row of the question answered wrongly above, so the next picture shows a wrong answer
        // in review.
        click("quizQuestionRow_3");
        EXPECT_EQ(quiz->currentIndex(), 3);
        picture("quiz", "review-wrong");

        int dismissed = 0;
        QObject::connect(&model, &StudyCraftSheetModel::dismissRequested, [&] { ++dismissed; });
        click("quizReviewDoneButton");
        // One click must ask for the close exactly once.
        EXPECT_EQ(dismissed, 1);
        noWarnings();
    }
}

TEST_F(StudyViews, FlashcardScreensInEveryState) {
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        scheme(dark);
        StudyCraftSheetModel &model = open(craft(QStringLiteral("flashcards"), deckText));
        ASSERT_TRUE(waitUntil([&] { return model.flashcards() != nullptr; }));
        FlashcardViewModel *deck = model.flashcards()->deck();
        picture("flashcards", "intro");

        click("introStartButton");
        ASSERT_EQ(deck->phase(), FlashcardViewModel::FlashcardPhase::Study);
        picture("flashcards", "study");
        click("flashcardFace");
        EXPECT_TRUE(deck->isFlipped());
        picture("flashcards", "flipped");
        key(Qt::Key_Space);
        EXPECT_FALSE(deck->isFlipped()) << "Space turns it back";

        // Right marks the current card as known and moves on: card 0 gets true and card 1 comes
        // up.
        key(Qt::Key_Right);
        EXPECT_EQ(deck->marks().value(0), true);
        // The review button is the opposite mark: card 1 gets false.
        click("flashcardReviewButton");
        EXPECT_EQ(deck->marks().value(1), false);
        // Choosing a row in the list goes back to that card, so the position returns from 2 to 0.
        click("flashcardRow_0");
        EXPECT_EQ(deck->position(), 0);
        picture("flashcards", "study-marked");
        // Goes to card 2, the one card still without a mark. Left marks it as missed, and with all
        // three marked the deck ends.
        deck->jump(2);
        key(Qt::Key_Left);
        ASSERT_EQ(deck->phase(), FlashcardViewModel::FlashcardPhase::Result);
        picture("flashcards", "result");

        key(Qt::Key_Return);
        ASSERT_EQ(deck->phase(), FlashcardViewModel::FlashcardPhase::Study);
        // The second round holds only the missed cards, by their index in the whole deck: 0 was
        // known, 1 and 2 were not.
        EXPECT_EQ(deck->order(), (QList<qint64>{1, 2}));
        // Two marks for the two cards of this round; with both known nothing is left to review,
        // which the last Return relies on.
        deck->mark(true);
        deck->mark(true);
        ASSERT_EQ(deck->phase(), FlashcardViewModel::FlashcardPhase::Result);
        picture("flashcards", "result-perfect");
        key(Qt::Key_Return);
        EXPECT_EQ(deck->phase(), FlashcardViewModel::FlashcardPhase::Result) << "no review button, no Return";
        noWarnings();
    }
}

// A quiz's questions, answers and explanation, a deck's cards and the note's
// title, however much they look like markup, are shown as written in the
// study sheet and fetch nothing.
TEST_F(StudyViews, StudyTextThatLooksLikeMarkupIsShownAsWritten) {
    // One probe serves both the quiz and the deck, so its list of requests at the end covers both
    // sheets.
    MarkupProbe probe;
    // The same field name is used to fill the JSON and later to look for the text on screen, so
    // the two must match.
    const auto data = [&](const char *field) {
        return probe.text(QString::fromLatin1(field));
    };
    scheme(false);
    const auto expectShown = [&](const QStringList &texts) {
        for (const QString &text : texts) {
            // Each text gets its own wait, since a screen may still be changing. On failure the
            // message lists the probe texts that did show.
            EXPECT_TRUE(
                waitUntil([&] { return probe.shows(harness->window(), text); }, std::chrono::seconds(5)))
                << text.toStdString() << "\nshown:\n"
                << probe.shownProbeTexts(harness->window()).join('\n').toStdString();
        }
        EXPECT_EQ(probe.problems(harness->window()), QStringList());
    };

    // Built as JSON objects and not as a raw string, so that quotes or backslashes in a probe text
    // are escaped and the quiz still parses.
    const QJsonObject question{{"question", data("question")},
                               {"options", QJsonArray{QJsonObject{{"id", "a"}, {"text", data("optionA")}},
                                                      QJsonObject{{"id", "b"}, {"text", data("optionB")}}}},
                               {"correctOptionId", "a"},
                               {"explanation", data("explanation")}};
    const QString quizJson =
        QString::fromUtf8(QJsonDocument(QJsonObject{{"questions", QJsonArray{question}}}).toJson());
    StudyCraftSheetModel &quizSheet = open(craft(QStringLiteral("quiz"), quizJson), {}, data("noteTitle"));
    ASSERT_TRUE(waitUntil([&] { return quizSheet.quiz() != nullptr; }));
    expectShown({data("noteTitle")});
    key(Qt::Key_Return);
    ASSERT_TRUE(
        waitUntil([&] { return quizSheet.quiz()->quiz()->phase() == QuizViewModel::QuizPhase::Question; }));
    expectShown({data("question"), data("optionA"), data("optionB")});
    // Option b is wrong here, and the quiz has one question, so Next goes straight to the result.
    click("quizOption_1");
    click("quizNextButton");
    ASSERT_EQ(quizSheet.quiz()->quiz()->phase(), QuizViewModel::QuizPhase::Result);
    key(Qt::Key_Return);
    ASSERT_TRUE(
        waitUntil([&] { return quizSheet.quiz()->quiz()->phase() == QuizViewModel::QuizPhase::Review; }));
    expectShown({data("question"), data("explanation")});

    const QJsonObject card{{"front", data("front")}, {"back", data("back")}};
    const QString deckJson =
        QString::fromUtf8(QJsonDocument(QJsonObject{{"cards", QJsonArray{card}}}).toJson());
    // This destroys the quiz's model and window, so quizSheet must not be used from here on.
    StudyCraftSheetModel &deckSheet =
        open(craft(QStringLiteral("flashcards"), deckJson), {}, data("noteTitle"));
    ASSERT_TRUE(waitUntil([&] { return deckSheet.flashcards() != nullptr; }));
    click("introStartButton");
    // Only the front is expected now; the back is looked for after the card is turned.
    expectShown({data("front")});
    click("flashcardFace");
    expectShown({data("back")});
    picture("flashcards", "markup-as-text");
    EXPECT_EQ(probe.requestsAfter(), QStringList());
    noWarnings();
}

TEST_F(StudyViews, SheetLoadingUnavailableAndHeader) {
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        scheme(dark);
        // An empty text with a backend id makes the model ask the silent backend, so Loading holds
        // for as long as the sheet is open.
        StudyCraftSheetModel &loading = open(craft(QStringLiteral("quiz"), QString(), 5));
        ASSERT_NE(item("studyLoadingSpinner"), nullptr);
        EXPECT_EQ(loading.content(), StudyCraftSheetModel::Content::Loading);
        picture("sheet", "loading");
        key(Qt::Key_Escape);
        // A closed popup may leave its item hidden or take it out of the scene, so either one
        // counts as closed.
        EXPECT_TRUE(waitUntil([&] { return harness->findVisual("studyCraftSheet") == nullptr ||
                                           !harness->findVisual("studyCraftSheet")->isVisible(); }));

        // No text and no backend id, so there is nothing to wait for and the sheet becomes
        // Unavailable. The reference to the loading model ends here, as open replaces it.
        StudyCraftSheetModel &missing = open(craft(QStringLiteral("flashcards"), QString()));
        ASSERT_TRUE(
            waitUntil([&] { return missing.content() == StudyCraftSheetModel::Content::Unavailable; }));
        ASSERT_NE(item("studyUnavailable"), nullptr);
        picture("sheet", "unavailable");
        int dismissed = 0;
        QObject::connect(&missing, &StudyCraftSheetModel::dismissRequested, [&] { ++dismissed; });
        click("studyCloseButton");
        EXPECT_GE(dismissed, 1);
        noWarnings();
    }
}

// What a crafts list hands the study card for a craft.
static QVariantMap cardTexts(const Craft &craft) {
    const StudyCraftSummary summary = StudyCraftSummary::of(craft);
    // The keys must match the names that the Card component reads from summary; a wrong one would
    // be undefined there. The values are copies, so later changes to the craft do not reach the
    // card.
    return {{QStringLiteral("icon"), summary.icon()},
            {QStringLiteral("title"), summary.title()},
            {QStringLiteral("subtitle"), summary.subtitle()},
            {QStringLiteral("hasSubtitle"), summary.hasSubtitle()},
            {QStringLiteral("startText"), summary.startText()}};
}

TEST_F(StudyViews, CardRegularAndCompact) {
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        scheme(dark);
        startHarness();
        // Shows four cards, regular and compact for each kind. The first one alone has an object
        // name and counts its starts. The deck's craft has a type that names no kind and a text
        // that begins with spaces, so its card depends on the text being recognised.
        QObject *root = harness->loadData(R"(
            import QtQuick
            import QtQuick.Layouts
            import Corvane.Ui
            import Corvane.Study
            Rectangle {
                id: root
                required property var quiz
                required property var deck
                property int starts: 0
                component Card: StudyCraftCard {
                    required property var summary
                    icon: summary.icon; title: summary.title; subtitle: summary.subtitle
                    hasSubtitle: summary.hasSubtitle; startText: summary.startText
                }
                color: Theme.colors.background
                ColumnLayout {
                    x: 24; y: 24; width: 420; spacing: 24
                    Card { objectName: "regularCard"; Layout.fillWidth: true; summary: root.quiz; onStart: root.starts++ }
                    Card { Layout.fillWidth: true; summary: root.deck }
                    Card { Layout.preferredWidth: 280; compact: true; summary: root.quiz }
                    Card { Layout.preferredWidth: 280; compact: true; summary: root.deck }
                }
            })",
            {{QStringLiteral("quiz"), cardTexts(*craft(QStringLiteral("quiz"), quizText))},
             {QStringLiteral("deck"), cardTexts(*craft(QStringLiteral("summary"), "  " + deckText))}},
            QSize(470, 300));
        ASSERT_NE(root, nullptr) << harness->errors().join('\n').toStdString();
        picture("card", "regular-and-compact");
        QQuickItem *regular = item("regularCard");
        ASSERT_NE(regular, nullptr);
        // All four cards come from the same component, so the button is searched for below the
        // named card; a search of the whole window could find another card's button.
        auto *start = regular->findChild<QQuickItem *>(QStringLiteral("studyCardStartButton"));
        ASSERT_NE(start, nullptr);
        const QPoint centre = start->mapToScene(QPointF(start->width() / 2, start->height() / 2)).toPoint();
        QTest::mouseClick(harness->window(), Qt::LeftButton, Qt::NoModifier, centre);
        EXPECT_EQ(root->property("starts").toInt(), 1);
        noWarnings();
    }
}

// An assistive technology's press acts on every button of the study sheet as
// a click does: the quiz's questions, answers and result, the deck's card, its
// marks and its list. Each case starts a fresh sheet and presses everything
// the screen shows, as the presses move it on; the sheet's header is left.
TEST_F(StudyViews, EveryButtonActsOnAnAccessiblePress) {
    scheme(false);
    const struct {
        const char *type;
        // A reference, which is fine because the rows name the constants of this file; a temporary
        // string would need care.
        const QString &text;
        // Brings the opened sheet to the screen under test.
        std::function<void(StudyCraftSheetModel &)> reach;
        // A control that shows once the screen is in place.
        const char *shown;
        // The QML files that must each supply at least one pressed control.
        QSet<QString> files;
    } cases[] = {
        {"quiz",
         quizText,
         [&](StudyCraftSheetModel &model) {
             // A failed ASSERT leaves only this lambda, not the test, which is one reason for the
             // check of the shown control after reach.
             ASSERT_TRUE(waitUntil([&] { return model.quiz() != nullptr; }));
             key(Qt::Key_Return);
             ASSERT_TRUE(waitUntil(
                 [&] { return model.quiz()->quiz()->phase() == QuizViewModel::QuizPhase::Question; }));
         },
         "quizOption_0",
         {QStringLiteral("QuizView.qml")}},
        {"quiz",
         quizText,
         [&](StudyCraftSheetModel &model) {
             ASSERT_TRUE(waitUntil([&] { return model.quiz() != nullptr; }));
             QuizViewModel *quiz = model.quiz()->quiz();
             key(Qt::Key_Return);
             ASSERT_TRUE(waitUntil([&] { return quiz->phase() == QuizViewModel::QuizPhase::Question; }));
             // Next moves on only from an answered question, so all five are filled in through the
             // model. The loop ends on the last question, where Next finishes the quiz.
             for (int i = 0; i < 5; ++i) {
                 quiz->jump(i);
                 quiz->select(i == 3 ? QStringLiteral("b") : quiz->questions().at(i).correctOptionId);
             }
             click("quizNextButton");
             ASSERT_EQ(quiz->phase(), QuizViewModel::QuizPhase::Result);
             key(Qt::Key_Return);
             ASSERT_TRUE(waitUntil([&] { return quiz->phase() == QuizViewModel::QuizPhase::Review; }));
         },
         "quizQuestionRow_0",
         {QStringLiteral("QuizView.qml")}},
        {"flashcards",
         deckText,
         [&](StudyCraftSheetModel &model) {
             ASSERT_TRUE(waitUntil([&] { return model.flashcards() != nullptr; }));
             click("introStartButton");
             ASSERT_EQ(model.flashcards()->deck()->phase(), FlashcardViewModel::FlashcardPhase::Study);
         },
         "flashcardFace",
         {QStringLiteral("FlashcardFace.qml"), QStringLiteral("FlashcardsView.qml")}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.type);
        StudyCraftSheetModel &model = open(craft(QString::fromLatin1(c.type), c.text));
        c.reach(model);
        // Being in the scene is not enough: an item can exist while it is hidden, so its
        // visibility is checked too.
        ASSERT_TRUE(waitUntil([&] {
            QQuickItem *control = harness->findVisual(QString::fromLatin1(c.shown));
            return control && control->isVisible();
        }));
        QList<QObject *> watched{&model};
        // A sheet has a model for its own kind only, and the other is null, so each is added after
        // a check.
        if (model.quiz()) {
            watched << model.quiz() << model.quiz()->quiz();
        }
        if (model.flashcards()) {
            watched << model.flashcards() << model.flashcards()->deck();
        }
        // The root is given as a function, so it can be asked for again as presses change the
        // screen. The last argument picks out the controls of the sheet's header to skip, since
        // delete or close would end the sheet in the middle of the run.
        const AccessiblePress::Result result =
            AccessiblePress::pressAll([&] { return harness->window()->contentItem(); }, watched, {},
                                      // The sheet's own header (regenerate, delete, close) leaves the screen.
                                      [](QQuickItem *control) {
                                          return AccessiblePress::filesOf(control).contains(
                                              QStringLiteral("StudyCraftSheet.qml"));
                                      });
        EXPECT_TRUE(result.inert.isEmpty()) << result.inert.join('\n').toStdString();
        // Guards against an empty pass: if no control had been found, the list of inert ones would
        // be empty too and the check above would succeed.
        for (const QString &file : c.files) {
            EXPECT_TRUE(result.files.contains(file)) << file.toStdString() << " not pressed; pressed:\n"
                                                     << result.pressed.join('\n').toStdString();
        }
        noWarnings();
    }
}
