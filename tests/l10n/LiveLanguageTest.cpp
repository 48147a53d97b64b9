// Switching the language while the windows are open: every text the user sees
// in the main window (home, a note) and the settings window changes at once,
// checked with a pseudo-language that marks and lengthens every English text,
// and nothing is cut off.

#include "LanguageViewsFixture.h"
#include "RecordingUiFixture.h"
#include "services/L10n.h"

#include "app/AppQmlModules.h"
#include "capture/RecordingSession.h"
#include "dictation_ui/DictationOverlayModel.h"
#include "recording_ui/FloatingRecorderViewModel.h"
#include "recording_ui/RecordingNotchRowModel.h"
#include "settings/HomeCommands.h"

#include <QSignalSpy>

#include <QDir>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

// The brackets mark a text as coming from the pseudo table. expectEnglish fails on an opening
// bracket before the switch, so a real English text must not contain one.
const QString kOpen = QStringLiteral("⟦");
const QString kClose = QStringLiteral("⟧");
// The pseudo-language stands in the table of this language.
const QString kPseudoCode = QStringLiteral("ko");

// "Created %@" → "⟦Créátéd %@~~~⟧": accented, a third longer, placeholders kept.
QString pseudo(const QString &english) {
    // Matches format placeholders such as "%@", "%1$@", "%lld", "%.2f" and "%%". They have to stay
    // as they are, or filling in the values would no longer work.
    static const QRegularExpression placeholder(
        QStringLiteral(R"(%(\d+\$)?[-+ 0#]*\d*(\.\d+)?(ll|l|h)?[@dDiuUfFeEgGxXcsp%])"));
    // The two strings belong together by position: the letter at index 1, "e", becomes the one at
    // index 1, "é". Add letters to both or to neither.
    static const QString plain = QStringLiteral("aeiouAEIOU");
    static const QString accented = QStringLiteral("áéíóúÁÉÍÓÚ");
    const auto accent = [](QString piece) {
        for (QChar &c : piece) {
            if (const qsizetype at = plain.indexOf(c); at >= 0) {
                c = accented.at(at);
            }
        }
        return piece;
    };
    QString out = kOpen;
    qsizetype last = 0;
    // Accents the text between two placeholders and copies the placeholder itself unchanged. last
    // is the end of the previous match, so nothing is lost or taken twice.
    for (auto it = placeholder.globalMatch(english); it.hasNext();) {
        const auto match = it.next();
        out += accent(english.mid(last, match.capturedStart() - last)) + match.captured();
        last = match.capturedEnd();
    }
    // The rest after the last placeholder, or the whole text if there is none.
    out += accent(english.mid(last));
    // The length counts the English text with its placeholders: 10 characters give 3 tildes. Short
    // texts still get one, so "OK" becomes "⟦ÓK~⟧".
    return out + QString(std::max<qsizetype>(1, english.size() / 3), QLatin1Char('~')) + kClose;
}

// Puts a marked copy of the English table in the place of a real language, so a text that misses
// the switch stands out by its missing brackets. Adds the floating recorder to the windows of the
// base class.
class LiveLanguageTest : public LanguageViewsFixture {
protected:
    LiveLanguageTest() {
        // Both tables are written before the directory is switched. The English one is needed
        // there too, because the tests start in English and read from the same directory.
        const QJsonObject english = englishTable();
        QJsonObject marked;
        for (auto it = english.begin(); it != english.end(); ++it) {
            marked.insert(it.key(), pseudo(it.value().toString()));
        }
        write(QStringLiteral("en.json"), english);
        write(kPseudoCode + QStringLiteral(".json"), marked);
        L10n::useTableDirectory(tables.path());
    }
    // The members of this class are destroyed before those of the base class. Without this reset,
    // the harness would outlive the panel its QML points to.
    ~LiveLanguageTest() override { harness.reset(); }

