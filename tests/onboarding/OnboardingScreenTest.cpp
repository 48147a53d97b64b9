// The onboarding screen: what each page's picture draws, the permission
// cards and their buttons, Skip, and the pager with a picture of every page
// in light and dark under build/screens/onboarding/.

#include "QmlHarness.h"
#include "RunSync.h"
#include "onboarding/OnboardingScreenModel.h"
#include "platform/defaults/MemoryDefaults.h"
#include "platform/ui/FakeColorSchemeSource.h"
#include "platform/ui/Theme.h"
#include "platform/ui/UiKit.h"
#include "services/AnalyticsEvent.h"
#include "services/FakePermissionManager.h"

#include <QAccessible>
#include <QQuickItem>
#include <QSignalSpy>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>
#include <gtest/gtest.h>

// These macros reference the two modules' static plugin classes, which keeps a statically linked
// QML module in the test executable; without the reference the linker may drop it and the QML
// imports would fail at load.
Q_IMPORT_QML_PLUGIN(Corvane_UiPlugin)
Q_IMPORT_QML_PLUGIN(Corvane_OnboardingPlugin)

namespace {

using Illustration = OnboardingPage::Illustration;

// Shared state for the model tests. A model gets a raw pointer to `permissions` and a callback
// that captures the fixture, so it must be gone before these members are. Locals in a test body
// satisfy that, and so do the members of the derived fixture, which are destroyed first.
class OnboardingScreenTest : public ::testing::Test {
protected:
    // The tests look pages up in `OnboardingPage::defaultPages()` by the model's own page number,
    // so the model built here has to show that list in that order.
    std::unique_ptr<OnboardingScreenModel> make() {
        return std::make_unique<OnboardingScreenModel>(
            std::nullopt, &permissions, [this](const AnalyticsEvent &event) { events.append(event.name()); });
    }
    // Finds the page from the page data instead of fixing a number, so moving pages around does
    // not break the callers. The first match wins; -1 means that no page asks for a permission,
    // and callers assert against it before using the result as an index.
    int pageWithPermissions(const OnboardingScreenModel &screen) const {
        for (int i = 0; i < screen.pageCount(); ++i) {
            if (!OnboardingPage::defaultPages().at(i).permissions.isEmpty()) {
                return i;
            }
        }
        return -1;
    }

