/*
 * Compares two text conversions with tables of expected results: one prepares data to be shown as
 * a title, the other escapes text for a menu entry and reads it back. Title rows give the exact
 * string wanted, so a character wrongly kept, wrongly dropped or wrongly added shows up as a plain
 * inequality. Menu rows are run in both directions from the same pair, which makes them round
 * trips.
 */
#include "platform/core/ShownText.h"

#include <QList>
#include <QString>
#include <gtest/gtest.h>
#include <utility>

namespace {

// U+2068 opens an isolate whose direction comes from its first strong character, and U+2069 closes
// it. Titles with right-to-left characters are expected inside this pair.
const QString fsi = QStringLiteral("\u2068");
const QString pdi = QStringLiteral("\u2069");

struct TitleCase {
    const char *name;
    QString data;
    QString shown;
};

} // namespace

TEST(ShownText, TitlesDropControlsAndDirectionFormatsAndIsolateRightToLeftText) {
    // QStringLiteral takes its length from the literal's array, so the embedded U+0000 in the C0
    // row reaches title() instead of ending the string. U+10900 is a right-to-left letter stored
    // as a surrogate pair, so testing single UTF-16 units would miss it.
    const QList<TitleCase> cases{
        {"plain left-to-right text is unchanged", QStringLiteral("Weekly sync: Q3 <b>x</b> & a<b"),
         QStringLiteral("Weekly sync: Q3 <b>x</b> & a<b")},
        {"an override cannot turn a name around", QStringLiteral("invoice\u202Egnp.exe"),
         QStringLiteral("invoicegnp.exe")},
        {"embeddings, pops and isolates of the data are dropped",
         QStringLiteral("a\u202Ab\u202Bc\u202Cd\u202De\u2066f\u2067g\u2068h\u2069i"),
         QStringLiteral("abcdefghi")},
        {"an unmatched isolate end cannot close the title's isolate",
         QStringLiteral("\u05E9\u05DC\u05D5\u05DD\u2069 tail"),
         fsi + QStringLiteral("\u05E9\u05DC\u05D5\u05DD tail") + pdi},
        {"Hebrew is isolated", QStringLiteral("\u05E9\u05DC\u05D5\u05DD 2024"),
         fsi + QStringLiteral("\u05E9\u05DC\u05D5\u05DD 2024") + pdi},
        {"Arabic with its digits is isolated", QStringLiteral("\u0645\u0631\u062D\u0628\u0627 \u0661\u0662"),
         fsi + QStringLiteral("\u0645\u0631\u062D\u0628\u0627 \u0661\u0662") + pdi},
        {"a right-to-left mark alone is isolated", QStringLiteral("a\u200Fb"),
         fsi + QStringLiteral("a\u200Fb") + pdi},
        {"C0 controls and DEL are dropped", QStringLiteral("a\u0000b\u0001c\u0007d\u001Be\u001Ff\u007Fg"),
         QStringLiteral("abcdefg")},
        {"carriage returns are dropped", QStringLiteral("one\r\ntwo\rthree"),
         QStringLiteral("one\ntwothree")},
        {"C1 controls are dropped", QStringLiteral("a\u0080b\u0085c\u009Bd\u009Fe"), QStringLiteral("abcde")},
        {"line breaks and tabs stay", QStringLiteral("one\ntwo\tthree"), QStringLiteral("one\ntwo\tthree")},
        {"characters outside the basic plane stay", QStringLiteral("\U0001F600 notes \U00010900"),
         fsi + QStringLiteral("\U0001F600 notes \U00010900") + pdi},
        {"emoji and accents alone are left to right", QStringLiteral("Caf\u00E9 \U0001F600"),
         QStringLiteral("Caf\u00E9 \U0001F600")},
        {"empty stays empty", QString(), QString()},
        {"nothing but controls becomes empty", QStringLiteral("\u0001\u202E\u0002"), QString()},
    };
    for (const TitleCase &c : cases) {
        SCOPED_TRACE(c.name);
        // QString's == treats null and empty as equal, so rows that expect QString() do not fix
        // which of the two comes back.
        EXPECT_EQ(ShownText::title(c.data), c.shown);
    }
}

TEST(ShownText, MenuEntriesKeepTheirAmpersandsAndReadBack) {
    // Every & is doubled, so three become six, and reading back pairs the six off into three
    // again.
    const QList<std::pair<QString, QString>> cases{
        {QStringLiteral("Record meeting in Tom & Jerry"), QStringLiteral("Record meeting in Tom && Jerry")},
        {QStringLiteral("&&&"), QStringLiteral("&&&&&&")},
        {QStringLiteral("Finish & Save"), QStringLiteral("Finish && Save")},
        {QStringLiteral("No ampersand"), QStringLiteral("No ampersand")},
        {QStringLiteral("&"), QStringLiteral("&&")},
        {QString(), QString()},
    };
    for (const auto &[text, entry] : cases) {
        SCOPED_TRACE(text.toStdString());
        EXPECT_EQ(ShownText::menuEntry(text), entry);
        EXPECT_EQ(ShownText::fromMenuEntry(entry), text);
    }
    // When reading back, a pair gives one & and a lone one is a mnemonic marker that disappears,
    // even at the very end with no letter after it.
    EXPECT_EQ(ShownText::fromMenuEntry(QStringLiteral("&Open && close&")), QStringLiteral("Open & close"));
}
