/*
 * Turns the inline markdown of one piece of text into styled runs, and writes such runs out as
 * plain text or as HTML. The parser first records at each position what starts there: an atom, a
 * link or a run of delimiters. A recursive walk then reads those tables from left to right,
 * gathers literal text, and adds it to the result whenever the style changes. The link check is
 * shared by the scan, which uses it to accept autolinks, and by the walk, which uses it to decide
 * whether link text gets its address. Nesting beyond the depth limit abandons the parse, and the
 * whole input comes back as one plain run.
 */
#include "ask_ai/InlineMarkdown.h"

#include <QHash>
#include <QUrl>
#include <algorithm>
#include <vector>

// Linear in the text's length: one pass finds code spans, escapes,
// autolinks, links and delimiter runs; a second walks each nesting level's
// range once, finding closers by binary search in precomputed lists.

namespace {

// Thrown by emitRange when nesting passes the depth limit and caught in
// inlineMarkdownAttributedString, so it unwinds the whole recursion at once and never leaves this
// code.
struct MalformedInline {};

// A sparse map from text position to value with constant-time lookup. indexAt must be sized before
// the first insert or find, because neither checks its range. A pointer from find stays good only
// until the next insert, which may move the values.
template <typename T> struct PositionTable {
    std::vector<int> indexAt;
    std::vector<T> values;

    void insert(qsizetype position, T value) {
        indexAt[size_t(position)] = int(values.size());
        values.push_back(std::move(value));
    }
    const T *find(qsizetype position) const {
        const int slot = indexAt[size_t(position)];
        return slot < 0 ? nullptr : &values[size_t(slot)];
    }
};

// The characters a backslash can escape. Before anything else, such as a letter or a space, the
// backslash stays in the text.
bool isAsciiPunctuation(QChar c) {
    const char16_t u = c.unicode();
    return (u >= 0x21 && u <= 0x2F) || (u >= 0x3A && u <= 0x40) || (u >= 0x5B && u <= 0x60) ||
           (u >= 0x7B && u <= 0x7E);
}

// Kinds whose inside is never searched for delimiters or links. A literal is copied as it stands,
// such as a backtick run with no partner.
enum class AtomKind { none, escape, code, autolink, literal };

struct Atom {
    AtomKind kind = AtomKind::none;
    qsizetype end = 0;         // exclusive
    qsizetype contentFrom = 0; // code: the code between the fences
    qsizetype contentTo = 0;
};

// Filed under the position of its opening bracket. The address is kept as written and is checked
// only when the link is emitted.
struct Link {
    qsizetype closeBracket = 0; // the "]"
    qsizetype end = 0;          // after the ")"
    QString address;
};

// Whether a run may open or close depends only on its neighbours, so one run can do both, as the
// middle one in "a*b*c*" can.
struct Delimiter {
    char16_t marker = 0;
    qsizetype length = 0;
    bool canOpen = false;
    bool canClose = false;
};

// Holds a view, so the text must outlive the parser. The tables and the output are filled by
// appending and are not emptied at the start, so each parser serves for one parse.
class InlineParser {
public:
    explicit InlineParser(QStringView text) : m_text(text) {}

    StyledText parse() {
        // One slot more than the text has, so that looking one past the last character, as the
        // walk does after a final "!", stays in range and finds nothing.
        m_special.assign(size_t(m_text.size()) + 1, false);
        for (auto *table : {&m_atoms.indexAt, &m_links.indexAt, &m_delimiters.indexAt, &m_longRuns.indexAt}) {
            table->assign(size_t(m_text.size()) + 1, -1);
        }
        // Atoms must be known before the delimiters are scanned: that pass jumps over them, which
        // keeps a "*" inside code or an address from becoming a marker.
        scanAtomsAndLinks();
        scanDelimiters();
        StyledRun style;
        emitRange(0, m_text.size(), 0, style);
        flushLiteral(style);
        return m_out;
    }

private:
    // Beyond either end the text counts as a space, so a run at the very start cannot close and
    // one at the very end cannot open.
    QChar at(qsizetype i) const { return i >= 0 && i < m_text.size() ? m_text[i] : QChar(u' '); }

