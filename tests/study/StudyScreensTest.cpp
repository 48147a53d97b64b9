/*
 * Drives the quiz and flashcard screen models through whole sessions and compares what they would
 * show after each action. Small builders make a model from generated questions or cards, and row
 * helpers flatten options, list marks and cards into short strings that a table can hold. The
 * session tests keep one screen for the whole table, so a row depends on the rows before it, while
 * the result tests build a fresh screen for each case. The last tests check singular and plural
 * count texts across intros and craft summaries, and the ranges of the confetti pieces.
 */
#include "StudyTexts.h"

#include "library/Craft.h"
#include "study/Confetti.h"
#include "study/FlashcardsScreenModel.h"
#include "study/QuizScreenModel.h"
#include "study/StudyCraftSummary.h"
#include "study/StudyPalette.h"

#include <gtest/gtest.h>
#include <memory>

namespace {

// Question i offers the options `ids` (text "Option <id>") with `correct` right.
QuizQuestion question(const QString &text, const QStringList &ids, const QString &correct,
                      std::optional<QString> explanation = std::nullopt) {
    // The braces fill text, options, correct id and explanation by position. Options start empty
    // and are appended from `ids` in order with duplicates kept, which the test with two equal ids
    // relies on.
    QuizQuestion q{text, {}, correct, std::move(explanation)};
    for (const QString &id : ids) {
        q.options.append({id, QStringLiteral("Option ") + id});
    }
    return q;
}

std::unique_ptr<QuizScreenModel> quizOf(QList<QuizQuestion> questions) {
    // The helper keeps no pointer to the view model it creates; a test that needs it goes through
    // `screen->quiz()`.
    return std::make_unique<QuizScreenModel>(new QuizViewModel(std::move(questions), QStringLiteral("Note")));
}

// Five questions with options a, b, c; "a" is right; only the second explains.
std::unique_ptr<QuizScreenModel> fiveQuestions() {
    QList<QuizQuestion> list;
    for (int i = 0; i < 5; ++i) {
        // Only index 1, shown as Q2, gets an explanation, so tests can tell a question with one
        // from a question without.
        list.append(question(QStringLiteral("Q%1").arg(i + 1), {"a", "b", "c"}, "a",
                             i == 1 ? std::optional<QString>("Because.") : std::nullopt));
    }
    return quizOf(list);
}

// "letter tone mark dimmed shortcut tooltip" of each option on display.
QStringList optionRows(const QuizScreenModel &screen) {
    // The tone number from the option map indexes this array directly, so the words must stay in
    // the order of the tone values, 0 to 5. A missing `tone` key converts to 0 and would read as
    // "none".
    static const char *tones[] = {"none", "accent", "green", "red", "amber", "tertiary"};
    QStringList out;
    for (const QVariant &entry : screen.options()) {
        const QVariantMap o = entry.toMap();
        // An empty mark is written as "-" and shortcut and tooltip are put in brackets, so empty
        // values stay visible in the row. A chosen third option reads "C accent checkmark full [3]
        // [3]"; in the review its brackets are empty.
        out << QStringLiteral("%1 %2 %3 %4 [%5] [%6]")
                   .arg(o["letter"].toString(), QLatin1String(tones[o["tone"].toInt()]),
                        o["markSymbol"].toString().isEmpty() ? QStringLiteral("-") : o["markSymbol"].toString(),
                        o["dimmed"].toBool() ? QStringLiteral("dim") : QStringLiteral("full"),
                        o["shortcut"].toString(), o["tooltip"].toString());
    }
    return out;
}

// The list marks, one "symbol/tone" per question.
QStringList listMarks(const QuizScreenModel &screen) {
    QStringList out;
    for (int i = 0; i < screen.questionRows()->rowCount(); ++i) {
        out << screen.questionRows()->markSymbol(i) + '/' + QString::number(screen.questionRows()->markTone(i));
    }
    return out;
}

// These match the "symbol/tone" strings of `listMarks`, with the tone as a number. `answered` and
// `right` share a symbol and differ only in tone, so the tone is what shows that a mark gives
// nothing away before the review.
const QString current = QStringLiteral("circle.inset.filled/%1").arg(StudyPalette::Accent);
const QString answered = QStringLiteral("checkmark.circle.fill/%1").arg(StudyPalette::Accent);
const QString unanswered = QStringLiteral("circle/%1").arg(StudyPalette::Tertiary);
const QString right = QStringLiteral("checkmark.circle.fill/%1").arg(StudyPalette::Green);
const QString wrong = QStringLiteral("xmark.circle.fill/%1").arg(StudyPalette::Red);

} // namespace

