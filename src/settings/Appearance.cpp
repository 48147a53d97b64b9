/*
 * Converts the appearance choice between its enum value, its stored text and its translated title.
 * Reading and writing share the table in rawValue(), so a new choice needs a case there and an
 * entry in allCases().
 */
#include "settings/Appearance.h"

#include "platform/defaults/Defaults.h"
#include "services/L10n.h"

namespace {

const QString appearanceKey = QStringLiteral("mac.appearance");

} // namespace

QString Appearance::rawValue(Value appearance) {
    switch (appearance) {
    case System:
        return QStringLiteral("system");
    case Light:
        return QStringLiteral("light");
    case Dark:
        return QStringLiteral("dark");
    }
    return {};
}

std::optional<Appearance::Value> Appearance::fromRawValue(const QString &raw) {
    for (Value appearance : allCases()) {
        // Compares with the output of rawValue(), so parsing stays its exact inverse: "dark" gives
        // Dark, "Dark" gives nothing.
        if (rawValue(appearance) == raw) {
            return appearance;
        }
    }
    return std::nullopt;
}

QString Appearance::title(Value appearance) {
    switch (appearance) {
    case System:
        return L10n::text("mac.settings.appearance.system", "System");
    case Light:
        return L10n::text("mac.settings.appearance.light", "Light");
    case Dark:
        return L10n::text("mac.settings.appearance.dark", "Dark");
    }
    return {};
}

Appearance::Value Appearance::stored(const Defaults &defaults) {
    // A missing key becomes empty text, which matches no choice, so it ends as System like unknown
    // text.
    return fromRawValue(defaults.string(appearanceKey).value_or(QString())).value_or(System);
}

void Appearance::store(Defaults &defaults, Value appearance) {
    defaults.set(appearanceKey, rawValue(appearance));
}
