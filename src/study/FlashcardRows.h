#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QPointer>

class FlashcardViewModel;

// The card list of the flashcard screens: one row per entry of the pass with
// the card's front and its status mark. A new pass resets the rows; a move or
// a mark updates them.
class FlashcardRows : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { FrontTextRole = Qt::UserRole + 1, StatusSymbolRole, StatusToneRole, IsCurrentRole };

    explicit FlashcardRows(FlashcardViewModel *deck, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    QString statusSymbol(qint64 index) const;
    int statusTone(qint64 index) const;

private:
    void follow();

    QPointer<FlashcardViewModel> m_deck;
    QList<qint64> m_order; // the pass the rows show
};
