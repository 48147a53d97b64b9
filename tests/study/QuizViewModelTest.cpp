/*
 * Checks the quiz model's scoring, its movement through the phases and the texts it shows with a
 * result. Answers are kept per question index and compared with the correct option's id; the share
 * of right answers becomes a rounded percentage, which picks a tier. Going past the last question
 * leads to Result from both Question and Review, and Review keeps the answers but does not let
 * them change. The models need no server, and the last test points the text tables at a temporary
 * folder.
 */
#include "study/QuizViewModel.h"
#include "services/L10n.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <memory>

using Phase = QuizViewModel::QuizPhase;
using Tier = QuizViewModel::QuizScoreTier;
using Status = QuizViewModel::QuizQuestionStatus;

namespace {

// `count` questions; question i has options "a" and "b" and "a" is correct.
QList<QuizQuestion> questions(int count) {
    QList<QuizQuestion> list;
    for (int i = 0; i < count; ++i) {
        list.append({QStringLiteral("Q%1").arg(i), {{"a", "A"}, {"b", "B"}}, "a", std::nullopt});
    }
    return list;
}

// A model of `total` questions with the first `correct` answered right.
std::unique_ptr<QuizViewModel> answered(int correct, int total) {
    auto model = std::make_unique<QuizViewModel>(questions(total), "Note");
    model->enter(Phase::Question);
    // select() does not move on, so each question is reached by jump(). The rest stay unanswered
    // and count as wrong, and the model is left in the Question phase: the score does not need
    // Result.
    for (int i = 0; i < correct; ++i) {
        model->jump(i);
        model->select("a");
    }
    return model;
}

} // namespace

TEST(QuizScoring, DividesFirstThenRoundsHalvesAwayFromZero) {
    struct Case {
        int correct;
        int total;
        int score;
        Tier tier;
    };
    // The order of operations shows in the halves. 23 / 40 is exactly 57.5 percent, but 0.575
    // falls just short as a double, and times 100 it gives 57.49999999999999, so 57. 1 / 8 is
    // exact in binary: 12.5 rounds up to 13. Multiplying before dividing would turn 23 / 40 into
    // 58. An empty quiz scores 0 instead of dividing by zero.
    const Case cases[] = {
        {23, 40, 57, Tier::Fair},   {46, 80, 57, Tier::Fair}, {29, 200, 14, Tier::Low},
        {113, 200, 56, Tier::Fair}, {1, 8, 13, Tier::Low},    {7, 8, 88, Tier::High},
        {2, 3, 67, Tier::Good},     {1, 3, 33, Tier::Low},    {0, 5, 0, Tier::Low},
        {5, 5, 100, Tier::Perfect}, {0, 0, 0, Tier::Low},
    };
    for (const auto &c : cases) {
        const auto model = answered(c.correct, c.total);
        EXPECT_EQ(model->correctCount(), c.correct) << c.correct << "/" << c.total;
        EXPECT_EQ(model->scorePercent(), c.score) << c.correct << "/" << c.total;
        EXPECT_EQ(model->tier(), c.tier) << c.correct << "/" << c.total;
    }
}

TEST(QuizScoring, TierBoundaries) {
    // Both sides of each limit are listed: 100 is Perfect, 80 to 99 High, 60 to 79 Good, 40 to 59
    // Fair, and below 40 Low.
    const std::map<int, Tier> cases = {{100, Tier::Perfect}, {99, Tier::High}, {80, Tier::High},
                                       {79, Tier::Good},     {60, Tier::Good}, {59, Tier::Fair},
                                       {40, Tier::Fair},     {39, Tier::Low},  {0, Tier::Low}};
    for (const auto &[score, tier] : cases) {
        EXPECT_EQ(QuizViewModel::tierForScore(score), tier) << score;
    }
}

