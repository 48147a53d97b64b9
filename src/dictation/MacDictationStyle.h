#pragma once

#include <QString>
#include <optional>

// Where dictation shows itself: at the (virtual) notch at the top centre of a
// screen, or in a floating pill.
enum class MacDictationStyle { notch, pill };

namespace MacDictationStyles {
inline QString rawValue(MacDictationStyle style) {
    return style == MacDictationStyle::pill ? QStringLiteral("pill") : QStringLiteral("notch");
}
// Exact raw values only.
inline std::optional<MacDictationStyle> fromRawValue(const QString &raw) {
    if (raw == QStringLiteral("pill")) {
        return MacDictationStyle::pill;
    }
    if (raw == QStringLiteral("notch")) {
        return MacDictationStyle::notch;
    }
    return std::nullopt;
}
QString title(MacDictationStyle style);
} // namespace MacDictationStyles
