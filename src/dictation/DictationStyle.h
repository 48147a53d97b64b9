#pragma once

#include <QString>
#include <optional>

// Where dictation shows itself: at the (virtual) notch at the top centre of a
// screen, or in a floating pill.
enum class DictationStyle { notch, pill };

namespace DictationStyles {
inline QString rawValue(DictationStyle style) {
    return style == DictationStyle::pill ? QStringLiteral("pill") : QStringLiteral("notch");
}
// Exact raw values only.
inline std::optional<DictationStyle> fromRawValue(const QString &raw) {
    if (raw == QStringLiteral("pill")) {
        return DictationStyle::pill;
    }
    if (raw == QStringLiteral("notch")) {
        return DictationStyle::notch;
    }
    return std::nullopt;
}
QString title(DictationStyle style);
} // namespace DictationStyles
