/*
 * Drives the flashcard model, with no server or store, through whole study passes and checks its
 * state after each step. A pass walks through order, a list of card indices, by position; marking
 * a card records known or missed and moves on, and leaving the last card ends the pass in Result.
 * A review pass narrows order to the missed cards, and a restart brings back the whole deck; both
 * clear the marks. Most checks run as step tables over one model, so a step depends on those
 * before it.
 */
#include "study/FlashcardViewModel.h"

#include <QSignalSpy>
#include <functional>
#include <gtest/gtest.h>

using Phase = FlashcardViewModel::FlashcardPhase;
using Status = FlashcardViewModel::FlashcardCardStatus;

namespace {

QList<Flashcard> deck(int count) {
    QList<Flashcard> cards;
    for (int i = 0; i < count; ++i) {
        cards.append({QStringLiteral("F%1").arg(i), QStringLiteral("B%1").arg(i)});
    }
    return cards;
}

// What a step leaves behind.
struct Expected {
    Phase phase;
    QList<qint64> order;
    // An index into order, not a card index: with order {1, 3}, position 1 means card 3. The marks
    // below are keyed by card index instead, so they read the same in a full pass and a review
    // pass.
    qint64 position;
    QMap<qint64, bool> marks;
};

struct Step {
    const char *name;
    std::function<void(FlashcardViewModel &)> act;
    Expected expected;
};

// Applies the steps in turn to the same model without resetting it, so moving or removing a row
// changes what the later ones must expect. No step may leave a card flipped.
void run(FlashcardViewModel &model, const QList<Step> &steps) {
    for (const auto &step : steps) {
        step.act(model);
        EXPECT_EQ(model.phase(), step.expected.phase) << step.name;
        EXPECT_EQ(model.order(), step.expected.order) << step.name;
        EXPECT_EQ(model.position(), step.expected.position) << step.name;
        EXPECT_EQ(model.marks(), step.expected.marks) << step.name;
        EXPECT_FALSE(model.isFlipped()) << step.name;
    }
}

const auto known = [](FlashcardViewModel &m) {
    m.mark(true);
};
const auto missed = [](FlashcardViewModel &m) {
    m.mark(false);
};
// Returns a step that holds its own copy of index, so it stays valid after jumpTo has returned.
const auto jumpTo = [](qint64 index) {
    return [index](FlashcardViewModel &m) {
        m.jump(index);
    };
};
const auto restart = [](FlashcardViewModel &m) {
    m.restart();
};
const auto restudyMissed = [](FlashcardViewModel &m) {
    m.restudyMissed();
};

} // namespace

// The order is filled before the session starts, so card data and cardsLeft can already be read in
// the Intro phase.
TEST(FlashcardSession, ANewModelWaitsAtTheIntroWithTheWholeDeck) {
    FlashcardViewModel model(deck(5), "Spanish");
    EXPECT_EQ(model.phase(), Phase::Intro);
    EXPECT_EQ(model.order(), (QList<qint64>{0, 1, 2, 3, 4}));
    EXPECT_EQ(model.position(), 0);
    EXPECT_EQ(model.cardsLeft(), 5);
    EXPECT_EQ(model.progress(), 0);
    EXPECT_TRUE(model.marks().isEmpty());
    EXPECT_EQ(model.currentCardData().value("front"), QStringLiteral("F0"));
}

// Ending a pass leaves position on its last card (4 of 0 to 4) and does not run past the end, so
// the current card stays readable in Result.
TEST(FlashcardSession, MarkingAPassThenReviewingTheMissedCards) {
    FlashcardViewModel model(deck(5), "Spanish");
    run(model,
        {
            {"start", restart, {Phase::Study, {0, 1, 2, 3, 4}, 0, {}}},
            {"known", known, {Phase::Study, {0, 1, 2, 3, 4}, 1, {{0, true}}}},
            {"review", missed, {Phase::Study, {0, 1, 2, 3, 4}, 2, {{0, true}, {1, false}}}},
            {"known", known, {Phase::Study, {0, 1, 2, 3, 4}, 3, {{0, true}, {1, false}, {2, true}}}},
            {"review",
             missed,
             {Phase::Study, {0, 1, 2, 3, 4}, 4, {{0, true}, {1, false}, {2, true}, {3, false}}}},
            {"known on the last ends the pass",
             known,
             {Phase::Result, {0, 1, 2, 3, 4}, 4, {{0, true}, {1, false}, {2, true}, {3, false}, {4, true}}}},
        });
    EXPECT_EQ(model.knownCount(), 3);
    EXPECT_EQ(model.reviewCount(), 2);
    EXPECT_EQ(model.reviewIndices(), (QList<qint64>{1, 3}));
    // Cards 1 and 3 were missed, so they alone form the new order, and the old marks go. Once both
    // are known nothing is left to review, and restudyMissed keeps the Result phase and the marks.
    run(model, {
                   {"review missed", restudyMissed, {Phase::Study, {1, 3}, 0, {}}},
                   {"known", known, {Phase::Study, {1, 3}, 1, {{1, true}}}},
                   {"known ends the review pass", known, {Phase::Result, {1, 3}, 1, {{1, true}, {3, true}}}},
                   {"review missed after a perfect pass does nothing",
                    restudyMissed,
                    {Phase::Result, {1, 3}, 1, {{1, true}, {3, true}}}},
                   {"restudy all returns to the whole deck", restart, {Phase::Study, {0, 1, 2, 3, 4}, 0, {}}},
               });
}

