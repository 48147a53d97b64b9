/*
 * Runs a study pass as a small state machine. Each operation builds a complete next State and
 * hands it to update(), the one place that writes the members after construction and emits
 * changed(). The order holds deck indices, the position counts within that order, and the marks
 * are keyed by deck index, so a verdict belongs to a card and not to its row.
 */
#include "study/FlashcardViewModel.h"

#include <algorithm>

// The order is sized from m_cards, not from the moved-from parameter; this relies on m_cards being
// declared before m_order.
FlashcardViewModel::FlashcardViewModel(QList<Flashcard> cards, QString noteTitle, QObject *parent)
    : QObject(parent), m_cards(std::move(cards)), m_noteTitle(std::move(noteTitle)),
      m_order(wholeDeck(m_cards.size())) {}

QList<qint64> FlashcardViewModel::wholeDeck(qint64 count) {
    QList<qint64> order;
    order.reserve(count);
    for (qint64 index = 0; index < count; ++index) {
        order.append(index);
    }
    return order;
}

void FlashcardViewModel::setIsFlipped(bool flipped) {
    State next = state();
    next.isFlipped = flipped;
    update(std::move(next));
}

std::optional<qint64> FlashcardViewModel::currentCardIndex() const {
    if (m_position < 0 || m_position >= m_order.size()) {
        return std::nullopt;
    }
    return m_order.at(m_position);
}

QVariantMap FlashcardViewModel::currentCardData() const {
    const auto index = currentCardIndex();
    if (!index || *index < 0 || *index >= m_cards.size()) {
        return {};
    }
    const Flashcard &card = m_cards.at(*index);
    return {{QStringLiteral("front"), card.front}, {QStringLiteral("back"), card.back}};
}

bool FlashcardViewModel::isLastCard() const {
    // For an empty pass this compares 0 with -1 and is true.
    return m_position >= m_order.size() - 1;
}

qint64 FlashcardViewModel::cardsLeft() const {
    return std::max<qint64>(0, m_order.size() - m_position);
}

double FlashcardViewModel::progress() const {
    if (m_order.isEmpty()) {
        return 0;
    }
    // The result stage keeps the last position, so a pass of four cards ends at 3/4 = 0.75.
    return double(m_position) / double(m_order.size());
}

qint64 FlashcardViewModel::knownCount() const {
    // A QMap iterator dereferences to the value, so this counts verdicts and not keys.
    return std::count(m_marks.cbegin(), m_marks.cend(), true);
}

qint64 FlashcardViewModel::reviewCount() const {
    return std::count(m_marks.cbegin(), m_marks.cend(), false);
}

QList<qint64> FlashcardViewModel::reviewIndices() const {
    QList<qint64> indices; // QMap keeps its keys ascending
    for (auto mark = m_marks.cbegin(); mark != m_marks.cend(); ++mark) {
        if (!mark.value()) {
            indices.append(mark.key());
        }
    }
    return indices;
}

FlashcardViewModel::FlashcardCardStatus FlashcardViewModel::status(qint64 index) const {
    if (index < 0 || index >= m_order.size()) {
        return FlashcardCardStatus::Unseen;
    }
    // Tested before the verdicts, so a card already marked still reports Current while it is on
    // display.
    if (index == m_position) {
        return FlashcardCardStatus::Current;
    }
    const auto mark = m_marks.constFind(m_order.at(index));
    if (mark == m_marks.cend()) {
        return FlashcardCardStatus::Unseen;
    }
    return mark.value() ? FlashcardCardStatus::Known : FlashcardCardStatus::Review;
}

void FlashcardViewModel::restart() {
    update({FlashcardPhase::Study, wholeDeck(m_cards.size()), 0, false, {}});
}

// Verdict and move go into one State, so listeners get a single changed() and never see the mark
// without the step.
void FlashcardViewModel::mark(bool known) {
    State next = state();
    if (const auto card = currentCardIndex()) {
        next.marks.insert(*card, known); // a later verdict replaces an earlier one
    }
    advance(next);
    update(std::move(next));
}

void FlashcardViewModel::nextCard() {
    State next = state();
    advance(next);
    update(std::move(next));
}

void FlashcardViewModel::advance(State &pass) {
    // With three cards, positions 0 and 1 step on and position 2 leads to the result, keeping
    // position and flip state. An empty pass goes straight to the result.
    if (pass.position >= pass.order.size() - 1) {
        pass.phase = FlashcardPhase::Result;
    } else {
        pass.position += 1;
        pass.isFlipped = false;
    }
}

void FlashcardViewModel::jump(qint64 index) {
    if (index < 0 || index >= m_order.size()) {
        return;
    }
    State next = state();
    next.position = index;
    next.isFlipped = false;
    update(std::move(next));
}

void FlashcardViewModel::restudyMissed() {
    // Collected before update() clears the marks: verdicts {0: known, 2: review, 5: review} give
    // the new order [2, 5] with no verdicts.
    QList<qint64> missed = reviewIndices();
    if (missed.isEmpty()) {
        return;
    }
    update({FlashcardPhase::Study, std::move(missed), 0, false, {}});
}

void FlashcardViewModel::update(State next) {
    // Setting a value that already holds ends here without a signal.
    if (next == state()) {
        return;
    }
    m_phase = next.phase;
    m_order = std::move(next.order);
    m_position = next.position;
    m_isFlipped = next.isFlipped;
    m_marks = std::move(next.marks);
    // Emitted last, so that slots reading the getters see the whole new state.
    Q_EMIT changed();
}
