#include "study/QuizQuestion.h"

#include "platform/json/Json.h"

#include <QJsonArray>

QuizQuestion QuizQuestion::fromJson(const QJsonValue &value) {
    const QJsonObject object = Json::as<QJsonObject>(value, QString());
    QuizQuestion question;
    question.question = Json::required<QString>(object, QStringLiteral("question"));
    question.options = Json::list<QuizOption>(Json::required<QJsonArray>(object, QStringLiteral("options")),
                                              QStringLiteral("options"), &QuizOption::fromJson);
    question.correctOptionId = Json::required<QString>(object, QStringLiteral("correctOptionId"));
    question.explanation = Json::optional<QString>(object, QStringLiteral("explanation"));
    return question;
}

QJsonObject QuizQuestion::toJson() const {
    QJsonObject object;
    Json::put(object, QStringLiteral("question"), question);
    QJsonArray optionArray;
    for (const auto &option : options) {
        optionArray.append(option.toJson());
    }
    Json::put(object, QStringLiteral("options"), optionArray);
    Json::put(object, QStringLiteral("correctOptionId"), correctOptionId);
    Json::put(object, QStringLiteral("explanation"), explanation);
    return object;
}
