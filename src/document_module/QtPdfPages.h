#pragma once

#include "platform/documents/PdfPages.h"

#include <QPdfDocument>
#include <QString>
#include <memory>

// The pages of a PDF file read with Qt Pdf.
class QtPdfPages : public PdfPages {
public:
    // Null when the file does not open as a PDF.
    static std::unique_ptr<QtPdfPages> open(const QString &path);

    int pageCount() const override;
    QSizeF pageSize(int page) const override;
    QImage render(int page, QSize size) const override;

private:
    QtPdfPages() = default;

    mutable QPdfDocument m_document;
};
