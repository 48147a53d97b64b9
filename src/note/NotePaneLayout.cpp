#include "note/NotePaneLayout.h"

#include <algorithm>
#include <cmath>

qreal NotePaneLayout::rowNeed(const QList<qreal> &shownWidths) {
    qreal need = 2 * headerInset;
    for (const qreal width : shownWidths) {
        need += std::isfinite(width) ? std::ceil(std::max<qreal>(0, width)) : 0;
    }
    return need + headerSpacing * qreal(std::max<qsizetype>(0, shownWidths.size() - 1));
}

NotePaneLayout::Arrangement NotePaneLayout::arrange(qreal pageWidth, bool paneShown, qreal columnNeed,
                                                    qreal titlesWidth, qreal breadcrumbWidth) {
    Arrangement result;
    const qreal page = std::isfinite(pageWidth) ? std::max<qreal>(0, pageWidth) : 0;
    result.columnWidth = page;
    if (paneShown) {
        // The pane keeps its ideal width unless the column would then be too
        // narrow for the header; it gives way down to its narrowest.
        result.paneWidth = std::clamp(page - divider - columnNeed, paneMinimum, paneIdeal);
        result.columnWidth = std::max<qreal>(0, page - divider - result.paneWidth);
    }
    result.paneTitles = result.columnWidth >= columnNeed + titlesWidth;
    // The breadcrumb keeps its width while the column holds the row, then gives up what is missing.
    const qreal breadcrumb = std::isfinite(breadcrumbWidth) ? std::ceil(std::max<qreal>(0, breadcrumbWidth)) : 0;
    const qreal room = result.columnWidth - columnNeed - (result.paneTitles ? titlesWidth : 0);
    result.breadcrumbWidth = std::clamp(breadcrumb + room, qreal(0), breadcrumb);
    return result;
}
