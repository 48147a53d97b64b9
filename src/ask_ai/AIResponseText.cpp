/*
 * Turns an answer's Markdown into pieces for display. `blocks` parses the text and gives each
 * block its HTML, font size, markers and spacing; `parts` joins neighbouring text blocks into one
 * HTML document and lets a code block stand as its own part; `partsForView` turns the parts into
 * variant maps. Nothing is cached, so a call to any of the three parses the text again.
 */
#include "ask_ai/AIResponseText.h"

#include "ask_ai/InlineMarkdown.h"

namespace {

QString richText(const QString &markdown) {
    return inlineMarkdownAttributedString(markdown).toHtml();
}

QStringList richItems(const QStringList &items) {
    QStringList html;
    html.reserve(items.size());
    for (const QString &item : items) {
        html.append(richText(item));
    }
    return html;
}

QString pixels(double value) {
    // Writes no needless zeros: 14 gives "14px" and 14.5 gives "14.5px".
    return QString::number(value, 'g', 10) + QStringLiteral("px");
}

// A block of a document with `above` pixels over it (collapsed with no
// margin below the block before), and for a list item its hanging indent.
QString blockStart(double above, double left = 0, double firstLine = 0) {
    // The bottom margin is fixed at zero, so the gap between two blocks is decided by the lower
    // one alone. The caller has to close the paragraph opened here.
    QString style = QStringLiteral("margin-top:") + pixels(above) + QStringLiteral("; margin-bottom:0px");
    if (left != 0 || firstLine != 0) {
        style += QStringLiteral("; margin-left:") + pixels(left) + QStringLiteral("; text-indent:") +
                 pixels(firstLine);
    }
    return QStringLiteral("<p style=\"") + style + QStringLiteral("\">");
}

// A list item's marker at the start of its first line, followed by
// `spacing`: the marker's last character is spaced out by it, so the item's
// text starts where its other lines do.
QString markerHtml(const QString &marker, double spacing, const QString &color) {
    const QString colored = color.isEmpty() ? QString() : QStringLiteral("color:") + color + QStringLiteral("; ");
    QString html;
    // For "10." the first span holds "10" and the second holds "." with the spacing. A bullet has
    // one character and needs just the second span; spacing out the whole marker would pull its
    // digits apart.
    if (marker.size() > 1) {
        html += QStringLiteral("<span style=\"") + colored + QStringLiteral("\">") +
                marker.chopped(1).toHtmlEscaped() + QStringLiteral("</span>");
    }
    return html + QStringLiteral("<span style=\"") + colored + QStringLiteral("letter-spacing:") + pixels(spacing) +
           QStringLiteral("\">") + marker.right(1).toHtmlEscaped() + QStringLiteral("</span>");
}

} // namespace

QVariantMap AIResponsePart::toVariant() const {
    // These keys are what the view reads. A code block without a language gives an empty `lang`
    // text, the same as one whose language is empty.
    return {
        {QStringLiteral("kind"), isCode ? QStringLiteral("code") : QStringLiteral("text")},
        {QStringLiteral("html"), html},
        {QStringLiteral("fontSize"), fontSize},
        {QStringLiteral("topPadding"), topPadding},
        {QStringLiteral("lang"), lang.value_or(QString())},
        {QStringLiteral("code"), code},
    };
}

AIResponseText::AIResponseText(QString text, double size) : m_text(std::move(text)), m_size(size) {}

// With a size of 14, level 1 gives 19, level 2 gives 16 and deeper levels give 14.5, which `parts`
// rounds to 15.
double AIResponseText::headingSize(int level, double size) {
    if (level == 1) {
        return size + 5;
    }
    if (level == 2) {
        return size + 2;
    }
    return size + 0.5;
}

