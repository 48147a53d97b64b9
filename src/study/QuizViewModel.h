#pragma once

#include "platform/core/ShownText.h"
#include "study/QuizQuestion.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <optional>

// One attempt at a quiz: the stage on screen, the question on display and
// the option chosen per question, with the answered share, the score and its
// tier. Nothing of it is stored; the quiz screens show it and call its
// operations. Main thread only. Every published change emits changed().
class QuizViewModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString noteTitle READ noteTitle CONSTANT)
    Q_PROPERTY(qint64 questionCount READ questionCount CONSTANT)
    Q_PROPERTY(QuizPhase phase READ phase NOTIFY changed)
    Q_PROPERTY(qint64 currentIndex READ currentIndex NOTIFY changed)
    Q_PROPERTY(QVariantMap currentQuestion READ currentQuestionData NOTIFY changed)
    Q_PROPERTY(bool isCurrentAnswered READ isCurrentAnswered NOTIFY changed)
    Q_PROPERTY(double progress READ progress NOTIFY changed)
    Q_PROPERTY(qint64 correctCount READ correctCount NOTIFY changed)
    Q_PROPERTY(int scorePercent READ scorePercent NOTIFY changed)
    Q_PROPERTY(QuizScoreTier tier READ tier NOTIFY changed)
    Q_PROPERTY(QString tierTitle READ tierTitle NOTIFY changed)
    Q_PROPERTY(QString tierSubtitle READ tierSubtitle NOTIFY changed)
    Q_PROPERTY(QString tierMessage READ tierMessage NOTIFY changed)
    Q_PROPERTY(QString correctOutOfText READ correctOutOfText NOTIFY changed)

public:
    enum class QuizPhase { Intro, Question, Result, Review };
    Q_ENUM(QuizPhase)
    enum class QuizScoreTier { Perfect, High, Good, Fair, Low };
    Q_ENUM(QuizScoreTier)
    enum class QuizQuestionStatus { Answered, Current, Unanswered };
    Q_ENUM(QuizQuestionStatus)

    QuizViewModel(QList<QuizQuestion> questions, QString noteTitle, QObject *parent = nullptr);

    const QList<QuizQuestion> &questions() const { return m_questions; }
    QString noteTitle() const { return ShownText::title(m_noteTitle); }
    qint64 questionCount() const { return m_questions.size(); }
    QuizPhase phase() const { return m_phase; }
    qint64 currentIndex() const { return m_currentIndex; }
    const QHash<qint64, QString> &selections() const { return m_selections; }

    std::optional<QuizQuestion> currentQuestion() const;
    // The question on display as {question, options: [{id, text}], correctOptionId,
    // explanation}; empty when there is none.
    QVariantMap currentQuestionData() const;
    // Answered share (not the position): selections ÷ questions; 0 without questions.
    double progress() const;
    std::optional<QString> selection(qint64 index) const;
    bool isCurrentAnswered() const;
    qint64 correctCount() const;
    // Whole percent of correct answers, rounded half away from zero after
    // dividing first (23 of 40 is 57.49999999999999, so 57).
    int scorePercent() const;
    QuizScoreTier tier() const;
    QString tierTitle() const { return title(tier()); }
    QString tierSubtitle() const { return subtitle(tier()); }
    QString tierMessage() const { return message(tier()); }
    // "quiz.correctOutOf" with the correct answers and the question count.
    QString correctOutOfText() const;

    static QuizScoreTier tierForScore(int score);
    static QString title(QuizScoreTier tier);
    static QString subtitle(QuizScoreTier tier);
    static QString message(QuizScoreTier tier);

    // For the progress markers and the review: the state and correctness of
    // question `index`.
    Q_INVOKABLE QuizQuestionStatus status(qint64 index) const;
    Q_INVOKABLE bool isCorrect(qint64 index) const;
    // The chosen option id of question `index`, or undefined.
    Q_INVOKABLE QVariant selectionAt(qint64 index) const;

    // Shows `phase` from its first question; the answers stay.
    Q_INVOKABLE void enter(QuizPhase phase);
    // Chooses `optionId` for the question on display; ignored in the review.
    Q_INVOKABLE void select(const QString &optionId);
    // The next question, or the result after the last one.
    Q_INVOKABLE void next();
    Q_INVOKABLE void previous();
    Q_INVOKABLE void jump(qint64 index);
    // Try again: no answers, first question (not the intro).
    Q_INVOKABLE void restart();

Q_SIGNALS:
    void changed();

private:
    void update(QuizPhase phase, qint64 currentIndex, QHash<qint64, QString> selections);
    bool matchesCorrect(qint64 index, const QString &optionId) const;

    const QList<QuizQuestion> m_questions;
    const QString m_noteTitle;
    QuizPhase m_phase = QuizPhase::Intro;
    qint64 m_currentIndex = 0;
    QHash<qint64, QString> m_selections;
};
