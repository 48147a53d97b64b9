#pragma once

#include <QList>
#include <QMap>
#include <QString>

// What the sources look up: every text key the C++ and QML code passes to a
// lookup, with the English text written beside it when there is one. Keys
// belong to the app's text families ("mac.", "common.", "noteDetails.", …); a
// key that only names a setting is assigned, not passed, and is not read.
namespace SourceTexts {

struct Lookup {
    QString where; // "src/…/File.cpp:123"
    QString key;
    QString english; // empty when the code gives no English text
};

QList<Lookup> lookups();

// A string table shipped with the app: key → text.
QMap<QString, QString> table(const QString &languageCode);

// The arguments of a printf-style pattern by position ("%1$@" and "%@" first
// alike) and their kind: text, integer, decimal or character. "%%" is none.
QMap<int, QString> placeholders(const QString &pattern);

} // namespace SourceTexts
