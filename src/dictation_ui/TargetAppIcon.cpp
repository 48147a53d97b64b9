/*
 * Draws an icon named by theme name or absolute path, stretched over the whole item. The icon is
 * looked up again on each paint, and an empty name or an icon without a pixmap draws nothing.
 */
#include "TargetAppIcon.h"

#include <QFileInfo>
#include <QIcon>
#include <QPainter>
#include <QQuickWindow>

TargetAppIcon::TargetAppIcon(QQuickItem *parent) : QQuickPaintedItem(parent) {
    setAntialiasing(true);
}

void TargetAppIcon::setIconName(const QString &name) {
    if (m_iconName != name) {
        m_iconName = name;
        Q_EMIT iconNameChanged();
        update();
    }
}

void TargetAppIcon::paint(QPainter *painter) {
    if (m_iconName.isEmpty()) {
        return;
    }
    const QIcon icon = QFileInfo(m_iconName).isAbsolute() ? QIcon(m_iconName) : QIcon::fromTheme(m_iconName);
    // Asks for device pixels to stay sharp: a 16 by 16 item at ratio 2 requests 32 by 32.
    const qreal scale = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    const QPixmap pixmap = icon.pixmap(QSize(qRound(width() * scale), qRound(height() * scale)));
    if (pixmap.isNull()) {
        return;
    }
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->drawPixmap(QRectF(0, 0, width(), height()), pixmap, QRectF(pixmap.rect()));
}
