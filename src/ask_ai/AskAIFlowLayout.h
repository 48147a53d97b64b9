#pragma once

#include <QList>
#include <QQuickItem>
#include <QSizeF>

// A wrapping row of its child items: left to right, breaking into a new line
// where the next item would pass the layout's width, each item vertically
// centred in its line and, when `centered`, each line centred horizontally.
// Its implicit width holds every item on one line; its implicit height is
// that of the lines at its current width. Main thread (a Qt Quick item).
class AskAIFlowLayout : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qreal spacing READ spacing WRITE setSpacing NOTIFY layoutChanged)
    Q_PROPERTY(qreal lineSpacing READ lineSpacing WRITE setLineSpacing NOTIFY layoutChanged)
    Q_PROPERTY(bool centered READ centered WRITE setCentered NOTIFY layoutChanged)

public:
    struct Item {
        int index;   // among the laid-out children
        QSizeF size; // the size it is given: its ideal width no wider than the layout
    };
    struct Line {
        QList<Item> items;
        qreal width = 0;  // the item widths and one `spacing` between neighbours
        qreal height = 0; // the tallest item
    };

    explicit AskAIFlowLayout(QQuickItem *parent = nullptr);

    // The lines that items of these ideal sizes make at `maxWidth` (infinity: one line).
    static QList<Line> lines(const QList<QSizeF> &idealSizes, qreal maxWidth, qreal spacing);
    // The height of `lines` with `lineSpacing` between them.
    static qreal linesHeight(const QList<Line> &lines, qreal lineSpacing);

    qreal spacing() const { return m_spacing; }
    void setSpacing(qreal spacing);
    qreal lineSpacing() const { return m_lineSpacing; }
    void setLineSpacing(qreal lineSpacing);
    bool centered() const { return m_centered; }
    void setCentered(bool centered);

Q_SIGNALS:
    void layoutChanged();

protected:
    void componentComplete() override;
    void updatePolish() override;
    void itemChange(ItemChange change, const ItemChangeData &data) override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;

private:
    QList<QQuickItem *> laidOut() const;
    void watch(QQuickItem *child);

    qreal m_spacing = 0;
    qreal m_lineSpacing = 0;
    bool m_centered = false;
};
