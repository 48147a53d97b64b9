#pragma once

#include "app/services/L10n.h"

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
            "quiz.card.subtitle": "quiz.card.subtitle %d",
            "flashcard.card.subtitle": "flashcard.card.subtitle %d",
            "quiz.intro.subtitle": "quiz.intro.subtitle %d",
            "quiz.intro.info.questions": "quiz.intro.info.questions %d",
            "quiz.progress": "quiz.progress %d/%d",
            "quiz.questionNumber": "quiz.questionNumber %d",
            "quiz.correctOutOf": "%d of %d",
            "quiz.tier.high.title": "High",
            "flashcard.intro.subtitle": "flashcard.intro.subtitle %d",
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
