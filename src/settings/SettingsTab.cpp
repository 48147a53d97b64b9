/*
 * Maps each settings tab to a fixed identifier, a translated title and an icon name. The
 * identifier is what fromRawValue() reads back, while the title follows the language and must not
 * be used to identify a tab.
 */
#include "settings/SettingsTab.h"

#include "services/L10n.h"

QString SettingsTab::rawValue(Value tab) {
    switch (tab) {
    case General:
        return QStringLiteral("General");
    case Dictation:
        return QStringLiteral("Dictation");
    case Intelligence:
        // Differs from the enumerator's name, so "Intelligence" is not recognised by
        // fromRawValue().
        return QStringLiteral("AI Preferences");
    case Account:
        return QStringLiteral("Account");
    case Support:
        return QStringLiteral("Support");
    }
    return {};
}

std::optional<SettingsTab::Value> SettingsTab::fromRawValue(const QString &raw) {
    // Searches through rawValue(), so a new tab is found only once it is also in allCases().
    for (Value tab : allCases()) {
        if (rawValue(tab) == raw) {
            return tab;
        }
    }
    return std::nullopt;
}

QString SettingsTab::title(Value tab) {
    switch (tab) {
    case General:
        return L10n::text("mac.settings.tab.general", "General");
    case Dictation:
        return L10n::text("mac.settings.tab.dictation", "Dictation");
    case Intelligence:
        return L10n::text("mac.settings.tab.aiPreferences", "AI Preferences");
    case Account:
        return L10n::text("mac.settings.account", "Account");
    case Support:
        return L10n::text(QStringLiteral("settings.support"));
    }
    // Reached only by a number outside the enum; each known tab returns above.
    return {};
}

QString SettingsTab::symbol(Value tab) {
    switch (tab) {
    case General:
        return QStringLiteral("gearshape");
    case Dictation:
        return QStringLiteral("waveform");
    case Intelligence:
        return QStringLiteral("sparkles");
    case Account:
        return QStringLiteral("person.crop.circle");
    case Support:
        return QStringLiteral("questionmark.circle");
    }
    return {};
}
