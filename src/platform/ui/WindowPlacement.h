#pragma once

#include <QMargins>
#include <QRect>
#include <QSize>
#include <optional>

class QWindow;

// Where a window opens: at its own size where the screen's available area
// (without panels and docks) holds it with its frame, else shrunk to fit (its
// minimum size with it); centred on the window it opens over, or on the area
// when there is none; and inside the area, frame included.
class WindowPlacement {
public:
    struct Result {
        QRect geometry; // the window's own area (without the frame), in screen coordinates
        QSize minimumSize;
        QSize maximumSize;
        friend bool operator==(const Result &, const Result &) = default;
    };

    // The frame a window manager puts around a window, for windows not yet
    // on screen (X11 reports the frame once a window is shown).
    static constexpr QMargins kEstimatedFrame{2, 32, 2, 2};

    static Result place(QSize wanted, QSize minimum, QSize maximum, const QRect &available,
                        const QMargins &frame, const std::optional<QRect> &over);

    // Places `window` (not yet shown) on the screen of `over` (when shown)
    // or the primary screen, centred on `over`, which it stays above.
    static void apply(QWindow *window, QWindow *over = nullptr);
};
