// The wrapping layout of the Ask AI chips: how items make lines.

#include "ask_ai/AskAIFlowLayout.h"

#include <gtest/gtest.h>
#include <limits>

namespace {

// A line as "index:width …" with its width and height, for readable failures.
std::string describe(const QList<AskAIFlowLayout::Line> &lines) {
    // Sizes are cut to whole numbers, so the table should use whole sizes. The space after each
    // item and each bracket is part of the expected text.
    std::string text;
    for (const auto &line : lines) {
        text += '[';
        for (const auto &item : line.items) {
            text += std::to_string(item.index) + ':' + std::to_string(int(item.size.width())) + ' ';
        }
        text += "= " + std::to_string(int(line.width)) + 'x' + std::to_string(int(line.height)) + "] ";
    }
    return text;
}

} // namespace

TEST(AskAIFlowLayout, ItemsBreakIntoLinesWhereTheNextWouldPassTheWidth) {
    const double infinity = std::numeric_limits<double>::infinity();
    struct Case {
        const char *name;
        QList<QSizeF> sizes;
        double maxWidth;
        std::string lines;
        double height; // with a line spacing of 8
    };
    const QList<QSizeF> chips{{150, 30}, {200, 30}, {180, 30}};
    // Items on a line stand 8 apart, as the lines do. 150 + 8 + 200 = 358 just fits a maximum of
    // 358, but not 357, where each chip takes its own line and the height is 3 × 30 + 2 × 8 = 106.
    // With no limit the width is 150 + 8 + 200 + 8 + 180 = 546. No items means no lines and height
    // 0.
    const Case cases[] = {
        {"nothing", {}, 300, "", 0},
        {"room for all", chips, infinity, "[0:150 1:200 2:180 = 546x30] ", 30},
        {"exactly as wide as the maximum stays", chips, 358, "[0:150 1:200 = 358x30] [2:180 = 180x30] ", 68},
        {"one point short breaks", chips, 357, "[0:150 = 150x30] [1:200 = 200x30] [2:180 = 180x30] ", 106},
        {"an item wider than the maximum is narrowed",
         {{500, 20}, {40, 30}},
         300,
         "[0:300 = 300x20] [1:40 = 40x30] ",
         58},
        {"the tallest item makes the line", {{50, 20}, {50, 40}}, 300, "[0:50 1:50 = 108x40] ", 40},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QList<AskAIFlowLayout::Line> lines = AskAIFlowLayout::lines(c.sizes, c.maxWidth, 8);
        EXPECT_EQ(describe(lines), c.lines);
        EXPECT_EQ(AskAIFlowLayout::linesHeight(lines, 8), c.height);
    }
}
