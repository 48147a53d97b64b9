/*
 * Builds the value behind a study card and gives it out field by field. of() takes the kind and
 * the count separately from the same type and text, so a card can have a kind but no count, and
 * then its subtitle is empty. The texts are looked up on each call, not stored. field() and
 * addFieldNames() rely on one shared order and must be changed together.
 */
#include "study/StudyCraftSummary.h"

#include "library/Craft.h"
#include "services/L10n.h"

StudyCraftSummary StudyCraftSummary::of(const QString &craftType, const QString &craftText) {
    StudyCraftSummary summary;
    summary.m_kind = StudyCraft::studyKind(craftType, craftText);
    summary.m_count = StudyCraft::studyItemCount(craftType, craftText);
    return summary;
}

StudyCraftSummary StudyCraftSummary::of(const Craft &craft) {
    return of(craft.craftType(), craft.craftText());
}

// A summary without a kind takes the flashcard branch here and in the texts; studyable() tells
// such a summary apart.
QString StudyCraftSummary::icon() const {
    return isQuiz() ? QStringLiteral("checklist") : QStringLiteral("rectangle.on.rectangle.angled");
}

QString StudyCraftSummary::title() const {
    return L10n::text(isQuiz() ? QStringLiteral("quiz.card.title") : QStringLiteral("flashcard.card.title"));
}

QString StudyCraftSummary::subtitle() const {
    if (!m_count) {
        return {};
    }
    // A count of one takes the singular text.
    if (*m_count == 1) {
        return L10n::format(isQuiz() ? QStringLiteral("quiz.card.subtitle.one")
                                     : QStringLiteral("flashcard.card.subtitle.one"),
                            *m_count);
    }
    // Every count other than one comes here, 0 included.
    return L10n::format(isQuiz() ? QStringLiteral("quiz.card.subtitle.other")
                                 : QStringLiteral("flashcard.card.subtitle.other"),
                        *m_count);
}

QString StudyCraftSummary::startText() const {
    return L10n::text(isQuiz() ? QStringLiteral("quiz.card.start") : QStringLiteral("flashcard.card.start"));
}

QVariant StudyCraftSummary::field(int index) const {
    switch (index) {
    case 0:
        return icon();
    case 1:
        return title();
    case 2:
        return subtitle();
    case 3:
        return hasSubtitle();
    case 4:
        return startText();
    default:
        return {};
    }
}

// With a firstRole of 300, "studyIcon" gets 300 and "studyStartText" 304. field() counts from 0,
// so the caller subtracts firstRole before asking it. An entry already stored under one of these
// numbers is replaced.
void StudyCraftSummary::addFieldNames(QHash<int, QByteArray> &roleNames, int firstRole) {
    static const QByteArray names[fieldCount] = {"studyIcon", "studyTitle", "studySubtitle",
                                                 "hasStudySubtitle", "studyStartText"};
    for (int i = 0; i < fieldCount; ++i) {
        roleNames.insert(firstRole + i, names[i]);
    }
}