TEST(QuizScreen, AnsweringShowsChoicesButNeverRightOrWrong) {
    StudyTexts texts;
    auto screen = fiveQuestions();
    EXPECT_EQ(screen->face(), QStringLiteral("intro"));
    // Expected texts are a key, followed by the plural form where there is one, and then the
    // arguments, not readable prose.
    EXPECT_EQ(screen->introSubtitle(), QStringLiteral("quiz.intro.subtitle.other 5"));
    EXPECT_EQ(screen->introRows().at(0).toMap().value("text").toString(), QStringLiteral("quiz.intro.info.questions.other 5"));
    screen->start();

    // Steps build on each other: each `act` runs on the screen the previous step left, and the
    // other fields describe the state after it. Inserting or moving a step changes what the later
    // ones must expect. `listProgress` counts answered questions, while `position` is the place of
    // the current one, so after the jump to the end they read 1/5 and 5/5.
    struct Step {
        const char *name;
        std::function<void(QuizScreenModel &)> act;
        QStringList marks;
        QStringList options;
        QString listProgress;
        QString position;
        bool canGoBack;
        bool canGoOn;
        QString next;
    } steps[] = {
        {"first question",
         [](QuizScreenModel &) {},
         {current, unanswered, unanswered, unanswered, unanswered},
         {"A none - full [1] [1]", "B none - full [2] [2]", "C none - full [3] [3]"},
         "quiz.progress 0/5",
         "quiz.progress 1/5",
         false,
         false,
         "quiz.next"},
        {"choose B then C: only C, counted once",
         [](QuizScreenModel &s) {
             s.select("b");
             s.select("c");
         },
         {current, unanswered, unanswered, unanswered, unanswered},
         {"A none - full [1] [1]", "B none - full [2] [2]", "C accent checkmark full [3] [3]"},
         "quiz.progress 1/5",
         "quiz.progress 1/5",
         false,
         true,
         "quiz.next"},
        {"the right option is not revealed",
         [](QuizScreenModel &s) { s.select("a"); },
         {current, unanswered, unanswered, unanswered, unanswered},
         {"A accent checkmark full [1] [1]", "B none - full [2] [2]", "C none - full [3] [3]"},
         "quiz.progress 1/5",
         "quiz.progress 1/5",
         false,
         true,
         "quiz.next"},
        {"next: the answered mark shows",
         [](QuizScreenModel &s) { s.next(); },
         {answered, current, unanswered, unanswered, unanswered},
         {"A none - full [1] [1]", "B none - full [2] [2]", "C none - full [3] [3]"},
         "quiz.progress 1/5",
         "quiz.progress 2/5",
         true,
         false,
         "quiz.next"},
        {"next without a choice is refused",
         [](QuizScreenModel &s) { s.next(); },
         {answered, current, unanswered, unanswered, unanswered},
         {"A none - full [1] [1]", "B none - full [2] [2]", "C none - full [3] [3]"},
         "quiz.progress 1/5",
         "quiz.progress 2/5",
         true,
         false,
         "quiz.next"},
        {"jump to the last question",
         [](QuizScreenModel &s) { s.jump(4); },
         {answered, unanswered, unanswered, unanswered, current},
         {"A none - full [1] [1]", "B none - full [2] [2]", "C none - full [3] [3]"},
         "quiz.progress 1/5",
         "quiz.progress 5/5",
         true,
         false,
         "quiz.seeResults"},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.name);
        step.act(*screen);
        EXPECT_EQ(listMarks(*screen), step.marks);
        EXPECT_EQ(optionRows(*screen), step.options);
        EXPECT_EQ(screen->listProgressText(), step.listProgress);
        EXPECT_EQ(screen->positionText(), step.position);
        EXPECT_EQ(screen->canGoBack(), step.canGoBack);
        EXPECT_EQ(screen->canGoOn(), step.canGoOn);
        EXPECT_EQ(screen->nextText(), step.next);
        // This check bites while Q2 is on display, since that question has an explanation that
        // must stay hidden until the review.
        EXPECT_FALSE(screen->showsExplanation());
        EXPECT_TRUE(screen->showsListProgress());
        EXPECT_EQ(screen->face(), QStringLiteral("questions"));
    }
}