// Marking a card again overwrites its earlier verdict, and the pass goes on from the card just
// marked, not from the furthest one reached. Valid jumps run from 0 to 4; 5 and -1 change nothing.
TEST(FlashcardSession, JumpingAroundRemarksAndSkipsCards) {
    FlashcardViewModel model(deck(5), "Spanish");
    run(model,
        {
            {"start", restart, {Phase::Study, {0, 1, 2, 3, 4}, 0, {}}},
            {"jump to 3", jumpTo(3), {Phase::Study, {0, 1, 2, 3, 4}, 3, {}}},
            {"card 3 to review", missed, {Phase::Study, {0, 1, 2, 3, 4}, 4, {{3, false}}}},
            {"jump back to 1", jumpTo(1), {Phase::Study, {0, 1, 2, 3, 4}, 1, {{3, false}}}},
            {"card 1 to review", missed, {Phase::Study, {0, 1, 2, 3, 4}, 2, {{1, false}, {3, false}}}},
            {"jump outside does nothing",
             jumpTo(5),
             {Phase::Study, {0, 1, 2, 3, 4}, 2, {{1, false}, {3, false}}}},
            {"jump to -1 does nothing",
             jumpTo(-1),
             {Phase::Study, {0, 1, 2, 3, 4}, 2, {{1, false}, {3, false}}}},
            {"jump back to 3", jumpTo(3), {Phase::Study, {0, 1, 2, 3, 4}, 3, {{1, false}, {3, false}}}},
            {"card 3 now known; the pass goes on after it",
             known,
             {Phase::Study, {0, 1, 2, 3, 4}, 4, {{1, false}, {3, true}}}},
            {"jump back to 3 once more",
             jumpTo(3),
             {Phase::Study, {0, 1, 2, 3, 4}, 3, {{1, false}, {3, true}}}},
            {"remarked", missed, {Phase::Study, {0, 1, 2, 3, 4}, 4, {{1, false}, {3, false}}}},
            {"the last card ends the pass with cards 0 and 2 unmarked",
             known,
             {Phase::Result, {0, 1, 2, 3, 4}, 4, {{1, false}, {3, false}, {4, true}}}},
        });
    // Card 4 is known and cards 1 and 3 are to review, which makes 3; cards 0 and 2 have no mark.
    EXPECT_EQ(model.knownCount() + model.reviewCount(), 3) << "skipped cards count neither way";
    model.restudyMissed();
    EXPECT_EQ(model.order(), (QList<qint64>{1, 3})) << "ascending card order, not the order of marking";
    model.mark(false);
    // status() takes a position in the pass, not a card index. With order {1, 3}, position 0 is
    // card 1, just missed; position 1 is card 3, now current; position 2 lies outside the pass and
    // reads as Unseen.
    EXPECT_EQ(model.status(0), Status::Review);
    EXPECT_EQ(model.status(1), Status::Current);
    EXPECT_EQ(model.status(2), Status::Unseen);
    EXPECT_EQ(model.currentCardIndex(), 3);
    EXPECT_EQ(model.currentCardData().value("back"), QStringLiteral("B3"));
}

TEST(FlashcardSession, CountersStatusAndFlipping) {
    FlashcardViewModel model(deck(5), "Spanish");
    model.restart();
    QSignalSpy changed(&model, &FlashcardViewModel::changed);
    model.setIsFlipped(true);
    // Setting the value it already has sends no signal, so the count stays at 1.
    model.setIsFlipped(true);
    EXPECT_EQ(changed.count(), 1);
    model.mark(true);
    EXPECT_EQ(changed.count(), 2) << "one notice for the verdict and the move";
    EXPECT_FALSE(model.isFlipped()) << "the next card shows its front";
    EXPECT_EQ(model.cardsLeft(), 4);
    // One of five cards is done: 1 / 5 = 0.2, with 5 - 1 = 4 left.
    EXPECT_DOUBLE_EQ(model.progress(), 0.2);
    EXPECT_FALSE(model.isLastCard());

    model.setIsFlipped(true);
    model.jump(0);
    EXPECT_FALSE(model.isFlipped());
    // Being current takes precedence over the mark; card 0 shows as Known only after the jump away
    // from it.
    EXPECT_EQ(model.status(0), Status::Current) << "current even when marked";
    model.jump(1);
    EXPECT_EQ(model.status(0), Status::Known);
    EXPECT_EQ(model.status(2), Status::Unseen);
    EXPECT_EQ(model.status(5), Status::Unseen);
    EXPECT_EQ(model.status(-1), Status::Unseen);

    model.jump(4);
    EXPECT_TRUE(model.isLastCard());
    // cardsLeft follows the position, not the marks: 5 - 4 = 1, although cards 1 to 4 are
    // unmarked.
    EXPECT_EQ(model.cardsLeft(), 1);
    // Moving on from the last card ends the pass even without a verdict, and the position stays at
    // 4.
    model.nextCard();
    EXPECT_EQ(model.phase(), Phase::Result);
    EXPECT_EQ(model.position(), 4);
    EXPECT_EQ(model.cardsLeft(), 1);
}
