/*
 * Encodes its text once when it changes and paints the kept grid on each repaint, as a square at
 * the top left of the item with the shorter side as its size.
 */
#include "home_dashboard/QrCodeItem.h"

#include <QPainter>
#include <QQuickWindow>
#include <cmath>

QrCodeItem::QrCodeItem(QQuickItem *parent) : QQuickPaintedItem(parent) {
    setAntialiasing(false);
}

void QrCodeItem::setText(const QString &text) {
    if (text == m_text) {
        return;
    }
    m_text = text;
    m_code = QrCode::encode(text);
    update();
    // Sent after the new code is in place, because hasCode shares this signal.
    Q_EMIT textChanged();
}

void QrCodeItem::paint(QPainter *painter) {
    if (m_code.isEmpty()) {
        return;
    }
    painter->setRenderHint(QPainter::Antialiasing, false);
    const int n = m_code.size();
    const qreal side = std::min(width(), height());
    // Module edges on whole device pixels, so neighbours never blur or gap.
    const qreal ratio = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    // Neighbouring modules get their common border from the same index, so they round alike. With
    // side 100, 21 modules and ratio 1.5, edge(1) is 7.14 device pixels, rounded to 7, or 4.67 in
    // item units.
    const auto edge = [&](int i) {
        return std::round(i * side / n * ratio) / ratio;
    };
    for (int y = 0; y < n; ++y) {
        for (int x = 0; x < n; ++x) {
            if (m_code.dark(x, y)) {
                painter->fillRect(QRectF(QPointF(edge(x), edge(y)), QPointF(edge(x + 1), edge(y + 1))), Qt::black);
            }
        }
    }
}
