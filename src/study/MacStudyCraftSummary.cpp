#include "study/MacStudyCraftSummary.h"

#include "app/services/L10n.h"
#include "study/StudyCraft.h"

void MacStudyCraftSummary::setCraft(Craft *craft) {
    if (craft == m_craft) {
        return;
    }
    disconnect(m_typeWatch);
    disconnect(m_textWatch);
    m_craft = craft;
    if (craft) {
        m_typeWatch = connect(craft, &Craft::craftTypeChanged, this, &MacStudyCraftSummary::changed);
        m_textWatch = connect(craft, &Craft::craftTextChanged, this, &MacStudyCraftSummary::changed);
    }
    Q_EMIT changed();
}

bool MacStudyCraftSummary::studyable() const {
    return m_craft && StudyCraft::studyKind(*m_craft).has_value();
}

bool MacStudyCraftSummary::isQuiz() const {
    return m_craft && StudyCraft::studyKind(*m_craft) == StudyCraft::Kind::Quiz;
}

QString MacStudyCraftSummary::icon() const {
    return isQuiz() ? QStringLiteral("checklist") : QStringLiteral("rectangle.on.rectangle.angled");
}

QString MacStudyCraftSummary::title() const {
    return L10n::text(isQuiz() ? QStringLiteral("quiz.card.title") : QStringLiteral("flashcard.card.title"));
}

QString MacStudyCraftSummary::subtitle() const {
    const auto count = m_craft ? StudyCraft::studyItemCount(*m_craft) : std::nullopt;
    if (!count) {
        return {};
    }
    // A count of one takes the singular text.
    if (*count == 1) {
        return L10n::format(isQuiz() ? QStringLiteral("quiz.card.subtitle.one")
                                     : QStringLiteral("flashcard.card.subtitle.one"),
                            *count);
    }
    return L10n::format(isQuiz() ? QStringLiteral("quiz.card.subtitle.other")
                                 : QStringLiteral("flashcard.card.subtitle.other"),
                        *count);
}

QString MacStudyCraftSummary::startText() const {
    return L10n::text(isQuiz() ? QStringLiteral("quiz.card.start") : QStringLiteral("flashcard.card.start"));
}
