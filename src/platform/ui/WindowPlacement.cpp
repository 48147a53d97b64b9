/*
 * Computes where a new window goes and which size limits it gets. place() is pure arithmetic on
 * rectangles; apply() collects its input from the screen and the window below, then sets the
 * result.
 */
#include "WindowPlacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

#include <algorithm>

WindowPlacement::Result WindowPlacement::place(QSize wanted, QSize minimum, QSize maximum,
                                               const QRect &available, const QMargins &frame,
                                               const std::optional<QRect> &over) {
    // The largest content size that fits with its frame: an area of 1920 by 1080 with the
    // estimated frame leaves 1916 by 1046. At least 1, even if the frame fills the area.
    const QSize room(std::max(1, available.width() - frame.left() - frame.right()),
                     std::max(1, available.height() - frame.top() - frame.bottom()));
    Result result;
    result.minimumSize = minimum.boundedTo(room);
    // Follows the reduced minimum, so the maximum cannot end up below it.
    result.maximumSize = maximum.expandedTo(result.minimumSize);
    const QSize size = wanted.boundedTo(room).expandedTo(result.minimumSize).boundedTo(result.maximumSize);

    // The frame's rectangle, centred, then moved into the area.
    const QRect centre = over ? *over : available;
    QRect outer(QPoint(0, 0), size.grownBy(frame));
    outer.moveCenter(centre.center());
    // QRect::right() is left + width - 1, hence the + 1. The inner max keeps the clamp's bounds in
    // order: a frame wider than the area starts at its left edge.
    outer.moveLeft(std::clamp(outer.left(), available.left(),
                              std::max(available.left(), available.right() + 1 - outer.width())));
    outer.moveTop(std::clamp(outer.top(), available.top(),
                             std::max(available.top(), available.bottom() + 1 - outer.height())));
    result.geometry = outer.marginsRemoved(frame);
    return result;
}

void WindowPlacement::apply(QWindow *window, QWindow *over) {
    if (!window) {
        return;
    }
    // A hidden `over` is treated as none.
    const bool overShown = over && over->isVisible();
    QScreen *screen = overShown ? over->screen() : QGuiApplication::primaryScreen();
    if (!screen) {
        return;
    }
    if (overShown) {
        window->setTransientParent(over);
    }
    // A shown window's frame tells what the window manager draws around the next one.
    const QMargins frame =
        overShown && !over->frameMargins().isNull() ? over->frameMargins() : kEstimatedFrame;
    const Result placed =
        place(window->size(), window->minimumSize(), window->maximumSize(), screen->availableGeometry(),
              frame, overShown ? std::optional<QRect>(over->frameGeometry()) : std::nullopt);
    window->setScreen(screen);
    // The limits go first, so the geometry is set under the limits it was computed for.
    window->setMinimumSize(placed.minimumSize);
    window->setMaximumSize(placed.maximumSize);
    window->setGeometry(placed.geometry);
}
