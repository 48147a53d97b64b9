#include "study/QuizViewModel.h"

#include "services/L10n.h"

#include <QVariantList>
#include <cmath>

namespace {

QString tierKey(QuizViewModel::QuizScoreTier tier, const char *part) {
    static const char *const names[] = {"perfect", "high", "good", "fair", "low"};
    return QStringLiteral("quiz.tier.%1.%2").arg(QLatin1String(names[int(tier)]), QLatin1String(part));
}

} // namespace

QuizViewModel::QuizViewModel(QList<QuizQuestion> questions, QString noteTitle, QObject *parent)
    : QObject(parent), m_questions(std::move(questions)), m_noteTitle(std::move(noteTitle)) {}

std::optional<QuizQuestion> QuizViewModel::currentQuestion() const {
    if (m_currentIndex < 0 || m_currentIndex >= m_questions.size()) {
        return std::nullopt;
    }
    return m_questions.at(m_currentIndex);
}

QVariantMap QuizViewModel::currentQuestionData() const {
    const auto question = currentQuestion();
    if (!question) {
        return {};
    }
    QVariantList options;
    for (const auto &option : question->options) {
        options.append(QVariantMap{{QStringLiteral("id"), option.id}, {QStringLiteral("text"), option.text}});
    }
    return {{QStringLiteral("question"), question->question},
            {QStringLiteral("options"), options},
            {QStringLiteral("correctOptionId"), question->correctOptionId},
            {QStringLiteral("explanation"),
             question->explanation ? QVariant(*question->explanation) : QVariant()}};
}

double QuizViewModel::progress() const {
    if (m_questions.isEmpty()) {
        return 0;
    }
    return double(m_selections.size()) / double(m_questions.size());
}

std::optional<QString> QuizViewModel::selection(qint64 index) const {
    const auto found = m_selections.constFind(index);
    if (found == m_selections.cend()) {
        return std::nullopt;
    }
    return *found;
}

bool QuizViewModel::isCurrentAnswered() const {
    return m_selections.contains(m_currentIndex);
}

bool QuizViewModel::matchesCorrect(qint64 index, const QString &optionId) const {
    // Canonically equivalent spellings of one id are the same id.
    return optionId.normalized(QString::NormalizationForm_C) ==
           m_questions.at(index).correctOptionId.normalized(QString::NormalizationForm_C);
}

qint64 QuizViewModel::correctCount() const {
    qint64 count = 0;
    for (qint64 index = 0; index < m_questions.size(); ++index) {
        const auto chosen = selection(index);
        if (chosen && matchesCorrect(index, *chosen)) {
            ++count;
        }
    }
    return count;
}

int QuizViewModel::scorePercent() const {
    if (m_questions.isEmpty()) {
        return 0;
    }
    // Divide first, then multiply: the published scores depend on this order.
    const double percent = (double(correctCount()) / double(m_questions.size())) * 100.0;
    return int(std::round(percent));
}

QuizViewModel::QuizScoreTier QuizViewModel::tierForScore(int score) {
    if (score == 100) {
        return QuizScoreTier::Perfect;
    }
    if (score >= 80 && score <= 99) {
        return QuizScoreTier::High;
    }
    if (score >= 60 && score <= 79) {
        return QuizScoreTier::Good;
    }
    if (score >= 40 && score <= 59) {
        return QuizScoreTier::Fair;
    }
    return QuizScoreTier::Low;
}

QuizViewModel::QuizScoreTier QuizViewModel::tier() const {
    return tierForScore(scorePercent());
}

QString QuizViewModel::title(QuizScoreTier tier) {
    return L10n::text(tierKey(tier, "title"));
}
QString QuizViewModel::subtitle(QuizScoreTier tier) {
    return L10n::text(tierKey(tier, "subtitle"));
}
QString QuizViewModel::message(QuizScoreTier tier) {
    return L10n::text(tierKey(tier, "message"));
}

QString QuizViewModel::correctOutOfText() const {
    return L10n::quizCorrectOutOf(int(correctCount()), int(m_questions.size()));
}

QuizViewModel::QuizQuestionStatus QuizViewModel::status(qint64 index) const {
    if (index == m_currentIndex) {
        return QuizQuestionStatus::Current;
    }
    return m_selections.contains(index) ? QuizQuestionStatus::Answered : QuizQuestionStatus::Unanswered;
}

bool QuizViewModel::isCorrect(qint64 index) const {
    if (index < 0 || index >= m_questions.size()) {
        return false;
    }
    const auto chosen = selection(index);
    return chosen && matchesCorrect(index, *chosen);
}

QVariant QuizViewModel::selectionAt(qint64 index) const {
    const auto chosen = selection(index);
    return chosen ? QVariant(*chosen) : QVariant();
}

void QuizViewModel::enter(QuizPhase phase) {
    update(phase, 0, m_selections);
}

void QuizViewModel::select(const QString &optionId) {
    if (m_phase == QuizPhase::Review) {
        return;
    }
    auto selections = m_selections;
    selections.insert(m_currentIndex, optionId);
    update(m_phase, m_currentIndex, std::move(selections));
}

void QuizViewModel::next() {
    if (m_currentIndex == m_questions.size() - 1) {
        update(QuizPhase::Result, m_currentIndex, m_selections);
    } else {
        update(m_phase, m_currentIndex + 1, m_selections);
    }
}

void QuizViewModel::previous() {
    if (m_currentIndex != 0) {
        update(m_phase, m_currentIndex - 1, m_selections);
    }
}

void QuizViewModel::jump(qint64 index) {
    if (index >= 0 && index < m_questions.size()) {
        update(m_phase, index, m_selections);
    }
}

void QuizViewModel::restart() {
    update(QuizPhase::Question, 0, {});
}

void QuizViewModel::update(QuizPhase phase, qint64 currentIndex, QHash<qint64, QString> selections) {
    if (phase == m_phase && currentIndex == m_currentIndex && selections == m_selections) {
        return;
    }
    m_phase = phase;
    m_currentIndex = currentIndex;
    m_selections = std::move(selections);
    Q_EMIT changed();
}
