/*
 * Splits text into blocks in one pass over its lines. parse() cuts the text at line breaks and
 * feeds the lines to a BlockBuilder, which gathers lines of one sort and emits them as a block
 * when another sort, a blank line outside code or the end arrives. At most one of the paragraph,
 * bullet and numbered lists is filled at a time, which keeps the blocks in text order. finish()
 * must follow the last line, or text still being gathered is lost.
 */
#include "ask_ai/MarkdownBlock.h"

#include <QHash>

namespace {

// Covers line feed, vertical tab, form feed and carriage return as one range, then next line and
// the Unicode line and paragraph separators.
bool isLineBreak(QChar c) {
    const char16_t u = c.unicode();
    return (u >= 0x0A && u <= 0x0D) || u == 0x85 || u == 0x2028 || u == 0x2029;
}

QString hashText(const QString &text) {
    // The hash is unsigned; read as a signed number it may print with a leading minus.
    return QString::number(static_cast<qint64>(qHash(text)));
}

const QStringView fence = u"```";

// The parser's state between lines.
class BlockBuilder {
public:
    QList<MarkdownBlock> blocks;

    // The order of the tests matters: code comes first, so that "# x" or "- x" inside a code block
    // stays code.
    void line(QStringView line) {
        const QStringView trimmed = line.trimmed();
        if (m_inCode) {
            if (trimmed.startsWith(fence)) {
                finishCode();
            } else {
                // Keeps the untrimmed line, as indentation is part of the code.
                m_codeLines.append(line.toString());
            }
            return;
        }
        if (trimmed.startsWith(fence)) {
            // Emits what came before the code block; this also leaves the three lists empty for as
            // long as the block is open.
            flushAll();
            const QStringView lang = trimmed.mid(3).trimmed();
            m_lang = lang.isEmpty() ? std::nullopt : std::optional<QString>(lang.toString());
            m_inCode = true;
            return;
        }
        if (trimmed.startsWith(u'#')) {
            flushAll();
            qsizetype hashes = 0;
            while (hashes < trimmed.size() && trimmed[hashes] == u'#') {
                ++hashes;
            }
            if (hashes <= 6) {
                blocks.append(MarkdownBlock::heading(int(hashes), trimmed.mid(hashes).trimmed().toString()));
            } else {
                // Seven or more hashes are ordinary text. Since flushAll() has already run, the
                // line opens a new paragraph instead of joining the one before it.
                m_paragraph.append(line.toString());
            }
            return;
        }
        // The space is required, so "**bold**" is no bullet. A lone "-" is none either, because
        // trimming has removed any space after it.
        if (trimmed.startsWith(u"- ") || trimmed.startsWith(u"* ") || trimmed.startsWith(u"\u2022 ")) {
            flushParagraph();
            flushNumbered();
            m_bullets.append(trimmed.mid(2).trimmed().toString());
            return;
        }
        if (const auto item = MarkdownBlock::numberedItem(trimmed)) {
            flushParagraph();
            flushBullets();
            m_numbered.append(*item);
            return;
        }
        if (trimmed.isEmpty()) {
            flushAll();
            return;
        }
        flushBullets();
        flushNumbered();
        m_paragraph.append(line.toString());
    }

    void finish() {
        flushAll();
        // An unclosed fence still gives its code block, even when no line followed it.
        if (m_inCode) {
            finishCode();
        }
    }

private:
    void finishCode() {
        blocks.append(MarkdownBlock::code(m_lang, m_codeLines.join(u'\n')));
        m_inCode = false;
        m_lang.reset();
        m_codeLines.clear();
    }
    void flushParagraph() {
        if (m_paragraph.isEmpty()) {
            return;
        }
        // Trims the joined text only at its ends: "  a" and "  b" become "a", a line feed and "
        // b".
        const QString text = m_paragraph.join(u'\n').trimmed();
        if (!text.isEmpty()) {
            blocks.append(MarkdownBlock::paragraph(text));
        }
        m_paragraph.clear();
    }
    void flushBullets() {
        if (!m_bullets.isEmpty()) {
            blocks.append(MarkdownBlock::bulletList(m_bullets));
            m_bullets.clear();
        }
    }
    void flushNumbered() {
        if (!m_numbered.isEmpty()) {
            blocks.append(MarkdownBlock::numberedList(m_numbered));
            m_numbered.clear();
        }
    }
    void flushAll() {
        flushParagraph();
        flushBullets();
        flushNumbered();
    }

