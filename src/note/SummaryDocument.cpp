/*
 * Turns Markdown into one rich-text string and opens the links in it. A change of the text or of
 * the link colour rebuilds the whole string from both stored values, so the two can be set in
 * either order. The parser splits the text into blocks, and toHtml writes them out in turn, with
 * inline markup left to inlineHtml. A clicked address takes a separate path through openLink to
 * the opener.
 */
#include "note/SummaryDocument.h"

#include "ask_ai/AIResponseText.h"
#include "ask_ai/InlineMarkdown.h"
#include "ask_ai/MarkdownBlock.h"
#include "services/L10n.h"

#include <QDesktopServices>
#include <QUrl>

namespace {

QString inlineHtml(const QString &text) {
    return inlineMarkdownAttributedString(text).toHtml();
}

} // namespace

// Delegates to the constructor below with an opener that hands the address to the desktop.
SummaryDocument::SummaryDocument(QObject *parent)
    : SummaryDocument([](const QString &address) { return QDesktopServices::openUrl(QUrl(address)); },
                      parent) {}

SummaryDocument::SummaryDocument(Opener opener, QObject *parent)
    : QObject(parent), m_opener(std::move(opener)) {}

void SummaryDocument::setMarkdown(const QString &markdown) {
    if (m_markdown == markdown) {
        return;
    }
    m_markdown = markdown;
    // The result is kept, so reading html does no parsing. It must be ready before the signal, on
    // which the view reads it.
    m_html = toHtml(markdown, 18, m_linkColor);
    Q_EMIT markdownChanged();
}

void SummaryDocument::setLinkColor(const QColor &color) {
    if (m_linkColor == color) {
        return;
    }
    m_linkColor = color;
    m_html = toHtml(m_markdown, 18, m_linkColor);
    Q_EMIT markdownChanged();
}

QVariantMap SummaryDocument::texts() const {
    return {
        {QStringLiteral("title"), L10n::text(QStringLiteral("noteDetails.tabs.summary")).toUpper()},
        {QStringLiteral("copy"), L10n::text(QStringLiteral("common.copy"))},
        {QStringLiteral("copied"), L10n::text(QStringLiteral("common.copied"))},
    };
}

bool SummaryDocument::openLink(const QString &address) {
    // The address is checked before the opener sees it. The result is the opener's own, and false
    // when none is set.
    if (!InlineMarkdown::isAllowedLink(address)) {
        return false;
    }
    return m_opener && m_opener(address);
}

QString SummaryDocument::toHtml(const QString &markdown, double baseSize, const QColor &linkColor) {
    QString html;
    for (const MarkdownBlock &block : MarkdownBlock::parse(markdown)) {
        switch (block.kind) {
        // Headings become bold paragraphs with an explicit point size, so their size follows
        // baseSize and not the renderer's own heading styles.
        case MarkdownBlock::Kind::heading:
            html += QStringLiteral("<p style=\"font-size:%1pt; font-weight:600\">")
                        .arg(AIResponseText::headingSize(block.level, baseSize)) +
                    inlineHtml(block.text) + QStringLiteral("</p>");
            break;
        case MarkdownBlock::Kind::paragraph:
            html += QStringLiteral("<p>") + inlineHtml(block.text) + QStringLiteral("</p>");
            break;
        case MarkdownBlock::Kind::bulletList:
        case MarkdownBlock::Kind::numberedList: {
            // Both list kinds share the item loop; one flag picks the opening and the closing tag,
            // so they match.
            const bool numbered = block.kind == MarkdownBlock::Kind::numberedList;
            html += numbered ? QStringLiteral("<ol>") : QStringLiteral("<ul>");
            for (const QString &item : block.items) {
                html += QStringLiteral("<li>") + inlineHtml(item) + QStringLiteral("</li>");
            }
            html += numbered ? QStringLiteral("</ol>") : QStringLiteral("</ul>");
            break;
        }
        case MarkdownBlock::Kind::code:
            // Code is escaped but skips the inline parser, so asterisks or brackets in it stay as
            // typed.
            html += QStringLiteral("<pre>") + block.text.toHtmlEscaped() + QStringLiteral("</pre>");
            break;
        }
    }
    // Colours the links in one pass over the finished string. HexRgb leaves out the alpha part.
    // With an invalid colour the links keep the renderer's default.
    if (linkColor.isValid()) {
        // Every "<a " comes from an escaped run: the text itself cannot hold one.
        html.replace(QStringLiteral("<a href="),
                     QStringLiteral("<a style=\"color:%1\" href=").arg(linkColor.name(QColor::HexRgb)));
    }
    return html;
}