    FakePermissionManager permissions;
    // Names only, in the order sent; the tests here compare no event properties.
    QStringList events;
};

// Checks the static mapping from illustration type to picture data, so no model or window is
// needed. The table fixes the strings for each listed type, and the sound bars and the shortcut
// are then checked apart because they are lists.
TEST(OnboardingIllustration, EachPictureAndTheSoundBars) {
    const struct {
        Illustration type;
        const char *icon, *motif, *first, *second;
    } pictures[] = {
        {Illustration::welcome, "mic.fill", "soundBars", "note.text", "waveform"},
        {Illustration::meetings, "person.2.wave.2.fill", "soundBars", "checklist", "calendar"},
        {Illustration::dictation, "text.cursor", "shortcutKeys", "keyboard", "capsule"},
        {Illustration::transcription, "text.viewfinder", "textLines", "quote.opening", "globe"},
        {Illustration::intelligence, "sparkles", "symbolChips", "bubble.left.fill", "wand.and.stars"},
        {Illustration::meetingPermissions, "hand.raised.fill", "permissionTiles", "lock.shield.fill",
         "gearshape.fill"},
        {Illustration::accessibilityPermission, "accessibility", "settingsRow", "text.cursor", "keyboard"},
    };
    for (const auto &p : pictures) {
        const QVariantMap picture = OnboardingScreenModel::illustrationOf(p.type);
        EXPECT_EQ(picture.value("icon").toString(), QLatin1String(p.icon));
        EXPECT_EQ(picture.value("motif").toString(), QLatin1String(p.motif));
        EXPECT_EQ(picture.value("firstBadge").toString(), QLatin1String(p.first));
        EXPECT_EQ(picture.value("secondBadge").toString(), QLatin1String(p.second));
    }
    // The bar heights are read from the welcome picture, one of the two in the table whose motif
    // is "soundBars".
    const QVariantMap bars = OnboardingScreenModel::illustrationOf(Illustration::welcome);
    QList<int> rest, raised;
    for (const QVariant &h : bars.value("restHeights").toList()) {
        rest.append(h.toInt());
    }
    for (const QVariant &h : bars.value("raisedHeights").toList()) {
        raised.append(h.toInt());
    }
    // Nineteen bars: a run of ten heights, 16 to 34, followed by its first nine again.
    EXPECT_EQ(rest, (QList<int>{16, 28, 46, 31, 60, 39, 22, 51, 66, 34, 16, 28, 46, 31, 60, 39, 22, 51, 66}));
    // The raise cycles through 0, 3 and 6 by bar position. Bar 4, for example, rests at 60 and 4 %
    // 3 is 1, so it is raised to 63; bar 5 rests at 39 and is raised to 45.
    for (int i = 0; i < raised.size(); ++i) {
        EXPECT_EQ(raised[i] - rest[i], 3 * (i % 3)) << i;
    }
    // The dictation page draws this desktop's shortcut, not another platform's keys.
    EXPECT_EQ(
        OnboardingScreenModel::illustrationOf(Illustration::dictation).value("shortcutKeys").toStringList(),
        QStringList{QStringLiteral("Right Ctrl")});
}

TEST_F(OnboardingScreenTest, TheSettingsRowsSwitchShowsTheAccessibilityGrant) {
    auto screen = make();
    // Stays -1 when no page has this illustration, which the assertion below turns into a clear
    // failure before the value is used as an index.
    int page = -1;
    for (int i = 0; i < screen->pageCount(); ++i) {
        if (OnboardingPage::defaultPages().at(i).illustration == Illustration::accessibilityPermission) {
            page = i;
        }
    }
    ASSERT_GE(page, 0);
    // The page has to be shown before the refresh, because a refresh reads only the permissions of
    // the current page.
    screen->setCurrentIndex(page);
    // One model goes through all three statuses in turn, so the switch has to come on with the
    // grant and also go off again when Authorized is followed by Denied.
    for (const PermissionStatus status :
         {PermissionStatus::NotDetermined, PermissionStatus::Authorized, PermissionStatus::Denied}) {
        SCOPED_TRACE(int(status));
        permissions.statuses.insert(Permission::Accessibility, status);
        // Runs the refresh task to its end, so the picture and the card below are read with the
        // new status in place.
        runSync(screen->model().refreshPermissionStatuses());
        EXPECT_EQ(screen->illustration().value("switchOn").toBool(), status == PermissionStatus::Authorized);
        // Comparing two booleans checks both directions: the card says "Allowed" for Authorized
        // and must not say it for the other two statuses.
        EXPECT_EQ(screen->permissionCards().value(0).toMap().value("statusText").toString() ==
                      QLatin1String("Allowed"),
                  status == PermissionStatus::Authorized);
    }
}

TEST_F(OnboardingScreenTest, PermissionCardsFollowTheirStatusAndTheRequestInProgress) {
    auto screen = make();
    const int page = pageWithPermissions(*screen);
    ASSERT_GE(page, 0);
    screen->setCurrentIndex(page);
    // The two grants get different answers so that the cards differ, while the remaining
    // permission of the page keeps the fake's default. Both are set before the refresh, which is
    // when the model reads them.
    permissions.statuses.insert(Permission::Microphone, PermissionStatus::Authorized);
    permissions.statuses.insert(Permission::SystemAudio, PermissionStatus::Denied);
    runSync(screen->model().refreshPermissionStatuses());
    const QVariantList cards = screen->permissionCards();
    ASSERT_FALSE(cards.isEmpty());
    // A page that shows permission cards offers no feature rows beside them.
    EXPECT_TRUE(screen->features().isEmpty());
    // The status text selects the expectations, and the symbol, tint and clickability have to
    // agree with it. The order of the cards therefore does not matter here.
    for (const QVariant &value : cards) {
        const QVariantMap card = value.toMap();
        const QString text = card.value("statusText").toString();
        if (text == QLatin1String("Allowed")) {
            EXPECT_EQ(card.value("statusSymbol").toString(), QStringLiteral("checkmark.circle.fill"));
            EXPECT_EQ(card.value("statusTint").toString(), QStringLiteral("green"));
            EXPECT_FALSE(card.value("clickable").toBool());
        } else if (text == QLatin1String("Open Settings")) {
            EXPECT_EQ(card.value("statusSymbol").toString(), QStringLiteral("gearshape"));
            EXPECT_TRUE(card.value("clickable").toBool());
        } else {
            // The last branch pins the remaining wording: a card that is neither allowed nor sent
            // to the settings must read "Not Allowed".
            EXPECT_EQ(text, QStringLiteral("Not Allowed"));
            EXPECT_EQ(card.value("statusSymbol").toString(), QStringLiteral("circle"));
        }
        // `enabled` is separate from `clickable`: an allowed card is enabled although it cannot be
        // clicked. No request is running at this point, so no card is held back.
        EXPECT_TRUE(card.value("enabled").toBool());
    }
    // An allowed grant is never asked again.
    const int before = int(permissions.requested.size());
    // A card's position in the list is also the index that `requestPermission` takes.
    for (int i = 0; i < cards.size(); ++i) {
        if (cards.at(i).toMap().value("statusText").toString() == QLatin1String("Allowed")) {
            screen->requestPermission(i);
        }
    }
    EXPECT_EQ(permissions.requested.size(), before);
}

TEST_F(OnboardingScreenTest, SkipRecordsTheCompletionOnceFromAnyPage) {
    auto screen = make();
    // The spy has to be connected before `skip`, since it counts only what is emitted after its
    // construction.
    QSignalSpy finished(screen.get(), &OnboardingScreenModel::finished);
    screen->pageShown();
    screen->forward();
    EXPECT_TRUE(screen->showsBack());
    // Page 4 is neither the first page nor the last of seven, so finishing from here cannot be
    // confused with the last page's button.
    screen->setCurrentIndex(4);
    EXPECT_EQ(screen->currentIndex(), 4);
    screen->skip();
    EXPECT_EQ(finished.count(), 1);
    // Counts this one name, so the other events recorded along the way do not affect the result.
    EXPECT_EQ(events.count(QStringLiteral("onboarding_completed")), 1);
    // The page dot of the shown page and the indicator's accessible names.
    const QVariantList dots = screen->dots();
    // Fatal on a mismatch because the lines below index into the list.
    ASSERT_EQ(dots.size(), screen->pageCount());
    // Skipping leaves the page where it was, so dot 4 is still the current one.
    EXPECT_TRUE(dots.at(4).toMap().value("current").toBool());
    // Dots are indexed from 0 but named from 1, so dot 0 of seven pages reads "Page 1 of 7".
    EXPECT_EQ(dots.at(0).toMap().value("accessibleName").toString(),
              QStringLiteral("Page 1 of %1").arg(screen->pageCount()));
}

// Adds a real window to the model fixture. The theme is installed as the shared one before a scene
// is loaded, `loadScreen` builds model and window together, and the tests then drive the scene by
// object name through `item` and `click`.
class OnboardingViewTest : public OnboardingScreenTest {
protected:
    OnboardingViewTest() { Theme::setShared(&theme); }
    // The window goes first, while the shared theme and the screen model it is bound to still
    // exist; only then is the shared pointer cleared, before `theme` itself is destroyed.
    ~OnboardingViewTest() override {
        harness.reset();
        Theme::setShared(nullptr);
    }
    QQuickItem *item(const QString &name) const { return harness->findVisual(name); }
    // A fresh screen model in a fresh window; `warnings` collects the engine's.
    void loadScreen(QStringList *warnings = nullptr) {
        // Replaces the model before the window, so a test that already has a window resets
        // `harness` before calling this again.
        screen = make();
        harness = std::make_unique<QmlHarness>();
        // The engine is prepared and the warning collector attached before the load, so warnings
        // raised while the scene is being created are collected too.
        UiKit::prepare(harness->engine());
        if (warnings) {
            harness->collectWarnings(*warnings);
        }
        // A failed ASSERT returns only from this helper, not from the test, which is why callers
        // check `HasFatalFailure()` straight afterwards. The scene gets a plain pointer to the
        // model; `screen` keeps the ownership.
        ASSERT_NE(harness->load(QUrl(QStringLiteral("qrc:/Corvane/Onboarding/qml/OnboardingScreen.qml")),
                                {{QStringLiteral("model"), QVariant::fromValue<QObject *>(screen.get())}},
                                QSize(1180, 760)),
                  nullptr)
            << harness->errors().join('\n').toStdString();
    }
    void click(const QString &name) {
        QQuickItem *target = item(name);
        ASSERT_NE(target, nullptr) << name.toStdString();
        // Sends a real mouse click to the item's centre in window coordinates. It reaches whatever
        // lies at that point, so the layout has to be settled before the call.
        QTest::mouseClick(harness->window(), Qt::LeftButton, Qt::NoModifier,
                          target->mapToScene(QPointF(target->width() / 2, target->height() / 2)).toPoint());
    }

