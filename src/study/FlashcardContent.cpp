#include "study/FlashcardContent.h"

#include "platform/json/Json.h"

#include <QJsonArray>

std::optional<FlashcardContent> FlashcardContent::parse(const QString &text) {
    try {
        const QJsonObject object = Json::parseObject(text.toUtf8());
        FlashcardContent content;
        content.cards = Json::list<Flashcard>(Json::required<QJsonArray>(object, QStringLiteral("cards")),
                                              QStringLiteral("cards"), &Flashcard::fromJson);
        if (content.cards.isEmpty()) {
            return std::nullopt;
        }
        return content;
    } catch (const JsonError &) {
        return std::nullopt;
    }
}

QByteArray FlashcardContent::toJson() const {
    QJsonArray array;
    for (const auto &card : cards) {
        array.append(card.toJson());
    }
    QJsonObject object;
    Json::put(object, QStringLiteral("cards"), array);
    return Json::compact(object);
}
