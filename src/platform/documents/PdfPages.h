#pragma once

#include <QImage>
#include <QSize>
#include <QSizeF>

// The pages of an opened PDF file (made by the document module). Main thread.
class PdfPages {
public:
    virtual ~PdfPages() = default;

    virtual int pageCount() const = 0;
    // The page's size in points; empty for a page that is not there.
    virtual QSizeF pageSize(int page) const = 0;
    // The page drawn into an image of `size` pixels; a null image for a page that is not there.
    virtual QImage render(int page, QSize size) const = 0;
};
