/*
 * Walks a window's item tree from its content item down and gathers the texts that can be seen,
 * each with a place for messages and a clipped flag. The walk hands two things from parent to
 * child, the product of the opacities and the scene rectangle that clipping ancestors leave open,
 * while all levels append to one shared list.
 */
#include "VisibleTexts.h"

#include <QQuickItem>
#include <QQuickWindow>

namespace {

QString describe(const QQuickItem *item) {
    QString named;
    for (const QQuickItem *up = item; up && named.isEmpty(); up = up->parentItem()) {
        named = up->objectName();
    }
    return (named.isEmpty() ? QStringLiteral("?") : named) + QLatin1Char('/') +
           QString::fromLatin1(item->metaObject()->className());
}

bool isClipped(const QQuickItem *text) {
    if (text->property("truncated").toBool()) {
        return true;
    }
    // Text.NoWrap is 0.
    const bool wraps = text->property("wrapMode").toInt() != 0;
    // The slack of 1.0 keeps a fraction from counting: in a box 100 wide, content of 100.6 passes
    // and 101.5 is clipped.
    return !wraps && text->property("contentWidth").toReal() > text->width() + 1.0;
}

void collect(QQuickItem *item, qreal opacity, const QRectF &shownArea, QList<VisibleText> &out) {
    if (!item->isVisible()) {
        return;
    }
    opacity *= item->opacity();
    // Opacities multiply down the tree, so 0.2 inside 0.2 gives 0.04 and drops the whole subtree.
    if (opacity < 0.05) {
        return;
    }
    const QRectF area = item->mapRectToScene(item->boundingRect());
    QRectF inside = shownArea;
    if (item->clip()) {
        // Rectangles that do not meet leave an empty one, which intersects nothing, so no text
        // below is listed.
        inside = inside.intersected(area);
    }
    // Text items, and read-only plain text edits (selectable labels; an
    // editable or rich one holds what the user wrote). TextEdit.PlainText is 0.
    if (item->inherits("QQuickText") ||
        (item->inherits("QQuickTextEdit") && item->property("readOnly").toBool() &&
         item->property("textFormat").toInt() == 0)) {
        const QString text = item->property("text").toString();
        if (!text.trimmed().isEmpty() && area.intersects(shownArea)) {
            out.append({text, describe(item), isClipped(item)});
        }
    }
    for (QQuickItem *child : item->childItems()) {
        collect(child, opacity, inside, out);
    }
}

} // namespace

QList<VisibleText> visibleTexts(QQuickWindow &window) {
    QList<VisibleText> out;
    collect(window.contentItem(), 1.0, QRectF(QPointF(0, 0), QSizeF(window.size())), out);
    return out;
}

bool hasLetters(const QString &text) {
    for (const QChar c : text) {
        if (c.isLetter()) {
            return true;
        }
    }
    return false;
}
