#pragma once

#include <QString>

// The icon font that stands for the app's symbol names.
namespace SymbolFont {

// The font's folder, and the folder of its web-font copies (WOFF, WOFF2).
inline constexpr const char *kFontFolder = "/usr/share/fonts/truetype/material-design-icons-iconfont";
inline constexpr const char *kWebFontFolder = "/usr/share/fonts/woff/material-design-icons-iconfont";

// Hides the font's web-font copies from fontconfig, so that the family
// resolves to the TrueType file: a WOFF2 copy would be decompressed at every
// start. Before the application object exists (Qt reads fontconfig's fonts
// once, at its first font).
void hideWebFontCopies();

// Loads the font into the application; returns its family, or "" when the file is missing.
QString load();

// Starts loading the font on a thread of its own, so the start does other
// work meanwhile; family() then waits for it. Call once the application object exists.
void loadInBackground();

// The family of the loaded font, loading it on first use ("" when it is missing).
QString family();

} // namespace SymbolFont
