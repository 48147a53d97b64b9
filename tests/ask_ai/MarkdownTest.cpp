/*
 * Checks the path an answer's Markdown takes from text to view: splitting into blocks, styling the
 * inline constructs inside a block, and laying the blocks out as HTML and code parts. Most tests
 * are tables compared by value, so the order of blocks and runs and how neighbouring runs are
 * merged count as much as the text. Input meant to do harm is also rendered through a real
 * QTextDocument, because the result that matters is what a rich-text view makes of the HTML.
 */
#include "ask_ai/AIResponseText.h"
#include "ask_ai/InlineMarkdown.h"
#include "ask_ai/MarkdownBlock.h"

#include <QTextBlock>
#include <QTextDocument>
#include <gtest/gtest.h>

namespace {

using Block = MarkdownBlock;
using Blocks = QList<MarkdownBlock>;

// "/" separates lines in the table below, as it reads best.
QString lines(const char *text) {
    // The separator includes its surrounding spaces, so "a /  / b" becomes "a\n\nb", while spaces
    // beyond those two stay: "``` /   x" puts "  x" on the second line. A slash without a space on
    // both sides is left alone, which keeps addresses intact.
    return QString::fromUtf8(text).replace(QStringLiteral(" / "), QStringLiteral("\n"));
}

// Builds an expected run. Styles add up, so {"strong", "emphasis"} sets both flags. A name other
// than the four compared below sets nothing and raises no error; strikethrough is spelled "strike"
// here.
StyledRun run(const char *text, std::initializer_list<const char *> styles = {}, const char *link = "") {
    StyledRun r = StyledRun::plain(QString::fromUtf8(text));
    for (const char *style : styles) {
        const QByteArray name(style);
        r.strong = r.strong || name == "strong";
        r.emphasis = r.emphasis || name == "emphasis";
        r.strikethrough = r.strikethrough || name == "strike";
        r.code = r.code || name == "code";
    }
    r.link = QString::fromUtf8(link);
    return r;
}

} // namespace

// Each case gives a whole answer and the complete list of blocks expected from it, so an extra,
// missing or wrongly merged block fails as well as wrong text.
TEST(MarkdownBlocks, ParseAnswersByTheirOwnLineRules) {
    struct Case {
        const char *name;
        QString text;
        Blocks blocks;
    };
    const auto p = [](const char *text) {
        return Block::paragraph(QString::fromUtf8(text));
    };
    const auto bullets = [](QStringList items) {
        return Block::bulletList(items);
    };
    const auto numbers = [](QStringList items) {
        return Block::numberedList(items);
    };
    // CR and LF each end a line, so "a\r\nb" has an empty line in the middle and gives two
    // paragraphs, while U+2028, U+0085 and vertical tab are single breaks that keep one paragraph.
    // That literal is cut before "d" because \x0b would otherwise take the d in as a further hex
    // digit. A marker line ends the paragraph before it, even when it turns out to be a paragraph
    // itself, as with seven hashes. A fence left open runs to the end of the text.
    const QList<Case> cases = {
        {"empty", QString(), {}},
        {"only blank lines", lines("  /  / "), {}},
        {"lines join", lines("Line one / Line two"), {p("Line one\nLine two")}},
        {"blank line splits", lines("a /  / b"), {p("a"), p("b")}},
        {"CR-LF is two breaks", QStringLiteral("a\r\nb"), {p("a"), p("b")}},
        {"other line breaks",
         QStringLiteral("a\u2028b\u0085c\x0b"
                        "d"),
         {p("a\nb\nc\nd")}},
        {"heading without space", QStringLiteral("#Title"), {Block::heading(1, QStringLiteral("Title"))}},
        {"empty heading", QStringLiteral("### "), {Block::heading(3, QString())}},
        {"seven hashes start a paragraph",
         lines("Intro / ####### x / more"),
         {p("Intro"), p("####### x\nmore")}},
        {"bullets of three markers", lines("- a / * b / \u2022 c"), {bullets({"a", "b", "c"})}},
        {"blank line splits bullets", lines("- a /  / - b"), {bullets({"a"}), bullets({"b"})}},
        {"markers need a space", lines("-item / *bold* text"), {p("-item\n*bold* text")}},
        {"nesting flattens", lines("- a /   - nested"), {bullets({"a", "nested"})}},
        {"lists alternate", lines("- a / 1. b / - c"), {bullets({"a"}), numbers({"b"}), bullets({"c"})}},
        {"numbers", lines("1. a / 2. b"), {numbers({"a", "b"})}},
        {"numbers are dropped", lines("5. x / 9. y"), {numbers({"x", "y"})}},
        {"not numbered",
         lines("0. zero / -1. minus / 1.5 apples / 1.item / 1. / 2) two"),
         {p("0. zero\n-1. minus\n1.5 apples\n1.item\n1.\n2) two")}},
        {"numbered oddities",
         lines("2024. A year / +3. three / 3 . spaced"),
         {numbers({"A year", "three", "spaced"})}},
        {"too large a number", QStringLiteral("99999999999999999999. big"), {p("99999999999999999999. big")}},
        {"paragraph around a list", lines("Intro / - a / Outro"), {p("Intro"), bullets({"a"}), p("Outro")}},
        {"fenced code",
         lines("```json / let a = 1 / ```"),
         {Block::code(QStringLiteral("json"), QStringLiteral("let a = 1"))}},
        {"empty fence", lines("``` / ```"), {Block::code(std::nullopt, QString())}},
        {"code is verbatim",
         lines("``` /   x /  / # y / ```"),
         {Block::code(std::nullopt, QStringLiteral("  x\n\n# y"))}},
        {"fence closed by text after it",
         lines("```py / x / ```not a lang / after"),
         {Block::code(QStringLiteral("py"), QStringLiteral("x")), p("after")}},
        {"unterminated fence",
         lines("text / ``` / a / - b"),
         {p("text"), Block::code(std::nullopt, QStringLiteral("a\n- b"))}},
    };
    for (const Case &c : cases) {
        // Names the case in a failure message; EXPECT rather than ASSERT lets the rest of the
        // table run.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Block::parse(c.text), c.blocks);
    }
}