    // The floating recorder while it records, on its window's backdrop.
    QQuickWindow *loadRecordingPanel() {
        // Goes from the user to the used: first the QML, then the panel model, then the recording
        // session that the model refers to.
        harness.reset();
        panel.reset();
        recording = std::make_unique<recording_ui_test::CaptureFixture>();
        panel = std::make_unique<FloatingRecorderViewModel>(*recording->session);
        // Recording starts after the panel model is attached, so the model sees the change of
        // phase.
        recording->enter(recording_ui_test::Phase::Recording);
        harness = std::make_unique<QmlHarness>();
        watchWarnings();
        // The backdrop gives the panel the window's background colour. The model is a required
        // property, so it has to be passed along with the load below.
        const QByteArray qml = "import QtQuick\nimport Corvane.Ui\nimport Corvane.RecordingUi\n"
                               "Item { id: host; required property var model\n"
                               "  Rectangle { anchors.fill: parent; color: Theme.colors.background }\n"
                               "  FloatingRecorder { model: host.model; x: 24; y: 24; width: 410; "
                               "height: host.model.panelHeight } }";
        // The width of 458 is the panel's 410 plus 24 on either side.
        EXPECT_NE(harness->loadData(qml, {{QStringLiteral("model"), QVariant::fromValue<QObject *>(panel.get())}},
                                    QSize(458, 318)),
                  nullptr)
            << harness->errors().join('\n').toStdString();
        return harness->window();
    }

    void write(const QString &name, const QJsonObject &table) {
        QFile file(QDir(tables.path()).filePath(name));
        // The assertion leaves this function only; the constructor goes on, with the failure
        // recorded.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QJsonDocument(table).toJson());
    }

    // User data of the fixture and texts that are the same in every language.
    bool isUserData(QString text) const {
        // Shortcuts as the desktop writes them ("Shift+Ctrl+I").
        static const QRegularExpression shortcut(QStringLiteral(R"(^((Ctrl|Shift|Alt)\+)+\S$)"));
        // These are compared as whole texts. If the initial "A" were removed from inside texts
        // like the entries below, it would eat letters of words that are really untranslated.
        if (initials.contains(text) || shortcut.match(text).hasMatch()) {
            return true;
        }
        // Cuts the known data out and judges what is left: "Weekly planning 2" leaves " 2", which
        // has no letters and passes. "Weekly planning, edited" would leave "edited" and be
        // reported.
        for (const QString &data : userData) {
            text.remove(data);
        }
        // Dates in the language's own month and day names.
        const QLocale locale = L10n::displayLocale();
        // Whole names before abbreviations ("Friday" before "Fri").
        for (auto format : {QLocale::LongFormat, QLocale::ShortFormat, QLocale::NarrowFormat}) {
            for (int i = 1; i <= 12; ++i) {
                text.remove(locale.monthName(i, format));
                // Some languages write a month differently when it stands alone, without a day, so
                // both forms are removed.
                text.remove(locale.standaloneMonthName(i, format));
            }
            for (int i = 1; i <= 7; ++i) {
                text.remove(locale.dayName(i, format));
            }
        }
        // Times can carry these marks next to the digits, and they come from the locale and not
        // from the string table.
        text.remove(locale.amText());
        text.remove(locale.pmText());
        // Digits, spaces and punctuation may remain; a single letter makes the text count as
        // untranslated.
        return !hasLetters(text);
    }

    // Every visible text of the window is in the pseudo-language (or user data) and fits.
    void expectTranslated(QQuickWindow &window, const QString &state) {
        SCOPED_TRACE(state.toStdString());
        const QList<VisibleText> texts = visibleTexts(window);
        // A window without texts would pass the loop below without a single check, so emptiness is
        // a failure of its own.
        EXPECT_FALSE(texts.isEmpty());
        for (const VisibleText &shown : texts) {
            // The bracket may stand anywhere in the text, since a translated piece can be put
            // together with user data in front of it.
            if (!shown.text.contains(kOpen) && !isUserData(shown.text)) {
                ADD_FAILURE() << "not translated: \"" << shown.text.toStdString() << "\" at "
                              << shown.where.toStdString();
            }
            if (shown.clipped) {
                ADD_FAILURE() << "clipped: \"" << shown.text.toStdString() << "\" at " << shown.where.toStdString();
            }
        }
    }

    // Before the switch the window shows English, none of it marked.
    void expectEnglish(QQuickWindow &window) {
        const QList<VisibleText> texts = visibleTexts(window);
        // Leaves only this helper, not the test that called it.
        ASSERT_FALSE(texts.isEmpty());
        for (const VisibleText &shown : texts) {
            EXPECT_FALSE(shown.text.contains(kOpen)) << shown.text.toStdString();
            // Clipping is checked in English too, so that a layout that is already too narrow is
            // not blamed on the longer texts.
            EXPECT_FALSE(shown.clipped) << "clipped in English: " << shown.text.toStdString() << " at "
                                        << shown.where.toStdString();
        }
    }