TEST(QuizScreen, ReviewMarksRightWrongAndUnanswered) {
    StudyTexts texts;
    auto screen = fiveQuestions();
    screen->start();
    screen->select("a"); // Q1 right
    screen->next();
    screen->select("b"); // Q2 wrong, explained
    screen->next();
    screen->next(); // refused: Q3 unanswered
    screen->jump(4);
    screen->select("a"); // Q5 right
    // Q5 has an answer, so going on from it ends the quiz although Q3 and Q4 are still open.
    screen->next();
    ASSERT_EQ(screen->face(), QStringLiteral("result"));
    screen->reviewAnswers();
    ASSERT_TRUE(screen->isReview());
    EXPECT_EQ(screen->listTitle(), QStringLiteral("quiz.review.title"));
    EXPECT_FALSE(screen->showsListProgress());
    // In the review the list shows verdicts alone: no row carries the current mark, and the
    // unanswered Q3 and Q4 count as wrong.
    EXPECT_EQ(listMarks(*screen), (QStringList{right, wrong, wrong, wrong, right}));

    // Index 2 was never answered, so its right option is green and nothing is red, which makes its
    // rows the same as those of a correct answer. Index 1 has both a green and a red option,
    // because B was chosen and A is right. Shortcuts and tooltips are empty since options can't be
    // chosen here.
    struct Case {
        qint64 index;
        QStringList options;
        bool explanation;
        bool canGoBack;
        QString next;
    } cases[] = {
        {0, {"A green checkmark.circle.fill full [] []", "B none - dim [] []", "C none - dim [] []"}, false, false,
         "quiz.next"},
        {1,
         {"A green checkmark.circle.fill full [] []", "B red xmark.circle.fill full [] []", "C none - dim [] []"},
         true, true, "quiz.next"},
        {2, {"A green checkmark.circle.fill full [] []", "B none - dim [] []", "C none - dim [] []"}, false, true,
         "quiz.next"},
        {4, {"A green checkmark.circle.fill full [] []", "B none - dim [] []", "C none - dim [] []"}, false, true,
         "quiz.seeResults"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.index);
        screen->jump(c.index);
        screen->select("c"); // locked in the review
        EXPECT_EQ(optionRows(*screen), c.options);
        EXPECT_EQ(screen->showsExplanation(), c.explanation);
        EXPECT_EQ(screen->canGoBack(), c.canGoBack);
        EXPECT_TRUE(screen->canGoOn()) << "never disabled in the review";
        EXPECT_EQ(screen->nextText(), c.next);
    }
    // The loop ended on index 4, which has no explanation, so the text must be empty rather than
    // left over from Q2.
    EXPECT_EQ(screen->explanationText(), QString());
    screen->jump(1);
    EXPECT_EQ(screen->explanationText(), QStringLiteral("Because."));
    screen->jump(4);
    screen->next();
    EXPECT_EQ(screen->face(), QStringLiteral("result"));
    // Two right answers out of five give 40%. The `select("c")` calls made during the review must
    // not have changed that score.
    EXPECT_EQ(screen->scoreText(), QStringLiteral("40%"));
}

