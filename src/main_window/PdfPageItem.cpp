/*
 * Keeps one PDF page as an image and paints it over white. A new preview, page or size goes
 * through render(), which replaces the image and asks for a repaint; without a preview or its
 * pages the item stays white.
 */
#include "main_window/PdfPageItem.h"

#include "main_window/AttachmentPreviewModel.h"
#include "platform/documents/PdfPages.h"

#include <QPainter>
#include <QQuickWindow>

PdfPageItem::PdfPageItem(QQuickItem *parent) : QQuickPaintedItem(parent) {
    setOpaquePainting(true);
}

void PdfPageItem::setPreview(AttachmentPreviewModel *preview) {
    if (m_preview != preview) {
        m_preview = preview;
        Q_EMIT previewChanged();
        render();
    }
}

void PdfPageItem::setPage(int page) {
    if (m_page != page) {
        m_page = page;
        Q_EMIT pageChanged();
        render();
    }
}

void PdfPageItem::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) {
    QQuickPaintedItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() != oldGeometry.size()) {
        render();
    }
}

void PdfPageItem::render() {
    const PdfPages *pages = m_preview ? m_preview->pages() : nullptr;
    const qreal scale = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    // The image is made in device pixels: an item of 400 by 500 at a ratio of 1.5 gets 600 by 750,
    // which paint() fits back into the item's own size.
    const QSize size = (QSizeF(width(), height()) * scale).toSize();
    m_image = pages ? pages->render(m_page, size) : QImage();
    update();
}

void PdfPageItem::paint(QPainter *painter) {
    painter->fillRect(QRectF(0, 0, width(), height()), Qt::white);
    if (!m_image.isNull()) {
        painter->drawImage(QRectF(0, 0, width(), height()), m_image);
    }
}
