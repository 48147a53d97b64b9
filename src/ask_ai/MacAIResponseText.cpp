/*
 * Turns the text of an answer into blocks that a view can draw without knowing markdown. blocks()
 * parses the text, renders inline markdown to HTML through richText() and adds sizes and spacing
 * for the block's kind; blocksForView() wraps the same list as variant maps. Nothing is cached, so
 * each call parses the text again.
 */
#include "ask_ai/MacAIResponseText.h"

#include "ask_ai/InlineMarkdown.h"

namespace {

QString richText(const QString &markdown) {
    return inlineMarkdownAttributedString(markdown).toHtml();
}

// Keeps the order and count of the items, so entry i still belongs to marker i in blocks().
QStringList richItems(const QStringList &items) {
    QStringList html;
    html.reserve(items.size());
    for (const QString &item : items) {
        html.append(richText(item));
    }
    return html;
}

QString kindName(MacMarkdownBlock::Kind kind) {
    switch (kind) {
    case MacMarkdownBlock::Kind::code:
        return QStringLiteral("code");
    case MacMarkdownBlock::Kind::heading:
        return QStringLiteral("heading");
    case MacMarkdownBlock::Kind::bulletList:
        return QStringLiteral("bulletList");
    case MacMarkdownBlock::Kind::numberedList:
        return QStringLiteral("numberedList");
    case MacMarkdownBlock::Kind::paragraph:
        break;
    }
    // Paragraph is also the answer for a value outside the enum.
    return QStringLiteral("paragraph");
}

} // namespace

// The view finds these values by key, so a renamed key has to be changed there as well. A code
// block without a language gives an empty lang string, not a missing key.
QVariantMap MacAIResponseBlock::toVariant() const {
    return {
        {QStringLiteral("kind"), kindName(kind)},
        {QStringLiteral("html"), html},
        {QStringLiteral("itemsHtml"), itemsHtml},
        {QStringLiteral("markers"), markers},
        {QStringLiteral("lang"), lang.value_or(QString())},
        {QStringLiteral("code"), code},
        {QStringLiteral("fontSize"), fontSize},
        {QStringLiteral("semibold"), semibold},
        {QStringLiteral("spacingAbove"), spacingAbove},
        {QStringLiteral("indent"), indent},
        {QStringLiteral("itemSpacing"), itemSpacing},
        {QStringLiteral("markerSpacing"), markerSpacing},
    };
}

MacAIResponseText::MacAIResponseText(QString text, double size) : m_text(std::move(text)), m_size(size) {}

// With a base size of 14, level 1 gives 19, level 2 gives 16 and any other level gives 14.5.
double MacAIResponseText::headingSize(int level, double size) {
    if (level == 1) {
        return size + 5;
    }
    if (level == 2) {
        return size + 2;
    }
    return size + 0.5;
}

QList<MacAIResponseBlock> MacAIResponseText::blocks() const {
    QList<MacAIResponseBlock> out;
    for (const MacMarkdownBlock &block : MacMarkdownBlock::parse(m_text)) {
        MacAIResponseBlock view;
        view.kind = block.kind;
        view.fontSize = m_size;
        switch (block.kind) {
        case MacMarkdownBlock::Kind::code:
            // Code goes out as plain text in code and leaves html empty, so characters such as *
            // or _ in it are not read as markdown.
            view.lang = block.lang;
            view.code = block.text;
            // Replaces the base size set above: code does not scale with m_size.
            view.fontSize = codeFontSize;
            break;
        case MacMarkdownBlock::Kind::heading:
            view.html = richText(block.text);
            view.fontSize = headingSize(block.level, m_size);
            view.semibold = true;
            view.spacingAbove = 4;
            break;
        case MacMarkdownBlock::Kind::bulletList:
            view.itemsHtml = richItems(block.items);
            // One bullet per item, since markers and itemsHtml are matched by position.
            view.markers = QStringList(block.items.size(), QStringLiteral("\u2022"));
            view.indent = 4;
            view.itemSpacing = 5;
            view.markerSpacing = 9;
            break;
        case MacMarkdownBlock::Kind::numberedList:
            view.itemsHtml = richItems(block.items);
            for (qsizetype i = 0; i < block.items.size(); ++i) {
                // Numbers come from the position and not from the source: items written as "3."
                // and "7." are shown as "1." and "2.".
                view.markers.append(QString::number(i + 1) + u'.');
            }
            view.indent = 2;
            view.itemSpacing = 5;
            view.markerSpacing = 8;
            break;
        case MacMarkdownBlock::Kind::paragraph:
            view.html = richText(block.text);
            break;
        }
        out.append(view);
    }
    return out;
}

QVariantList MacAIResponseText::blocksForView() const {
    QVariantList list;
    for (const MacAIResponseBlock &block : blocks()) {
        list.append(block.toVariant());
    }
    return list;
}