TEST(QuizScreen, ManyOptionsAndAnUnmatchedCorrectId) {
    QStringList ids;
    // 27 is one more than the alphabet, so index 26 wraps round to the letter A. It also passes
    // the nine options that get a number key: index 8 has shortcut 9, index 9 has none.
    for (int i = 0; i < 27; ++i) {
        ids << QStringLiteral("o%1").arg(i);
    }
    // No option of the first question has the id "nobody", and the second question has two options
    // with the id "x".
    auto screen = quizOf({question("Long", ids, "nobody"), question("Twins", {"x", "x", "y"}, "y")});
    screen->start();
    const QStringList rows = optionRows(*screen);
    EXPECT_EQ(rows.at(8), QStringLiteral("I none - full [9] [9]"));
    EXPECT_EQ(rows.at(9), QStringLiteral("J none - full [] [10]")) << "the tenth has no key but a tooltip";
    EXPECT_EQ(rows.at(26), QStringLiteral("A none - full [] [27]")) << "letters start again after Z";

    screen->select("o3");
    screen->next();
    screen->select("x");
    EXPECT_EQ(optionRows(*screen),
              (QStringList{"A accent checkmark full [1] [1]", "B accent checkmark full [2] [2]",
                           "C none - full [3] [3]"}))
        << "two options with one id are chosen together";
    screen->next();
    screen->reviewAnswers();
    // The review opens on the first question, where "o3" at index 3 is row D. It is red because it
    // differs from the correct id.
    EXPECT_EQ(optionRows(*screen).at(3), QStringLiteral("D red xmark.circle.fill full [] []"));
    // The spaces round the word make the filter match the tone field of a row.
    EXPECT_EQ(optionRows(*screen).filter(" green ").size(), 0) << "no option matches the correct id";
}

TEST(QuizScreen, ResultBadgeConfettiAndTiles) {
    StudyTexts texts;
    // `incorrect` includes unanswered questions: with 2 right and 1 unanswered, two are answered
    // wrongly and the tile reads 3. Confetti appears in the rows for 100% and 80% but not in the
    // one for 60%.
    struct Case {
        int correct;
        int unanswered;
        QString badge;
        QString emoji;
        bool confetti;
        qint64 incorrect;
    } cases[] = {
        {5, 0, "trophy.fill", QStringLiteral(u"\U0001F3C6"), true, 0},
        {4, 0, "star.fill", QStringLiteral(u"\U0001F389"), true, 1},
        {3, 0, "hand.thumbsup.fill", QStringLiteral(u"\U0001F44F"), false, 2},
        {2, 1, "flame.fill", QStringLiteral(u"\U0001F4AA"), false, 3},
        {0, 0, "leaf.fill", QStringLiteral(u"\U0001F331"), false, 5},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.correct);
        auto screen = fiveQuestions();
        screen->start();
        for (int i = 0; i < 5; ++i) {
            screen->jump(i);
            // Unanswered questions are taken from the end: with `unanswered` 1 the limit is 4, so
            // only index 4 is skipped. The earlier ones get "a" while `i` is below `correct`, then
            // "b".
            if (i >= 5 - c.unanswered) {
                continue;
            }
            screen->select(i < c.correct ? "a" : "b");
        }
        screen->jump(4);
        screen->quiz()->next(); // the last may be unanswered: the model moves on all the same
        ASSERT_EQ(screen->face(), QStringLiteral("result"));
        EXPECT_EQ(screen->badgeSymbol(), c.badge);
        EXPECT_TRUE(screen->resultTitle().startsWith(c.emoji + ' '));
        EXPECT_EQ(screen->showsConfetti(), c.confetti);
        // With five questions each right answer is worth 20 points, so 3 right must read 60%.
        EXPECT_EQ(screen->scoreText(), QString::number(c.correct * 20) + '%');
        EXPECT_EQ(screen->correctOutOfText(), QStringLiteral("%1 of 5").arg(c.correct));
        const QVariantList tiles = screen->stats();
        EXPECT_EQ(tiles.at(0).toMap().value("count").toLongLong(), c.correct);
        EXPECT_EQ(tiles.at(1).toMap().value("count").toLongLong(), c.incorrect);
        EXPECT_EQ(tiles.at(2).toMap().value("count").toLongLong(), 5);
    }
    // Plays the 4 of 5 case again through `select` and `next` on the screen itself, without
    // jumping, and checks the whole title instead of just its emoji.
    auto screen = fiveQuestions();
    screen->start();
    for (int i = 0; i < 4; ++i) {
        screen->select("a");
        screen->next();
    }
    screen->select("b");
    screen->next();
    EXPECT_EQ(screen->resultTitle(), QStringLiteral(u"\U0001F389 High"));

    // Trying again goes straight to the questions without the intro and drops the earlier choices,
    // so the first question can't be left until it is answered.
    screen->tryAgain();
    EXPECT_EQ(screen->face(), QStringLiteral("questions"));
    EXPECT_EQ(listMarks(*screen), (QStringList{current, unanswered, unanswered, unanswered, unanswered}));
    EXPECT_FALSE(screen->canGoOn());
}

