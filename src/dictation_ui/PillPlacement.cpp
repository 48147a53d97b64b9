/*
 * Turns a remembered centre into a pill frame through pure functions that hold no state. Text is
 * parsed to a point, a screen is chosen by name or by a reference point, and the frame is centred
 * and then pushed into that screen's available area.
 */
#include "PillPlacement.h"

#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <cstdlib>

std::optional<QPointF> PillPlacement::parseCenter(const std::optional<QString> &stored) {
    if (!stored) {
        return std::nullopt;
    }
    // Lenient like a scanner: the first two numbers count, missing ones read 0.
    static const QRegularExpression number(
        QStringLiteral(R"([-+]?(?:inf(?:inity)?|nan|(?:\d+\.?\d*|\.\d+)(?:[eE][-+]?\d+)?))"),
        QRegularExpression::CaseInsensitiveOption);
    // "{120.5, 40}" gives (120.5, 40), "{7}" gives (7, 0) and text without numbers gives (0, 0).
    double coordinates[2] = {0, 0};
    auto it = number.globalMatch(*stored);
    for (double &coordinate : coordinates) {
        if (!it.hasNext()) {
            break;
        }
        const QByteArray text = it.next().captured().toLatin1();
        coordinate = std::strtod(text.constData(), nullptr);
    }
    // Catches inf and nan, which the pattern accepts, and also numbers too large for a double,
    // such as 1e999.
    if (!std::isfinite(coordinates[0]) || !std::isfinite(coordinates[1])) {
        return std::nullopt;
    }
    return QPointF(coordinates[0], coordinates[1]);
}

QString PillPlacement::formatCenter(QPointF center) {
    // 17 significant digits are enough for a double to read back exactly.
    return QStringLiteral("{%1, %2}").arg(center.x(), 0, 'g', 17).arg(center.y(), 0, 'g', 17);
}

std::optional<PillPlacement::Screen>
PillPlacement::chooseScreen(const QList<Screen> &screens, const QString &preferred, QPointF reference) {
    if (screens.isEmpty()) {
        return std::nullopt;
    }
    if (!preferred.isEmpty()) {
        for (const Screen &screen : screens) {
            if (screen.name == preferred) {
                return screen;
            }
        }
    }
    for (const Screen &screen : screens) {
        // Edges count as inside, so a point on a border shared by two screens goes to the one
        // listed first.
        if (screen.frame.contains(reference)) {
            return screen;
        }
    }
    return screens.first();
}

QRectF PillPlacement::frame(const Screen &screen, std::optional<QPointF> anchor, QSizeF size) {
    const QRectF &visible = screen.available;
    QPointF center;
    // Tested against the whole frame, so an anchor under a panel is kept and the clamp below moves
    // the pill clear.
    if (anchor && screen.frame.contains(*anchor)) {
        center = *anchor;
    } else {
        center = QPointF(visible.center().x(), visible.bottom() - 31);
    }
    double x = center.x() - size.width() / 2;
    double y = center.y() - size.height() / 2;
    // The bounds cross when the pill is wider than the area, which std::clamp does not allow. A
    // 400 wide pill in an area from 0 to 300 lands at -100.
    x = std::min(std::max(x, visible.left()), visible.right() - size.width());
    y = std::min(std::max(y, visible.top()), visible.bottom() - size.height());
    return QRectF(QPointF(x, y), size);
}
