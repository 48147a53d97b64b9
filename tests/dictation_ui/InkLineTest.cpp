/*
 * Checks the geometry behind the overlays: how levels become wave samples, how a wave or a check
 * mark becomes a painter path, and how the notch outline is cut. The results are compared as plain
 * numbers and points, without drawing anything.
 */
#include "dictation_ui/InkLine.h"
#include "dictation_ui/NotchShape.h"

#include <cmath>

#include <gtest/gtest.h>

namespace {

// A path element converts to its coordinates, so the element type is dropped.
QList<QPointF> points(const QPainterPath &path) {
    QList<QPointF> out;
    for (int i = 0; i < path.elementCount(); ++i) {
        out.append(path.elementAt(i));
    }
    return out;
}

} // namespace

TEST(InkLineTest, LevelsMapOntoTheLatestSamples) {
    struct Case {
        const char *name;
        QList<float> levels;
        QList<qreal> samples;
    };
    // Forty levels, of which only the last 26 are kept; the loud one sits at the end, so keeping
    // the first 26 instead would give all zeros.
    QList<float> many(40, 0.f);
    many.back() = 0.61f;
    QList<qreal> lastOfMany(26, 0);
    lastOfMany.back() = 1;
    // A level of 0.06 or less gives 0 and one of 0.61 or more gives 1. Halfway between them, 0.335
    // gives (0.335 - 0.06) / 0.55 = 0.5.
    const Case cases[] = {
        {"empty", {}, {}},
        {"quiet floor gives nothing", {0.f, 0.06f}, {0, 0}},
        {"loud gives full", {0.61f, 1.f}, {1, 1}},
        {"middle", {0.335f}, {0.5}},
        {"only the last 26", many, lastOfMany},
        {"not a number reads as silence", {std::nanf("")}, {0}},
    };
    for (const Case &c : cases) {
        const QList<qreal> got = InkLine::samples(c.levels);
        ASSERT_EQ(got.size(), c.samples.size()) << c.name;
        for (qsizetype i = 0; i < got.size(); ++i) {
            EXPECT_NEAR(got[i], c.samples[i], 1e-6) << c.name << " at " << i;
        }
    }
}

TEST(InkLineTest, WaveShape) {
    const QRectF rect(0, 0, 64, 16);
    struct Case {
        const char *name;
        QRectF rect;
        QList<qreal> samples;
        qreal shift;
        int pointCount;
        bool flat;
    };
    // A rect 64 wide gives 65 points and one 2 wide gives 3. Shifts of -5 and 50 point outside the
    // three samples, so the index has to be brought back into the list.
    const Case cases[] = {
        {"no samples is flat", rect, {}, 0, 65, true},
        {"one sample is flat", rect, {1}, 0, 65, true},
        {"loud samples move", rect, {1, 1, 1}, 0, 65, false},
        {"narrow still has three points", QRectF(0, 0, 2, 8), {1, 1}, 0, 3, false},
        {"a clock set back keeps the index in the list", rect, {1, 0.5, 1}, -5, 65, false},
        {"a far shift keeps the index in the list", rect, {1, 0.5, 1}, 50, 65, false},
    };
    for (const Case &c : cases) {
        const QList<QPointF> got = points(InkLine::shape(c.rect, c.samples, c.shift, 0.7, 0));
        ASSERT_EQ(got.size(), c.pointCount) << c.name;
        const qreal midY = c.rect.center().y();
        EXPECT_NEAR(got.first().y(), midY, 1e-9) << c.name;
        EXPECT_NEAR(got.last().y(), midY, 1e-9) << c.name;
        EXPECT_EQ(got.first().x(), c.rect.left()) << c.name;
        EXPECT_EQ(got.last().x(), c.rect.right()) << c.name;
        qreal widest = 0;
        for (const QPointF &p : got) {
            widest = std::max(widest, std::abs(p.y() - midY));
            EXPECT_LE(std::abs(p.y() - midY), c.rect.height() / 2 + 1e-9) << c.name;
        }
        EXPECT_EQ(widest < 1e-9, c.flat) << c.name;
    }
}

TEST(InkLineTest, CheckMarkBendsTheLine) {
    const QRectF rect(0, 0, 20, 20);
    // With the last argument at 1 the line is fully the check mark: it starts at x = 2.8, and its
    // three points have y = 10, 15.6 and 3.6. At 0.5 the first point lies between the rect's left
    // edge and 2.8.
    const QList<QPointF> check = points(InkLine::shape(rect, {1, 1}, 0, 0, 1));
    ASSERT_EQ(check.size(), 3);
    EXPECT_NEAR(check[0].x(), 10 - 0.45 * 16, 1e-9);
    EXPECT_NEAR(check[0].y(), 10, 1e-9);
    EXPECT_NEAR(check[1].y(), 10 + 0.35 * 16, 1e-9); // the bottom of the tick
    EXPECT_NEAR(check[2].y(), 10 - 0.4 * 16, 1e-9);
    const QList<QPointF> half = points(InkLine::shape(rect, {}, 0, 0, 0.5));
    EXPECT_GT(half[0].x(), rect.left());
    EXPECT_LT(half[0].x(), check[0].x());
}

TEST(NotchShapeTest, OutlineHangsFromTheTopEdge) {
    const QRectF rect(0, 0, 300, 72);
    const QPainterPath outline = NotchShape::outline(rect, 6, 22);
    EXPECT_EQ(outline.boundingRect(), rect);
    EXPECT_TRUE(outline.contains(QPointF(150, 70)));
    // The shoulders leave the bottom corners and the sides below the top edge open.
    EXPECT_FALSE(outline.contains(QPointF(1, 40)));
    EXPECT_FALSE(outline.contains(QPointF(7, 71)));
}
