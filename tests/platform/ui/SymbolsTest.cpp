/*
 * Checks that symbol names lead to glyphs the icon font can draw. One test goes through the list
 * below, another scans the QML sources for literal names, and both look names up with
 * Symbols::codePoint. The rest cover the fallback for unknown names and which of the installed
 * font files fontconfig offers. Tests that need the font, or a web copy of it, skip when it is not
 * installed.
 */
#include "platform/ui/Symbols.h"
#include "platform/core/Log.h"
#include "platform/ui/SymbolFont.h"

#include <fontconfig/fontconfig.h>

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QRawFont>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

// Every symbol name the app's screens draw.
const char *const screenSymbols[] = {
    "app.badge",
    "arrow.clockwise",
    "arrow.counterclockwise",
    "arrow.down.app",
    "arrow.down.circle",
    "arrow.down.document",
    "arrow.down.right.and.arrow.up.left",
    "arrow.triangle.2.circlepath",
    "arrow.up",
    "arrow.up.arrow.down",
    "arrow.up.left.and.arrow.down.right",
    "arrow.up.right",
    "arrow.uturn.backward",
    "arrow.uturn.backward.circle.fill",
    "bell",
    "bell.badge.fill",
    "bell.slash",
    "bubble.left.and.bubble.right.fill",
    "bubble.left.fill",
    "calendar",
    "capsule",
    "checklist",
    "checkmark",
    "checkmark.circle",
    "checkmark.circle.fill",
    "checkmark.icloud",
    "checkmark.seal.fill",
    "checkmark.square",
    "chevron.down",
    "chevron.down.circle.fill",
    "chevron.left",
    "chevron.right",
    "chevron.up",
    "circle",
    "circle.grid.2x2.fill",
    "circle.inset.filled",
    "clock",
    "cursorarrow.click",
    "doc",
    "doc.on.clipboard",
    "doc.on.doc",
    "doc.plaintext",
    "doc.richtext",
    "doc.text",
    "ellipsis",
    "envelope",
    "exclamationmark.circle",
    "exclamationmark.triangle",
    "exclamationmark.triangle.fill",
    "externaldrive.badge.exclamationmark",
    "eye",
    "eye.slash",
    "flame.fill",
    "folder",
    "gearshape",
    "gearshape.circle.fill",
    "gearshape.fill",
    "globe",
    "gobackward.15",
    "goforward.15",
    "hand.raised.fill",
    "hand.thumbsdown",
    "hand.thumbsdown.fill",
    "hand.thumbsup",
    "hand.thumbsup.fill",
    "hourglass",
    "house",
    "icloud",
    "icloud.and.arrow.up",
    "icloud.slash",
    "internaldrive",
    "iphone",
    "keyboard",
    "leaf.fill",
    "lightbulb",
    "lightbulb.fill",
    "link",
    "list.bullet",
    "list.number",
    "lock",
    "lock.fill",
    "lock.open",
    "lock.shield.fill",
    "macwindow",
    "magnifyingglass",
    "mic",
    "mic.badge.plus",
    "mic.fill",
    "note.text",
    "paperclip",
    "pause.fill",
    "pencil",
    "pencil.line",
    "person.2",
    "person.2.wave.2",
    "person.2.wave.2.fill",
    "person.crop.circle",
    "person.crop.circle.badge.exclamationmark",
    "photo",
    "pip",
    "pip.enter",
    "play.fill",
    "plus",
    "printer",
    "questionmark.circle",
    "quote.bubble",
    "quote.opening",
    "record.circle",
    "rectangle.dashed",
    "rectangle.inset.filled.and.person.filled",
    "rectangle.on.rectangle.angled",
    "rectangle.stack",
    "repeat",
    "sparkles",
    "speaker.wave.2",
    "speaker.wave.2.fill",
    "square.and.arrow.down",
    "square.and.arrow.up",
    "square.and.pencil",
    "square.stack",
    "star",
    "star.fill",
    "star.slash",
    "stop.fill",
    "tag",
    "tag.slash",
    "text.alignleft",
    "text.cursor",
    "text.justify.left",
    "text.quote",
    "text.viewfinder",
    "trash",
    "trophy.fill",
    "video.fill",
    "wand.and.stars",
    "waveform",
    "waveform.circle.fill",
    "waveform.path",
    "wifi.exclamationmark",
    "wifi.slash",
    "wrench.and.screwdriver",
    "xmark",
    "xmark.circle",
    "xmark.circle.fill",
};

} // namespace

