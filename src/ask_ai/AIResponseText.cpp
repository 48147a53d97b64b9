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

QString kindName(MarkdownBlock::Kind kind) {
    switch (kind) {
    case MarkdownBlock::Kind::code:
        return QStringLiteral("code");
    case MarkdownBlock::Kind::heading:
        return QStringLiteral("heading");
    case MarkdownBlock::Kind::bulletList:
        return QStringLiteral("bulletList");
    case MarkdownBlock::Kind::numberedList:
        return QStringLiteral("numberedList");
    case MarkdownBlock::Kind::paragraph:
        break;
    }
    return QStringLiteral("paragraph");
}

} // namespace

QVariantMap AIResponseBlock::toVariant() const {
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

AIResponseText::AIResponseText(QString text, double size) : m_text(std::move(text)), m_size(size) {}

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
        view.fontSize = m_size;
        switch (block.kind) {
        case MarkdownBlock::Kind::code:
            view.lang = block.lang;
            view.code = block.text;
            view.fontSize = codeFontSize;
            break;
        case MarkdownBlock::Kind::heading:
            view.html = richText(block.text);
            view.fontSize = headingSize(block.level, m_size);
            view.semibold = true;
            view.spacingAbove = 4;
            break;
        case MarkdownBlock::Kind::bulletList:
            view.itemsHtml = richItems(block.items);
            view.markers = QStringList(block.items.size(), QStringLiteral("\u2022"));
            view.indent = 4;
            view.itemSpacing = 5;
            view.markerSpacing = 9;
            break;
        case MarkdownBlock::Kind::numberedList:
            view.itemsHtml = richItems(block.items);
            for (qsizetype i = 0; i < block.items.size(); ++i) {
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

QVariantList AIResponseText::blocksForView() const {
    QVariantList list;
    for (const AIResponseBlock &block : blocks()) {
        list.append(block.toVariant());
    }
    return list;
}
