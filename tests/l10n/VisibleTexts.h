#pragma once

#include <QList>
#include <QString>

class QQuickWindow;

// A text the user sees in a window: a Text item (labels, button and tab
// titles, menu entries and field placeholders are all drawn by one) or a
// read-only plain TextEdit (a selectable label) that is shown, not transparent, and
// not cut away by the window or a clipping item.
struct VisibleText {
    QString text;
    // The nearest objectName up the tree and the item's type, for messages.
    QString where;
    // Elided, or wider than its box without wrapping.
    bool clipped = false;
};

QList<VisibleText> visibleTexts(QQuickWindow &window);

// True when `text` has a letter of any script.
bool hasLetters(const QString &text);
