#include "study/QuizScreenModel.h"

#include "services/L10n.h"
#include "study/StudyPalette.h"

#include <QVariantMap>


namespace {

QString quizText(const char *key) {
    return L10n::text(QString::fromLatin1(key));
}

QVariantMap quizRow(const QString &symbol, const QString &text) {
    return {{QStringLiteral("symbol"), symbol}, {QStringLiteral("text"), text}};
}

} // namespace

QuizScreenModel::QuizScreenModel(QuizViewModel *quiz, QObject *parent)
    : QObject(parent), m_quiz(quiz), m_rows(new QuizQuestionRows(quiz, this)) {
    m_quiz->setParent(this);
    connect(m_quiz, &QuizViewModel::changed, this, &QuizScreenModel::changed);
}

QString QuizScreenModel::face() const {
    switch (m_quiz->phase()) {
    case QuizViewModel::QuizPhase::Intro:
        return QStringLiteral("intro");
    case QuizViewModel::QuizPhase::Result:
        return QStringLiteral("result");
    case QuizViewModel::QuizPhase::Question:
    case QuizViewModel::QuizPhase::Review:
        break;
    }
    return QStringLiteral("questions");
}

bool QuizScreenModel::isReview() const {
    return m_quiz->phase() == QuizViewModel::QuizPhase::Review;
}

QVariantMap QuizScreenModel::texts() const {
    return {
        {QStringLiteral("introTitle"), quizText("quiz.intro.title")},
        {QStringLiteral("start"), quizText("quiz.start")},
        {QStringLiteral("explanation"), quizText("quiz.explanation")},
        {QStringLiteral("previous"), quizText("quiz.previous")},
        {QStringLiteral("done"), quizText("quiz.done")},
        {QStringLiteral("tryAgain"), quizText("quiz.tryAgain")},
        {QStringLiteral("reviewAnswers"), quizText("quiz.reviewAnswers")},
    };
}

QString QuizScreenModel::introSubtitle() const {
    return m_quiz->questionCount() == 1
               ? L10n::format(QStringLiteral("quiz.intro.subtitle.one"), m_quiz->questionCount())
               : L10n::format(QStringLiteral("quiz.intro.subtitle.other"), m_quiz->questionCount());
}

QVariantList QuizScreenModel::introRows() const {
    return {quizRow(QStringLiteral("list.number"),
                m_quiz->questionCount() == 1
                    ? L10n::format(QStringLiteral("quiz.intro.info.questions.one"), m_quiz->questionCount())
                    : L10n::format(QStringLiteral("quiz.intro.info.questions.other"), m_quiz->questionCount())),
            quizRow(QStringLiteral("eye"), quizText("quiz.intro.info.review")),
            quizRow(QStringLiteral("clock"), quizText("quiz.intro.info.noTimeLimit"))};
}

QString QuizScreenModel::listTitle() const {
    return isReview() ? quizText("quiz.review.title") : quizText("quiz.sidebar.title");
}

QString QuizScreenModel::listProgressText() const {
    return L10n::format(QStringLiteral("quiz.progress"), qint64(m_quiz->selections().size()),
                        m_quiz->questionCount());
}

QString QuizScreenModel::positionText() const {
    return L10n::format(QStringLiteral("quiz.progress"), m_quiz->currentIndex() + 1, m_quiz->questionCount());
}

QString QuizScreenModel::questionText() const {
    const auto question = m_quiz->currentQuestion();
    return question ? question->question : QString();
}

QVariantList QuizScreenModel::options() const {
    const auto question = m_quiz->currentQuestion();
    if (!question) {
        return {};
    }
    const bool review = isReview();
    const auto chosen = m_quiz->selection(m_quiz->currentIndex());
    QVariantList out;
    for (qsizetype k = 0; k < question->options.size(); ++k) {
        const QuizOption &option = question->options.at(k);
        const bool selected = chosen && *chosen == option.id;
        const bool isRight = option.id == question->correctOptionId;
        int tone = StudyPalette::None;
        QString mark;
        if (review && isRight) {
            tone = StudyPalette::Green;
            mark = QStringLiteral("checkmark.circle.fill");
        } else if (review && selected) {
            tone = StudyPalette::Red;
            mark = QStringLiteral("xmark.circle.fill");
        } else if (!review && selected) {
            tone = StudyPalette::Accent;
            mark = QStringLiteral("checkmark");
        }
        const bool hasKey = !review && k <= 8;
        out.append(QVariantMap{
            {QStringLiteral("id"), option.id},
            {QStringLiteral("text"), option.text},
            {QStringLiteral("letter"), QString(QChar(u'A' + char16_t(k % 26)))},
            {QStringLiteral("tone"), tone},
            {QStringLiteral("markSymbol"), mark},
            {QStringLiteral("markTone"), tone},
            {QStringLiteral("dimmed"), review && tone == StudyPalette::None},
            {QStringLiteral("shortcut"), hasKey ? QString::number(k + 1) : QString()},
            {QStringLiteral("tooltip"), review ? QString() : QString::number(k + 1)},
        });
    }
    return out;
}