    // Code spans, escapes and autolinks bind first; then brackets pair up
    // around them and a "](address)" after the pair makes a link.
    void scanAtomsAndLinks() {
        const qsizetype n = m_text.size();
        // Collected beforehand so that each opening run finds its partner by binary search instead
        // of reading ahead through the text again.
        QHash<qsizetype, std::vector<qsizetype>> backtickRuns; // length -> starts, ascending
        for (qsizetype i = 0; i < n;) {
            if (m_text[i] != u'`') {
                ++i;
                continue;
            }
            qsizetype j = i;
            while (j < n && m_text[j] == u'`') {
                ++j;
            }
            backtickRuns[j - i].push_back(i);
            i = j;
        }
        std::vector<qsizetype> openBrackets;
        for (qsizetype i = 0; i < n;) {
            const QChar c = m_text[i];
            if (c == u'\\' && i + 1 < n && isAsciiPunctuation(m_text[i + 1])) {
                mark(i);
                m_atoms.insert(i, {AtomKind::escape, i + 2, i + 1, i + 2});
                i += 2;
            } else if (c == u'`') {
                qsizetype j = i;
                while (j < n && m_text[j] == u'`') {
                    ++j;
                }
                const auto &runs = backtickRuns[j - i];
                // The first later run of exactly the same length closes the span. In "``a`b``" the
                // runs of two start at 0 and 5, so the code is positions 2 to 5, "a`b", and
                // scanning goes on at 7.
                const auto closer = std::upper_bound(runs.begin(), runs.end(), i);
                mark(i);
                if (closer != runs.end()) {
                    m_atoms.insert(i, {AtomKind::code, *closer + (j - i), j, *closer});
                    i = *closer + (j - i);
                } else {
                    // With no partner the whole run is taken as text, so a shorter part of it
                    // cannot open a span.
                    m_atoms.insert(i, {AtomKind::literal, j, i, j});
                    i = j;
                }
            } else if (c == u'<') {
                qsizetype j = i + 1;
                while (j < n && m_text[j] != u'>' && m_text[j] != u'<' && !m_text[j].isSpace()) {
                    ++j;
                }
                if (j < n && m_text[j] == u'>' &&
                    InlineMarkdown::isAllowedLink(m_text.mid(i + 1, j - i - 1).toString())) {
                    mark(i);
                    m_atoms.insert(i, {AtomKind::autolink, j + 1, i + 1, j});
                    i = j + 1;
                } else {
                    ++i;
                }
            } else if (c == u'[') {
                openBrackets.push_back(i);
                ++i;
            } else if (c == u']' && !openBrackets.empty()) {
                // A "]" takes the innermost open "[" even when no address follows. In "[a [b]
                // c](d)" the first "]" uses up the inner bracket, which leaves the outer one to
                // pair with the second.
                const qsizetype open = openBrackets.back();
                openBrackets.pop_back();
                i = scanLinkTarget(open, i);
            } else {
                ++i;
            }
        }
    }

    // After the "]" at `close` of the "[" at `open`: "(address)" with no
    // space or parenthesis inside makes a link. Returns where scanning goes on.
    qsizetype scanLinkTarget(qsizetype open, qsizetype close) {
        const qsizetype n = m_text.size();
        if (close + 1 >= n || m_text[close + 1] != u'(') {
            return close + 1;
        }
        qsizetype j = close + 2;
        while (j < n && m_text[j] != u')' && m_text[j] != u'(' && !m_text[j].isSpace()) {
            ++j;
        }
        if (j >= n || m_text[j] != u')') {
            return close + 1;
        }
        mark(open);
        mark(close + 1);
        // For "[a](b)" the brackets are at 0 and 2 and the ")" at 5, giving closeBracket 2, end 6
        // and address "b".
        m_links.insert(open, {close, j + 1, m_text.mid(close + 2, j - close - 2).toString()});
        // The address is not markdown.
        m_atoms.insert(close + 1, {AtomKind::literal, j + 1, close + 1, j + 1});
        return j + 1;
    }

    // Runs of "*", "_" (1 to 3) and "~" (exactly 2) outside the atoms.
    void scanDelimiters() {
        const qsizetype n = m_text.size();
        for (qsizetype i = 0; i < n;) {
            if (const Atom *atom = m_atoms.find(i)) {
                i = atom->end;
                continue;
            }
            const char16_t c = m_text[i].unicode();
            if (c != u'*' && c != u'_' && c != u'~') {
                ++i;
                continue;
            }
            qsizetype j = i;
            while (j < n && m_text[j] == c && !m_atoms.find(j)) {
                ++j;
            }
            const qsizetype length = j - i;
            // Other lengths, such as a single "~" or four "*", are filed as long runs and copied
            // whole, so that no part of them acts as a marker.
            const bool usable = c == u'~' ? length == 2 : length <= 3;
            if (usable) {
                const QChar before = at(i - 1);
                const QChar after = at(j);
                bool canOpen = !after.isSpace();
                bool canClose = !before.isSpace();
                // An underscore inside a word is plain text: in "a_b" a letter before it bars
                // opening and a letter after it bars closing. "*" has no such limit.
                if (c == u'_') {
                    canOpen = canOpen && !before.isLetterOrNumber();
                    canClose = canClose && !after.isLetterOrNumber();
                }
                mark(i);
                m_delimiters.insert(i, {c, length, canOpen, canClose});
                if (canClose) {
                    // The scan moves forward, so each list is in ascending order, which the binary
                    // search in closerFor relies on.
                    m_closers[key(c, length)].push_back(i);
                }
            } else {
                mark(i);
                m_longRuns.insert(i, j);
            }
            i = j;
        }
    }

