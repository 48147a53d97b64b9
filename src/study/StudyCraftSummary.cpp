#include "study/StudyCraftSummary.h"

#include "services/L10n.h"
#include "study/StudyCraft.h"

void StudyCraftSummary::setCraft(Craft *craft) {
    if (craft == m_craft) {
        return;
    }
    disconnect(m_typeWatch);
    disconnect(m_textWatch);
    m_craft = craft;
    if (craft) {
        m_typeWatch = connect(craft, &Craft::craftTypeChanged, this, &StudyCraftSummary::changed);
        m_textWatch = connect(craft, &Craft::craftTextChanged, this, &StudyCraftSummary::changed);
    }
    Q_EMIT changed();
}

bool StudyCraftSummary::studyable() const {
    return m_craft && StudyCraft::studyKind(*m_craft).has_value();
}

bool StudyCraftSummary::isQuiz() const {
    return m_craft && StudyCraft::studyKind(*m_craft) == StudyCraft::Kind::Quiz;
}

QString StudyCraftSummary::icon() const {
    return isQuiz() ? QStringLiteral("checklist") : QStringLiteral("rectangle.on.rectangle.angled");
}

QString StudyCraftSummary::title() const {
    return L10n::text(isQuiz() ? QStringLiteral("quiz.card.title") : QStringLiteral("flashcard.card.title"));
}

QString StudyCraftSummary::subtitle() const {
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

QString StudyCraftSummary::startText() const {
    return L10n::text(isQuiz() ? QStringLiteral("quiz.card.start") : QStringLiteral("flashcard.card.start"));
}
