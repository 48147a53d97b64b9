#pragma once

#include <QList>
#include <QtGlobal>

// How the note page shares its width with an open side pane, and what in
// its header gives way when the note column is narrow: first the side pane
// buttons' titles (their symbols stay), then the pane itself down to its
// narrowest, then the texts of the row (title, then breadcrumb) elide.
class NotePaneLayout {
public:
    static constexpr qreal paneMinimum = 300;
    static constexpr qreal paneIdeal = 350;
    static constexpr qreal divider = 1;
    static constexpr qreal headerInset = 24;
    static constexpr qreal headerSpacing = 6;

    // The width a header row needs: its insets, each shown item's width
    // (whole pixels) and a spacing between each two shown items.
    static qreal rowNeed(const QList<qreal> &shownWidths);

    struct Arrangement {
        qreal paneWidth = 0;  // 0 while no pane is shown
        qreal columnWidth = 0;
        bool paneTitles = false;  // the side pane buttons show their titles
        qreal breadcrumbWidth = 0;
        friend bool operator==(const Arrangement &, const Arrangement &) = default;
    };
    // `columnNeed`: what the header row needs with the pane buttons showing
    // their symbols alone (the breadcrumb's `breadcrumbWidth` included);
    // `titlesWidth`: what their titles add.
    static Arrangement arrange(qreal pageWidth, bool paneShown, qreal columnNeed, qreal titlesWidth,
                               qreal breadcrumbWidth);
};