    void mark(qsizetype position) { m_special[size_t(position)] = true; }
    bool special(qsizetype position) const { return m_special[size_t(position)]; }

    // Usable runs are at most 3 long, so multiplying by 8 keeps every marker and length pair
    // apart: "**" gives 42 * 8 + 2 = 338.
    static int key(char16_t marker, qsizetype length) { return int(marker) * 8 + int(length); }

    void literal(QStringView text) { m_literal += text; }

    // Pending text carries no style of its own, so this must be called with the old style before
    // the style changes. A run styled like the last one is joined to it: "a![b](c)" yields the
    // single run "ab".
    void flushLiteral(const StyledRun &style) {
        if (m_literal.isEmpty()) {
            return;
        }
        StyledRun run = style;
        run.text = m_literal;
        m_literal.clear();
        if (!m_out.runs.isEmpty() && m_out.runs.last().sameStyle(run)) {
            m_out.runs.last().text += run.text;
        } else {
            m_out.runs.append(run);
        }
    }

    // Replaces the pending text rather than adding to it, so the caller must flush first or that
    // text is lost.
    void emitStyled(const QString &text, const StyledRun &style) {
        m_literal = text;
        flushLiteral(style);
    }

    // Emits the half-open range from `from` to `to`, calling itself for link text and for the
    // inside of a delimiter pair. Constructs that reach past `to` are not honoured: in "*a [b*
    // c](d)" the emphasis ends at 5, inside the brackets, so the "[" and later "](d)" come out as
    // text.
    void emitRange(qsizetype from, qsizetype to, int depth, const StyledRun &style) {
        if (depth > InlineMarkdown::maxDepth) {
            throw MalformedInline{};
        }
        qsizetype i = from;
        while (i < to) {
            // A "!" gets a closer look only when something may start right after it, since it
            // could begin an image. Otherwise it is taken as plain here, and as j starts at i + 1
            // the loop always moves on.
            if (!special(i) && !(m_text[i] == u'!' && special(i + 1))) {
                // Plain characters up to the next place where markdown may start.
                qsizetype j = i + 1;
                while (j < to && !special(j) && m_text[j] != u'!') {
                    ++j;
                }
                literal(m_text.mid(i, j - i));
                i = j;
                continue;
            }
            if (const Atom *atom = m_atoms.find(i); atom && atom->end <= to) {
                emitAtom(*atom, style);
                i = atom->end;
                continue;
            }
            const QChar c = m_text[i];
            const Link *imageLink = c == u'!' ? m_links.find(i + 1) : nullptr;
            const bool image = imageLink && imageLink->end <= to;
            const Link *textLink = c == u'[' ? m_links.find(i) : nullptr;
            if (image || (textLink && textLink->end <= to)) {
                const qsizetype open = image ? i + 1 : i;
                const Link link = image ? *imageLink : *textLink;
                flushLiteral(style);
                StyledRun inner = style;
                // An image gives only its bracketed text, without its address, though it keeps the
                // link of an enclosing link. Text whose address is refused is shown in the
                // surrounding style.
                if (!image && InlineMarkdown::isAllowedLink(link.address)) {
                    inner.link = QUrl(link.address).toString(QUrl::FullyEncoded);
                }
                emitRange(open + 1, link.closeBracket, depth + 1, inner);
                flushLiteral(inner);
                i = link.end;
                continue;
            }
            if (const qsizetype *runEnd = m_longRuns.find(i)) {
                literal(m_text.mid(i, *runEnd - i));
                i = *runEnd;
                continue;
            }
            if (const Delimiter *found = m_delimiters.find(i)) {
                const Delimiter delimiter = *found;
                const qsizetype closer = delimiter.canOpen ? closerFor(delimiter, i, to) : -1;
                if (closer < 0) {
                    literal(m_text.mid(i, delimiter.length));
                    i += delimiter.length;
                    continue;
                }
                flushLiteral(style);
                StyledRun inner = style;
                if (delimiter.marker == u'~') {
                    inner.strikethrough = true;
                } else {
                    // One marker gives emphasis, two give strong and three give both. Styles
                    // already set by an outer level are kept.
                    inner.emphasis = inner.emphasis || delimiter.length != 2;
                    inner.strong = inner.strong || delimiter.length >= 2;
                }
                emitRange(i + delimiter.length, closer, depth + 1, inner);
                flushLiteral(inner);
                i = closer + delimiter.length;
                continue;
            }
            // Reached by a "!" that begins no image and by a "[" whose link runs past `to`. One
            // character is copied, and what follows is examined afresh.
            literal(m_text.mid(i, 1));
            ++i;
        }
        flushLiteral(style);
    }