bool QuizScreenModel::showsExplanation() const {
    const auto question = m_quiz->currentQuestion();
    return isReview() && question && question->explanation && !question->explanation->isEmpty();
}

QString QuizScreenModel::explanationText() const {
    return showsExplanation() ? *m_quiz->currentQuestion()->explanation : QString();
}

bool QuizScreenModel::canGoBack() const {
    return m_quiz->currentIndex() != 0 && m_quiz->questionCount() > 0;
}

bool QuizScreenModel::canGoOn() const {
    if (m_quiz->questionCount() == 0) {
        return false;
    }
    return isReview() || m_quiz->isCurrentAnswered();
}

QString QuizScreenModel::nextText() const {
    return m_quiz->currentIndex() + 1 == m_quiz->questionCount() ? quizText("quiz.seeResults") : quizText("quiz.next");
}

QString QuizScreenModel::badgeSymbol() const {
    switch (m_quiz->tier()) {
    case QuizViewModel::QuizScoreTier::Perfect:
        return QStringLiteral("trophy.fill");
    case QuizViewModel::QuizScoreTier::High:
        return QStringLiteral("star.fill");
    case QuizViewModel::QuizScoreTier::Good:
        return QStringLiteral("hand.thumbsup.fill");
    case QuizViewModel::QuizScoreTier::Fair:
        return QStringLiteral("flame.fill");
    case QuizViewModel::QuizScoreTier::Low:
        break;
    }
    return QStringLiteral("leaf.fill");
}

QString QuizScreenModel::scoreText() const {
    return QString::number(m_quiz->scorePercent()) + QLatin1Char('%');
}

QString QuizScreenModel::resultTitle() const {
    static const char32_t emoji[] = {U'\U0001F3C6', U'\U0001F389', U'\U0001F44F', U'\U0001F4AA', U'\U0001F331'};
    const char32_t symbol = emoji[int(m_quiz->tier())];
    return QString::fromUcs4(&symbol, 1) + QLatin1Char(' ') + m_quiz->tierTitle();
}

bool QuizScreenModel::showsConfetti() const {
    return m_quiz->tier() == QuizViewModel::QuizScoreTier::Perfect || m_quiz->tier() == QuizViewModel::QuizScoreTier::High;
}

QVariantList QuizScreenModel::stats() const {
    const qint64 count = m_quiz->questionCount();
    const qint64 correct = m_quiz->correctCount();
    auto tile = [](qint64 number, const QString &label, const QString &icon, int tone) {
        return QVariantMap{{QStringLiteral("count"), number},
                           {QStringLiteral("label"), label},
                           {QStringLiteral("icon"), icon},
                           {QStringLiteral("tone"), tone}};
    };
    return {tile(correct, quizText("quiz.correct"), QStringLiteral("checkmark"), StudyPalette::Green),
            tile(count - correct, quizText("quiz.incorrect"), QStringLiteral("xmark"), StudyPalette::Red),
            tile(count, quizText("quiz.total"), QStringLiteral("list.bullet"), StudyPalette::Accent)};
}

void QuizScreenModel::start() {
    m_quiz->enter(QuizViewModel::QuizPhase::Question);
}

void QuizScreenModel::select(const QString &optionId) {
    m_quiz->select(optionId);
}

void QuizScreenModel::previous() {
    if (canGoBack()) {
        m_quiz->previous();
    }
}

void QuizScreenModel::next() {
    if (canGoOn()) {
        m_quiz->next();
    }
}

void QuizScreenModel::jump(qint64 index) {
    m_quiz->jump(index);
}

void QuizScreenModel::tryAgain() {
    m_quiz->restart();
}

void QuizScreenModel::reviewAnswers() {
    m_quiz->enter(QuizViewModel::QuizPhase::Review);
}

void QuizScreenModel::done() {
    Q_EMIT doneRequested();
}
