#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <optional>

// One named input of a craft generation request.
struct CraftInputSchema {
    QString inputKey;   // "input_key"
    QString inputValue; // "input_value"

    // Both keys are required; throws JsonError otherwise.
    static CraftInputSchema fromJson(const QJsonValue &value);
    QJsonObject toJson() const;

    // The inputs a generation of the type `slug` sends: the target language
    // for the translation type (slug "translate" in any letter case), none for
    // every other type.
    static std::optional<QList<CraftInputSchema>> inputsForType(const QString &slug,
                                                                const QString &translationLanguage);

    friend bool operator==(const CraftInputSchema &, const CraftInputSchema &) = default;
};
