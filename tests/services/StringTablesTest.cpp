// Every text the code looks up is in every language's table and takes the
// same arguments there as in English; the English table holds the English
// text written in the code, so both never drift apart.

#include "SourceTexts.h"

#include "services/Language.h"

#include "QStringPrinter.h"

#include <QSet>
#include <gtest/gtest.h>

namespace {

// Every language but English, which is the reference the others are compared with.
QStringList otherLanguages() {
    QStringList codes;
    for (const Language language : allLanguages()) {
        if (language != Language::English) {
            codes.append(languageCode(language));
        }
    }
    return codes;
}

// The reader finds the lookups it is meant to (a broken pattern would pass everything).
void expectTheReaderWorks(const QList<SourceTexts::Lookup> &lookups) {
    // The same key may be looked up in several places, some without English beside it, so the
    // search goes on to the first lookup that has a text. An empty string means none was found.
    const auto english = [&lookups](const char *key) {
        for (const auto &lookup : lookups) {
            if (lookup.key == QLatin1String(key) && !lookup.english.isEmpty()) {
                return lookup.english;
            }
        }
        return QString();
    };
    const auto used = [&lookups](const char *key) {
        return std::any_of(lookups.begin(), lookups.end(),
                           [key](const auto &lookup) { return lookup.key == QLatin1String(key); });
    };
    EXPECT_EQ(english("mac.home.greeting.morningName"), "Good morning, %@"); // C++, wrapped
    EXPECT_EQ(english("mac.app.gettingReady"), QString::fromUtf8("Getting ready…"));        // QML
    EXPECT_TRUE(used("noteDetails.menu.unpin"));                               // a choice, no English
    EXPECT_FALSE(used("mac.dictation.enabled"));                               // a setting's name
    // A lower bound, not an exact count: it catches a reader that still finds the samples above
    // but loses much of the rest.
    EXPECT_GT(lookups.size(), 900);
}

} // namespace

TEST(StringTables, ArgumentsAreComparedByPositionAndKind) {
    struct Case {
        const char *english;
        const char *other;
        bool same;
    };
    // Order in the sentence does not matter: "%@, %d" and "%2$d … %1$@" both give 1 as text and 2
    // as integer. "%1$@ and %1$@" fills position 1 twice and leaves out 2, so it differs from a
    // pattern that uses both.
    const Case cases[] = {
        {"%@, %d open tasks", "%2$d offene Aufgaben: %1$@", true},
        {"%d of %d correct", "%2$d 중 %1$d 정답", true},
        {"%d%% done", "%d %% fait", true},
        {"%.1f MB", "%.2f Mo", true},
        {"%ld notes", "%d notes", true},
        {"%d of %d correct", "%d correct", false},
        {"%@ minutes", "%d minutes", false},
        {"%1$@ and %2$@", "%1$@ and %1$@", false},
        {"Done", "Fait %@", false},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(SourceTexts::placeholders(QString::fromUtf8(c.english)) ==
                      SourceTexts::placeholders(QString::fromUtf8(c.other)),
                  c.same)
            << c.english << " | " << c.other;
    }
}

TEST(StringTables, EveryKeyTheCodeLooksUpHasATextInEveryLanguage) {
    const QList<SourceTexts::Lookup> lookups = SourceTexts::lookups();
    expectTheReaderWorks(lookups);

    const auto english = SourceTexts::table(QStringLiteral("en"));
    // A table that cannot be read comes back empty, and the search for missing translations below
    // would then have nothing to go through and pass.
    ASSERT_FALSE(english.isEmpty());
    for (const auto &lookup : lookups) {
        EXPECT_TRUE(english.contains(lookup.key))
            << lookup.where.toStdString() << ": " << lookup.key.toStdString()
            << " has no English text in the table (tools/l10n/l10n_keys.py sync adds it)";
    }
    for (const QString &code : otherLanguages()) {
        const auto texts = SourceTexts::table(code);
        QStringList missing, extra;
        for (auto entry = english.begin(); entry != english.end(); ++entry) {
            // value() gives an empty string for an absent key, so absent, empty and blank
            // translations all count as missing.
            if (texts.value(entry.key()).trimmed().isEmpty()) {
                missing.append(entry.key());
            }
        }
        // The opposite direction: keys left in a translation after they are gone from English.
        for (auto entry = texts.begin(); entry != texts.end(); ++entry) {
            if (!english.contains(entry.key())) {
                extra.append(entry.key());
            }
        }
        // The message gives the full count but names at most 20 keys, to stay readable when a
        // whole language falls behind.
        EXPECT_TRUE(missing.isEmpty()) << code.toStdString() << " lacks " << missing.size()
                                       << " texts: " << missing.mid(0, 20).join(", ").toStdString();
        EXPECT_TRUE(extra.isEmpty()) << code.toStdString() << " has keys English does not: "
                                     << extra.join(", ").toStdString();
    }
}

TEST(StringTables, EveryTranslationTakesTheEnglishTextsArguments) {
    const auto english = SourceTexts::table(QStringLiteral("en"));
    for (const QString &code : otherLanguages()) {
        const auto texts = SourceTexts::table(code);
        // Goes through the translation's own keys, so one it lacks is not reported here but by the
        // test above. An empty translation does get compared, and fails when the English text
        // takes arguments.
        for (auto entry = texts.begin(); entry != texts.end(); ++entry) {
            // Keys unknown to English have nothing to compare with; the test above lists them as
            // extra.
            if (!english.contains(entry.key())) {
                continue;
            }
            EXPECT_EQ(SourceTexts::placeholders(entry.value()),
                      SourceTexts::placeholders(english.value(entry.key())))
                << code.toStdString() << " " << entry.key().toStdString() << ": \""
                << entry.value().toStdString() << "\" vs \""
                << english.value(entry.key()).toStdString() << "\"";
        }
    }
}

TEST(StringTables, TheEnglishTableHoldsTheEnglishTextOfTheCode) {
    const auto english = SourceTexts::table(QStringLiteral("en"));
    for (const auto &lookup : SourceTexts::lookups()) {
        // Lookups without English text give nothing to compare, and keys absent from the table are
        // reported by the key test. As the table holds one text per key, two places that write
        // different English for the same key cannot both pass.
        if (!lookup.english.isEmpty() && english.contains(lookup.key)) {
            EXPECT_EQ(english.value(lookup.key), lookup.english)
                << lookup.where.toStdString() << ": " << lookup.key.toStdString();
        }
    }
}
