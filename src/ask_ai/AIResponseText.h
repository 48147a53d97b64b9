#pragma once

#include "ask_ai/MarkdownBlock.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>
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
    // blocks() as maps for QML (keys as the field names, kind as its name).
    QVariantList blocksForView() const;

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
