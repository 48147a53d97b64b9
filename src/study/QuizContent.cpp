#include "study/QuizContent.h"

#include "study/ContentList.h"

namespace {

const QString questionsKey = QStringLiteral("questions");

} // namespace

std::optional<QuizContent> QuizContent::parse(const QString &text) {
    auto questions = ContentList::parse<QuizQuestion>(text, questionsKey, &QuizQuestion::fromJson);
    if (!questions) {
        return std::nullopt;
    }
    return QuizContent{std::move(*questions)};
}

QByteArray QuizContent::toJson() const {
    return ContentList::write(questions, questionsKey);
}
