#pragma once

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <optional>

// Where the pill goes: the screen, its centre and the frame clamped into the
// screen's available area; and the text form of the remembered centre.
class PillPlacement {
public:
    struct Screen {
        QString name;
        QRectF frame;
        // The frame without panels and docks.
        QRectF available;
    };

    // The stored centre, "{x, y}". None when nothing is stored or a coordinate is
    // not finite; text that does not parse reads as (0, 0).
    static std::optional<QPointF> parseCenter(const std::optional<QString> &stored);
    static QString formatCenter(QPointF center);

    // The preferred screen when it is still connected, else the first whose frame
    // holds `reference`, else the first (primary) one; none without screens.
    static std::optional<Screen> chooseScreen(const QList<Screen> &screens, const QString &preferred,
                                              QPointF reference);
    // The frame of `size` centred on `anchor` when it lies on the screen, else at
    // the bottom centre of the available area (31 above its bottom edge); then
    // clamped into the available area (a pill too large for it sticks out at
    // the top and left).
    static QRectF frame(const Screen &screen, std::optional<QPointF> anchor, QSizeF size);
};
