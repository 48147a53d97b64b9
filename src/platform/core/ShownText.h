#pragma once

#include <QString>

// Data as it is shown: a title, a name or a file name that came from the
// server, the store, the user or another app, made safe to draw among the
// app's own text.
namespace ShownText {

// `text` for a label: C0 and C1 control characters dropped (they draw as
// boxes) except the line break and the tab, and the direction embeddings,
// overrides and isolates it holds dropped (a U+202E would draw "gnp.exe" as
// "exe.png", an unmatched isolate would reach the text around it). Text that
// can run right to left is then set in its own isolate (U+2068…U+2069), so it
// neither reorders nor is reordered by the text beside it. Left-to-right text
// is returned unchanged. Not for editable fields or what is sent back.
QString title(const QString &text);

// `text` as a desktop menu entry (QAction, QMenu): "&" marks a shortcut letter
// there, so each is doubled to stay an ampersand.
QString menuEntry(const QString &text);

// The text a menu entry shows: "&&" read as "&", a single "&" (a shortcut
// mark) left out.
QString fromMenuEntry(const QString &entry);

} // namespace ShownText
