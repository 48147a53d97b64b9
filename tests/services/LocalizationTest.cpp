/*
 * Checks how a language is chosen, how texts are looked up in its string table, and how dates,
 * numbers and printf-style patterns are written out. L10n keeps its table directory and current
 * language for the whole process, so a test that changes them affects later ones unless they are
 * set again. Tests on the fixture read small tables from a temporary folder, while the plain ones
 * use the tables shipped with the app. A LanguageManager applies its choice to L10n, and lookups
 * then go from the chosen table to the English one, then to the caller's default, and last to the
 * key itself.
 */
#include "services/L10n.h"
#include "services/LanguageManager.h"

#include "platform/core/Log.h"

#include "QStringPrinter.h"
#include "QmlHarness.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// String tables in a temporary folder: English, Korean and a German table
// that is not valid JSON; no French table at all.
class LocalizationFixture : public ::testing::Test {
protected:
    // The gaps are deliberate: Korean lacks "mac.onlyEnglish" to exercise the English fallback,
    // and the broken German table differs from the missing French one in that only it is logged.
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        write(QStringLiteral("en"), {{"mac.greeting", "Hello"},
                                     {"mac.onlyEnglish", "Only English"},
                                     {"quiz.correctOutOf", "%d of %d correct"}});
        // The numbered placeholders swap the order, so the total comes first in Korean: arguments
        // 3 and 5 give "5 중 3 정답".
        write(QStringLiteral("ko"),
              {{"mac.greeting", "안녕하세요"}, {"quiz.correctOutOf", "%2$d 중 %1$d 정답"}});
        QFile broken(m_dir.filePath(QStringLiteral("de.json")));
        ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
        broken.write("{ not json");
        L10n::useTableDirectory(m_dir.path());
    }
    // Goes back to the shipped tables before `m_dir` deletes its folder, which happens when the
    // fixture object is destroyed after this call.
    void TearDown() override { L10n::useTableDirectory({}); }

    void write(const QString &code, const QVariantMap &texts) {
        // The file is closed, and its content flushed, when `file` goes out of scope, so the table
        // is complete once this method returns.
        QFile file(m_dir.filePath(code + QStringLiteral(".json")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QJsonDocument(QJsonObject::fromVariantMap(texts)).toJson());
    }

    QTemporaryDir m_dir;
};

} // namespace

// Entries are tried in order, and those without a matching language are skipped. A region we lack
// still matches by language, so "de-CH" gives German and "pt-PT" gives Portuguese. English is the
// result when nothing matches or the list is empty.
TEST(Language, PicksTheFirstPreferredLanguageWeHave) {
    struct Case {
        QStringList preferred;
        Language expected;
    };
    const Case cases[] = {
        {{"de-CH", "en-US"}, Language::German},
        {{"zh-Hans", "ja-JP"}, Language::Japanese},
        {{"zh-Hans"}, Language::English},
        {{"en-US", "fr-FR"}, Language::English},
        {{"nl-NL", "fr-FR"}, Language::French},
        {{"pt-PT"}, Language::Portuguese},
        {{"PT-br"}, Language::Portuguese},
        {{"ko-KR", "es-ES"}, Language::Korean},
        {{}, Language::English},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(pickLanguage(c.preferred), c.expected) << c.preferred.join(',').toStdString();
    }
}

TEST(Language, CodesAndOwnNamesInChoiceOrder) {
    QStringList codes;
    QStringList names;
    for (const Language language : allLanguages()) {
        codes << languageCode(language);
        names << languageDisplayName(language);
        EXPECT_EQ(languageFromCode(languageCode(language)), language);
    }
    // The order is part of the contract: the manager's list is read by position in a later test,
    // which expects "pt-BR" at index 3.
    EXPECT_EQ(codes, (QStringList{"en", "es", "fr", "pt-BR", "de", "it", "ja", "ko"}));
    EXPECT_EQ(names, (QStringList{"English", "Español", "Français", "Português (Brasil)", "Deutsch",
                                  "Italiano", "日本語", "한국어"}));
    // Unlike the choice from preferred languages, this lookup is exact: a bare language or a
    // different letter case finds nothing.
    EXPECT_FALSE(languageFromCode(QStringLiteral("pt")).has_value());
    EXPECT_FALSE(languageFromCode(QStringLiteral("EN")).has_value());
}

