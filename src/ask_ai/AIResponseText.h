#pragma once

#include "ask_ai/MarkdownBlock.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <functional>
#include <optional>

// One block of an answer, ready for a view: rich text built only from
// escaped text (see StyledText::toHtml), or plain code, with the sizes the
// view lays it out with.
struct AIResponseBlock {
    MarkdownBlock::Kind kind = MarkdownBlock::Kind::paragraph;
    QString html;                // heading, paragraph
    QStringList itemsHtml;       // bulletList, numberedList
    QStringList markers;         // "•" for bullets, "1.", "2." ... for numbers
    std::optional<QString> lang; // code, shown as plain text when not empty
    QString code;                // code, shown as plain text
    double fontSize = 0;         // of the block's text (code: monospaced 12)
    bool semibold = false;       // headings
    double spacingAbove = 0;     // extra space above the block
    double indent = 0;           // lists
    double itemSpacing = 0;      // lists
    double markerSpacing = 0;    // lists: between marker and text
};

// How an answer's documents are drawn: the colours of links and of list
// markers (a QColor name; the document's own colour when empty), and the
// width of a marker in the body font of a pixel size, which places the
// item's text after its marker and spacing on every line.
struct AIResponseStyle {
    QString linkColor;
    QString markerColor;
    std::function<double(const QString &marker, int pixelSize)> markerWidth;
};

// A piece of an answer as the view shows it: the headings, paragraphs and
// lists that follow one another as one rich document (laid out as the blocks
// would be, one above the other), or one code block.
struct AIResponsePart {
    bool isCode = false;
    QString html;                // text: built only from escaped text
    int fontSize = 0;            // text: the body's pixel size (headings set their own)
    double topPadding = 0;       // text: the space above its first block
    std::optional<QString> lang; // code, shown as plain text when not empty
    QString code;                // code, shown as plain text

    QVariantMap toVariant() const;
};

// An answer laid out as a column of blocks with the base font `size`; built
// anew whenever the text changes.
class AIResponseText {
public:
    AIResponseText(QString text, double size);

    const QString &text() const { return m_text; }
    double size() const { return m_size; }
    QList<AIResponseBlock> blocks() const;
    // The blocks joined into parts: each run of blocks other than code is one
    // document, each code block a part of its own.
    QList<AIResponsePart> parts(const AIResponseStyle &style) const;
    // parts() as maps for QML (keys as the field names, kind "text" or "code").
    QVariantList partsForView(const AIResponseStyle &style) const;

    static constexpr double blockSpacing = 10;
    static constexpr double lineSpacing = 4.5;
    static constexpr double codeFontSize = 12;
    static constexpr double codePadding = 12;
    static constexpr double codeCornerRadius = 8;
    static constexpr double codeBackgroundOpacity = 0.045;

    // Level 1: size + 5, level 2: size + 2, levels 3 to 6: size + 0.5.
    static double headingSize(int level, double size);

private:
    QString m_text;
    double m_size;
};