TEST(QuizScoring, CorrectnessComparesIdsExactlyButAcceptsCanonicalEquivalents) {
    // The option lists are empty and the selections below still count, so select() does not
    // require the id to be among the options.
    QList<QuizQuestion> list = {
        {"Q0", {}, QStringLiteral("caf\u00e9"), std::nullopt}, // precomposed é
        {"Q1", {}, "A", std::nullopt},
        {"Q2", {}, "a", std::nullopt},
    };
    QuizViewModel model(list, "Note");
    model.enter(Phase::Question);
    // The two spellings of é differ in code points but are canonically equivalent, so a plain
    // QString comparison would call this answer wrong.
    model.select(QStringLiteral("cafe\u0301")); // e + combining acute
    model.next();
    model.select("a"); // other case
    model.next();
    // Q2 unanswered
    EXPECT_TRUE(model.isCorrect(0));
    // Case counts: "a" does not match "A". An unanswered question and an index outside the list
    // are likewise not correct.
    EXPECT_FALSE(model.isCorrect(1));
    EXPECT_FALSE(model.isCorrect(2));
    EXPECT_FALSE(model.isCorrect(3));
    EXPECT_FALSE(model.isCorrect(-1));
    EXPECT_EQ(model.correctCount(), 1);
    EXPECT_DOUBLE_EQ(model.progress(), 2.0 / 3.0);
    // One right out of three is 33.33, rounded to 33, which is below 40 and therefore Low.
    EXPECT_EQ(model.scorePercent(), 33);
    EXPECT_EQ(model.tier(), Tier::Low);
}

TEST(QuizSession, OperationsFollowTheStateTable) {
    // Each step: the operation, then the phase, index and answers it leaves.
    struct Step {
        const char *name;
        std::function<void(QuizViewModel &)> act;
        Phase phase;
        qint64 index;
        // Maps a question's index to the chosen option's id; an unanswered question has no entry.
        QHash<qint64, QString> selections;
    };
    // Copies just the pointer, which stays valid because the ids passed in are string literals and
    // live as long as the program.
    const auto select = [](const char *id) {
        return [id](QuizViewModel &m) {
            m.select(id);
        };
    };
    // The rows build on one another in a single model. Index 2 is the last of three questions:
    // next() there changes the phase to Result and keeps the index, while entering Review sets it
    // to 0. A choice made during Review is dropped, but restart() clears the answers.
    const Step steps[] = {
        {"start", [](QuizViewModel &m) { m.enter(Phase::Question); }, Phase::Question, 0, {}},
        {"previous on the first does nothing",
         [](QuizViewModel &m) { m.previous(); },
         Phase::Question,
         0,
         {}},
        {"choose a", select("a"), Phase::Question, 0, {{0, "a"}}},
        {"choose b instead", select("b"), Phase::Question, 0, {{0, "b"}}},
        {"next", [](QuizViewModel &m) { m.next(); }, Phase::Question, 1, {{0, "b"}}},
        {"jump past the end does nothing",
         [](QuizViewModel &m) { m.jump(3); },
         Phase::Question,
         1,
         {{0, "b"}}},
        {"jump to -1 does nothing", [](QuizViewModel &m) { m.jump(-1); }, Phase::Question, 1, {{0, "b"}}},
        {"jump to the last", [](QuizViewModel &m) { m.jump(2); }, Phase::Question, 2, {{0, "b"}}},
        {"choose a on the last", select("a"), Phase::Question, 2, {{0, "b"}, {2, "a"}}},
        {"next on the last shows the result",
         [](QuizViewModel &m) { m.next(); },
         Phase::Result,
         2,
         {{0, "b"}, {2, "a"}}},
        {"review starts at the first, answers kept",
         [](QuizViewModel &m) { m.enter(Phase::Review); },
         Phase::Review,
         0,
         {{0, "b"}, {2, "a"}}},
        {"choosing in review changes nothing", select("a"), Phase::Review, 0, {{0, "b"}, {2, "a"}}},
        {"review next", [](QuizViewModel &m) { m.next(); }, Phase::Review, 1, {{0, "b"}, {2, "a"}}},
        {"review previous", [](QuizViewModel &m) { m.previous(); }, Phase::Review, 0, {{0, "b"}, {2, "a"}}},
        {"review jump to the last",
         [](QuizViewModel &m) { m.jump(2); },
         Phase::Review,
         2,
         {{0, "b"}, {2, "a"}}},
        {"review next on the last shows the result",
         [](QuizViewModel &m) { m.next(); },
         Phase::Result,
         2,
         {{0, "b"}, {2, "a"}}},
        {"try again clears and shows the first question",
         [](QuizViewModel &m) { m.restart(); },
         Phase::Question,
         0,
         {}},
        {"next without an answer moves on", [](QuizViewModel &m) { m.next(); }, Phase::Question, 1, {}},
    };
    QuizViewModel model(questions(3), "Biology");
    // A new model can be asked for its score before it starts: nothing is answered, so it is 0 and
    // the tier Low.
    EXPECT_EQ(model.phase(), Phase::Intro);
    EXPECT_EQ(model.currentIndex(), 0);
    EXPECT_TRUE(model.selections().isEmpty());
    EXPECT_EQ(model.progress(), 0);
    EXPECT_EQ(model.scorePercent(), 0);
    EXPECT_EQ(model.tier(), Tier::Low);
    for (const auto &step : steps) {
        step.act(model);
        EXPECT_EQ(model.phase(), step.phase) << step.name;
        EXPECT_EQ(model.currentIndex(), step.index) << step.name;
        EXPECT_EQ(model.selections(), step.selections) << step.name;
    }
}