TEST_F(LocalizationFixture, SwitchingLanguageChangesLookupsAndHeaderCode) {
    // Constructing the manager already applies its choice to L10n, which is why the lookups below
    // work without a further call.
    LanguageManager manager(QStringList{"en-GB"});
    EXPECT_EQ(L10n::currentLanguageCode(), "en");
    EXPECT_EQ(L10n::text("mac.greeting", "Hi"), "Hello");

    QSignalSpy changed(&manager, &LanguageManager::selectedLanguageChanged);
    QSignalSpy retranslate(&manager, &LanguageManager::retranslate);
    // Observers told of the change already read the new texts.
    QString textSeenByObserver;
    QObject::connect(&manager, &LanguageManager::retranslate,
                     [&] { textSeenByObserver = L10n::text("mac.greeting", "Hi"); });
    manager.setSelectedCode(QStringLiteral("ko"));
    EXPECT_EQ(manager.selectedLanguage(), Language::Korean);
    EXPECT_EQ(L10n::currentLanguageCode(), "ko");
    EXPECT_EQ(L10n::text("mac.greeting", "Hi"), "안녕하세요");
    EXPECT_EQ(textSeenByObserver, "안녕하세요");
    // Untranslated keys show the English table's text, then the default, then the key.
    EXPECT_EQ(L10n::text("mac.onlyEnglish", "Default"), "Only English");
    EXPECT_EQ(L10n::text("mac.nowhere", "Default"), "Default");
    EXPECT_EQ(L10n::text("mac.nowhere"), "mac.nowhere");
    EXPECT_EQ(L10n::quizCorrectOutOf(3, 5), "5 중 3 정답");
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(retranslate.count(), 1);
    // The revision rises with the change; QML bindings pass it along so that they are evaluated
    // again.
    EXPECT_EQ(manager.revision(), 1);

    // Selecting the current language again and selecting an unknown code are both ignored: no
    // signal is sent and Korean stays.
    manager.setSelectedCode(QStringLiteral("ko"));
    manager.setSelectedCode(QStringLiteral("xx"));
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(L10n::currentLanguageCode(), "ko");
}

// Dates and numbers are written in the chosen language; the system's own
// regional formats stay when the system speaks that language already.
TEST_F(LocalizationFixture, DatesAndNumbersFollowTheChosenLanguage) {
    // The expectations depend on the machine's own locale, so the checks that involve it are
    // conditional.
    const QLocale system = QLocale::system();
    LanguageManager manager(QStringList{"en-GB"});
    const QDate date(2026, 12, 16);
    struct Case {
        const char *code;
        QLocale::Language language;
        const char *month; // the month's name as that language writes it
    };
    const Case cases[] = {
        {"de", QLocale::German, "Dezember"},
        {"fr", QLocale::French, "décembre"},
        {"pt-BR", QLocale::Portuguese, "dezembro"},
        {"ja", QLocale::Japanese, "12月"},
    };
    for (const Case &c : cases) {
        manager.setSelectedCode(QString::fromLatin1(c.code));
        const QLocale locale = L10n::displayLocale();
        EXPECT_EQ(locale.language(), c.language) << c.code;
        EXPECT_TRUE(locale.toString(date, QLocale::LongFormat).contains(QString::fromUtf8(c.month)))
            << c.code << ": " << locale.toString(date, QLocale::LongFormat).toStdString();
        if (system.language() == c.language) {
            EXPECT_EQ(locale, system) << c.code;
        }
    }
    manager.setSelectedCode(QStringLiteral("pt-BR"));
    // The chosen code names Brazil, but a system already set to Portuguese keeps its own region,
    // for example Portugal.
    EXPECT_EQ(L10n::displayLocale().territory(),
              system.language() == QLocale::Portuguese ? system.territory() : QLocale::Brazil);
    if (system.language() == QLocale::English) {
        manager.setSelectedCode(QStringLiteral("en"));
        EXPECT_EQ(L10n::displayLocale(), system);
    }
}

TEST_F(LocalizationFixture, LanguageWithoutUsableTableReadsEnglishButSendsItsCode) {
    QStringList lines;
    // The new sink captures the local `lines` by reference, so the previous one must be put back
    // before this test ends.
    const auto previous = Log::setSink([&](const QString &line) { lines << line; });
    for (const auto &[code, language] :
         {std::pair{"fr", Language::French}, std::pair{"de", Language::German}}) {
        L10n::applyLocalization(language);
        // The reported code remains the user's choice although the bundle in use is the English
        // one, so the two must not be derived from each other.
        EXPECT_EQ(L10n::currentLanguageCode(), code);
        EXPECT_EQ(L10n::currentBundle()->languageCode(), "en");
        EXPECT_EQ(L10n::text("mac.greeting", "Hi"), "Hello");
        EXPECT_EQ(L10n::quizCorrectOutOf(3, 5), "3 of 5 correct");
    }
    Log::setSink(previous);
    // Two languages but one line: the missing French table is passed over silently, and only the
    // unreadable German one is reported.
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines.first().startsWith("⚠️ [Localization] Unreadable string table"))
        << lines.first().toStdString();
}

