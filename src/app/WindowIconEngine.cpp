/*
 * Wraps a QIcon and hands the icon engine's requests on to it, changing only the list of sizes it
 * reports.
 */
#include "app/WindowIconEngine.h"

#include <QPainter>

WindowIconEngine::WindowIconEngine(QIcon icon) : m_icon(std::move(icon)) {}

QSize WindowIconEngine::actualSize(const QSize &size, QIcon::Mode mode, QIcon::State state) {
    return m_icon.actualSize(size, mode, state);
}

QPixmap WindowIconEngine::pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) {
    return m_icon.pixmap(size, mode, state);
}

QPixmap WindowIconEngine::scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State state, qreal scale) {
    // QIcon takes the scale before mode and state, unlike this override.
    return m_icon.pixmap(size, scale, mode, state);
}

void WindowIconEngine::paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) {
    m_icon.paint(painter, rect, Qt::AlignCenter, mode, state);
}

QList<QSize> WindowIconEngine::availableSizes(QIcon::Mode mode, QIcon::State state) {
    QList<QSize> sizes = m_icon.availableSizes(mode, state);
    // One side over the limit is enough: 128x128 stays, 256x256 goes. A larger pixmap can still be
    // asked for directly.
    sizes.removeIf([](const QSize &size) { return size.width() > kLargestSize || size.height() > kLargestSize; });
    return sizes;
}

QString WindowIconEngine::iconName() {
    return m_icon.name();
}

bool WindowIconEngine::isNull() {
    return m_icon.isNull();
}

QString WindowIconEngine::key() const {
    return QStringLiteral("WindowIconEngine");
}

QIconEngine *WindowIconEngine::clone() const {
    // The caller owns the copy, as QIconEngine expects.
    return new WindowIconEngine(m_icon);
}