namespace {

// Each card carries its index in both texts, so a check can tell which card is shown and which
// side is up. A count of 0 gives an empty deck.
std::unique_ptr<FlashcardsScreenModel> deckOf(int count) {
    QList<Flashcard> cards;
    for (int i = 0; i < count; ++i) {
        cards.append({QStringLiteral("Front %1").arg(i), QStringLiteral("Back %1").arg(i)});
    }
    return std::make_unique<FlashcardsScreenModel>(new FlashcardViewModel(cards, QStringLiteral("Note")));
}

// One "front:symbol/tone" per row of the card list.
QStringList cardRows(const FlashcardsScreenModel &screen) {
    QStringList out;
    const FlashcardRows *rows = screen.cardRows();
    for (int i = 0; i < rows->rowCount(); ++i) {
        // `mid(6)` cuts off "Front ", which is six characters long, so "Front 3" becomes "3".
        // Changing the front text in `deckOf` means changing this number too.
        out << rows->data(rows->index(i), FlashcardRows::FrontTextRole).toString().mid(6) + ':' +
                   rows->statusSymbol(i) + '/' + QString::number(rows->statusTone(i));
    }
    return out;
}

const QString currentCard = QStringLiteral("circle.inset.filled/%1").arg(StudyPalette::Accent);
const QString unseenCard = QStringLiteral("circle/%1").arg(StudyPalette::Tertiary);
const QString knownCard = QStringLiteral("checkmark.circle.fill/%1").arg(StudyPalette::Green);
const QString reviewCard = QStringLiteral("arrow.uturn.backward.circle.fill/%1").arg(StudyPalette::Amber);

} // namespace