TEST_F(LocalizationFixture, InitialLanguageComesFromPreferredLanguages) {
    LanguageManager manager(QStringList{"zh-Hans", "ko-KR"});
    EXPECT_EQ(manager.selectedCode(), "ko");
    EXPECT_EQ(L10n::currentLanguageCode(), "ko");
    EXPECT_EQ(manager.text("mac.greeting", "Hi"), "안녕하세요");
    EXPECT_EQ(manager.languages().size(), 8);
    EXPECT_EQ(manager.languages().at(3).toMap().value("code"), "pt-BR");
}

TEST(Localization, ShipsAReadableTableForEveryLanguage) {
    // This test has no fixture, so it selects the shipped tables itself and does not rely on what
    // ran before.
    L10n::useTableDirectory({});
    for (const Language language : allLanguages()) {
        // Loads each table directly, because a text lookup would fall back to English and hide a
        // table that cannot be read.
        const auto bundle = LocalizationBundle::load(L10n::kResourceDirectory, languageCode(language));
        EXPECT_NE(bundle, nullptr) << languageCode(language).toStdString();
    }
    // The English table also serves keys that are looked up without a default.
    EXPECT_EQ(L10n::text("common.ok"), "OK");
    EXPECT_EQ(L10n::quizCorrectOutOf(2, 4), "2 of 4 correct");
}

// The app starts reading the table before its first text is asked for; the
// table read on the worker is the one that answers, in a process of its own
// so that no earlier test has read the table already.
TEST(Localization, TheTableReadInTheBackgroundAnswers) {
    // The "threadsafe" style starts the test program anew for the child instead of merely forking
    // it, so nothing already loaded here is carried over.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child reports through its exit code, 0 when both texts are right and 1 otherwise. Asking
    // for the background read twice must do no harm.
    EXPECT_EXIT(
        {
            L10n::readInBackground();
            L10n::readInBackground();
            const bool read = L10n::text("common.ok") == QStringLiteral("OK") &&
                              L10n::quizCorrectOutOf(2, 4) == QStringLiteral("2 of 4 correct");
            std::exit(read ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

TEST(Localization, FormatsPrintfStylePatterns) {
    struct Case {
        const char *pattern;
        QVariantList arguments;
        const char *expected;
    };
    // A placeholder with no argument left becomes empty text, while an unknown one such as "%k"
    // and a trailing percent sign stay as written. A width counts the sign and the decimal point:
    // "%03d" turns -7 into "-07", and "%05.1f" turns 2.5 into "002.5". The value 1 << 40 checks
    // that "%lld" is not cut to 32 bits.
    const Case cases[] = {
        {"%@ has %d notes", {"Ada", 3}, "Ada has 3 notes"},
        {"%2$@ before %1$@", {"one", "two"}, "two before one"},
        {"%1$d/%1$d", {7}, "7/7"},
        {"%ld and %lld and %lu", {qint64(-5), qint64(1) << 40, 9u}, "-5 and 1099511627776 and 9"},
        {"%.1f%%", {42.26}, "42.3%"},
        {"%05.1f|%3d|%-3d|%03d", {2.5, 7, 7, -7}, "002.5|  7|7  |-07"},
        {"%+d %x %X", {5, 255, 255}, "+5 ff FF"},
        {"%s and %@", {QString("text"), 1.5}, "text and 1.5"},
        {"missing %@ and %d", {"one"}, "missing one and "},
        {"odd %k stays, trailing %", {}, "odd %k stays, trailing %"},
        {"no arguments", {}, "no arguments"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(L10n::formatText(QString::fromUtf8(c.pattern), c.arguments), QString::fromUtf8(c.expected))
            << c.pattern;
    }
    // No table has this key, so the default serves as the pattern and is then filled with the
    // arguments.
    EXPECT_EQ(L10n::formatWithDefault("mac.nowhere", "%d of %@", 2, QStringLiteral("ten")), "2 of ten");
}

TEST_F(LocalizationFixture, QmlBindingsFollowTheLanguage) {
    QmlHarness harness;
    // Passing `revision` makes the binding depend on a property that changes with the language; a
    // method call alone gives QML nothing to watch, and the label would keep its old text.
    QObject *root = harness.loadData(R"(
        import QtQuick
        import Corvane.Services
        Text {
            objectName: "label"
            text: LanguageManager.text("mac.greeting", "Hi", LanguageManager.revision)
        }
    )");
    ASSERT_NE(root, nullptr) << harness.errors().join('\n').toStdString();
    // The QML side talks to the shared manager, so the language is changed there and not on a
    // local instance as in the other tests.
    LanguageManager::shared().setSelectedLanguage(Language::English);
    EXPECT_EQ(root->property("text").toString(), "Hello");
    LanguageManager::shared().setSelectedLanguage(Language::Korean);
    EXPECT_EQ(root->property("text").toString(), "안녕하세요");
    // Checks the way back as well, and leaves the shared manager on English for whatever runs
    // next.
    LanguageManager::shared().setSelectedLanguage(Language::English);
    EXPECT_EQ(root->property("text").toString(), "Hello");
}
