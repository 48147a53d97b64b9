#pragma once

#include <QImage>
#include <QPointer>
#include <QQuickPaintedItem>

class AttachmentPreviewModel;

// One page of a previewed PDF, drawn to the item's size. The page is drawn
// into an image on the main thread whenever the page or the size changes;
// painting only copies that image.
class PdfPageItem : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(AttachmentPreviewModel *preview READ preview WRITE setPreview NOTIFY previewChanged)
    Q_PROPERTY(int page READ page WRITE setPage NOTIFY pageChanged)
public:
    explicit PdfPageItem(QQuickItem *parent = nullptr);

    AttachmentPreviewModel *preview() const { return m_preview; }
    void setPreview(AttachmentPreviewModel *preview);
    int page() const { return m_page; }
    void setPage(int page);

    void paint(QPainter *painter) override;

Q_SIGNALS:
    void previewChanged();
    void pageChanged();

protected:
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;

private:
    void render();

    QPointer<AttachmentPreviewModel> m_preview;
    int m_page = 0;
    QImage m_image;
};
