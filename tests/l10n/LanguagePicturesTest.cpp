// Pictures of the main window (home, a note) and the settings window in
// German and Japanese, light and dark, under build/screens/l10n/: the real
// string tables, switched to at run time, with no English text left over and
// nothing cut off.

#include "LanguageViewsFixture.h"

#include <QSet>

namespace {

// Compares the visible texts with the table files themselves, and names the pictures after the
// state, language and scheme of the current pass. The test fills the sets and the code before it
// calls the helpers.
class LanguagePicturesTest : public LanguageViewsFixture {
protected:
    // Reads a table straight from the source tree. A file that can't be opened gives an empty
    // object, so for German or Japanese every English key then counts as missing and the test is
    // skipped.
    static QJsonObject table(const QString &code) {
        QFile file(QStringLiteral(CORVANE_SOURCE_DIR "/src/services/l10n/") + code + QStringLiteral(".json"));
        return file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll()).object() : QJsonObject();
    }
    // Keeps the texts and drops the keys. Texts shared by several keys collapse into one entry,
    // which is enough for a lookup.
    static QSet<QString> texts(const QJsonObject &table) {
        QSet<QString> out;
        for (auto it = table.begin(); it != table.end(); ++it) {
            out.insert(it.value().toString());
        }
        return out;
    }

    // No visible text is an English table text that the language says otherwise, none is clipped.
    void expectNoEnglish(QQuickWindow &window, const QString &state) {
        SCOPED_TRACE(state.toStdString());
        for (const VisibleText &shown : visibleTexts(window)) {
            // Both conditions are needed. A word that is spelled the same in both languages stands
            // in both sets and is accepted; only a text that the English table has and the other
            // table lacks is reported. The whole text is compared, not parts of it.
            if (english.contains(shown.text) && !own.contains(shown.text)) {
                ADD_FAILURE() << "English left: \"" << shown.text.toStdString() << "\" at "
                              << shown.where.toStdString();
            }
            if (shown.clipped) {
                ADD_FAILURE() << "clipped: \"" << shown.text.toStdString() << "\" at " << shown.where.toStdString();
            }
        }
    }
    // Scrolls the shown scrolling area that is taller than its view to its
    // end; false when there is none.
    static bool scrollToEnd(QQuickWindow &window) {
        for (QQuickItem *item : window.findChildren<QQuickItem *>()) {
            if (!item->inherits("QQuickFlickable") || !item->isVisible()) {
                continue;
            }
            // For example, content 900 high in an item 600 high overflows by 300. Differences of
            // up to one pixel don't count as something to scroll.
            const qreal overflow = item->property("contentHeight").toReal() - item->height();
            if (overflow > 1) {
                // The content need not start at zero, so the end position is measured from
                // originY: with an origin of -40 and an overflow of 300, contentY becomes 260. The
                // first item that overflows is scrolled and the search ends there.
                item->setProperty("contentY", item->property("originY").toReal() + overflow);
                return true;
            }
        }
        return false;
    }
    void picture(const QString &name) {
        // Waits before the grab so that a change made just before has time to reach the screen.
        settle();
        // The home page in German and dark is grabbed as "l10n/home-de-dark". Language and scheme
        // are part of the name, so the four passes don't overwrite each other's pictures.
        EXPECT_FALSE(harness->grab(QStringLiteral("l10n/") + name + QLatin1Char('-') + code + QLatin1Char('-') + scheme)
                         .isEmpty())
            << name.toStdString();
    }

    // The texts of the English table, set once before the loops.
    QSet<QString> english;
    // The texts of the language under test, replaced for each language.
    QSet<QString> own;
    QString code;
};

TEST_F(LanguagePicturesTest, HomeNoteAndSettingsInGermanAndJapanese) {
    const QJsonObject englishTable = table(QStringLiteral("en"));
    english = texts(englishTable);
    for (const char *lang : {"de", "ja"}) {
        code = QString::fromLatin1(lang);
        const QJsonObject own_ = table(code);
        QStringList missing;
        for (auto it = englishTable.begin(); it != englishTable.end(); ++it) {
            // Keys are compared, not texts, so a translation that equals the English text is not
            // taken for a missing one.
            if (!own_.contains(it.key())) {
                missing.append(it.key());
            }
        }
        if (!missing.isEmpty()) {
            // The skip returns from the whole test. If German lacks a key, Japanese is not looked
            // at in that run either.
            GTEST_SKIP() << "the " << lang << " table lacks " << missing.size() << " keys (first "
                         << missing.first().toStdString() << "); no pictures until it is complete";
        }
        own = texts(own_);
        for (const bool dark : {false, true}) {
            SCOPED_TRACE(std::string(lang) + (dark ? " dark" : " light"));
            // The window has to be built in English first. Otherwise switchLanguage would change
            // nothing and the test would show a start in the language, not a change at run time.
            LanguageManager::shared().setSelectedCode(QStringLiteral("en"));
            // The notes of the previous pass are removed, so each pass starts from the same
            // library.
            clearLibrary();
            warnings.clear();
            for (int i = 0; i < 3; ++i) {
                Note *n = note(QStringLiteral("Weekly planning %1").arg(i + 1), i);
                n->setText(QStringLiteral("Agenda, owners and the dates we agreed on for the launch."));
            }
            // Kept in a pointer because openNote needs this very note further down.
            Note *plan = syncedNote(QStringLiteral("Launch plan"), 42);
            QQuickWindow *window = loadMainWindow(dark);
            ASSERT_NE(window, nullptr);
            switchLanguage(code);
            expectNoEnglish(*window, QStringLiteral("home"));
            picture(QStringLiteral("home"));
            ASSERT_TRUE(openNote(plan));
            settle();
            expectNoEnglish(*window, QStringLiteral("note"));
            picture(QStringLiteral("note"));
            EXPECT_TRUE(warnings.isEmpty()) << warnings.join('\n').toStdString();

            // The settings window goes through the same steps: English first, then loading, then
            // the switch. loadSettings drops the harness of the main window, so the pointer has to
            // be assigned again.
            LanguageManager::shared().setSelectedCode(QStringLiteral("en"));
            window = loadSettings(dark);
            ASSERT_NE(window, nullptr);
            switchLanguage(code);
            // The tabs are visited after the switch, so each selection also shows content in the
            // new language.
            for (int tab = 0; tab < settingsWindow->tabs().size(); ++tab) {
                settingsWindow->setSelection(tab);
                settle();
                expectNoEnglish(*window, QStringLiteral("settings tab %1").arg(tab));
                picture(QStringLiteral("settings-%1").arg(tab));
                // A tab taller than the window is looked at to its end as well.
                if (scrollToEnd(*window)) {
                    // Scrolling brings other items into view, which need time to appear before
                    // their texts are read.
                    settle();
                    expectNoEnglish(*window, QStringLiteral("settings tab %1, its end").arg(tab));
                    picture(QStringLiteral("settings-%1-end").arg(tab));
                }
            }
            EXPECT_TRUE(warnings.isEmpty()) << warnings.join('\n').toStdString();
        }
    }
}

} // namespace
