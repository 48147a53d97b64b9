/*
 * Turns the state of a study pass into strings, symbol names and maps that QML can bind to. It
 * keeps no study state of its own: getters compute from the deck at each read, and controls
 * forward to the deck. The deck's changed() is relayed as this object's changed(), which makes the
 * bindings read again. The card list is updated separately by FlashcardRows, and done() emits a
 * signal without touching the deck.
 */
#include "study/FlashcardsScreenModel.h"

#include "services/L10n.h"
#include "study/StudyPalette.h"

#include <QVariantMap>


namespace {

QString deckText(const char *key) {
    return L10n::text(QString::fromLatin1(key));
}

// QML looks these keys up by name at run time, so the compiler will not notice a renamed one.
QVariantMap deckRow(const QString &symbol, const QString &text) {
    return {{QStringLiteral("symbol"), symbol}, {QStringLiteral("text"), text}};
}

} // namespace

// The deck must not be null, as the row model reads its order during construction. The row model
// also connects to the deck first, so the rows are already up to date when this object's changed()
// goes out.
FlashcardsScreenModel::FlashcardsScreenModel(FlashcardViewModel *deck, QObject *parent)
    : QObject(parent), m_deck(deck), m_rows(new FlashcardRows(deck, this)) {
    m_deck->setParent(this);
    connect(m_deck, &FlashcardViewModel::changed, this, &FlashcardsScreenModel::changed);
}

// Lists each phase without a default, so a compiler can warn when a new phase is not handled here.
QString FlashcardsScreenModel::face() const {
    switch (m_deck->phase()) {
    case FlashcardViewModel::FlashcardPhase::Intro:
        return QStringLiteral("intro");
    case FlashcardViewModel::FlashcardPhase::Result:
        return QStringLiteral("result");
    case FlashcardViewModel::FlashcardPhase::Study:
        break;
    }
    return QStringLiteral("study");
}

// The property is declared CONSTANT and bindings are not told of changes, so texts that depend on
// the pass need a property of their own.
QVariantMap FlashcardsScreenModel::texts() const {
    return {
        {QStringLiteral("introTitle"), deckText("flashcard.intro.title")},
        {QStringLiteral("start"), deckText("flashcard.start")},
        {QStringLiteral("overviewTitle"), deckText("flashcard.overview.title")},
        {QStringLiteral("getItRight"), deckText("flashcard.getItRight")},
        {QStringLiteral("review"), deckText("flashcard.stat.review")},
        {QStringLiteral("known"), deckText("flashcard.stat.known")},
        {QStringLiteral("clickToReveal"),
         L10n::text("mac.flashcard.clickToReveal", "Click or press Space to reveal the answer")},
        {QStringLiteral("answer"), deckText("flashcard.answer")},
        {QStringLiteral("done"), deckText("flashcard.done")},
        {QStringLiteral("restudyAll"), deckText("flashcard.restudyAll")},
    };
}

QString FlashcardsScreenModel::introSubtitle() const {
    // Exactly one card takes the singular text; zero takes the other form.
    return m_deck->cardCount() == 1
               ? L10n::format(QStringLiteral("flashcard.intro.subtitle.one"), m_deck->cardCount())
               : L10n::format(QStringLiteral("flashcard.intro.subtitle.other"), m_deck->cardCount());
}

QVariantList FlashcardsScreenModel::introRows() const {
    return {deckRow(QStringLiteral("cursorarrow.click"),
                L10n::text("mac.flashcard.intro.info.click",
                           "Click a card or press Space to flip it and reveal the answer")),
            deckRow(QStringLiteral("hand.thumbsup"), deckText("flashcard.intro.info.mark")),
            deckRow(QStringLiteral("arrow.counterclockwise"), deckText("flashcard.intro.info.review"))};
}

QString FlashcardsScreenModel::cardsLeftText() const {
    return L10n::format(QStringLiteral("flashcard.cardsLeft"), m_deck->cardsLeft());
}

QString FlashcardsScreenModel::cardNumberText() const {
    // Positions start at 0 and count within the pass: in a pass over deck cards [2, 5], the second
    // card is shown as 2, not 6.
    return L10n::format(QStringLiteral("flashcard.cardNumber"), m_deck->position() + 1);
}

bool FlashcardsScreenModel::hasCard() const {
    // front() and back() dereference the index without a test of their own, so both the presence
    // and the range check here must hold for them.
    const auto index = m_deck->currentCardIndex();
    return index && *index >= 0 && *index < m_deck->cards().size();
}

QString FlashcardsScreenModel::front() const {
    return hasCard() ? m_deck->cards().at(*m_deck->currentCardIndex()).front : QString();
}

QString FlashcardsScreenModel::back() const {
    return hasCard() ? m_deck->cards().at(*m_deck->currentCardIndex()).back : QString();
}

QString FlashcardsScreenModel::badgeSymbol() const {
    // Badge, title and message share the perfect() test and so agree with each other. It looks at
    // review verdicts alone: a card jumped over without a verdict does not count against it.
    return perfect() ? QStringLiteral("star.fill") : QStringLiteral("checkmark.seal.fill");
}

QString FlashcardsScreenModel::resultTitle() const {
    return perfect() ? deckText("flashcard.result.perfect.title") : deckText("flashcard.result.title");
}

QString FlashcardsScreenModel::resultMessage() const {
    return perfect() ? deckText("flashcard.result.perfect.message") : deckText("flashcard.result.message");
}

QVariantList FlashcardsScreenModel::stats() const {
    auto tile = [](qint64 number, const QString &label, const QString &icon, int tone) {
        return QVariantMap{{QStringLiteral("count"), number},
                           {QStringLiteral("label"), label},
                           {QStringLiteral("icon"), icon},
                           {QStringLiteral("tone"), tone}};
    };
    // The total is the size of the pass, not of the deck: after restudying 3 missed cards out of
    // 10 it reads 3. Known and review can add up to less than the total when cards were left
    // unmarked.
    return {tile(m_deck->knownCount(), deckText("flashcard.stat.known"), QStringLiteral("hand.thumbsup.fill"),
                 StudyPalette::Green),
            tile(m_deck->reviewCount(), deckText("flashcard.stat.review"), QStringLiteral("arrow.uturn.backward"),
                 StudyPalette::Amber),
            tile(m_deck->order().size(), deckText("flashcard.stat.total"), QStringLiteral("rectangle.stack"),
                 StudyPalette::Accent)};
}

QString FlashcardsScreenModel::reviewMissedText() const {
    // This number is also the length of the pass that reviewMissed() would start.
    return L10n::format(QStringLiteral("flashcard.reviewMissed"), qint64(m_deck->reviewIndices().size()));
}

void FlashcardsScreenModel::start() {
    // Restarting sets the study phase, which is what leaves the intro.
    m_deck->restart();
}

void FlashcardsScreenModel::flip() {
    m_deck->setIsFlipped(!m_deck->isFlipped());
}

void FlashcardsScreenModel::markKnown() {
    // Also moves to the next card, or to the result after the last one.
    m_deck->mark(true);
}

void FlashcardsScreenModel::markForReview() {
    m_deck->mark(false);
}

void FlashcardsScreenModel::jump(qint64 index) {
    m_deck->jump(index);
}

void FlashcardsScreenModel::restudyAll() {
    m_deck->restart();
}

void FlashcardsScreenModel::reviewMissed() {
    // With nothing marked for review the deck ignores this and the face stays as it is.
    m_deck->restudyMissed();
}

void FlashcardsScreenModel::done() {
    // The deck keeps its phase and verdicts; what follows is up to whoever is connected.
    Q_EMIT doneRequested();
}