    // The first run of the same marker and length that can close, after at
    // least one character and before `to`; -1 when there is none.
    qsizetype closerFor(const Delimiter &delimiter, qsizetype opener, qsizetype to) const {
        const auto list = m_closers.constFind(key(delimiter.marker, delimiter.length));
        if (list == m_closers.cend()) {
            return -1;
        }
        const qsizetype contentFrom = opener + delimiter.length;
        // Searching strictly after contentFrom is what demands some content: in "*a*" contentFrom
        // is 1 and the closer is at 2. As the list ascends, when the first candidate does not fit
        // before `to`, no later one does either.
        const auto next = std::upper_bound(list->begin(), list->end(), contentFrom);
        if (next == list->end() || *next + delimiter.length > to) {
            return -1;
        }
        return *next;
    }

    // Code and autolinks are added to the surrounding style, so code within "**" is strong as
    // well. An escape's content leaves out the backslash.
    void emitAtom(const Atom &atom, const StyledRun &style) {
        const QStringView content = m_text.mid(atom.contentFrom, atom.contentTo - atom.contentFrom);
        switch (atom.kind) {
        case AtomKind::escape:
        case AtomKind::literal:
        case AtomKind::none:
            literal(content);
            return;
        case AtomKind::code: {
            flushLiteral(style);
            StyledRun code = style;
            code.code = true;
            emitStyled(content.toString(), code);
            return;
        }
        case AtomKind::autolink: {
            flushLiteral(style);
            StyledRun link = style;
            // The reader sees the address as typed, while the link holds its encoded form.
            link.link = QUrl(content.toString()).toString(QUrl::FullyEncoded);
            emitStyled(content.toString(), link);
            return;
        }
        }
    }

    QStringView m_text;
    // What starts at each position, as an index into the lists below (-1: nothing).
    PositionTable<Atom> m_atoms;
    PositionTable<Link> m_links; // by the "[" position
    PositionTable<Delimiter> m_delimiters;
    PositionTable<qsizetype> m_longRuns; // start -> end
    QHash<int, std::vector<qsizetype>> m_closers;
    std::vector<bool> m_special; // something may start at this position
    QString m_literal;
    StyledText m_out;
};

} // namespace

// Accepts http and https with a host, and mailto with something after the colon. Relative
// addresses have no scheme and are refused, as are all other schemes.
bool InlineMarkdown::isAllowedLink(const QString &address) {
    const QUrl url(address, QUrl::StrictMode);
    if (!url.isValid()) {
        return false;
    }
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("mailto")) {
        return !url.path().isEmpty();
    }
    return (scheme == QLatin1String("http") || scheme == QLatin1String("https")) && !url.host().isEmpty();
}

StyledText inlineMarkdownAttributedString(QStringView text) {
    try {
        return InlineParser(text).parse();
    } catch (const MalformedInline &) {
        // Runs already produced are dropped with the parser, so the reader gets the full source,
        // markers included, rather than a half-styled part. Empty text gives no runs.
        StyledText plain;
        if (!text.isEmpty()) {
            plain.runs.append(StyledRun::plain(text.toString()));
        }
        return plain;
    }
}

QString StyledText::plainText() const {
    QString text;
    for (const StyledRun &run : runs) {
        text += run.text;
    }
    return text;
}

// Each run is wrapped on its own, so a link with a strong word in it becomes several adjacent
// anchors with the same address.
QString StyledText::toHtml() const {
    QString html = QStringLiteral("<span style=\"white-space: pre-wrap\">");
    for (const StyledRun &run : runs) {
        // Escaping has to come before any tags are added, or the line breaks and style tags would
        // themselves be escaped and shown as text.
        QString piece = run.text.toHtmlEscaped();
        piece.replace(u'\n', QStringLiteral("<br/>"));
        if (run.code) {
            piece = QStringLiteral("<code>") + piece + QStringLiteral("</code>");
        }
        if (run.strikethrough) {
            piece = QStringLiteral("<s>") + piece + QStringLiteral("</s>");
        }
        if (run.emphasis) {
            piece = QStringLiteral("<i>") + piece + QStringLiteral("</i>");
        }
        if (run.strong) {
            piece = QStringLiteral("<b>") + piece + QStringLiteral("</b>");
        }
        if (!run.link.isEmpty()) {
            piece = QStringLiteral("<a href=\"") + run.link.toHtmlEscaped() + QStringLiteral("\">") + piece +
                    QStringLiteral("</a>");
        }
        html += piece;
    }
    return html + QStringLiteral("</span>");
}