// Checks two links for each name: the table has to give a code point, and the font has to contain
// it. Either one alone could still leave a view without its icon.
TEST(Symbols, EveryScreenSymbolHasAGlyphThatTheFontDraws) {
    const QString family = SymbolFont::family();
    if (family.isEmpty()) {
        GTEST_SKIP() << "icon font (fonts-material-design-icons-iconfont) is not installed";
    }
    QFont font(family);
    font.setPixelSize(24);
    // A raw font stands for one physical font, so a glyph borrowed from a fallback font can't hide
    // a gap in this one.
    const QRawFont raw = QRawFont::fromFont(font);
    ASSERT_TRUE(raw.isValid());
    for (const char *name : screenSymbols) {
        const auto point = Symbols::codePoint(QString::fromLatin1(name));
        // Ends the test here, since the next line reads the optional's value. A glyph missing from
        // the font is only recorded, so one run reports all such names up to that point.
        ASSERT_TRUE(point.has_value()) << name << " has no glyph";
        EXPECT_TRUE(raw.supportsCharacter(uint(*point))) << name << " is missing from the font";
    }
    // The fallback has to be drawable too, or an unknown name would have nothing to show.
    EXPECT_TRUE(raw.supportsCharacter(uint(Symbols::neutralCodePoint)));
    // Filled and outlined variants, and the two menu-bar states, must look different.
    EXPECT_NE(Symbols::codePoint(QStringLiteral("star")), Symbols::codePoint(QStringLiteral("star.fill")));
    EXPECT_NE(Symbols::codePoint(QStringLiteral("waveform")),
              Symbols::codePoint(QStringLiteral("waveform.circle.fill")));
}

// The font package installs the font also as WOFF and WOFF2; fontconfig then
// hands out one of the web fonts for the family, which is decompressed at every start.
TEST(Symbols, TheSymbolFamilyIsReadFromItsTrueTypeFile) {
    // Lists the files fontconfig currently offers for the icon family. It runs before and after
    // the web copies are hidden, so the two lists show what changed.
    const auto files = [] {
        QStringList found;
        FcPattern *pattern = FcNameParse(reinterpret_cast<const FcChar8 *>("Material Icons"));
        // Asks for the file path alone; the null pointer ends the argument list.
        FcObjectSet *objects = FcObjectSetBuild(FC_FILE, nullptr);
        // A null configuration means the current one, so the second run sees changes made to it in
        // between.
        FcFontSet *fonts = FcFontList(nullptr, pattern, objects);
        for (int i = 0; fonts && i < fonts->nfont; ++i) {
            FcChar8 *file = nullptr;
            // The string belongs to the pattern and must not be freed. It is copied into a QString
            // before the font set is destroyed below.
            if (FcPatternGetString(fonts->fonts[i], FC_FILE, 0, &file) == FcResultMatch) {
                found.append(QString::fromUtf8(reinterpret_cast<const char *>(file)));
            }
        }
        FcFontSetDestroy(fonts);
        FcObjectSetDestroy(objects);
        FcPatternDestroy(pattern);
        return found;
    };
    const QStringList before = files();
    // ".woff" also matches ".woff2". Without such a copy there is nothing to hide, and the checks
    // below would pass without proving anything.
    if (!std::any_of(before.cbegin(), before.cend(), [](const QString &file) { return file.contains(".woff"); })) {
        GTEST_SKIP() << "no web-font copy of the icon font is installed: " << before.join(' ').toStdString();
    }
    SymbolFont::hideWebFontCopies();
    const QStringList after = files();
    // An empty list would pass the loop below unnoticed, although it would mean the icon font
    // itself had been hidden as well.
    ASSERT_FALSE(after.isEmpty());
    for (const QString &file : after) {
        EXPECT_TRUE(file.startsWith(QLatin1String(SymbolFont::kFontFolder))) << file.toStdString();
    }
    // Other fonts stay.
    FcPattern *sans = FcNameParse(reinterpret_cast<const FcChar8 *>("DejaVu Sans"));
    // The same query for an unrelated family, to show that the hiding is not too broad. DejaVu
    // Sans has to be installed, as this part fails rather than skips without it.
    FcObjectSet *objects = FcObjectSetBuild(FC_FILE, nullptr);
    FcFontSet *dejaVu = FcFontList(nullptr, sans, objects);
    EXPECT_TRUE(dejaVu && dejaVu->nfont > 0);
    FcFontSetDestroy(dejaVu);
    FcObjectSetDestroy(objects);
    FcPatternDestroy(sans);
}

