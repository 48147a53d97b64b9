#pragma once

#include <QAbstractListModel>
#include <QPointer>

class QuizViewModel;

// The question list of the quiz screens: one row per question with its number,
// its text and its mark (answered, current, unanswered while answering; right
// or wrong in the review). Follows its quiz row by row.
class QuizQuestionRows : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { NumberTextRole = Qt::UserRole + 1, QuestionTextRole, MarkSymbolRole, MarkToneRole, IsCurrentRole };

    explicit QuizQuestionRows(QuizViewModel *quiz, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // The mark of row `index`: its symbol and StudyPalette tone.
    QString markSymbol(qint64 index) const;
    int markTone(qint64 index) const;

private:
    QPointer<QuizViewModel> m_quiz;
};