TEST(QuizSession, StatusAnswersAndNotifications) {
    QuizViewModel model(questions(3), "Biology");
    QSignalSpy changed(&model, &QuizViewModel::changed);
    model.enter(Phase::Question);
    model.select("b");
    model.next();
    // One signal for each of enter, select and next.
    EXPECT_EQ(changed.count(), 3);

    // The answer "b" is wrong, yet the status is Answered: it tells that a choice was made, not
    // whether it was right.
    EXPECT_EQ(model.status(0), Status::Answered);
    EXPECT_EQ(model.status(1), Status::Current);
    EXPECT_EQ(model.status(2), Status::Unanswered);
    EXPECT_FALSE(model.isCurrentAnswered());
    model.select("a");
    EXPECT_EQ(model.status(1), Status::Current) << "the question on display stays current when answered";
    EXPECT_TRUE(model.isCurrentAnswered());
    EXPECT_EQ(model.selection(0), QStringLiteral("b"));
    // An unanswered question gives an invalid QVariant and not an empty string.
    EXPECT_EQ(model.selectionAt(2), QVariant());
    EXPECT_EQ(model.currentQuestionData().value("question"), QStringLiteral("Q1"));

    // The first call goes to the last question, the second to Result, so that Review is entered
    // from a finished quiz.
    model.next();
    model.next();
    model.enter(Phase::Review);
    // Forgets the signals so far; a choice in Review and a step back from the first question must
    // then send none.
    changed.clear();
    model.select("a");
    model.previous(); // already at the first
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(model.selection(0), QStringLiteral("b"));
    EXPECT_FALSE(model.isCorrect(0));
    EXPECT_TRUE(model.isCorrect(1));
}

TEST(QuizSession, TierAndResultTextsComeFromTheTables) {
    QTemporaryDir tables;
    QFile english(tables.filePath("en.json"));
    ASSERT_TRUE(english.open(QIODevice::WriteOnly));
    english.write(R"({"quiz.correctOutOf":"%d of %d right","quiz.tier.fair.title":"Getting there"})");
    // Closing writes out buffered data, so the table is complete on disk before L10n is pointed at
    // the folder.
    english.close();
    L10n::useTableDirectory(tables.path());

    // 23 of 40 scores 57, which is Fair, so the title and subtitle are looked up under the
    // quiz.tier.fair keys. The table holds no subtitle.
    const auto model = answered(23, 40);
    EXPECT_EQ(model->correctOutOfText(), QStringLiteral("23 of 40 right"));
    EXPECT_EQ(model->tierTitle(), QStringLiteral("Getting there"));
    EXPECT_EQ(model->tierSubtitle(), QStringLiteral("quiz.tier.fair.subtitle"))
        << "no default: the key shows";
    // Takes the tier as an argument, so the text does not depend on the model's own score.
    EXPECT_EQ(QuizViewModel::message(Tier::Perfect), QStringLiteral("quiz.tier.perfect.message"));
    // The table directory is set without any object and outlives this test, so it is set again
    // before the temporary folder is removed.
    L10n::useTableDirectory(QString());
}