    // `theme` holds pointers to the two members above it, so they are declared first and outlive
    // it.
    MemoryDefaults themeDefaults;
    FakeColorSchemeSource desktop;
    Theme theme{&themeDefaults, &desktop, [] {
                    return false;
                }};
    // Declared before `harness`, so the window is destroyed before the model it shows.
    std::unique_ptr<OnboardingScreenModel> screen;
    std::unique_ptr<QmlHarness> harness;
};

TEST_F(OnboardingViewTest, EveryPageInLightAndDark) {
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        // Closes the previous round's window before the theme changes and before `loadScreen`
        // replaces the model that window is bound to.
        harness.reset();
        // The stored appearance is written first, because `refresh` is what makes the theme take
        // it up.
        themeDefaults.set(Theme::appearanceKey, dark ? QStringLiteral("dark") : QStringLiteral("light"));
        theme.refresh();
        QStringList warnings;
        loadScreen(&warnings);
        ASSERT_FALSE(HasFatalFailure());
        QSignalSpy finished(screen.get(), &OnboardingScreenModel::finished);
        for (int page = 0; page < screen->pageCount(); ++page) {
            // Shows that the click of the previous round moved exactly one page. Fatal, since the
            // later checks and the picture would otherwise belong to another page.
            ASSERT_EQ(screen->currentIndex(), page);
            EXPECT_EQ(item(QStringLiteral("backButton"))->isVisible(), page > 0);
            // Runs the event loop for a while so that the new page can be laid out and drawn
            // before it is inspected and grabbed.
            QTest::qWait(200);
            // A permission's explanation is read in full, never cut short.
            for (QQuickItem *detail : harness->window()->contentItem()->findChildren<QQuickItem *>(
                     QStringLiteral("permissionDetail"))) {
                EXPECT_FALSE(detail->property("truncated").toBool())
                    << screen->pageID().toStdString() << ": "
                    << detail->property("text").toString().toStdString();
            }
            // The page id and the appearance make up the file name, so seven pages with unique ids
            // in two appearances give fourteen separate pictures.
            EXPECT_FALSE(
                harness
                    ->grab(QStringLiteral("onboarding/onboarding-%1-%2")
                               .arg(screen->pageID(), dark ? QLatin1String("dark") : QLatin1String("light")))
                    .isEmpty());
            // Moves to the next page, except on the last one, where the same button emits
            // `finished` and the loop ends.
            click(QStringLiteral("primaryButton"));
        }
        // The last page's button finishes.
        EXPECT_EQ(finished.count(), 1);
        // Back and a page dot.
        auto fresh = make();
        // The scene is given the new model before the move below destroys the old one, so it is
        // never bound to a deleted object.
        harness->root()->setProperty("model", QVariant::fromValue<QObject *>(fresh.get()));
        screen = std::move(fresh);
        QTest::qWait(400); // the dots settle their widths
        // Dot names count from 0, so this is the fourth page, and going back from it leads to
        // index 2.
        click(QStringLiteral("pageDot3"));
        EXPECT_EQ(screen->currentIndex(), 3);
        click(QStringLiteral("backButton"));
        EXPECT_EQ(screen->currentIndex(), 2);
        // Checked at the end so that it covers the load, the walk through the pages and the change
        // of model.
        EXPECT_TRUE(warnings.isEmpty()) << warnings.join('\n').toStdString();
    }
}

