// Rendering one long Ask AI answer: block parsing, inline markdown and the
// escaped rich text of every block. Target: a 20,000-character answer in
// under 2 ms.
#include "ask_ai/AIResponseText.h"
#include "ask_ai/InlineMarkdown.h"

#include <benchmark/benchmark.h>

namespace {

QString longAnswer(qsizetype length) {
    const QString section = QStringLiteral(
        "## Summary of **the meeting**\n"
        "The team agreed on _three_ points, see [the notes](https://example.com/notes?id=42) and "
        "`config.yaml` for details. Raw <b>tags</b> & entities stay text.\n"
        "- Ship the **beta** by Friday\n"
        "- Review ~~old~~ new designs with *Ana*\n"
        "1. Collect feedback\n"
        "2. Fix the __critical__ bugs\n"
        "```python\n"
        "def total(items):\n"
        "    return sum(i.price for i in items)\n"
        "```\n"
        "\n");
    QString text;
    while (text.size() < length) {
        text += section;
    }
    text.truncate(length);
    return text;
}

void BM_RenderAnswer(benchmark::State &state) {
    const QString text = longAnswer(state.range(0));
    for (auto _ : state) {
        const AIResponseText response(text, 13);
        auto blocks = response.blocks();
        benchmark::DoNotOptimize(blocks);
    }
    state.SetBytesProcessed(state.iterations() * text.size() * qsizetype(sizeof(QChar)));
}

// One line of 20,000 characters of unmatched markers: the worst case for the inline scanner.
void BM_RenderUnmatchedMarkers(benchmark::State &state) {
    const QString text = QStringLiteral("*a [b](c _d `e ").repeated(20000 / 15);
    for (auto _ : state) {
        const AIResponseText response(text, 13);
        auto blocks = response.blocks();
        benchmark::DoNotOptimize(blocks);
    }
}

// Inline markdown of one pathological line (the worst cases its tests check for a
// result): unmatched or deeply nested markers. Target: each well under 500 ms.
QString pathologicalLine(int64_t which) {
    switch (which) {
    case 0:
        return QStringLiteral("*a ").repeated(20000);
    case 1:
        return QStringLiteral("`") + QStringLiteral("`` x ").repeated(7000);
    case 2:
        return QStringLiteral("[a](").repeated(10000);
    case 3:
        return QStringLiteral("<").repeated(50000);
    case 4:
        return QStringLiteral("_*~").repeated(20000);
    default:
        return QStringLiteral("[").repeated(5000) + QStringLiteral("**a**") +
               QStringLiteral("](https://x.org)").repeated(5000);
    }
}

void BM_InlinePathologicalLine(benchmark::State &state) {
    const QString line = pathologicalLine(state.range(0));
    for (auto _ : state) {
        auto styled = inlineMarkdownAttributedString(line);
        benchmark::DoNotOptimize(styled);
    }
    state.SetLabel(line.left(12).toStdString());
}

} // namespace

BENCHMARK(BM_RenderAnswer)->Arg(20000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RenderUnmatchedMarkers)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_InlinePathologicalLine)->DenseRange(0, 5)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
