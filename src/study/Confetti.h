#pragma once

#include <QColor>
#include <QList>
#include <QObject>
#include <QQmlEngine>
#include <QRandomGenerator>
#include <QSizeF>
#include <QVariantList>

// The 90 pieces of one confetti burst over a result screen: colours in turn,
// random start, drift, spin, timing and size; a new draw every burst.
class Confetti : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    struct Piece {
        QColor color;
        double startX = 0; // centre at the start
        double fall = 0;   // distance fallen by the end
        double delay = 0;  // seconds before it moves
        double duration = 0;
        double drift = 0;  // sideways by the end, negative to the left
        double spin = 0;   // full turns by the end
        QSizeF size;
    };
    static constexpr int count = 90;

    explicit Confetti(QObject *parent = nullptr) : QObject(parent) {}

    static QList<Piece> make(const QList<QColor> &colors, double width, double height, QRandomGenerator &random);
    // The pieces for a view of `width` × `height` as maps with the fields above
    // (size as width and height), in the study confetti colours.
    Q_INVOKABLE QVariantList burst(double width, double height) const;
};
