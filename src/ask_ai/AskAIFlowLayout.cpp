/*
 * Places child items in wrapping lines during Qt Quick's polish step. Changes to the properties,
 * the width, the set of children or a child's implicit size or visibility only call polish, so
 * several changes before a frame share one pass. updatePolish then gathers the visible children,
 * breaks them into lines with the static helper, publishes the implicit size and sets each child's
 * position and size. The helpers lines and linesHeight use nothing but their arguments.
 */
#include "ask_ai/AskAIFlowLayout.h"

#include <algorithm>
#include <limits>

AskAIFlowLayout::AskAIFlowLayout(QQuickItem *parent) : QQuickItem(parent) {
    setFlag(ItemHasContents, false);
}

// Fills each line greedily in child order. With maxWidth 100 and spacing 10, widths 40, 50 and 30
// make two lines: 40 + 10 + 50 is exactly 100 and stays, then 100 + 10 + 30 is too wide and 30
// starts a new line. A width of 150 is cut to 100.
QList<AskAIFlowLayout::Line> AskAIFlowLayout::lines(const QList<QSizeF> &idealSizes, qreal maxWidth,
                                                    qreal spacing) {
    QList<Line> result;
    Line current;
    for (int index = 0; index < idealSizes.size(); ++index) {
        const QSizeF size(std::min(idealSizes.at(index).width(), maxWidth), idealSizes.at(index).height());
        qreal gap = 0;
        // The first item of a line is taken without a test, so no empty line is ever added,
        // however small the maximum is.
        if (!current.items.isEmpty()) {
            // An item that makes the line exactly as wide as the maximum stays on it.
            if (maxWidth < current.width + spacing + size.width()) {
                result.append(current);
                current = Line();
            } else {
                gap = spacing;
            }
        }
        current.height = std::max(current.height, size.height());
        current.items.append({index, size});
        current.width += gap + size.width();
    }
    if (!current.items.isEmpty()) {
        result.append(current);
    }
    return result;
}

qreal AskAIFlowLayout::linesHeight(const QList<Line> &lines, qreal lineSpacing) {
    qreal total = 0;
    for (const Line &line : lines) {
        total += line.height;
    }
    // Heights 20 and 30 with line spacing 5 give 55. Without the test for an empty list, the
    // factor would be -1 and the height negative.
    return lines.isEmpty() ? 0 : total + lineSpacing * qreal(lines.size() - 1);
}

void AskAIFlowLayout::setSpacing(qreal spacing) {
    if (m_spacing != spacing) {
        m_spacing = spacing;
        polish();
        Q_EMIT layoutChanged();
    }
}

void AskAIFlowLayout::setLineSpacing(qreal lineSpacing) {
    if (m_lineSpacing != lineSpacing) {
        m_lineSpacing = lineSpacing;
        polish();
        Q_EMIT layoutChanged();
    }
}

void AskAIFlowLayout::setCentered(bool centered) {
    if (m_centered != centered) {
        m_centered = centered;
        polish();
        Q_EMIT layoutChanged();
    }
}

QList<QQuickItem *> AskAIFlowLayout::laidOut() const {
    QList<QQuickItem *> items;
    for (QQuickItem *child : childItems()) {
        // A Repeater is an item of its own that makes the real ones; it takes no place.
        if (!child->inherits("QQuickRepeater") && child->property("visible").toBool()) {
            items.append(child);
        }
    }
    return items;
}

void AskAIFlowLayout::watch(QQuickItem *child) {
    for (auto signal : {&QQuickItem::implicitWidthChanged, &QQuickItem::implicitHeightChanged,
                        &QQuickItem::visibleChanged}) {
        // A child can be watched twice, when it is added and again in componentComplete; the
        // unique connection keeps one change from being connected twice.
        connect(child, signal, this, &QQuickItem::polish, Qt::UniqueConnection);
    }
}

void AskAIFlowLayout::componentComplete() {
    QQuickItem::componentComplete();
    for (QQuickItem *child : childItems()) {
        watch(child);
    }
    polish();
}

void AskAIFlowLayout::itemChange(ItemChange change, const ItemChangeData &data) {
    if (change == ItemChildAddedChange) {
        watch(data.item);
        polish();
    } else if (change == ItemChildRemovedChange) {
        // A removed child may live on under another parent, and its changes would otherwise keep
        // polishing this layout.
        disconnect(data.item, nullptr, this, nullptr);
        polish();
    }
    QQuickItem::itemChange(change, data);
}

void AskAIFlowLayout::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) {
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    // Height is ignored because placement does not depend on it, and because updatePolish itself
    // changes the implicit height, which could otherwise ask for another pass.
    if (newGeometry.width() != oldGeometry.width()) {
        polish();
    }
}

void AskAIFlowLayout::updatePolish() {
    const QList<QQuickItem *> items = laidOut();
    QList<QSizeF> ideal;
    for (const QQuickItem *item : items) {
        // The implicit size is read, not the current one, because setSize below overwrites the
        // latter: an item once narrowed could not grow back when the layout widens.
        ideal.append(QSizeF(item->implicitWidth(), item->implicitHeight()));
    }
    const QList<Line> oneLine = lines(ideal, std::numeric_limits<qreal>::infinity(), m_spacing);
    setImplicitWidth(oneLine.isEmpty() ? 0 : oneLine.first().width);
    // Before it has a width of its own, the layout is as wide as its one line.
    const qreal bounds = widthValid() && width() > 0 ? width() : implicitWidth();
    const QList<Line> placed = lines(ideal, bounds, m_spacing);
    setImplicitHeight(linesHeight(placed, m_lineSpacing));
    qreal y = 0;
    for (const Line &line : placed) {
        qreal x = m_centered ? (bounds - line.width) / 2 : 0;
        for (const Item &entry : line.items) {
            QQuickItem *item = items.at(entry.index);
            item->setPosition(QPointF(x, y + (line.height - entry.size.height()) / 2));
            item->setSize(entry.size);
            x += entry.size.width() + m_spacing;
        }
        y += line.height + m_lineSpacing;
    }
}
