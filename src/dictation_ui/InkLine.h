#pragma once

#include <QColor>
#include <QElapsedTimer>
#include <QList>
#include <QPainterPath>
#include <QQuickPaintedItem>
#include <QTimer>
#include <QVariantAnimation>

// The overlays' level line, painted as one item: a faint flat line (idle), a
// wave travelling over the latest microphone levels (live), a dim line with a
// sweeping highlight (busy) and a check mark (done). A new level list repaints
// at once; motion runs on a frame timer only while live or busy. The line bends
// into the check mark (and back) with a spring.
class InkLine : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QList<float> levels READ levels WRITE setLevels NOTIFY levelsChanged)
    Q_PROPERTY(Mode mode READ mode WRITE setMode NOTIFY modeChanged)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)
    Q_PROPERTY(qreal lineWidth READ lineWidth WRITE setLineWidth NOTIFY lineWidthChanged)
    Q_PROPERTY(bool reduceMotion READ reduceMotion WRITE setReduceMotion NOTIFY reduceMotionChanged)
    // 0 = line, 1 = check mark. A change of mode morphs it with a spring (at
    // once with reduced motion); writing it pins the morph there.
    Q_PROPERTY(qreal check READ check WRITE setCheck NOTIFY checkChanged)

public:
    enum class Mode { Idle, Live, Busy, Done };
    Q_ENUM(Mode)

    static constexpr int kSampleCount = 26;

    explicit InkLine(QQuickItem *parent = nullptr);

    const QList<float> &levels() const { return m_levels; }
    void setLevels(const QList<float> &levels);
    Mode mode() const { return m_mode; }
    void setMode(Mode mode);
    QColor color() const { return m_color; }
    void setColor(const QColor &color);
    qreal lineWidth() const { return m_lineWidth; }
    void setLineWidth(qreal width);
    bool reduceMotion() const { return m_reduceMotion; }
    void setReduceMotion(bool reduce);
    qreal check() const { return m_check; }
    void setCheck(qreal check);
    // The stroke's opacity in `mode`, and while morphing from `from` into the check mark.
    static qreal strokeOpacity(Mode mode, Mode from, qreal check);

    // The last 26 levels, each mapped from 0.06…0.61 onto 0…1.
    static QList<qreal> samples(const QList<float> &levels);
    // The line in `rect`: a wave over `samples` slid by `shift` (0…1) at wave
    // phase `phase`, or (check > 0) the flat line bent towards a check mark.
    static QPainterPath shape(const QRectF &rect, const QList<qreal> &samples, qreal shift, qreal phase,
                              qreal check);

    void paint(QPainter *painter) override;

Q_SIGNALS:
    void levelsChanged();
    void modeChanged();
    void colorChanged();
    void lineWidthChanged();
    void reduceMotionChanged();
    void checkChanged();

private:
    void updateTicking();

    QList<float> m_levels;
    Mode m_mode = Mode::Idle;
    QColor m_color;
    qreal m_lineWidth = 1.8;
    bool m_reduceMotion = false;
    QElapsedTimer m_clock;
    qint64 m_levelArrivedMs = 0;
    QTimer m_frame;
    qreal m_check = 0;
    Mode m_morphFrom = Mode::Idle;
    QVariantAnimation m_morph;
};
