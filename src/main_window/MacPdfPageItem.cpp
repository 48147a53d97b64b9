/*
 * Renders one PDF page into an image whenever the preview, the page number or the item's size
 * changes; painting then only draws that stored image.
 */
#include "main_window/MacPdfPageItem.h"

#include "main_window/MacAttachmentPreviewModel.h"

#include <QPainter>
#include <QPdfDocument>
#include <QQuickWindow>

MacPdfPageItem::MacPdfPageItem(QQuickItem *parent) : QQuickPaintedItem(parent) {
    setOpaquePainting(true);
}

void MacPdfPageItem::setPreview(MacAttachmentPreviewModel *preview) {
    if (m_preview != preview) {
        m_preview = preview;
        Q_EMIT previewChanged();
        render();
    }
}

void MacPdfPageItem::setPage(int page) {
    if (m_page != page) {
        m_page = page;
        Q_EMIT pageChanged();
        render();
    }
}

void MacPdfPageItem::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) {
    QQuickPaintedItem::geometryChange(newGeometry, oldGeometry);
    // A move without a resize keeps the image, as rendering a page is the costly step.
    if (newGeometry.size() != oldGeometry.size()) {
        render();
    }
}

void MacPdfPageItem::render() {
    QPdfDocument *document = m_preview ? m_preview->document() : nullptr;
    const qreal scale = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    // Rendered in device pixels: an item of 400 x 500 at ratio 2 asks for 800 x 1000, which paint
    // draws back into 400 x 500.
    const QSize size = (QSizeF(width(), height()) * scale).toSize();
    if (!document || m_page < 0 || m_page >= document->pageCount() || size.isEmpty()) {
        // Clearing the image keeps the former page from staying on show.
        m_image = QImage();
    } else {
        m_image = document->render(m_page, size);
    }
    update();
}

void MacPdfPageItem::paint(QPainter *painter) {
    // Opaque painting leaves the whole area to this method, so it must be filled even without an
    // image.
    painter->fillRect(QRectF(0, 0, width(), height()), Qt::white);
    if (!m_image.isNull()) {
        painter->drawImage(QRectF(0, 0, width(), height()), m_image);
    }
}