// The picture's idle motion runs only while the window shows it: Qt Quick
// would otherwise keep advancing it on the main thread with nothing on screen.
TEST_F(OnboardingViewTest, TheIdleMotionRunsOnlyWhileTheWindowIsShown) {
    loadScreen();
    ASSERT_FALSE(HasFatalFailure());
    QQuickWindow *window = harness->window();
    auto *motion = harness->find<QObject>(QStringLiteral("illustrationMotion"));
    ASSERT_NE(motion, nullptr);
    // Reads the property afresh on each call. The expectations follow each window change without a
    // wait, so the motion has to react at once.
    const auto running = [motion] {
        return motion->property("running").toBool();
    };
    window->show();
    EXPECT_TRUE(running());
    // Minimized is tested apart from hidden because the window is then still open, though nothing
    // of it is on screen.
    window->showMinimized();
    EXPECT_FALSE(running());
    window->showNormal();
    EXPECT_TRUE(running());
    window->hide();
    EXPECT_FALSE(running());
    // Showing again after a hide proves that the motion resumes and is not merely stopped for
    // good.
    window->show();
    EXPECT_TRUE(running());
}

// What an assistive technology's "press" does on each control of the pager
// is what a click does.
TEST_F(OnboardingViewTest, AccessiblePressActsAsAClick) {
    // With this status the first permission button really asks; a granted permission would do
    // nothing and a denied one would open the settings.
    permissions.statuses.insert(Permission::Microphone, PermissionStatus::NotDetermined);
    // The temporary model lives only to the end of this statement; just the page number is kept.
    const int permissionPage = pageWithPermissions(*make());
    ASSERT_GE(permissionPage, 0);
    // Each row starts a new model on `page`, presses one control and states the outcome. Skipping
    // from page 1 emits `finished` and leaves the index at 1, while `primaryButton` on the same
    // page moves to 2.
    const struct {
        const char *control;
        int page;
        // The page shown after the press; -1 when the pager finished instead.
        int pageAfter;
        bool asksPermission;
    } cases[] = {
        {"skipButton", 1, 1, false},
        {"primaryButton", 1, 2, false},
        {"backButton", 2, 1, false},
        {"pageDot3", 0, 3, false},
        {"permissionButton0", permissionPage, permissionPage, true},
    };
    loadScreen();
    ASSERT_FALSE(HasFatalFailure());
    for (const auto &c : cases) {
        SCOPED_TRACE(c.control);
        // A new model for each row, so a finished pager or a changed page does not carry over to
        // the next. As above, the scene switches to it before the old one is destroyed.
        auto fresh = make();
        fresh->setCurrentIndex(c.page);
        harness->root()->setProperty("model", QVariant::fromValue<QObject *>(fresh.get()));
        screen = std::move(fresh);
        // Connected after the move, when `screen` already points to this row's model.
        QSignalSpy finished(screen.get(), &OnboardingScreenModel::finished);
        QTest::qWait(400); // the dots settle their widths
        QQuickItem *control = item(QString::fromLatin1(c.control));
        ASSERT_NE(control, nullptr);
        ASSERT_TRUE(control->isVisible());
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(control);
        ASSERT_NE(accessible, nullptr);
        EXPECT_EQ(accessible->role(), QAccessible::Button);
        ASSERT_NE(accessible->actionInterface(), nullptr);
        EXPECT_TRUE(
            accessible->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
        // The permission fake is shared by all rows and keeps its list, so the test compares with
        // the count before the press and not with zero.
        const qsizetype askedBefore = permissions.requested.size();
        accessible->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        // Lets work queued by the press run before the outcome is read.
        QCoreApplication::processEvents();
        // Making one side a `std::string` compares the text; two `const char *` would compare
        // addresses.
        EXPECT_EQ(finished.count(), c.control == std::string("skipButton") ? 1 : 0);
        EXPECT_EQ(screen->currentIndex(), c.pageAfter);
        EXPECT_EQ(permissions.requested.size() > askedBefore, c.asksPermission);
    }
}

} // namespace
