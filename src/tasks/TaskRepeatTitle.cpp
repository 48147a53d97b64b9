/*
 * Maps repeat rates between their stored form and the text shown. The strings that
 * taskRepeatRates() gives all match a branch of taskRepeatTitle() once lowered, so a rate added to
 * one needs adding to the other.
 */
#include "tasks/TaskRepeatTitle.h"

#include "services/L10n.h"

std::optional<QString> taskRepeatTitle(const QString &repeatRate) {
    const QString rate = repeatRate.toLower();
    if (rate == QLatin1String("none")) {
        return L10n::text("mac.tasks.repeat.none", "None");
    }
    if (rate == QLatin1String("daily")) {
        return L10n::text("mac.tasks.repeat.daily", "Daily");
    }
    if (rate == QLatin1String("weekly")) {
        return L10n::text("mac.tasks.repeat.weekly", "Weekly");
    }
    if (rate == QLatin1String("monthly")) {
        return L10n::text("mac.tasks.repeat.monthly", "Monthly");
    }
    if (rate == QLatin1String("yearly")) {
        return L10n::text("mac.tasks.repeat.yearly", "Yearly");
    }
    return std::nullopt;
}

QStringList taskRepeatRates() {
    return {QStringLiteral("None"), QStringLiteral("Daily"), QStringLiteral("Weekly"),
            QStringLiteral("Monthly"), QStringLiteral("Yearly")};
}

QString capitalizedWords(const QString &text) {
    QString out = text.toLower();
    bool wordStart = true;
    // Only white space begins a new word: "twice-weekly" gives "Twice-weekly". wordStart stays set
    // through a run of spaces, so double spaces are kept and do no harm.
    for (QChar &c : out) {
        if (c.isSpace()) {
            wordStart = true;
        } else if (wordStart) {
            c = c.toUpper();
            wordStart = false;
        }
    }
    return out;
}