// An id depends on what the block holds: equal blocks share one and a different text changes it.
// Heading level and code language are part of the prefix, and the same item "a" gets different ids
// as a bullet and as a numbered list.
TEST(MarkdownBlocks, KeyEqualBlocksAlike) {
    EXPECT_EQ(Block::paragraph(QStringLiteral("x")).id(), Block::paragraph(QStringLiteral("x")).id());
    EXPECT_NE(Block::paragraph(QStringLiteral("x")).id(), Block::paragraph(QStringLiteral("y")).id());
    EXPECT_TRUE(Block::heading(2, QStringLiteral("x")).id().startsWith(QStringLiteral("heading-2-")));
    EXPECT_TRUE(Block::code(QStringLiteral("js"), QString()).id().startsWith(QStringLiteral("code-js-")));
    EXPECT_NE(Block::bulletList({QStringLiteral("a")}).id(), Block::numberedList({QStringLiteral("a")}).id());
}

TEST(InlineMarkdown, StyleTheInlineConstructs) {
    struct Case {
        const char *text;
        QList<StyledRun> runs;
    };
    // Styles nest by splitting: "**a *b* c**" gives three runs, all strong, with emphasis added on
    // the middle one. Code turns off styling inside it, so the asterisks in `x **y**` remain as
    // text. A delimiter with spaces around it, an underscore inside a word, an escaped asterisk
    // and an unclosed "**" all stay literal.
    const QList<Case> cases = {
        {"plain  text\n  kept", {run("plain  text\n  kept")}},
        {"a **b** c", {run("a "), run("b", {"strong"}), run(" c")}},
        {"__b__ and _i_", {run("b", {"strong"}), run(" and "), run("i", {"emphasis"})}},
        {"***both***", {run("both", {"strong", "emphasis"})}},
        {"**a *b* c**", {run("a ", {"strong"}), run("b", {"strong", "emphasis"}), run(" c", {"strong"})}},
        {"~~gone~~", {run("gone", {"strike"})}},
        {"`x **y**`", {run("x **y**", {"code"})}},
        {"snake_case_name", {run("snake_case_name")}},
        {"2 * 3 * 4", {run("2 * 3 * 4")}},
        {"\\*not\\*", {run("*not*")}},
        {"[site](https://example.com/a?b=1)", {run("site", {}, "https://example.com/a?b=1")}},
        {"[**bold** link](http://x.org)",
         {run("bold", {"strong"}, "http://x.org"), run(" link", {}, "http://x.org")}},
        {"<https://example.com>", {run("https://example.com", {}, "https://example.com")}},
        {"[mail](mailto:a@b.c)", {run("mail", {}, "mailto:a@b.c")}},
        {"unclosed **bold", {run("unclosed **bold")}},
        {"[not a link] (x)", {run("[not a link] (x)")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(inlineMarkdownAttributedString(QString::fromUtf8(c.text)).runs, c.runs);
    }
}

// Checks three stages for each input: the plain text the reader gets, the addresses left on the
// runs, and the HTML after a QTextDocument has parsed it.
TEST(InlineMarkdown, RenderHostileInputAsInertText) {
    struct Case {
        const char *name;
        QString text;
        QString plain; // what the reader sees
    };
    // HTML tags and entities stay exactly as typed, so "&amp;" is shown as those five characters
    // and not decoded. Links with a refused address keep their label and lose the address, and an
    // image is reduced to its alternative text.
    const QList<Case> cases = {
        {"raw html", QStringLiteral("<script>alert(1)</script><b>x</b>"),
         QStringLiteral("<script>alert(1)</script><b>x</b>")},
        {"html image", QStringLiteral("<img src=\"http://evil/x.png\" onerror=\"y()\">"),
         QStringLiteral("<img src=\"http://evil/x.png\" onerror=\"y()\">")},
        {"markdown image", QStringLiteral("![secret](http://evil/track.png)"), QStringLiteral("secret")},
        {"javascript link", QStringLiteral("[click](javascript:alert)"), QStringLiteral("click")},
        {"file link", QStringLiteral("[passwd](file:///etc/passwd)"), QStringLiteral("passwd")},
        {"javascript autolink", QStringLiteral("<javascript:alert>"), QStringLiteral("<javascript:alert>")},
        {"relative link", QStringLiteral("[x](../up)"), QStringLiteral("x")},
        {"entities", QStringLiteral("&lt;b&gt; &amp; &#60;"), QStringLiteral("&lt;b&gt; &amp; &#60;")},
        {"quote in address", QStringLiteral("[x](http://a.b/\"onclick=\"y)"), QStringLiteral("x")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const StyledText styled = inlineMarkdownAttributedString(c.text);
        EXPECT_EQ(styled.plainText(), c.plain);
        for (const StyledRun &r : styled.runs) {
            EXPECT_TRUE(r.link.isEmpty() || r.link.startsWith(QStringLiteral("http")) ||
                        r.link.startsWith(QStringLiteral("mailto:")))
                << r.link.toStdString();
        }
        // A rich-text view shows exactly the text: no tag, entity or image survives.
        const QString html = styled.toHtml();
        // Typed tags have to arrive escaped, so the literal "<img" must be missing from the HTML
        // even though the reader sees it in the text.
        EXPECT_FALSE(html.contains(QStringLiteral("<img"))) << html.toStdString();
        EXPECT_FALSE(html.contains(QStringLiteral("<script"))) << html.toStdString();
        QTextDocument document;
        document.setHtml(html);
        // Parsing the HTML back must return the same text. Missing escaping would make the
        // document swallow a tag or decode an entity, and the two would differ.
        EXPECT_EQ(document.toPlainText(), c.plain);
        // Looks at the parsed fragments and not at the HTML string, which catches an image or
        // anchor that the parser would build from markup the string checks above don't look for.
        for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
            for (auto it = block.begin(); !it.atEnd(); ++it) {
                EXPECT_FALSE(it.fragment().charFormat().isImageFormat());
                const QString href = it.fragment().charFormat().anchorHref();
                EXPECT_TRUE(href.isEmpty() || href.startsWith(QStringLiteral("http"))) << href.toStdString();
            }
        }
    }
}

TEST(InlineMarkdown, FallBackToPlainTextOnDeepNestingAndEndOnLongLines) {
    // Links nest as deep as their brackets do; past the limit the text is malformed.
    const auto nestedLinks = [](int depth) {
        // Depth 3 gives "[[[**a**" followed by three closing address parts, so the brackets and
        // the addresses balance at any depth.
        return QStringLiteral("[").repeated(depth) + QStringLiteral("**a**") +
               QStringLiteral("](https://x.org)").repeated(depth);
    };
    EXPECT_EQ(inlineMarkdownAttributedString(nestedLinks(3)).plainText(), QStringLiteral("a"));
    // One past the limit tests the boundary itself; 5000 is far beyond it. In both cases the whole
    // source comes back as a single plain run, with the inner "**" left unparsed too.
    for (int depth : {InlineMarkdown::maxDepth + 1, 5000}) {
        const QString text = nestedLinks(depth);
        EXPECT_EQ(inlineMarkdownAttributedString(text).runs, QList<StyledRun>{StyledRun::plain(text)});
    }

    // Long runs of openers that mostly find no closer, between 35,001 and 60,000 characters, the
    // kind of input that makes a backtracking parser slow or deeply recursive. The test must
    // simply come to an end.
    const QList<QString> longLines = {
        QStringLiteral("*a ").repeated(20000),
        QStringLiteral("`").repeated(1) + QStringLiteral("`` x ").repeated(7000),
        QStringLiteral("[a](").repeated(10000),
        QStringLiteral("<").repeated(50000),
        QStringLiteral("_*~").repeated(20000),
    };
    // Their speed is measured in bench/markdown_bench.cpp.
    for (const QString &line : longLines) {
        const StyledText styled = inlineMarkdownAttributedString(line);
        // Parsing may drop delimiters but must not add text, so the source length is an upper
        // bound whatever the styling turns out to be.
        EXPECT_LE(styled.plainText().size(), line.size()) << line.left(12).toStdString();
    }
}

TEST(ResponseText, LayOutEachBlockForTheView) {
    // The second argument is the base font size, 13. The sizes expected below go with it: 18 for a
    // level 1 heading, 15 for level 2, 13.5 for level 6 and 12 for code.
    const AIResponseText response(
        QStringLiteral("# Plan\nSome **bold** <tag>\n7. first\n8. second\n- dot\n```sh\nrm -rf\n\n```"), 13);
    const auto blocks = response.blocks();
    ASSERT_EQ(blocks.size(), 5);
    EXPECT_EQ(blocks[0].fontSize, 18);
    EXPECT_TRUE(blocks[0].semibold);
    EXPECT_EQ(blocks[0].spacingAbove, 4);
    EXPECT_EQ(blocks[1].html,
              QStringLiteral("<span style=\"white-space: pre-wrap\">Some <b>bold</b> &lt;tag&gt;</span>"));
    // The source numbers 7 and 8 are dropped, and the markers count from 1 again.
    EXPECT_EQ(blocks[2].markers, (QStringList{QStringLiteral("1."), QStringLiteral("2.")}));
    EXPECT_EQ(blocks[2].indent, 2);
    EXPECT_EQ(blocks[3].markers, QStringList{QStringLiteral("\u2022")});
    EXPECT_EQ(blocks[3].markerSpacing, 9);
    EXPECT_EQ(blocks[4].lang, QStringLiteral("sh"));
    // The blank line before the closing fence belongs to the code, so one line break remains at
    // the end; the break just before the fence does not.
    EXPECT_EQ(blocks[4].code, QStringLiteral("rm -rf\n"));
    EXPECT_EQ(blocks[4].fontSize, 12);
    EXPECT_EQ(AIResponseText::headingSize(2, 13), 15);
    EXPECT_EQ(AIResponseText::headingSize(6, 13), 13.5);
    // The blocks before the code are one document spaced and indented as
    // the blocks are: the heading's space above it as the document's
    // padding, each list item's text past its marker on every line.
    const auto parts = response.parts(
        {QStringLiteral("#0000ff"), QStringLiteral("#80000000"), [](const QString &marker, int size) {
             // Stands in for font metrics with round numbers: at size 13 a marker is 5 wide per
             // character, so "1." measures 10 and the bullet 5. The margins expected below follow
             // from these widths.
             return marker.size() * 5.0 + size - 13;
         }});
    ASSERT_EQ(parts.size(), 2);
    EXPECT_FALSE(parts[0].isCode);
    EXPECT_EQ(parts[0].topPadding, 4);
    EXPECT_EQ(parts[0].fontSize, 13);
    EXPECT_TRUE(parts[0].html.startsWith(QStringLiteral(
        "<p style=\"margin-top:0px; margin-bottom:0px\"><span style=\"font-size:18px; font-weight:600\">")));
    // Marker width 10 plus spacing 8 gives the hanging indent of 18, and the list's own indent of
    // 2 brings the left margin to 20. The spacing is put on the last marker character only, hence
    // the separate span for the full stop.
    EXPECT_TRUE(parts[0].html.contains(QStringLiteral(
        "<p style=\"margin-top:10px; margin-bottom:0px; margin-left:20px; text-indent:-18px\">"
        "<span style=\"color:#80000000; \">1</span><span style=\"color:#80000000; letter-spacing:8px\">.</span>")));
    // The second item sits 5 below the first, while the first has the 10 that separates blocks.
    EXPECT_TRUE(parts[0].html.contains(QStringLiteral(
        "<p style=\"margin-top:5px; margin-bottom:0px; margin-left:20px; text-indent:-18px\">")));
    // For the bullet, width 5 plus spacing 9 gives 14; the margin of 18 leaves 4 as the list's
    // indent.
    EXPECT_TRUE(parts[0].html.contains(QStringLiteral(
        "<p style=\"margin-top:10px; margin-bottom:0px; margin-left:18px; text-indent:-14px\">"
        "<span style=\"color:#80000000; letter-spacing:9px\">\u2022</span>")));
    EXPECT_TRUE(parts[1].isCode);
    EXPECT_EQ(parts[1].code, QStringLiteral("rm -rf\n"));
    EXPECT_EQ(response.partsForView({}).size(), 2);
    EXPECT_TRUE(AIResponseText(QString(), 13).blocks().isEmpty());
}
