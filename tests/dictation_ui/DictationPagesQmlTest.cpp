/*
 * Drives the history and settings pages through real mouse and key events in a test window, then
 * checks the items shown and the models, session and backend behind them. Items are found by
 * object name. click() and settle() let QML catch up but leave the manual clock alone, so backend
 * work stays pending until finishWork() or an explicit advance. Each test also checks that the QML
 * engine reported no warnings.
 */
#include "DictationPagesFixture.h"
#include "MarkupProbe.h"
#include "RunSync.h"

#include "dictation_ui/DictationHistoryListModel.h"
#include "dictation_ui/DictationHistoryViewModel.h"
#include "dictation_ui/DictationSettingsViewModel.h"

#include <QCoreApplication>
#include <QQuickItem>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

// A statically linked QML plugin has to be imported by name, or the linker may drop it and the QML
// import of the settings module fails.
Q_IMPORT_QML_PLUGIN(Corvane_SettingsPlugin)

using namespace pages_test;

namespace {

// Runs several rounds because handling one event can post another. Virtual time does not move
// here.
void settle() {
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::processEvents();
    }
}

class DictationPagesQml : public DictationPagesFixture {
protected:
    // The views go before the models they bind.
    ~DictationPagesQml() override { harness.reset(); }
    QQuickItem *item(const QString &name) const { return harness->findVisual(name); }
    // The ASSERT checks leave only this function, not the test that called it, so a failed click
    // is reported and the test goes on.
    void click(const QString &name) {
        // Lays the window out first (a rendered frame polishes the layouts).
        harness->window()->grabWindow();
        QQuickItem *target = item(name);
        ASSERT_NE(target, nullptr) << name.toStdString();
        ASSERT_TRUE(target->isVisible()) << name.toStdString();
        ASSERT_TRUE(target->isEnabled()) << name.toStdString();
        // The centre is mapped from the item to the scene: an unscaled 40 by 20 item at (100, 50)
        // is clicked at (120, 60).
        const QPointF centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
        QTest::mouseClick(harness->window(), Qt::LeftButton, {}, centre.toPoint());
        settle();
    }
    // Keys go to the item with focus, so give the field focus first. The text must be Latin-1,
    // since toLatin1() turns other characters into 0. Call settle() afterwards.
    void type(const QString &text) {
        for (const QChar ch : text) {
            QTest::keyClick(harness->window(), ch.toLatin1());
        }
    }
    // Takes the same state in light and dark and checks that each image is not empty. It ends in
    // light mode, so the steps that follow start from the same theme.
    void picture(const QString &state) {
        for (const bool dark : {false, true}) {
            setDark(dark);
            settle();
            const QString name = QStringLiteral("dictation_ui/") + state + (dark ? "-dark" : "-light");
            EXPECT_FALSE(harness->grab(name).isEmpty()) << name.toStdString();
        }
        setDark(false);
    }
    // Shows the history page over a new model. Call it once per test: assigning a second model
    // would destroy the first while the loaded page is still bound to it.
    DictationHistoryViewModel &loadHistory() {
        DictationHistoryDependencies deps;
        deps.session = [this] {
            return session.get();
        };
        deps.copyText = [this](const QString &text) {
            clipboard << text;
        };
        deps.openSettings = [this] {
            ++settingsOpened;
        };
        deps.locale = QLocale(QLocale::English, QLocale::UnitedStates);
        history = std::make_unique<DictationHistoryViewModel>(std::move(deps));
        const QByteArray qml = "import QtQuick\nimport Corvane.DictationUi\n"
                               "DictationHistoryPage { }";
        // EXPECT is used because ASSERT works only in functions that return nothing, and this one
        // returns the model.
        EXPECT_TRUE(harness->loadData(qml, {{QStringLiteral("model"), QVariant::fromValue<QObject *>(history.get())}},
                                      QSize(900, 640)))
            << harness->errors().join(QLatin1Char('\n')).toStdString();
        settle();
        return *history;
    }

    QStringList clipboard;
    int settingsOpened = 0;
    // Members of this class are destroyed before the base's harness, which is why the destructor
    // has to reset the harness by hand.
    std::unique_ptr<DictationHistoryViewModel> history;
    std::unique_ptr<DictationSettingsViewModel> settings;
};

// Three entries, newest first, with app and domain, domain alone, and app alone. Their order fixes
// the row numbers in item names such as "historyCopy1". Two calls give equal texts but different
// ids.
QList<DictationEntry> sampleHistory() {
    DictationEntry docs =
        entry(QStringLiteral("Agenda for Thursday: review the launch checklist, confirm the "
                             "venue and send the invitations by noon."),
              42);
    docs.destinationApp = QStringLiteral("Firefox");
    docs.destinationDomain = QStringLiteral("docs.google.com");
    docs.smartFormattingApplied = true;
    docs.totalWordsCount = 16;
    docs.duration = 59.9;
    DictationEntry chat = entry(QStringLiteral("Running five minutes late, start without me."), 30);
    chat.destinationDomain = QStringLiteral("acme.slack.com");
    chat.totalWordsCount = 7;
    DictationEntry plain = entry(QStringLiteral("Buy oat milk"), 12);
    plain.destinationApp = QStringLiteral("Kate");
    return {docs, chat, plain};
}

} // namespace

