#pragma once

#include "services/L10n.h"

#include <QFile>
#include <QTemporaryDir>

// English tables of the study texts for the length of a test: each text is its
// key with the integer placeholders the key takes, so a table row reads what
// was looked up and with which numbers.
class StudyTexts {
public:
    StudyTexts() {
        QFile english(m_dir.filePath(QStringLiteral("en.json")));
        english.open(QIODevice::WriteOnly);
        english.write(R"({
            "quiz.card.subtitle.one": "quiz.card.subtitle.one %d",
            "quiz.card.subtitle.other": "quiz.card.subtitle.other %d",
            "flashcard.card.subtitle.one": "flashcard.card.subtitle.one %d",
            "flashcard.card.subtitle.other": "flashcard.card.subtitle.other %d",
            "quiz.intro.subtitle.one": "quiz.intro.subtitle.one %d",
            "quiz.intro.subtitle.other": "quiz.intro.subtitle.other %d",
            "quiz.intro.info.questions.one": "quiz.intro.info.questions.one %d",
            "quiz.intro.info.questions.other": "quiz.intro.info.questions.other %d",
            "quiz.progress": "quiz.progress %d/%d",
            "quiz.questionNumber": "quiz.questionNumber %d",
            "quiz.correctOutOf": "%d of %d",
            "quiz.tier.high.title": "High",
            "flashcard.intro.subtitle.one": "flashcard.intro.subtitle.one %d",
            "flashcard.intro.subtitle.other": "flashcard.intro.subtitle.other %d",
            "flashcard.cardsLeft": "flashcard.cardsLeft %d",
            "flashcard.cardNumber": "flashcard.cardNumber %d",
            "flashcard.reviewMissed": "flashcard.reviewMissed %d"
        })");
        english.close();
        L10n::useTableDirectory(m_dir.path());
    }
    ~StudyTexts() { L10n::useTableDirectory(QString()); }
    StudyTexts(const StudyTexts &) = delete;
    StudyTexts &operator=(const StudyTexts &) = delete;

private:
    QTemporaryDir m_dir;
};
