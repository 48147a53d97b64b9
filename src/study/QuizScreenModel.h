#pragma once

#include "study/QuizQuestionRows.h"
#include "study/QuizViewModel.h"

#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QVariantList>

// What the quiz screens show of one quiz attempt: the face, every text, which
// controls are enabled, the marks and colours of the list and the options, and
// the result's badge, counts and confetti. Each control calls one operation.
class QuizScreenModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the study sheet")
    Q_PROPERTY(QuizViewModel *quiz READ quiz CONSTANT)
    Q_PROPERTY(QString face READ face NOTIFY changed)
    Q_PROPERTY(bool isReview READ isReview NOTIFY changed)
    Q_PROPERTY(QVariantMap texts READ texts CONSTANT)
    Q_PROPERTY(QString introSubtitle READ introSubtitle CONSTANT)
    Q_PROPERTY(QVariantList introRows READ introRows CONSTANT)
    Q_PROPERTY(QString listTitle READ listTitle NOTIFY changed)
    Q_PROPERTY(bool showsListProgress READ showsListProgress NOTIFY changed)
    Q_PROPERTY(QString listProgressText READ listProgressText NOTIFY changed)
    Q_PROPERTY(double progress READ progress NOTIFY changed)
    Q_PROPERTY(QuizQuestionRows *questionRows READ questionRows CONSTANT)
    Q_PROPERTY(qint64 currentIndex READ currentIndex NOTIFY changed)
    Q_PROPERTY(bool hasQuestion READ hasQuestion NOTIFY changed)
    Q_PROPERTY(QString positionText READ positionText NOTIFY changed)
    Q_PROPERTY(QString questionText READ questionText NOTIFY changed)
    Q_PROPERTY(QVariantList options READ options NOTIFY changed)
    Q_PROPERTY(bool showsExplanation READ showsExplanation NOTIFY changed)
    Q_PROPERTY(QString explanationText READ explanationText NOTIFY changed)
    Q_PROPERTY(bool canGoBack READ canGoBack NOTIFY changed)
    Q_PROPERTY(bool canGoOn READ canGoOn NOTIFY changed)
    Q_PROPERTY(QString nextText READ nextText NOTIFY changed)
    Q_PROPERTY(bool showsDone READ isReview NOTIFY changed)
    Q_PROPERTY(QString badgeSymbol READ badgeSymbol NOTIFY changed)
    Q_PROPERTY(QString scoreText READ scoreText NOTIFY changed)
    Q_PROPERTY(QString correctOutOfText READ correctOutOfText NOTIFY changed)
    Q_PROPERTY(QString resultTitle READ resultTitle NOTIFY changed)
    Q_PROPERTY(QString resultSubtitle READ resultSubtitle NOTIFY changed)
    Q_PROPERTY(QString resultMessage READ resultMessage NOTIFY changed)
    Q_PROPERTY(bool showsConfetti READ showsConfetti NOTIFY changed)
    Q_PROPERTY(QVariantList stats READ stats NOTIFY changed)

public:
    // Takes `quiz` as its child: the screen's model lives as long as the screen.
    explicit QuizScreenModel(QuizViewModel *quiz, QObject *parent = nullptr);

    QuizViewModel *quiz() const { return m_quiz; }
    // "intro", "questions" (answering and review) or "result".
    QString face() const;
    bool isReview() const;
    // The fixed texts of the screens by name (intro, list, buttons, tiles).
    QVariantMap texts() const;
    QString introSubtitle() const;
    // [{symbol, text}] of the intro box, in order.
    QVariantList introRows() const;
    QString listTitle() const;
    bool showsListProgress() const { return !isReview(); }
    // Answered questions of all, while answering.
    QString listProgressText() const;
    double progress() const { return m_quiz->progress(); }
    QuizQuestionRows *questionRows() const { return m_rows; }
    qint64 currentIndex() const { return m_quiz->currentIndex(); }
    bool hasQuestion() const { return m_quiz->currentQuestion().has_value(); }
    // The question's place above it: current number of all.
    QString positionText() const;
    QString questionText() const;
    // The options of the question on display: [{id, text, letter, tone,
    // markSymbol, markTone, dimmed, shortcut, tooltip}], tone a StudyPalette tone
    // (None: no row colour), shortcut "" when the option has no key.
    QVariantList options() const;
    bool showsExplanation() const;
    QString explanationText() const;
    bool canGoBack() const;
    bool canGoOn() const;
    QString nextText() const;
    QString badgeSymbol() const;
    QString scoreText() const;
    QString correctOutOfText() const { return m_quiz->correctOutOfText(); }
    // The tier's emoji, a space and its title.
    QString resultTitle() const;
    QString resultSubtitle() const { return m_quiz->tierSubtitle(); }
    QString resultMessage() const { return m_quiz->tierMessage(); }
    bool showsConfetti() const;
    // The three count tiles: [{count, label, icon, tone}].
    QVariantList stats() const;

    Q_INVOKABLE void start();
    Q_INVOKABLE void select(const QString &optionId);
    Q_INVOKABLE void previous();
    Q_INVOKABLE void next();
    Q_INVOKABLE void jump(qint64 index);
    Q_INVOKABLE void tryAgain();
    Q_INVOKABLE void reviewAnswers();
    Q_INVOKABLE void done();

Q_SIGNALS:
    void changed();
    // A done button was pressed: the sheet closes.
    void doneRequested();

private:
    QuizViewModel *m_quiz;
    QuizQuestionRows *m_rows;
};