TEST(Symbols, UnknownNameShowsTheNeutralGlyphAndIsLoggedOnce) {
    QStringList lines;
    // The sink holds a reference to the local list, so the previous sink has to be back in place
    // before this test returns.
    const auto previous = Log::setSink([&lines](const QString &line) { lines.append(line); });
    // fromUcs4 takes a pointer and a length, so the single code point is kept in a local variable.
    const char32_t neutral = Symbols::neutralCodePoint;
    EXPECT_EQ(Symbols::glyphFor(QStringLiteral("no.such.symbol")), QString::fromUcs4(&neutral, 1));
    // The second request must give the same glyph but add no second line to the log.
    EXPECT_EQ(Symbols::glyphFor(QStringLiteral("no.such.symbol")), QString::fromUcs4(&neutral, 1));
    // A known name, whose glyph is not checked here; it is requested to show that it logs nothing.
    Symbols::glyphFor(QStringLiteral("waveform"));
    // Restored before the ASSERT below, which returns from the test when it fails and would leave
    // the sink pointing at a dead list.
    Log::setSink(previous);
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines.first().contains(QStringLiteral("no.such.symbol")));
}

// The list above is kept by hand: every symbol a view names by a literal
// ("symbol: …", a Symbol's "name: …") must be in the table, or the view draws
// the neutral square.
TEST(Symbols, EverySymbolTheViewsNameIsKnown) {
    // Finds a quoted name right after the colon: symbol: "bell.slash" gives bell.slash. Names
    // picked by an expression, such as a ?: choice, are not matched, and neither is objectName, as
    // "name" has to start a word. Any other type's name: in lowercase letters, digits and dots is
    // taken for a symbol too, so it would have to be in the table.
    static const QRegularExpression literal(
        QStringLiteral("(?:\\b[sS]ymbol|\\bname)\\s*:\\s*\"([a-z0-9.]+)\""));
    QStringList unknown;
    int seen = 0;
    // Walks the QML files in the source tree, so the sources have to be present where the test
    // runs.
    for (QDirIterator it(QStringLiteral(CORVANE_SOURCE_DIR "/src"), {QStringLiteral("*.qml")}, QDir::Files,
                         QDirIterator::Subdirectories);
         it.hasNext();) {
        QFile file(it.next());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << qPrintable(file.fileName());
        const QString text = QString::fromUtf8(file.readAll());
        for (auto match = literal.globalMatch(text); match.hasNext();) {
            const QString name = match.next().captured(1);
            ++seen;
            if (!Symbols::codePoint(name)) {
                // Collected with the file's name instead of failing at once, so one run lists
                // every unknown symbol.
                unknown.append(QFileInfo(file.fileName()).fileName() + QStringLiteral(": ") + name);
            }
        }
    }
    // Guards against an empty search: if the folder moved or the pattern stopped matching, the
    // unknown list would be empty and the test would pass. Repeated names count each time.
    EXPECT_GT(seen, 50) << "the views' symbol names were not found";
    EXPECT_TRUE(unknown.isEmpty()) << qPrintable(unknown.join(QStringLiteral("\n")));
}
