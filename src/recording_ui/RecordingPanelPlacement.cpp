/*
 * Pure geometry and text conversion for the recorder's position, with no window or settings
 * access. A stored text passes through parseOrigin() into origin(), which keeps it or picks a
 * corner; formatOrigin() writes the form that parseOrigin() reads.
 */
#include "recording_ui/RecordingPanelPlacement.h"

#include <QRegularExpression>
#include <cmath>

std::optional<QPointF> RecordingPanelPlacement::parseOrigin(const std::optional<QString> &stored) {
    if (!stored) {
        return std::nullopt;
    }
    static const QRegularExpression pattern(
        QStringLiteral(R"(^\s*\{\s*([-+0-9.eE]+)\s*,\s*([-+0-9.eE]+)\s*\}\s*$)"));
    const QRegularExpressionMatch match = pattern.match(*stored);
    if (!match.hasMatch()) {
        return std::nullopt;
    }
    bool xOk = false;
    bool yOk = false;
    const double x = match.captured(1).toDouble(&xOk);
    const double y = match.captured(2).toDouble(&yOk);
    if (!xOk || !yOk || !std::isfinite(x) || !std::isfinite(y)) {
        return std::nullopt;
    }
    return QPointF(x, y);
}

QString RecordingPanelPlacement::formatOrigin(QPointF origin) {
    return QStringLiteral("{%1, %2}").arg(origin.x(), 0, 'g', 12).arg(origin.y(), 0, 'g', 12);
}

std::optional<QPointF> RecordingPanelPlacement::origin(const QList<Screen> &screens, QPointF pointer,
                                                       std::optional<QPointF> stored, QSizeF size) {
    if (stored) {
        const QRectF wanted(*stored, size);
        for (const Screen &screen : screens) {
            if (screen.available.contains(wanted)) {
                return *stored;
            }
        }
    }
    if (screens.isEmpty()) {
        return std::nullopt;
    }
    const Screen *chosen = &screens.first();
    for (const Screen &screen : screens) {
        if (screen.frame.contains(pointer)) {
            chosen = &screen;
            break;
        }
    }
    const QRectF &area = chosen->available;
    // With an available area of 1920 by 1080 at (0, 0) and a width of 410, x is 1920 - 410 - 24 =
    // 1486 and y is 24.
    return QPointF(area.right() - size.width() - kInset, area.top() + kInset);
}

QRectF RecordingPanelPlacement::resized(const QRectF &frame, double height) {
    return QRectF(frame.left(), frame.top(), kWidth, height);
}
