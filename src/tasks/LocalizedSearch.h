#pragma once

#include <QString>

// Search-field matching as users expect it: case- and accent-insensitive
// ("cafe" finds "Café", "STRASSE" finds "straße").
namespace LocalizedSearch {

// Folds case and drops combining marks (after canonical decomposition).
QString fold(const QString &text);
// Whether `text` contains `needle` after folding both; an empty needle is contained everywhere.
bool contains(const QString &text, const QString &needle);

} // namespace LocalizedSearch
