#pragma once

#include "platform/core/ShownText.h"
#include "study/Flashcard.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QVariantMap>
#include <optional>

// One study pass over a deck of flashcards: the stage on screen, the cards of
// the pass in study order (indices into the deck), the card on display, its
// flip state and the verdict per card (known or to review). A pass is the
// whole deck in stored order or the cards to review in ascending deck order;
// never shuffled, never stored. Main thread only. Every published change
// emits changed().
class FlashcardViewModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString noteTitle READ noteTitle CONSTANT)
    Q_PROPERTY(qint64 cardCount READ cardCount CONSTANT)
    Q_PROPERTY(FlashcardPhase phase READ phase NOTIFY changed)
    Q_PROPERTY(QList<qint64> order READ order NOTIFY changed)
    Q_PROPERTY(qint64 position READ position NOTIFY changed)
    Q_PROPERTY(bool isFlipped READ isFlipped WRITE setIsFlipped NOTIFY changed)
    Q_PROPERTY(QVariantMap currentCard READ currentCardData NOTIFY changed)
    Q_PROPERTY(bool isLastCard READ isLastCard NOTIFY changed)
    Q_PROPERTY(qint64 cardsLeft READ cardsLeft NOTIFY changed)
    Q_PROPERTY(double progress READ progress NOTIFY changed)
    Q_PROPERTY(qint64 knownCount READ knownCount NOTIFY changed)
    Q_PROPERTY(qint64 reviewCount READ reviewCount NOTIFY changed)
    Q_PROPERTY(QList<qint64> reviewIndices READ reviewIndices NOTIFY changed)

public:
    enum class FlashcardPhase { Intro, Study, Result };
    Q_ENUM(FlashcardPhase)
    enum class FlashcardCardStatus { Known, Review, Current, Unseen };
    Q_ENUM(FlashcardCardStatus)

    FlashcardViewModel(QList<Flashcard> cards, QString noteTitle, QObject *parent = nullptr);

    const QList<Flashcard> &cards() const { return m_cards; }
    QString noteTitle() const { return ShownText::title(m_noteTitle); }
    qint64 cardCount() const { return m_cards.size(); }
    FlashcardPhase phase() const { return m_phase; }
    QList<qint64> order() const { return m_order; }
    qint64 position() const { return m_position; }
    bool isFlipped() const { return m_isFlipped; }
    // Written by the card face when it turns over.
    void setIsFlipped(bool flipped);
    // Verdicts of this pass by deck index: true known, false to review.
    const QMap<qint64, bool> &marks() const { return m_marks; }

    // The deck index of the card on display.
    std::optional<qint64> currentCardIndex() const;
    // The card on display as {front, back}; empty when there is none.
    QVariantMap currentCardData() const;
    bool isLastCard() const;
    // Cards not yet passed, the one on display included.
    qint64 cardsLeft() const;
    // Position ÷ cards of the pass; 0 for an empty pass.
    double progress() const;
    qint64 knownCount() const;
    qint64 reviewCount() const;
    // Deck indices marked to review, ascending.
    QList<qint64> reviewIndices() const;

    // The state of entry `index` of the pass, for the card list.
    Q_INVOKABLE FlashcardCardStatus status(qint64 index) const;

    // A full pass over the deck in stored order, no verdicts.
    Q_INVOKABLE void restart();
    // Records the verdict for the card on display, then moves on.
    Q_INVOKABLE void mark(bool known);
    // The next card face up, or the result after the last one.
    Q_INVOKABLE void nextCard();
    // Shows entry `index` of the pass face up; verdicts stay.
    Q_INVOKABLE void jump(qint64 index);
    // A pass over the cards marked to review; nothing when there are none.
    Q_INVOKABLE void restudyMissed();

Q_SIGNALS:
    void changed();

private:
    struct State {
        FlashcardPhase phase;
        QList<qint64> order;
        qint64 position;
        bool isFlipped;
        QMap<qint64, bool> marks;
        bool operator==(const State &) const = default;
    };
    State state() const { return {m_phase, m_order, m_position, m_isFlipped, m_marks}; }
    void update(State next);
    // The rule of nextCard on `pass`: the next entry face up, or the result.
    static void advance(State &pass);
    static QList<qint64> wholeDeck(qint64 count);

    const QList<Flashcard> m_cards;
    const QString m_noteTitle;
    FlashcardPhase m_phase = FlashcardPhase::Intro;
    QList<qint64> m_order;
    qint64 m_position = 0;
    bool m_isFlipped = false;
    QMap<qint64, bool> m_marks;
};
