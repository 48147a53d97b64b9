#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// The shown title of a task's repeat rate: the five rates the editor offers,
// in any letter case; nothing for any other value (callers then show the
// stored rate in their own form).
std::optional<QString> taskRepeatTitle(const QString &repeatRate);

// The repeat rates the editor offers and stores, in picker order.
QStringList taskRepeatRates();

// Every word with its first letter upper case and the rest lower ("weekly" →
// "Weekly", "every OTHER day" → "Every Other Day").
QString capitalizedWords(const QString &text);
