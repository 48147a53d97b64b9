/*
 * Reads a PDF through one QPdfDocument per object, which open loads before handing the object out;
 * the page calls then answer from it, giving an empty size or image for an index outside the
 * document.
 */
#include "document_module/QtPdfPages.h"

std::unique_ptr<QtPdfPages> QtPdfPages::open(const QString &path) {
    std::unique_ptr<QtPdfPages> pages(new QtPdfPages);
    if (pages->m_document.load(path) != QPdfDocument::Error::None) {
        return nullptr;
    }
    return pages;
}

int QtPdfPages::pageCount() const {
    return m_document.pageCount();
}

QSizeF QtPdfPages::pageSize(int page) const {
    if (page < 0 || page >= m_document.pageCount()) {
        return {};
    }
    return m_document.pagePointSize(page);
}

QImage QtPdfPages::render(int page, QSize size) const {
    if (page < 0 || page >= m_document.pageCount() || size.isEmpty()) {
        return {};
    }
    return m_document.render(page, size);
}
