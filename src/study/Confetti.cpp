/*
 * Draws the random pieces of one confetti burst and hands them to QML. burst() calls make() with
 * the process-wide generator and turns each piece into a map. make() takes its generator as an
 * argument, so a seeded one can repeat a burst.
 */
#include "study/Confetti.h"

#include "study/StudyPalette.h"

#include <QVariantMap>
#include <algorithm>

namespace {

// Uniform in the closed range [low, high].
double uniform(QRandomGenerator &random, double low, double high) {
    // Dividing by the largest 32-bit value lets the factor reach exactly 1: for -60 to 60, a draw
    // of 0 gives -60 and the largest draw gives 60.
    return low + (high - low) * (double(random.generate()) / double(std::numeric_limits<quint32>::max()));
}

} // namespace

QList<Confetti::Piece> Confetti::make(const QList<QColor> &colors, double width, double height,
                                      QRandomGenerator &random) {
    QList<Piece> pieces;
    // Without colours there are no pieces; going on would take a modulo by zero below.
    if (colors.isEmpty()) {
        return pieces;
    }
    pieces.reserve(count);
    for (int i = 0; i < count; ++i) {
        Piece piece;
        // With 4 colours, piece 5 takes colour 1.
        piece.color = colors.at(i % colors.size());
        // A width under 1 still gives the valid range 0 to 1.
        piece.startX = uniform(random, 0, std::max(1.0, width));
        piece.fall = height + 80;
        piece.delay = uniform(random, 0, 0.6);
        piece.duration = uniform(random, 1.6, 2.8);
        piece.drift = uniform(random, -60, 60);
        piece.spin = uniform(random, 1, 4);
        // bounded() excludes its limit, so widths are whole numbers from 6 to 11 and heights from
        // 9 to 15.
        piece.size = QSizeF(6 + random.bounded(6), 9 + random.bounded(7));
        pieces.append(piece);
    }
    return pieces;
}

QVariantList Confetti::burst(double width, double height) const {
    QVariantList out;
    for (const Piece &piece : make(StudyPalette::confettiColors(), width, height, *QRandomGenerator::global())) {
        out.append(QVariantMap{{QStringLiteral("color"), piece.color},
                               {QStringLiteral("startX"), piece.startX},
                               {QStringLiteral("fall"), piece.fall},
                               {QStringLiteral("delay"), piece.delay},
                               {QStringLiteral("duration"), piece.duration},
                               {QStringLiteral("drift"), piece.drift},
                               {QStringLiteral("spin"), piece.spin},
                               {QStringLiteral("width"), piece.size.width()},
                               {QStringLiteral("height"), piece.size.height()}});
    }
    return out;
}