    // Removed with its files when the test ends. The base destructor then sets the table directory
    // back.
    QTemporaryDir tables;
    std::unique_ptr<recording_ui_test::CaptureFixture> recording;
    std::unique_ptr<FloatingRecorderViewModel> panel;
    // Texts the fixtures put on screen. A new fixture note or name that becomes visible has to be
    // added here, or expectTranslated reports it.
    QStringList userData{QStringLiteral("Corvane"),     QStringLiteral("Weekly planning"),
                         QStringLiteral("Launch plan"),  QStringLiteral("Body of"),
                         QStringLiteral("A summary"),    QStringLiteral("Agenda, owners and the dates we agreed on for the launch."),
                         QStringLiteral("Ana Lima"),     QStringLiteral("ana@example.com"),
                         QStringLiteral("Ada Lovelace"), QStringLiteral("a@example.test"),
                         QStringLiteral("Built-in Microphone"), QStringLiteral("USB Mic"),
                         QStringLiteral("Work")};
    // The profile's first name and initial on the account button.
    QStringList initials{QStringLiteral("Ada"), QStringLiteral("A")};
};

TEST_F(LiveLanguageTest, EveryVisibleTextFollowsALanguageChangeAndFits) {
    // One row for each screen. The loop below does the common part: reset, build in English,
    // check, switch; then the row's visit checks its own states.
    struct Case {
        const char *name;
        // Builds the window in English and returns it.
        std::function<QQuickWindow *()> show;
        // After the switch: visits the screen's states, checking each.
        std::function<void(QQuickWindow &)> visit;
    };
    const auto notes = [this] {
        for (int i = 0; i < 3; ++i) {
            Note *n = note(QStringLiteral("Weekly planning %1").arg(i + 1), i);
            n->setText(QStringLiteral("Agenda, owners and the dates we agreed on for the launch."));
        }
        // Saved before the window is built over the library.
        store->save();
    };
    const Case cases[] = {
        {"home",
         [&] {
             notes();
             return loadMainWindow(false);
         },
         [&](QQuickWindow &window) {
             expectTranslated(window, QStringLiteral("home"));
             // The other destinations of the sidebar, built after the switch.
             using Kind = HomeDestination::Kind;
             // These pages are first opened in the new language, while the home page above was
             // already open during the switch. Both ways are covered.
             for (const Kind kind : {Kind::notes, Kind::tasks, Kind::dictations, Kind::trash}) {
                 rootModel->select(int(kind));
                 settle();
                 expectTranslated(window, QStringLiteral("destination %1").arg(int(kind)));
                 harness->grab(QStringLiteral("l10n/pseudo-home-destination-%1").arg(int(kind)));
             }
         }},
        {"note",
         [&] {
             Note *plan = syncedNote(QStringLiteral("Launch plan"), 42);
             QQuickWindow *window = loadMainWindow(false);
             // openNote is called only if there is a window. A null window is returned as it is,
             // and the loop below stops at it.
             EXPECT_TRUE(window && openNote(plan));
             return window;
         },
         [&](QQuickWindow &window) {
             // The page was built again; each of its tabs in turn.
             QQuickItem *found = harness->findVisual(QStringLiteral("mac.note.detail"));
             // Looked up after the switch on purpose: a page pointer taken in show would belong to
             // the page that the switch replaced.
             auto *page = found ? found->property("screen").value<NoteScreenModel *>() : nullptr;
             // Ends this visit only; the loop then goes on to the grab and the warnings.
             ASSERT_NE(page, nullptr);
             for (int tab = 0; tab < page->tabs().size(); ++tab) {
                 page->selectTabAt(tab);
                 settle();
                 expectTranslated(window, QStringLiteral("note tab %1").arg(tab));
             }
         }},
        {"settings", [&] { return loadSettings(false); },
         [&](QQuickWindow &window) {
             for (int tab = 0; tab < settingsWindow->tabs().size(); ++tab) {
                 settingsWindow->setSelection(tab);
                 settle();
                 expectTranslated(window, QStringLiteral("settings tab %1").arg(tab));
             }
         }},
        {"recording panel", [&] { return loadRecordingPanel(); },
         [&](QQuickWindow &window) {
             // Compact comes first, then expanded, because the two layouts show different texts
             // and have different room for them.
             for (const bool expanded : {false, true}) {
                 panel->setExpanded(expanded);
                 settle();
                 expectTranslated(window, expanded ? QStringLiteral("expanded") : QStringLiteral("compact"));
             }
         }},
    };
    for (const Case &screen : cases) {
        SCOPED_TRACE(screen.name);
        // The previous row ended in the pseudo-language. Without this step the next window would
        // be built in it, and expectEnglish would fail.
        LanguageManager::shared().setSelectedCode(QStringLiteral("en"));
        clearLibrary();
        // Each row answers for its own warnings, including those raised while its window is built.
        warnings.clear();
        QQuickWindow *window = screen.show();
        ASSERT_NE(window, nullptr);
        settle();
        // Shows that the texts were English before the switch, so the brackets found later are due
        // to the change.
        expectEnglish(*window);

        switchLanguage(kPseudoCode);
        screen.visit(*window);
        // Spaces in the row's name become hyphens: "recording panel" is saved as
        // "l10n/pseudo-recording-panel".
        harness->grab(QStringLiteral("l10n/pseudo-") + QString::fromLatin1(screen.name).replace(' ', '-'));
        EXPECT_TRUE(warnings.isEmpty()) << warnings.join('\n').toStdString();
    }
}

