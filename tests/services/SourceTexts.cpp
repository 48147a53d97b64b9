/*
 * Reads the app's own sources as plain text to find the text keys they look up, and loads the
 * string tables to compare them with. lookups() walks the src tree and hands each file to read(),
 * which tests every string literal by its shape, its key family and the characters before it, then
 * lets englishAt() collect the text that follows. table() and placeholders() are independent
 * helpers for the shipped translations. Nothing is parsed as C++ or QML, so the regular
 * expressions and the 40-character look back decide what counts as a lookup.
 */
#include "SourceTexts.h"

#include "services/L10n.h"

#include <QDirIterator>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>

namespace SourceTexts {
namespace {

// Compared with the part of a key before its first dot. A key of a family not listed here is
// skipped without notice, so a new family has to be added.
const QSet<QString> kFamilies = {
    "mac",      "common", "noteDetails", "quiz",          "flashcard", "tasks",      "settings", "home",
    "attachments", "crafts", "tags",     "trash",         "recording", "date",       "notifications",
    "landing",  "onboarding", "networkError", "createNote", "auth",    "signIn",     "error"};

// Group 1 is the body without its quotes, escapes still in place. A backslash takes the next
// character with it, so \" does not end the literal, and a line break cannot be part of it.
const QRegularExpression kLiteral(QStringLiteral(R"re("((?:[^"\\\n]|\\.)*)")re"));
// Needs a lowercase start and at least one dot: "mac.home" fits, "mac" and "Mac.home" do not.
const QRegularExpression kKey(QStringLiteral(R"(^[a-z][A-Za-z0-9]*(\.[A-Za-z0-9_]+)+$)"));
const QRegularExpression kWrapperOpen(QStringLiteral(R"((?:QStringLiteral|QLatin1String)\s*\(\s*$)"));
// Accepts a literal that is an argument, a list entry, or a branch of a ?: choice. After "=" it
// does not match, which keeps assigned setting names out.
const QRegularExpression kArgumentStart(QStringLiteral(R"([(,{?:]\s*$)"));
// `objectName: "…"` ends in a colon and would pass kArgumentStart, so it is ruled out separately.
const QRegularExpression kObjectName(QStringLiteral(R"(objectName\s*:\s*$)"));

QString unescaped(const QString &body) {
    QString out;
    for (qsizetype i = 0; i < body.size(); ++i) {
        if (body[i] != QLatin1Char('\\') || i + 1 == body.size()) {
            out += body[i];
            continue;
        }
        const QChar next = body[++i];
        if (next == QLatin1Char('u') && i + 4 < body.size()) {
            out += QChar(body.mid(i + 1, 4).toUShort(nullptr, 16));
            i += 4;
        } else if (next == QLatin1Char('n')) {
            out += QLatin1Char('\n');
        } else if (next == QLatin1Char('t')) {
            out += QLatin1Char('\t');
        } else {
            out += next;
        }
    }
    return out;
}

qsizetype skipSpace(const QString &text, qsizetype at) {
    while (at < text.size() && text[at].isSpace()) {
        ++at;
    }
    return at;
}

// The English text that starts at `at`: string literals, each possibly
// wrapped, side by side or joined with "+".
QString englishAt(const QString &text, qsizetype at) {
    // \G ties the match to the offset; without it, the search would run ahead to some later
    // wrapper.
    static const QRegularExpression wrapper(QStringLiteral(R"(\G(?:QStringLiteral|QLatin1String)\s*\(\s*)"));
    QString english;
    // Each round takes one literal and an optional "+", so `QStringLiteral("Good ") + "day"` gives
    // "Good day". The loop ends at the first thing that is not a literal, such as a comma or a
    // closing bracket, and returns what it has, which may be empty.
    for (;;) {
        at = skipSpace(text, at);
        bool wrapped = false;
        if (const auto open = wrapper.match(text, at); open.hasMatch()) {
            at = open.capturedEnd();
            wrapped = true;
        }
        if (at >= text.size() || text[at] != QLatin1Char('"')) {
            return english;
        }
        const auto piece = kLiteral.match(text, at, QRegularExpression::NormalMatch,
                                          QRegularExpression::AnchorAtOffsetMatchOption);
        if (!piece.hasMatch()) {
            return english;
        }
        english += unescaped(piece.captured(1));
        at = skipSpace(text, piece.capturedEnd());
        if (wrapped && at < text.size() && text[at] == QLatin1Char(')')) {
            at = skipSpace(text, at + 1);
        }
        if (at < text.size() && text[at] == QLatin1Char('+')) {
            ++at;
        }
    }
}

// A file that cannot be opened adds no lookups and raises no error.
void read(const QString &path, const QString &where, QList<Lookup> &out) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return;
    }
    const QString text = QString::fromUtf8(file.readAll());
    for (auto literals = kLiteral.globalMatch(text); literals.hasNext();) {
        const QRegularExpressionMatch literal = literals.next();
        const QString key = literal.captured(1);
        if (!kKey.match(key).hasMatch() || !kFamilies.contains(key.section(QLatin1Char('.'), 0, 0))) {
            continue;
        }
        // On the first line lastIndexOf gives -1, so the start becomes 0. The text from there to
        // the literal tells whether the line begins as a comment.
        const qsizetype lineStart = text.lastIndexOf(QLatin1Char('\n'), literal.capturedStart()) + 1;
        const QString lead = text.mid(lineStart, literal.capturedStart() - lineStart).trimmed();
        if (lead.startsWith(QLatin1String("//")) || lead.startsWith(QLatin1Char('*')) ||
            lead.startsWith(QLatin1String("/*"))) {
            continue;
        }
        // Near the start of a file the window shrinks: a literal at 12 takes mid(0, 12), so the
        // literal itself never gets into `before`.
        QString before = text.mid(qMax<qsizetype>(0, literal.capturedStart() - 40),
                                  qMin<qsizetype>(40, literal.capturedStart()));
        const bool wrapped = kWrapperOpen.match(before).hasMatch();
        // Removed before the next test, because the wrapper's own "(" would pass as an argument
        // start and let `key = QStringLiteral("mac.x")` through.
        before.remove(kWrapperOpen);
        if (!kArgumentStart.match(before).hasMatch() || kObjectName.match(before).hasMatch()) {
            continue;
        }
        qsizetype at = skipSpace(text, literal.capturedEnd());
        if (wrapped && at < text.size() && text[at] == QLatin1Char(')')) {
            at = skipSpace(text, at + 1);
        }
        QString english;
        // A comma means another argument follows; when that is not a literal, englishAt returns an
        // empty text.
        if (at < text.size() && text[at] == QLatin1Char(',')) {
            english = englishAt(text, at + 1);
        }
        const int line = int(text.left(literal.capturedStart()).count(QLatin1Char('\n'))) + 1;
        out.append({QStringLiteral("%1:%2").arg(where).arg(line), key, english});
    }
}

} // namespace

QList<Lookup> lookups() {
    const QString root = QStringLiteral(CORVANE_SOURCE_DIR);
    QList<Lookup> found;
    QDirIterator files(root + QStringLiteral("/src"), {"*.cpp", "*.h", "*.qml", "*.js"}, QDir::Files,
                       QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        // The extra 1 drops the slash after the root, so the path begins with "src/".
        read(path, path.mid(root.size() + 1), found);
    }
    return found;
}

// An unreadable file or invalid JSON gives an empty map, and a value that is not a string becomes
// an empty text.
QMap<QString, QString> table(const QString &languageCode) {
    QFile file(L10n::kResourceDirectory + QLatin1Char('/') + languageCode + QStringLiteral(".json"));
    QMap<QString, QString> texts;
    if (!file.open(QIODevice::ReadOnly)) {
        return texts;
    }
    const QJsonObject object = QJsonDocument::fromJson(file.readAll()).object();
    for (auto entry = object.begin(); entry != object.end(); ++entry) {
        texts.insert(entry.key(), entry.value().toString());
    }
    return texts;
}

QMap<int, QString> placeholders(const QString &pattern) {
    // Group 1 is the explicit position and group 2 the conversion. Flags, width, precision and
    // length are matched but not captured, so "%.1f" equals "%.2f" and "%ld" equals "%d".
    static const QRegularExpression conversion(QStringLiteral(
        R"(%(?:(\d+)\$)?[-0+ #]*\d*(?:\.\d+)?(?:hh|h|ll|l|q|L|z|j|t)?([@dDiuUxXoOfFeEgGsSc%]))"));
    QMap<int, QString> arguments;
    int next = 1;
    for (auto found = conversion.globalMatch(pattern); found.hasNext();) {
        const QRegularExpressionMatch match = found.next();
        const QChar kind = match.captured(2).at(0);
        if (kind == QLatin1Char('%')) {
            continue;
        }
        const int position = match.captured(1).isEmpty() ? next : match.captured(1).toInt();
        // An explicit position also moves the counter: after "%2$d" a plain "%@" is argument 3.
        // "%%" is skipped earlier and does not advance it.
        next = position + 1;
        if (QStringLiteral("@sS").contains(kind)) {
            arguments[position] = QStringLiteral("text");
        } else if (QStringLiteral("fFeEgG").contains(kind)) {
            arguments[position] = QStringLiteral("decimal");
        } else if (kind == QLatin1Char('c')) {
            arguments[position] = QStringLiteral("character");
        } else {
            arguments[position] = QStringLiteral("integer");
        }
    }
    return arguments;
}

} // namespace SourceTexts