TEST_F(DictationPagesQml, HistoryPageSearchesCopiesAndDeletesThroughItsModel) {
    signIn(sampleHistory());
    // The page reads the cache again when it appears, so the rows checked below are looked up in
    // the model and not compared with ids from an earlier call.
    backend->cached = sampleHistory();
    loadHistory();
    finishWork();
    ASSERT_EQ(history->area(), DictationHistoryViewModel::Area::List);
    settle();
    picture(QStringLiteral("dictation-history-entries"));

    // The number in the name is the row, counted from 0: this is the second entry, the chat
    // message.
    click(QStringLiteral("historyCopy1"));
    EXPECT_EQ(clipboard.size(), 1);
    EXPECT_EQ(history->copied(), history->entries()->entryAt(1)->id);

    click(QStringLiteral("historySettingsButton"));
    EXPECT_EQ(settingsOpened, 1);

    click(QStringLiteral("historyDelete0"));
    EXPECT_TRUE(history->confirmingDelete());
    picture(QStringLiteral("dictation-history-deleting"));
    click(QStringLiteral("alertConfirm"));
    EXPECT_FALSE(history->confirmingDelete());
    // The click has started the delete, but virtual time has not moved, so the page is still busy
    // and its refresh button disabled.
    EXPECT_TRUE(history->busy());
    QQuickItem *refresh = item(QStringLiteral("historyRefreshButton"));
    ASSERT_TRUE(refresh);
    EXPECT_FALSE(refresh->isEnabled());
    finishWork();
    EXPECT_EQ(backend->deleted.size(), 1);
    EXPECT_TRUE(refresh->isEnabled());
    // The alert's closing fade ends before the page takes clicks again.
    QObject *alert = harness->find(QStringLiteral("historyDeleteAlert"));
    ASSERT_TRUE(alert);
    EXPECT_TRUE(waitUntil([&] { return !alert->property("visible").toBool(); }));

    // Typing filters at once; the clear button empties the field.
    QQuickItem *field = item(QStringLiteral("historySearchField"));
    ASSERT_TRUE(field);
    // type() sends keys to whatever has focus, so the search field must have it first.
    field->forceActiveFocus();
    type(QStringLiteral("zebra"));
    settle();
    EXPECT_EQ(history->search(), QStringLiteral("zebra"));
    EXPECT_EQ(history->area(), DictationHistoryViewModel::Area::Empty);
    click(QStringLiteral("historyClearSearch"));
    EXPECT_EQ(history->search(), QString());
    // Two of the three entries are left after the delete, so clearing the search brings the list
    // back.
    EXPECT_EQ(history->area(), DictationHistoryViewModel::Area::List);
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join(QLatin1Char('\n')).toStdString();
}

// A dictation's text and the app and site it went to, however much they look
// like markup, are shown as written in the history and fetch nothing.
TEST_F(DictationPagesQml, HistoryShowsTextThatLooksLikeMarkupAsWritten) {
    MarkupProbe probe;
    // Each field gets its own probe text, so a failure shows which of the three was not displayed
    // as written.
    DictationEntry dictated = entry(probe.text(QStringLiteral("text")), 42);
    dictated.destinationApp = probe.text(QStringLiteral("app"));
    dictated.destinationDomain = probe.text(QStringLiteral("domain"));
    dictated.totalWordsCount = 9;
    signIn({dictated});
    backend->cached = {dictated};
    loadHistory();
    finishWork();
    ASSERT_EQ(history->area(), DictationHistoryViewModel::Area::List);
    settle();
    QQuickWindow *window = harness->window();
    EXPECT_TRUE(probe.shows(window, dictated.text)) << probe.shownProbeTexts(window).join('\n').toStdString();
    const QString shown = probe.shownProbeTexts(window).join('\n');
    // One of the two is enough, because the entry's single destination label can come from either
    // the app or the domain.
    EXPECT_TRUE(shown.contains(*dictated.destinationApp) || shown.contains(*dictated.destinationDomain))
        << shown.toStdString();
    EXPECT_EQ(probe.problems(window), QStringList());
    picture(QStringLiteral("dictation-history-markup-as-text"));
    // Asked after the pictures, so requests caused by drawing the page in both themes are
    // included.
    EXPECT_EQ(probe.requestsAfter(), QStringList());
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join(QLatin1Char('\n')).toStdString();
}

TEST_F(DictationPagesQml, EmptyHistoryOffersToEnableDictation) {
    signIn();
    loadHistory();
    finishWork();
    ASSERT_EQ(history->area(), DictationHistoryViewModel::Area::Empty);
    picture(QStringLiteral("dictation-history-empty"));
    // The click must reach the session's setting, and the page must then show the hold hint
    // without being loaded again.
    click(QStringLiteral("historyEnableButton"));
    EXPECT_TRUE(session->enabled());
    EXPECT_TRUE(item(QStringLiteral("historyHoldHint"))->isVisible());
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join(QLatin1Char('\n')).toStdString();
}