// Models read by windows or menus that are not built again (the menu bar, the
// settings window's title, the floating panels) announce their texts anew.
TEST_F(LiveLanguageTest, ModelsOutsideTheRebuiltContentAnnounceTheNewTexts) {
    // The session comes first, since the notch row and the floating recorder below refer to it.
    recording = std::make_unique<recording_ui_test::CaptureFixture>();
    HomeCommands commands;
    DictationOverlayModel overlay;
    RecordingNotchRowModel notchRow(*recording->session);
    panel = std::make_unique<FloatingRecorderViewModel>(*recording->session);
    AppRootModel shellRoot(app, &updates, AppRootModel::AuthenticationModelFactory(), [](const QUrl &) {});
    // Needed for the model more than the window: it creates settingsWindow, whose pointer the
    // table below copies. The call must stay above the table.
    ASSERT_NE(loadSettings(false), nullptr);
    // Each row names a property to watch and reads one text from it. Where the property is a map,
    // a single key stands for the rest.
    const struct {
        const char *name;
        QObject *model;
        const char *property;
        std::function<QString()> text;
    } cases[] = {
        {"menu bar", &commands, "texts",
         [&] { return commands.texts().value(QStringLiteral("file")).toString(); }},
        {"settings window title", settingsWindow.get(), "texts",
         [&] { return settingsWindow->texts().value(QStringLiteral("windowTitle")).toString(); }},
        {"dictation overlay", &overlay, "transcribing", [&] { return overlay.transcribing(); }},
        {"notch recording row", &notchRow, "texts",
         [&] { return notchRow.texts().value(QStringLiteral("audioLevel")).toString(); }},
        {"floating recorder", panel.get(), "texts",
         [&] { return panel->texts().value(QStringLiteral("drag")).toString(); }},
        {"main window root", &shellRoot, "maintenanceDescription", [&] { return shellRoot.maintenanceDescription(); }},
    };
    // A spy can't be copied or moved, so the vector holds pointers. The spies are in the order of
    // the cases, and the last loop relies on the shared index.
    std::vector<std::unique_ptr<QSignalSpy>> spies;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Finds the notify signal by the property's name, the same signal a QML binding listens
        // to. A misspelled name gives an invalid property, which has no notify signal, so the
        // assertion below stops the test.
        const QMetaProperty property =
            c.model->metaObject()->property(c.model->metaObject()->indexOfProperty(c.property));
        ASSERT_TRUE(property.hasNotifySignal());
        // An empty text would make the next check pass for nothing.
        EXPECT_FALSE(c.text().isEmpty());
        EXPECT_FALSE(c.text().contains(kOpen));
        spies.push_back(std::make_unique<QSignalSpy>(c.model, property.notifySignal()));
    }
    // There is no settle here: the counts are read right after this call, so the models have to
    // announce the change while it runs.
    LanguageManager::shared().setSelectedCode(kPseudoCode);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        // More than one signal is accepted; what matters is that a binding is told at least once.
        EXPECT_GE(spies[i]->count(), 1);
        // Read again through the same function as before the switch. The bracket must come first
        // here, because these are plain table texts with no user data in front.
        EXPECT_TRUE(cases[i].text().startsWith(kOpen)) << cases[i].text().toStdString();
    }
}

} // namespace
