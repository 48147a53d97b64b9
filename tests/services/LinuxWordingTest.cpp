// The English texts the app shows are written for a Linux desktop: no text
// names the places, devices or keys of another platform. Reads every lookup
// with an English default in the sources and the English string table.

#include "SourceTexts.h"

#include "services/Language.h"

#include <QRegularExpression>
#include <QStringList>

#include <gtest/gtest.h>

namespace {

// Words of the other platform, and what a Linux user would read instead.
struct Foreign {
    const char *pattern;
    const char *why;
};
const Foreign kForeign[] = {
    {R"(\bMacs?\b)", "the computer is not a Mac"},
    {R"(\bmacOS\b)", "the system is Linux"},
    {R"(\bApple\b)", "the user's devices are not all Apple's"},
    {R"(\biCloud\b)", "no iCloud on Linux"},
    {R"(\biPhone\b|\biPad\b)", "name the kind of device"},
    {R"(\bFinder\b)", "the file manager"},
    {R"(\bSystem (Settings|Preferences)\b)", "the desktop's settings"},
    {R"(\bDock\b)", "the panel or dash"},
    {R"(\b[Mm]enu bar\b)", "the status area or the app's menu"},
    {R"(\bCommand\b|⌘|⌥)", "Ctrl and Alt"},
    {R"(\bAccessibility settings\b)", "auto-paste does not depend on an accessibility grant here"},
};

struct Text {
    QString where;
    QString key;
    QString english;
};

QList<Text> englishTexts() {
    QList<Text> texts;
    for (const auto &lookup : SourceTexts::lookups()) {
        if (!lookup.english.isEmpty()) {
            texts.append({lookup.where, lookup.key, lookup.english});
        }
    }
    const auto table = SourceTexts::table(QStringLiteral("en"));
    for (auto entry = table.begin(); entry != table.end(); ++entry) {
        texts.append({QStringLiteral("en.json"), entry.key(), entry.value()});
    }
    return texts;
}

TEST(LinuxWording, NoEnglishTextNamesAnotherPlatform) {
    const QList<Text> texts = englishTexts();
    // The reader finds the lookups it is meant to (a broken pattern would pass everything).
    const auto found = [&texts](const char *key) {
        return std::any_of(texts.begin(), texts.end(),
                           [key](const Text &text) { return text.key == QLatin1String(key); });
    };
    ASSERT_TRUE(found("mac.auth.brand.subtitle"));
    ASSERT_TRUE(found("mac.home.error.offline"));
    ASSERT_GT(texts.size(), 300);

    for (const Foreign &foreign : kForeign) {
        const QRegularExpression word(QString::fromUtf8(foreign.pattern));
        for (const Text &text : texts) {
            EXPECT_FALSE(word.match(text.english).hasMatch())
                << text.where.toStdString() << " " << text.key.toStdString() << ": \""
                << text.english.toStdString() << "\" (" << foreign.why << ")";
        }
    }
}

// The translations keep the Linux wording: no table names the other
// platform's products, whatever the language calls the rest.
TEST(LinuxWording, NoTranslationNamesAnotherPlatformsProducts) {
    const QRegularExpression names(QStringLiteral(R"(\bMacs?\b|\bmacOS\b|\biCloud\b|\biPhone\b|\biPad\b|\bFinder\b|⌘|⌥)"));
    for (const Language language : allLanguages()) {
        const auto table = SourceTexts::table(languageCode(language));
        for (auto entry = table.begin(); entry != table.end(); ++entry) {
            EXPECT_FALSE(names.match(entry.value()).hasMatch())
                << languageCode(language).toStdString() << " " << entry.key().toStdString() << ": \""
                << entry.value().toStdString() << "\"";
        }
    }
}

} // namespace
