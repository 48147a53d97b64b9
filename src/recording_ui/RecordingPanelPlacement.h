#pragma once

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <optional>

// Where the floating recorder goes. Positions are the window frame's top-left
// corner in desktop coordinates, stored as text "{x, y}".
class RecordingPanelPlacement {
public:
    static constexpr int kWidth = 410;
    static constexpr int kCompactHeight = 118;
    static constexpr int kExpandedHeight = 270;
    static constexpr int kInset = 24;
    static inline const QString kOriginKey = QStringLiteral("mac.recordingPanel.origin");

    struct Screen {
        QRectF frame;
        // The frame without panels and docks.
        QRectF available;
    };

    // None when nothing is stored, the text does not parse or a coordinate is not finite.
    static std::optional<QPointF> parseOrigin(const std::optional<QString> &stored);
    static QString formatOrigin(QPointF origin);

    // The stored origin where a window of `size` placed there lies wholly in
    // some screen's available area; else the top-right corner of the available
    // area of the screen under `pointer` (the first screen when none is),
    // kInset in from its right and top edges. None without screens: the
    // window stays where it is.
    static std::optional<QPointF> origin(const QList<Screen> &screens, QPointF pointer,
                                         std::optional<QPointF> stored, QSizeF size);
    // The frame of `height` that keeps the top and left edges of `frame`; always kWidth wide.
    static QRectF resized(const QRectF &frame, double height);
};
