#pragma once

#include <QList>
#include <QString>
#include <QStringView>

// One stretch of inline text with one style.
struct StyledRun {
    QString text;
    bool strong = false;
    bool emphasis = false;
    bool strikethrough = false;
    bool code = false;
    QString link; // an http, https or mailto address, or empty

    static StyledRun plain(QString text) {
        StyledRun run;
        run.text = std::move(text);
        return run;
    }

    bool sameStyle(const StyledRun &other) const {
        return strong == other.strong && emphasis == other.emphasis && strikethrough == other.strikethrough &&
               code == other.code && link == other.link;
    }
    friend bool operator==(const StyledRun &, const StyledRun &) = default;
};

// Inline text as runs of styled text, for any view to draw. The text is never
// markup: toHtml() escapes every character a rich-text view could read as a
// tag or an entity.
struct StyledText {
    QList<StyledRun> runs;

    QString plainText() const;
    // Rich text of escaped runs in <b>, <i>, <s>, <code> and <a href>, inside
    // a span that keeps spaces and line breaks. Nothing else is ever emitted:
    // no image, no style from the text, no other link.
    QString toHtml() const;

    friend bool operator==(const StyledText &, const StyledText &) = default;
};

// Reads the inline markdown of one text: **strong** / __strong__, *emphasis*
// / _emphasis_, ~~strikethrough~~, `code`, [text](address), <address> and
// backslash escapes. Images (![alt](source)) give their alt text only, links
// to anything but http, https and mailto give their text only, and raw HTML
// stays literal text. Block syntax is not read and whitespace is kept.
// Nesting deeper than `maxDepth` is taken as malformed: the whole text then
// comes back as one plain run.
StyledText inlineMarkdownAttributedString(QStringView text);

namespace InlineMarkdown {
inline constexpr int maxDepth = 16;
// Whether `address` may become a link: http or https with a host, or mailto.
bool isAllowedLink(const QString &address);
} // namespace InlineMarkdown
