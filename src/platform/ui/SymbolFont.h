#pragma once

#include <QString>

// The icon font that stands for the app's symbol names.
namespace SymbolFont {

// Loads the font into the application; returns its family, or "" when the file is missing.
QString load();

// Starts loading the font on a thread of its own, so the start does other
// work meanwhile; family() then waits for it. Call once the application object exists.
void loadInBackground();

// The family of the loaded font, loading it on first use ("" when it is missing).
QString family();

} // namespace SymbolFont
