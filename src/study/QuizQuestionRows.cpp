#include "study/QuizQuestionRows.h"

#include "services/L10n.h"
#include "study/QuizViewModel.h"
#include "study/StudyPalette.h"

QuizQuestionRows::QuizQuestionRows(QuizViewModel *quiz, QObject *parent)
    : QAbstractListModel(parent), m_quiz(quiz) {
    connect(quiz, &QuizViewModel::changed, this, [this] {
        if (rowCount() > 0) {
            Q_EMIT dataChanged(index(0), index(rowCount() - 1), {MarkSymbolRole, MarkToneRole, IsCurrentRole});
        }
    });
}

int QuizQuestionRows::rowCount(const QModelIndex &parent) const {
    return parent.isValid() || !m_quiz ? 0 : int(m_quiz->questionCount());
}

QString QuizQuestionRows::markSymbol(qint64 index) const {
    if (m_quiz->phase() == QuizViewModel::QuizPhase::Review) {
        return m_quiz->isCorrect(index) ? QStringLiteral("checkmark.circle.fill")
                                        : QStringLiteral("xmark.circle.fill");
    }
    switch (m_quiz->status(index)) {
    case QuizViewModel::QuizQuestionStatus::Current:
        return QStringLiteral("circle.inset.filled");
    case QuizViewModel::QuizQuestionStatus::Answered:
        return QStringLiteral("checkmark.circle.fill");
    case QuizViewModel::QuizQuestionStatus::Unanswered:
        break;
    }
    return QStringLiteral("circle");
}

int QuizQuestionRows::markTone(qint64 index) const {
    if (m_quiz->phase() == QuizViewModel::QuizPhase::Review) {
        return m_quiz->isCorrect(index) ? StudyPalette::Green : StudyPalette::Red;
    }
    return m_quiz->status(index) == QuizViewModel::QuizQuestionStatus::Unanswered ? StudyPalette::Tertiary
                                                                                   : StudyPalette::Accent;
}

QVariant QuizQuestionRows::data(const QModelIndex &index, int role) const {
    if (!m_quiz || !index.isValid() || index.row() >= rowCount()) {
        return {};
    }
    const qint64 row = index.row();
    switch (role) {
    case NumberTextRole:
        return L10n::format(QStringLiteral("quiz.questionNumber"), row + 1);
    case QuestionTextRole:
        return m_quiz->questions().at(row).question;
    case MarkSymbolRole:
        return markSymbol(row);
    case MarkToneRole:
        return markTone(row);
    case IsCurrentRole:
        return row == m_quiz->currentIndex();
    default:
        return {};
    }
}

QHash<int, QByteArray> QuizQuestionRows::roleNames() const {
    return {{NumberTextRole, "numberText"},
            {QuestionTextRole, "questionText"},
            {MarkSymbolRole, "markSymbol"},
            {MarkToneRole, "markTone"},
            {IsCurrentRole, "isCurrent"}};
}
