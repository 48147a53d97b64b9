#pragma once

#include <QColor>
#include <QObject>
#include <QQmlEngine>
#include <QVariantList>

// The colours of the study screens: the accent, the three signal colours, the
// two stops of the card gradient and the confetti colours. The screen models
// name a colour by its Tone; QML turns the tone into the colour of its scheme.
class StudyPalette : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QColor green READ green CONSTANT)
    Q_PROPERTY(QColor red READ red CONSTANT)
    Q_PROPERTY(QColor amber READ amber CONSTANT)
    Q_PROPERTY(QVariantList confettiColors READ confettiColorList CONSTANT)

public:
    enum Tone { None, Accent, Green, Red, Amber, Tertiary };
    Q_ENUM(Tone)

    explicit StudyPalette(QObject *parent = nullptr) : QObject(parent) {}

    static QColor green();
    static QColor red();
    static QColor amber();
    static QColor accent(bool dark);
    // The card gradient runs from the top-leading to the bottom-trailing corner.
    static QColor gradientStart(bool dark);
    static QColor gradientEnd(bool dark);
    static QList<QColor> confettiColors();

    // The colour of `tone` in the scheme; transparent for None.
    Q_INVOKABLE static QColor color(int tone, bool dark);
    // The same at `opacity`.
    Q_INVOKABLE static QColor colorAt(int tone, bool dark, double opacity);
    Q_INVOKABLE static QColor gradientStartColor(bool dark) { return gradientStart(dark); }
    Q_INVOKABLE static QColor gradientEndColor(bool dark) { return gradientEnd(dark); }
    QVariantList confettiColorList() const;
};
