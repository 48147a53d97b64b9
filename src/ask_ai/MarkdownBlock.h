#pragma once

#include <QList>
#include <QString>
#include <QStringView>
#include <optional>

// One block of an Ask AI answer. Answers use a small markdown dialect of
// their own, read line by line:
//   - "```lang" opens a code block; any line starting with "```" closes it,
//     and an unclosed one runs to the end;
//   - "#" to "######" start a heading, with or without a space after them;
//   - "- ", "* " and "• " start bullet items, "<n>. " numbered items (n > 0,
//     the numbers themselves are dropped and shown from 1);
//   - indentation is ignored (nested lists flatten), a blank line ends the
//     current paragraph or list, other lines join the current paragraph.
// Heading, paragraph and item texts keep their inline markdown; code does not
// have any.
struct MarkdownBlock {
    enum class Kind { code, heading, bulletList, numberedList, paragraph };

    Kind kind = Kind::paragraph;
    std::optional<QString> lang; // code: the word after the opening fence
    int level = 0;               // heading: 1 to 6
    QString text;                // code: the code; heading, paragraph: the text
    QList<QString> items;        // bulletList, numberedList

    static MarkdownBlock code(std::optional<QString> lang, QString code);
    static MarkdownBlock heading(int level, QString text);
    static MarkdownBlock bulletList(QList<QString> items);
    static MarkdownBlock numberedList(QList<QString> items);
    static MarkdownBlock paragraph(QString text);

    // The blocks of `text`, in order. Any text is accepted.
    static QList<MarkdownBlock> parse(QStringView text);

    // A key that equal blocks share within one run of the program.
    QString id() const;

    // The item text of a numbered-list line ("12. text"), if it is one.
    static std::optional<QString> numberedItem(QStringView trimmedLine);

    friend bool operator==(const MarkdownBlock &, const MarkdownBlock &) = default;
};
