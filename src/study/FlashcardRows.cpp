/*
 * Presents the deck's current pass as a flat Qt list model. The deck's changed() signal runs
 * follow(), which compares the order kept here with the deck's and either resets the rows or
 * refreshes their marks. Row count and front text come from the kept order, while the status is
 * asked of the deck at each read.
 */
#include "study/FlashcardRows.h"

#include "study/FlashcardViewModel.h"
#include "study/StudyPalette.h"

FlashcardRows::FlashcardRows(FlashcardViewModel *deck, QObject *parent)
    : QAbstractListModel(parent), m_deck(deck), m_order(deck->order()) {
    connect(deck, &FlashcardViewModel::changed, this, &FlashcardRows::follow);
}

void FlashcardRows::follow() {
    // Restarting a pass that already covers the whole deck leaves the order equal, so the rows
    // stay and just their marks refresh. The front text is not among the refreshed roles because
    // it depends on the order alone.
    if (m_deck->order() != m_order) {
        beginResetModel();
        // Must happen between the begin and end calls, since rowCount() reads this list.
        m_order = m_deck->order();
        endResetModel();
    } else if (!m_order.isEmpty()) {
        Q_EMIT dataChanged(index(0), index(int(m_order.size()) - 1),
                           {StatusSymbolRole, StatusToneRole, IsCurrentRole});
    }
}

int FlashcardRows::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : int(m_order.size());
}

QString FlashcardRows::statusSymbol(qint64 index) const {
    switch (m_deck->status(index)) {
    case FlashcardViewModel::FlashcardCardStatus::Known:
        return QStringLiteral("checkmark.circle.fill");
    case FlashcardViewModel::FlashcardCardStatus::Review:
        return QStringLiteral("arrow.uturn.backward.circle.fill");
    case FlashcardViewModel::FlashcardCardStatus::Current:
        return QStringLiteral("circle.inset.filled");
    case FlashcardViewModel::FlashcardCardStatus::Unseen:
        break;
    }
    return QStringLiteral("circle");
}

int FlashcardRows::statusTone(qint64 index) const {
    switch (m_deck->status(index)) {
    case FlashcardViewModel::FlashcardCardStatus::Known:
        return StudyPalette::Green;
    case FlashcardViewModel::FlashcardCardStatus::Review:
        return StudyPalette::Amber;
    case FlashcardViewModel::FlashcardCardStatus::Current:
        return StudyPalette::Accent;
    case FlashcardViewModel::FlashcardCardStatus::Unseen:
        break;
    }
    return StudyPalette::Tertiary;
}

QVariant FlashcardRows::data(const QModelIndex &index, int role) const {
    // The deck pointer becomes null once the deck is destroyed; the rows then give empty values.
    if (!m_deck || !index.isValid() || index.row() >= rowCount()) {
        return {};
    }
    const qint64 row = index.row();
    switch (role) {
    case FrontTextRole: {
        // Rows count within the pass, cards within the deck: with order [2, 5], row 1 shows card
        // 5.
        const qint64 card = m_order.at(row);
        return card >= 0 && card < m_deck->cards().size() ? m_deck->cards().at(card).front : QString();
    }
    case StatusSymbolRole:
        return statusSymbol(row);
    case StatusToneRole:
        return statusTone(row);
    case IsCurrentRole:
        return m_deck->status(row) == FlashcardViewModel::FlashcardCardStatus::Current;
    default:
        return {};
    }
}

QHash<int, QByteArray> FlashcardRows::roleNames() const {
    return {{FrontTextRole, "frontText"},
            {StatusSymbolRole, "statusSymbol"},
            {StatusToneRole, "statusTone"},
            {IsCurrentRole, "isCurrent"}};
}