QList<AIResponseBlock> AIResponseText::blocks() const {
    QList<AIResponseBlock> out;
    for (const MarkdownBlock &block : MarkdownBlock::parse(m_text)) {
        AIResponseBlock view;
        view.kind = block.kind;
        // The default for lists and paragraphs; code and headings replace it below.
        view.fontSize = m_size;
        switch (block.kind) {
        case MarkdownBlock::Kind::code:
            view.lang = block.lang;
            // Code stays plain text and is not put through the inline Markdown renderer.
            view.code = block.text;
            view.fontSize = codeFontSize;
            break;
        case MarkdownBlock::Kind::heading:
            view.html = richText(block.text);
            view.fontSize = headingSize(block.level, m_size);
            view.semibold = true;
            // Extra space on top of the normal block gap; `parts` adds the two, or passes this
            // value on as top padding when the heading opens a document.
            view.spacingAbove = 4;
            break;
        case MarkdownBlock::Kind::bulletList:
            view.itemsHtml = richItems(block.items);
            // One marker per item: `parts` looks markers up by item index, so both lists must have
            // the same length.
            view.markers = QStringList(block.items.size(), QStringLiteral("\u2022"));
            view.indent = 4;
            view.itemSpacing = 5;
            view.markerSpacing = 9;
            break;
        case MarkdownBlock::Kind::numberedList:
            view.itemsHtml = richItems(block.items);
            for (qsizetype i = 0; i < block.items.size(); ++i) {
                // Numbers come from the position in the list, starting at 1, not from the numbers
                // written in the Markdown.
                view.markers.append(QString::number(i + 1) + u'.');
            }
            view.indent = 2;
            view.itemSpacing = 5;
            view.markerSpacing = 8;
            break;
        case MarkdownBlock::Kind::paragraph:
            view.html = richText(block.text);
            break;
        }
        out.append(view);
    }
    return out;
}

QList<AIResponsePart> AIResponseText::parts(const AIResponseStyle &style) const {
    QList<AIResponsePart> out;
    bool inText = false; // the last part is a document that takes the next blocks
    for (const AIResponseBlock &block : blocks()) {
        if (block.kind == MarkdownBlock::Kind::code) {
            AIResponsePart part;
            part.isCode = true;
            part.lang = block.lang;
            part.code = block.code;
            out.append(part);
            // Closes the current document, so text after the code opens a new part. Text, code,
            // text therefore gives three parts, and two code blocks in a row give two.
            inText = false;
            continue;
        }
        // The space the blocks had between them in a column.
        double above = blockSpacing + block.spacingAbove;
        if (!inText) {
            AIResponsePart part;
            // Rounded in the same way as the size used to measure the list markers below, so that
            // measured and displayed widths match.
            part.fontSize = qRound(m_size);
            part.topPadding = block.spacingAbove;
            out.append(part);
            inText = true;
            // The first block gets no margin inside the document; its extra space has gone into
            // the part's top padding instead.
            above = 0;
        }
        // Refers into `out`, so it is valid only until the next append and is fetched anew for
        // each block.
        QString &html = out.last().html;
        switch (block.kind) {
        case MarkdownBlock::Kind::heading:
            html += blockStart(above) + QStringLiteral("<span style=\"font-size:") + pixels(qRound(block.fontSize)) +
                    QStringLiteral("; font-weight:600\">") + block.html + QStringLiteral("</span></p>");
            break;
        case MarkdownBlock::Kind::paragraph:
            html += blockStart(above) + block.html + QStringLiteral("</p>");
            break;
        case MarkdownBlock::Kind::bulletList:
        case MarkdownBlock::Kind::numberedList:
            for (qsizetype i = 0; i < block.itemsHtml.size(); ++i) {
                const QString &marker = block.markers.at(i);
                // Example: a bullet 6 wide with a spacing of 9 hangs by 15. With the indent of 4
                // the left margin is 19 and the first line starts 15 further left, at 4; marker
                // and spacing then end at 19, where the wrapped lines begin. Without a measuring
                // function the width counts as 0.
                const double hang =
                    (style.markerWidth ? style.markerWidth(marker, qRound(block.fontSize)) : 0) + block.markerSpacing;
                // The first item takes the gap to the block before it; later items use the smaller
                // item spacing.
                html += blockStart(i == 0 ? above : block.itemSpacing, block.indent + hang, -hang) +
                        markerHtml(marker, block.markerSpacing, style.markerColor) + block.itemsHtml.at(i) +
                        QStringLiteral("</p>");
            }
            break;
        // Code was handled at the top of the loop; the case is here to complete the switch.
        case MarkdownBlock::Kind::code:
            break;
        }
    }
    // Done last, on the finished HTML, so links in headings, paragraphs and list items are
    // coloured in one pass. Code parts have no HTML and stay unchanged, and an empty colour leaves
    // the links as rendered.
    if (!style.linkColor.isEmpty()) {
        // Only the renderer's own link tags are touched: text from the answer
        // is escaped and cannot form one.
        const QString tag = QStringLiteral("<a href=\"");
        const QString colored =
            QStringLiteral("<a style=\"color:%1\" href=\"").arg(style.linkColor.toHtmlEscaped());
        for (AIResponsePart &part : out) {
            part.html.replace(tag, colored);
        }
    }
    return out;
}

QVariantList AIResponseText::partsForView(const AIResponseStyle &style) const {
    QVariantList list;
    for (const AIResponsePart &part : parts(style)) {
        list.append(part.toVariant());
    }
    return list;
}
