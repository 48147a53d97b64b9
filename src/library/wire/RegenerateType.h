#pragma once

#include "library/wire/WireCodec.h"

// What the backend is to generate again for a note; sent as its text.
enum class RegenerateType {
    title,   // "TITLE"
    summary, // "SUMMARY"
};

namespace Wire {

template <> struct Codec<RegenerateType> {
    static RegenerateType read(const QJsonValue &value, const QString &key) {
        const QString text = Json::as<QString>(value, key);
        if (text == QLatin1String("TITLE")) {
            return RegenerateType::title;
        }
        if (text == QLatin1String("SUMMARY")) {
            return RegenerateType::summary;
        }
        throw JsonError(key, QStringLiteral("expected \"TITLE\" or \"SUMMARY\""));
    }
    static QJsonValue write(RegenerateType type) {
        return type == RegenerateType::title ? QStringLiteral("TITLE") : QStringLiteral("SUMMARY");
    }
};

} // namespace Wire