TEST(FlashcardScreen, OrderFlipAndMarksThroughAPassAndAReview) {
    StudyTexts texts;
    auto screen = deckOf(5);
    EXPECT_EQ(screen->face(), QStringLiteral("intro"));
    EXPECT_EQ(screen->introSubtitle(), QStringLiteral("flashcard.intro.subtitle.other 5"));
    screen->start();

    // The steps share one screen and run in order. `left` includes the current card and `progress`
    // is the part of the pass before it: on the second of five cards they are 4 and 1/5 = 0.2.
    // Both follow the position, not the verdicts, so jumping back to the first card returns them
    // to 5 and 0.
    struct Step {
        const char *name;
        std::function<void(FlashcardsScreenModel &)> act;
        QString face;
        QStringList rows;
        QString number;
        QString left;
        double progress;
        QString label; // what the card reads out
    } steps[] = {
        {"first card",
         [](FlashcardsScreenModel &) {},
         "study",
         {"0:" + currentCard, "1:" + unseenCard, "2:" + unseenCard, "3:" + unseenCard, "4:" + unseenCard},
         "flashcard.cardNumber 1",
         "flashcard.cardsLeft 5",
         0,
         "Front 0"},
        {"flip shows the back",
         [](FlashcardsScreenModel &s) { s.flip(); },
         "study",
         {"0:" + currentCard, "1:" + unseenCard, "2:" + unseenCard, "3:" + unseenCard, "4:" + unseenCard},
         "flashcard.cardNumber 1",
         "flashcard.cardsLeft 5",
         0,
         "Back 0"},
        {"known: the next card front up",
         [](FlashcardsScreenModel &s) { s.markKnown(); },
         "study",
         {"0:" + knownCard, "1:" + currentCard, "2:" + unseenCard, "3:" + unseenCard, "4:" + unseenCard},
         "flashcard.cardNumber 2",
         "flashcard.cardsLeft 4",
         0.2,
         "Front 1"},
        {"review without flipping",
         [](FlashcardsScreenModel &s) { s.markForReview(); },
         "study",
         {"0:" + knownCard, "1:" + reviewCard, "2:" + currentCard, "3:" + unseenCard, "4:" + unseenCard},
         "flashcard.cardNumber 3",
         "flashcard.cardsLeft 3",
         0.4,
         "Front 2"},
        {"back to a marked card: current, mark kept",
         [](FlashcardsScreenModel &s) {
             // The flip comes first so that the expected "Front 0" proves that a jump turns the
             // card front up; otherwise the label would be "Back 0".
             s.flip();
             s.jump(0);
         },
         "study",
         {"0:" + currentCard, "1:" + reviewCard, "2:" + unseenCard, "3:" + unseenCard, "4:" + unseenCard},
         "flashcard.cardNumber 1",
         "flashcard.cardsLeft 5",
         0,
         "Front 0"},
        {"marking it again replaces the verdict",
         [](FlashcardsScreenModel &s) { s.markForReview(); },
         "study",
         {"0:" + reviewCard, "1:" + currentCard, "2:" + unseenCard, "3:" + unseenCard, "4:" + unseenCard},
         "flashcard.cardNumber 2",
         "flashcard.cardsLeft 4",
         0.2,
         "Front 1"},
        {"skip to the last and mark: the pass ends",
         [](FlashcardsScreenModel &s) {
             // Cards 2 and 3 are left without a verdict, yet marking the last card ends the pass.
             // The position stays on card 4, so its row keeps the current mark and progress stops
             // at 4/5. The next step reviews only cards 0 and 1, so unseen cards don't count as
             // missed.
             s.jump(4);
             s.markKnown();
         },
         "result",
         {"0:" + reviewCard, "1:" + reviewCard, "2:" + unseenCard, "3:" + unseenCard, "4:" + currentCard},
         "flashcard.cardNumber 5",
         "flashcard.cardsLeft 1",
         0.8,
         "Front 4"},
        {"review the missed cards in deck order",
         [](FlashcardsScreenModel &s) { s.reviewMissed(); },
         "study",
         {"0:" + currentCard, "1:" + unseenCard},
         "flashcard.cardNumber 1",
         "flashcard.cardsLeft 2",
         0,
         "Front 0"},
        {"all known ends a perfect pass",
         [](FlashcardsScreenModel &s) {
             // The review pass holds two cards, so the second mark ends it. The step after this
             // expects all five cards again, which shows that `restudyAll` goes back to the full
             // deck and not to the shortened pass.
             s.markKnown();
             s.markKnown();
         },
         "result",
         {"0:" + knownCard, "1:" + currentCard},
         "flashcard.cardNumber 2",
         "flashcard.cardsLeft 1",
         0.5,
         "Front 1"},
        {"study all again: the whole deck",
         [](FlashcardsScreenModel &s) { s.restudyAll(); },
         "study",
         {"0:" + currentCard, "1:" + unseenCard, "2:" + unseenCard, "3:" + unseenCard, "4:" + unseenCard},
         "flashcard.cardNumber 1",
         "flashcard.cardsLeft 5",
         0,
         "Front 0"},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.name);
        step.act(*screen);
        EXPECT_EQ(screen->face(), step.face);
        EXPECT_EQ(cardRows(*screen), step.rows);
        EXPECT_EQ(screen->cardNumberText(), step.number);
        EXPECT_EQ(screen->cardsLeftText(), step.left);
        // Progress is a fraction such as 0.2, so it is compared with a small tolerance for
        // rounding instead of exactly.
        EXPECT_DOUBLE_EQ(screen->progress(), step.progress);
        EXPECT_EQ(screen->cardLabel(), step.label);
    }
}

