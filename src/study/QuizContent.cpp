#include "study/QuizContent.h"

#include "platform/json/Json.h"

#include <QJsonArray>

std::optional<QuizContent> QuizContent::parse(const QString &text) {
    try {
        const QJsonObject object = Json::parseObject(text.toUtf8());
        QuizContent content;
        content.questions =
            Json::list<QuizQuestion>(Json::required<QJsonArray>(object, QStringLiteral("questions")),
                                     QStringLiteral("questions"), &QuizQuestion::fromJson);
        if (content.questions.isEmpty()) {
            return std::nullopt;
        }
        return content;
    } catch (const JsonError &) {
        return std::nullopt;
    }
}

QByteArray QuizContent::toJson() const {
    QJsonArray array;
    for (const auto &question : questions) {
        array.append(question.toJson());
    }
    QJsonObject object;
    Json::put(object, QStringLiteral("questions"), array);
    return Json::compact(object);
}
