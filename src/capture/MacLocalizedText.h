#pragma once

#include <QString>
#include <QStringList>
#include <functional>

// The text lookup used by capture: (key, English default) → the text for the
// current language. Until the application installs its lookup, the English
// default is the answer.
namespace MacLocalizedText {

using Lookup = std::function<QString(const QString &key, const QString &englishDefault)>;

// Installs the application's lookup; an empty one restores the default.
void setLookup(Lookup lookup);

QString withDefault(const QString &key, const QString &englishDefault);

// Fills "%@" placeholders in order and "%1$@", "%2$@" by position.
QString format(const QString &text, const QStringList &arguments);

} // namespace MacLocalizedText