    QStringList m_paragraph;
    QStringList m_bullets;
    QStringList m_numbered;
    bool m_inCode = false;
    std::optional<QString> m_lang;
    QStringList m_codeLines;
};

} // namespace

MarkdownBlock MarkdownBlock::code(std::optional<QString> lang, QString code) {
    MarkdownBlock block;
    block.kind = Kind::code;
    block.lang = std::move(lang);
    block.text = std::move(code);
    return block;
}

MarkdownBlock MarkdownBlock::heading(int level, QString text) {
    MarkdownBlock block;
    block.kind = Kind::heading;
    block.level = level;
    block.text = std::move(text);
    return block;
}

MarkdownBlock MarkdownBlock::bulletList(QList<QString> items) {
    MarkdownBlock block;
    block.kind = Kind::bulletList;
    block.items = std::move(items);
    return block;
}

MarkdownBlock MarkdownBlock::numberedList(QList<QString> items) {
    MarkdownBlock block;
    block.kind = Kind::numberedList;
    block.items = std::move(items);
    return block;
}

MarkdownBlock MarkdownBlock::paragraph(QString text) {
    MarkdownBlock block;
    block.kind = Kind::paragraph;
    block.text = std::move(text);
    return block;
}

// For "12. text" the dot is at 2, the number is 12 and the part after ". " is the item. "3.14 is
// pi" fails because no space follows the first dot, and "0. x" because the number must be
// positive.
std::optional<QString> MarkdownBlock::numberedItem(QStringView trimmedLine) {
    const qsizetype dot = trimmedLine.indexOf(u'.');
    if (dot < 0) {
        return std::nullopt;
    }
    const QStringView number = trimmedLine.left(dot).trimmed();
    // One leading sign is accepted, so "+3. x" is an item; "-3. x" passes the digit check but
    // fails the test for a positive value.
    qsizetype digitsFrom = (number.startsWith(u'+') || number.startsWith(u'-')) ? 1 : 0;
    // Turns away a line with nothing before the dot, or just a sign.
    if (number.size() <= digitsFrom) {
        return std::nullopt;
    }
    for (qsizetype i = digitsFrom; i < number.size(); ++i) {
        if (number[i] < u'0' || number[i] > u'9') {
            return std::nullopt;
        }
    }
    // A run of digits too long for 64 bits clears inRange, and the line is then not an item.
    bool inRange = false;
    const qint64 value = number.toLongLong(&inRange);
    if (!inRange || value <= 0) {
        return std::nullopt;
    }
    const QStringView rest = trimmedLine.mid(dot);
    if (!rest.startsWith(u". ")) {
        return std::nullopt;
    }
    return rest.mid(2).trimmed().toString();
}

QList<MarkdownBlock> MarkdownBlock::parse(QStringView text) {
    BlockBuilder builder;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (isLineBreak(text[i])) {
            builder.line(text.mid(start, i - start));
            start = i + 1;
        }
    }
    // The last line has no break after it, so the loop has not passed it on. For empty text this
    // is one blank line, which gives no block.
    builder.line(text.mid(start));
    builder.finish();
    return builder.blocks;
}

// The prefix keeps blocks of different kinds apart when their texts are equal; a heading adds its
// level and a code block its language.
QString MarkdownBlock::id() const {
    switch (kind) {
    case Kind::code:
        return QStringLiteral("code-") + lang.value_or(QString()) + u'-' + hashText(text);
    case Kind::heading:
        return QStringLiteral("heading-") + QString::number(level) + u'-' + hashText(text);
    case Kind::bulletList:
        return QStringLiteral("bullet-") + hashText(items.join(QString()));
    case Kind::numberedList:
        return QStringLiteral("numbered-") + hashText(items.join(QString()));
    case Kind::paragraph:
        break;
    }
    return QStringLiteral("para-") + hashText(text);
}
