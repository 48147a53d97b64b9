#pragma once

#include "study/FlashcardRows.h"
#include "study/FlashcardViewModel.h"

#include <QObject>
#include <QQmlEngine>
#include <QVariantList>

// What the flashcard screens show of one study pass: the face, every text, the
// card on display and its flip state, the card list, and the result's badge,
// counts, buttons and confetti. Each control calls one operation.
class FlashcardsScreenModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the study sheet")
    Q_PROPERTY(FlashcardViewModel *deck READ deck CONSTANT)
    Q_PROPERTY(QString face READ face NOTIFY changed)
    Q_PROPERTY(QVariantMap texts READ texts CONSTANT)
    Q_PROPERTY(QString introSubtitle READ introSubtitle CONSTANT)
    Q_PROPERTY(QVariantList introRows READ introRows CONSTANT)
    Q_PROPERTY(double progress READ progress NOTIFY changed)
    Q_PROPERTY(QString cardsLeftText READ cardsLeftText NOTIFY changed)
    Q_PROPERTY(QString cardNumberText READ cardNumberText NOTIFY changed)
    Q_PROPERTY(FlashcardRows *cardRows READ cardRows CONSTANT)
    Q_PROPERTY(qint64 position READ position NOTIFY changed)
    Q_PROPERTY(bool hasCard READ hasCard NOTIFY changed)
    Q_PROPERTY(QString front READ front NOTIFY changed)
    Q_PROPERTY(QString back READ back NOTIFY changed)
    Q_PROPERTY(bool isFlipped READ isFlipped WRITE setFlipped NOTIFY changed)
    Q_PROPERTY(QString cardLabel READ cardLabel NOTIFY changed)
    Q_PROPERTY(bool perfect READ perfect NOTIFY changed)
    Q_PROPERTY(QString badgeSymbol READ badgeSymbol NOTIFY changed)
    Q_PROPERTY(QString resultTitle READ resultTitle NOTIFY changed)
    Q_PROPERTY(QString resultMessage READ resultMessage NOTIFY changed)
    Q_PROPERTY(bool showsConfetti READ perfect NOTIFY changed)
    Q_PROPERTY(QVariantList stats READ stats NOTIFY changed)
    Q_PROPERTY(bool showsReviewMissed READ showsReviewMissed NOTIFY changed)
    Q_PROPERTY(QString reviewMissedText READ reviewMissedText NOTIFY changed)

public:
    // Takes `deck` as its child: the screen's model lives as long as the screen.
    explicit FlashcardsScreenModel(FlashcardViewModel *deck, QObject *parent = nullptr);

    FlashcardViewModel *deck() const { return m_deck; }
    // "intro", "study" or "result".
    QString face() const;
    QVariantMap texts() const;
    // Formatted with the cards of the deck (not of the pass).
    QString introSubtitle() const;
    QVariantList introRows() const;
    double progress() const { return m_deck->progress(); }
    QString cardsLeftText() const;
    // The number of the card within this pass.
    QString cardNumberText() const;
    FlashcardRows *cardRows() const { return m_rows; }
    qint64 position() const { return m_deck->position(); }
    // A card is on display and lies within the deck.
    bool hasCard() const;
    QString front() const;
    QString back() const;
    bool isFlipped() const { return m_deck->isFlipped(); }
    void setFlipped(bool flipped) { m_deck->setIsFlipped(flipped); }
    // What the card reads out: the back while turned, else the front.
    QString cardLabel() const { return isFlipped() ? back() : front(); }
    // No card of the pass is marked for review.
    bool perfect() const { return m_deck->reviewCount() == 0; }
    QString badgeSymbol() const;
    QString resultTitle() const;
    QString resultMessage() const;
    // Known, to review and the cards of this pass: [{count, label, icon, tone}].
    QVariantList stats() const;
    bool showsReviewMissed() const { return !m_deck->reviewIndices().isEmpty(); }
    QString reviewMissedText() const;

    Q_INVOKABLE void start();
    Q_INVOKABLE void flip();
    Q_INVOKABLE void markKnown();
    Q_INVOKABLE void markForReview();
    Q_INVOKABLE void jump(qint64 index);
    Q_INVOKABLE void restudyAll();
    Q_INVOKABLE void reviewMissed();
    Q_INVOKABLE void done();

Q_SIGNALS:
    void changed();
    void doneRequested();

private:
    FlashcardViewModel *m_deck;
    FlashcardRows *m_rows;
};