TEST(FlashcardScreen, ResultFollowsTheCardsToReview) {
    StudyTexts texts;
    // `verdicts` needs one entry for each of the three cards, because it is the mark on the last
    // card that brings up the result. `tiles` lists known, to review and total, so one known card
    // out of three gives 1, 2, 3.
    struct Case {
        const char *name;
        QList<bool> verdicts; // known per card, in order
        bool perfect;
        QString badge;
        QString title;
        QList<qint64> tiles;
        QString reviewMissed; // empty: no button
    } cases[] = {
        {"all known", {true, true, true}, true, "star.fill", "flashcard.result.perfect.title", {3, 0, 3}, ""},
        {"two to review",
         {false, true, false},
         false,
         "checkmark.seal.fill",
         "flashcard.result.title",
         {1, 2, 3},
         "flashcard.reviewMissed 2"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto screen = deckOf(3);
        screen->start();
        for (const bool known : c.verdicts) {
            known ? screen->markKnown() : screen->markForReview();
        }
        ASSERT_EQ(screen->face(), QStringLiteral("result"));
        EXPECT_EQ(screen->perfect(), c.perfect);
        // Read by name through Qt's property system. An unknown name would convert to false, so it
        // is the perfect row, expecting true, that proves the property exists.
        EXPECT_EQ(screen->property("showsConfetti").toBool(), c.perfect);
        EXPECT_EQ(screen->badgeSymbol(), c.badge);
        EXPECT_EQ(screen->resultTitle(), c.title);
        QList<qint64> counts;
        for (const QVariant &tile : screen->stats()) {
            counts << tile.toMap().value("count").toLongLong();
        }
        EXPECT_EQ(counts, c.tiles);
        EXPECT_EQ(screen->showsReviewMissed(), !c.reviewMissed.isEmpty());
        if (!c.reviewMissed.isEmpty()) {
            EXPECT_EQ(screen->reviewMissedText(), c.reviewMissed);
        }
    }
    // After a review pass the total tile counts the pass, not the deck.
    auto screen = deckOf(4);
    screen->start();
    // Cards 0 and 3 are missed, so the review pass has two cards. One is missed again and one is
    // known, which leaves a total of 2 and one card still to review.
    for (const bool known : {false, true, true, false}) {
        known ? screen->markKnown() : screen->markForReview();
    }
    screen->reviewMissed();
    screen->markForReview();
    screen->markKnown();
    EXPECT_EQ(screen->stats().at(2).toMap().value("count").toLongLong(), 2);
    EXPECT_EQ(screen->reviewMissedText(), QStringLiteral("flashcard.reviewMissed 1"));
}

// Every text that counts questions or cards takes its singular form for one
// and its plural form for any other count, zero included.
TEST(StudyCounts, OneReadsInTheSingularAndEveryOtherCountInThePlural) {
    StudyTexts texts;
    struct Case {
        int count;
        const char *form;
    };
    for (const Case &row : {Case{0, "other"}, Case{1, "one"}, Case{2, "other"}}) {
        SCOPED_TRACE(row.count);
        // Builds the common ending of the expected texts, for example ".one 1" or ".other 0", to
        // which each check adds its own key.
        const QString tail = QStringLiteral(".%1 %2").arg(QLatin1String(row.form)).arg(row.count);
        QList<QuizQuestion> questions;
        QStringList questionJson;
        QStringList cardJson;
        // The same number of questions is built twice, as objects for the screen and as JSON for
        // the craft summary, and the cards get JSON as well. The screens take their lists
        // directly, so they show a count of 0, whereas the summaries depend on the text being
        // parsed.
        for (int i = 0; i < row.count; ++i) {
            questions.append(question(QStringLiteral("Q%1").arg(i), {"a", "b"}, "a"));
            questionJson << QStringLiteral(R"({"question":"Q","options":[{"id":"a","text":"A"}],"correctOptionId":"a"})");
            cardJson << QStringLiteral(R"({"front":"F","back":"B"})");
        }

        const auto quiz = quizOf(questions);
        EXPECT_EQ(quiz->introSubtitle(), QStringLiteral("quiz.intro.subtitle") + tail);
        EXPECT_EQ(quiz->introRows().at(0).toMap().value("text").toString(),
                  QStringLiteral("quiz.intro.info.questions") + tail);
        EXPECT_EQ(deckOf(row.count)->introSubtitle(), QStringLiteral("flashcard.intro.subtitle") + tail);

        Craft quizCraft;
        quizCraft.setCraftType(QStringLiteral("quiz"));
        // Joining with commas gives a valid array for any count, and no entries give
        // `{"questions":[]}`.
        quizCraft.setCraftText(QStringLiteral(R"({"questions":[)") + questionJson.join(',') + QStringLiteral("]}"));
        Craft deckCraft;
        deckCraft.setCraftType(QStringLiteral("flashcards"));
        deckCraft.setCraftText(QStringLiteral(R"({"cards":[)") + cardJson.join(',') + QStringLiteral("]}"));
        // An empty set does not parse, so its card shows no count at all.
        const auto summaryText = [&](const QString &key) { return row.count == 0 ? QString() : key + tail; };
        EXPECT_EQ(StudyCraftSummary::of(quizCraft).subtitle(), summaryText(QStringLiteral("quiz.card.subtitle")));
        EXPECT_EQ(StudyCraftSummary::of(deckCraft).subtitle(), summaryText(QStringLiteral("flashcard.card.subtitle")));
    }
}

TEST(StudyConfetti, ColoursInTurnAndSizesAndStartsInRange) {
    const QList<QColor> colours = StudyPalette::confettiColors();
    // The colour check below takes the index modulo 5, so it only holds if the palette has exactly
    // five colours.
    ASSERT_EQ(colours.size(), 5);
    // A fixed seed gives the same pieces on every run, so a failure can be repeated.
    QRandomGenerator random(7);
    // One width is below 1 and one is ordinary. For 0.4 the upper limit of `startX` is 1, not 0.4;
    // for 640 it is the width itself.
    for (const double width : {0.4, 640.0}) {
        SCOPED_TRACE(width);
        const auto pieces = Confetti::make(colours, width, 500, random);
        ASSERT_EQ(pieces.size(), 90);
        for (int i = 0; i < pieces.size(); ++i) {
            const auto &piece = pieces.at(i);
            EXPECT_EQ(piece.color, colours.at(i % 5));
            EXPECT_GE(piece.startX, 0);
            EXPECT_LE(piece.startX, std::max(1.0, width));
            // The fall is 80 more than the height of 500 passed in, whatever the width.
            EXPECT_EQ(piece.fall, 580);
            EXPECT_TRUE(piece.delay >= 0 && piece.delay <= 0.6);
            EXPECT_TRUE(piece.duration >= 1.6 && piece.duration <= 2.8);
            EXPECT_TRUE(piece.drift >= -60 && piece.drift <= 60);
            EXPECT_TRUE(piece.spin >= 1 && piece.spin <= 4);
            EXPECT_TRUE(piece.size.width() >= 6 && piece.size.width() <= 11);
            EXPECT_TRUE(piece.size.height() >= 9 && piece.size.height() <= 15);
        }
    }
    // If the start were limited to the real width of 0.2, no piece could pass 0.5, so a single one
    // beyond it proves the wider spread.
    const auto narrow = Confetti::make(colours, 0.2, 10, random);
    EXPECT_TRUE(std::any_of(narrow.begin(), narrow.end(), [](const auto &p) { return p.startX > 0.5; }))
        << "a view narrower than a point still spreads over 0 to 1";
}