TEST_F(DictationPagesQml, SettingsPageWritesTheSessionsSettings) {
    session->setAccount(kUser);
    // The same string the fixture gave the consent manager; it is set before the settings model is
    // created.
    config.reviewVersion = QStringLiteral("2.0");
    DictationSettingsDependencies deps;
    deps.consent = consent.get();
    deps.sleeper = &clock;
    deps.capabilities = [] {
        return DictationCapabilities{true, true, false};
    };
    settings = std::make_unique<DictationSettingsViewModel>(*session, std::move(deps));
    // The model enters through a required property of the host item, so loading fails if it is not
    // supplied.
    const QByteArray qml = "import QtQuick\nimport QtQuick.Controls\nimport Corvane.Ui\nimport Corvane.Settings\n"
                           "import Corvane.DictationUi\n"
                           "Rectangle { id: host; required property var page; color: Theme.colors.background\n"
                           "  SettingsForm { anchors.fill: parent\n"
                           "    DictationSettingsPage { model: host.page } } }";
    // The window is tall because click() does not scroll: the controls have to lie inside it to be
    // hit.
    ASSERT_TRUE(harness->loadData(qml, {{QStringLiteral("page"), QVariant::fromValue<QObject *>(settings.get())}},
                                  QSize(640, 1500)))
        << harness->errors().join(QLatin1Char('\n')).toStdString();
    settle();
    picture(QStringLiteral("dictation-settings"));

    click(QStringLiteral("dictationEnableSwitch"));
    EXPECT_TRUE(session->enabled());
    // The switch must change the running session and also the stored value, which is what a later
    // start would read.
    EXPECT_EQ(defaults.value(QStringLiteral("mac.dictation.enabled")).toBool(), true);
    // Sounds start switched on, so a single click turns them off.
    click(QStringLiteral("dictationSoundsSwitch"));
    EXPECT_FALSE(session->sounds());
    click(QStringLiteral("dictationCheckAgain"));
    click(QStringLiteral("dictationReviewConsent"));
    // The consent alert opens after a delay on the manual clock. settle() alone would never reach
    // it.
    clock.advance(DictationSettingsViewModel::kConsentDelay);
    settle();
    EXPECT_TRUE(consent->showPrivacyAlert());
    click(QStringLiteral("alertConfirm"));
    EXPECT_FALSE(consent->needsConsent());
    // Once consent is given, the button that asks for it disappears.
    EXPECT_FALSE(item(QStringLiteral("dictationReviewConsent"))->isVisible());

    QQuickItem *hint = item(QStringLiteral("dictationLanguageHint"));
    ASSERT_TRUE(hint);
    hint->forceActiveFocus();
    // No Enter key is sent: the hint has to be stored as it is typed.
    type(QStringLiteral("hi-IN"));
    settle();
    EXPECT_EQ(defaults.string(QStringLiteral("mac.dictation.languageHint")), QStringLiteral("hi-IN"));
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join(QLatin1Char('\n')).toStdString();

    // Signed out: the enable switch and the set-up button are off.
    session->setAccount(std::nullopt);
    // The bindings need a round of events to pick up the missing account.
    settle();
    EXPECT_FALSE(item(QStringLiteral("dictationEnableSwitch"))->isEnabled());
    EXPECT_FALSE(item(QStringLiteral("dictationSetUpAccess"))->isEnabled());
}

TEST_F(DictationPagesQml, TheMainWindowRouteShowsThePageOverTheAppsSession) {
    signIn();
    backend->cached = sampleHistory();
    DictationHistoryDependencies deps;
    deps.session = [this] {
        return session.get();
    };
    // The route builds its own view model, so the session can reach it only through these
    // process-wide defaults. They must be set before the route is loaded.
    DictationHistoryViewModel::setDefaultDependencies(std::move(deps));
    ASSERT_TRUE(harness->load(QUrl(QStringLiteral("qrc:/Corvane/DictationUi/qml/DictationHistoryRoute.qml")), {},
                              QSize(900, 640)))
        << harness->errors().join(QLatin1Char('\n')).toStdString();
    // Showing the page loads the cached entries, then the first server page.
    finishWork();
    // signIn() without entries reads no cache itself, so at least one read must come from showing
    // the page.
    EXPECT_GE(backend->cachedReads, 1);
    // The test did not create this model, so it is taken from the page item's "model" property.
    auto *page = qobject_cast<DictationHistoryViewModel *>(
        harness->find<QQuickItem>(QStringLiteral("dictationHistoryPage"))
            ->property("model")
            .value<QObject *>());
    ASSERT_TRUE(page);
    EXPECT_EQ(page->entries()->rowCount(), 3);
    // The view goes first, then the defaults, whose callback captures this fixture and must not
    // remain for later tests. Checking the warnings last also covers those raised while the view
    // is torn down.
    harness.reset();
    DictationHistoryViewModel::setDefaultDependencies({});
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join(QLatin1Char('\n')).toStdString();
}
