/*
 * Tests the dictation settings page's view model against a session, consent, permissions and
 * defaults that the fixture supplies. Each test builds a page through make(), acts on it as the
 * user would, and reads back the page's rows and texts, the stored defaults or the consent state.
 * Time runs on a manual clock, so the consent delay passes only when a test advances it. What the
 * desktop offers comes from one field, which the page reads through a callback; a change to that
 * field shows on the page after checkAgain().
 */
#include "DictationPagesFixture.h"

#include "dictation_ui/DictationSettingsViewModel.h"

#include <QCoreApplication>

using namespace pages_test;
using namespace std::chrono_literals;

namespace {

class DictationSettings : public DictationPagesFixture {
protected:
    // Builds the page under test and hands out a reference into model. A second call destroys the
    // earlier page, so a reference from an earlier call must not be used after it.
    DictationSettingsViewModel &make() {
        DictationSettingsDependencies deps;
        deps.consent = consent.get();
        deps.sleeper = &clock;
        // Reads the field at call time and counts the call, so a test can change capabilities
        // after the page is built and tell whether the page asked again.
        deps.capabilities = [this] {
            ++capabilityReads;
            return capabilities;
        };
        model = std::make_unique<DictationSettingsViewModel>(*session, std::move(deps));
        return *model;
    }
    DictationCapabilities capabilities{true, true, false};
    int capabilityReads = 0;
    // Declared last so it is destroyed first, while capabilities and capabilityReads, which its
    // callback touches, are still alive.
    std::unique_ptr<DictationSettingsViewModel> model;
};

} // namespace

TEST_F(DictationSettings, WithoutAnAccountOnlyEnableAndSetUpAreOffAndEveryOtherChoiceIsStored) {
    struct Case {
        bool signedIn;
        bool accountControls;
        int permissionRequests;
    };
    // Both rows share one session and one permissions object, so the loop sets the account and
    // clears the recorded requests before it builds each page.
    for (const Case &c : {Case{false, false, 0}, Case{true, true, 2}}) {
        SCOPED_TRACE(c.signedIn);
        session->setAccount(c.signedIn ? std::optional<qint64>(kUser) : std::nullopt);
        permissions->requested.clear();
        DictationSettingsViewModel &page = make();
        EXPECT_EQ(page.accountControlsEnabled(), c.accountControls);
        page.setUpAccess();
        // Pumps the event loop so that work queued by setUpAccess() can run before the requests
        // are counted: two when signed in, and none when signed out even after the same wait.
        for (int i = 0; i < 5; ++i) {
            QCoreApplication::processEvents();
        }
        EXPECT_EQ(permissions->requested.size(), c.permissionRequests);

        page.setShortcutIndex(1);
        EXPECT_EQ(defaults.string(QStringLiteral("mac.dictation.shortcut")), QStringLiteral("Right Option"));
        EXPECT_EQ(page.shortcutIndex(), 1);
        page.setStyleIndex(1);
        EXPECT_EQ(defaults.string(QStringLiteral("mac.dictation.style")), QStringLiteral("pill"));
        session->setLanguageHint(QString());
        EXPECT_EQ(defaults.string(QStringLiteral("mac.dictation.languageHint")), QString());
        // Going back to index 0 checks the other direction and puts the shared defaults back, so
        // in the second row the writes of index 1 change something again.
        page.setShortcutIndex(0);
        page.setStyleIndex(0);
        EXPECT_EQ(defaults.string(QStringLiteral("mac.dictation.shortcut")), QStringLiteral("Fn / Globe"));
        EXPECT_EQ(defaults.string(QStringLiteral("mac.dictation.style")), QStringLiteral("notch"));
    }
}

TEST_F(DictationSettings, TheStatusRowFollowsTheShortcutAndCheckAgainRereadsTheDesktop) {
    session->setAccount(kUser);
    DictationSettingsViewModel &page = make();
    struct Case {
        bool enabled;
        bool trusted;
        QString status;
        QString symbol;
    };
    const Case cases[] = {
        {false, true, "Shortcut needs setup or dictation is disabled", "keyboard"},
        {true, false, "Shortcut needs setup or dictation is disabled", "keyboard"},
        {true, true, "Global shortcut ready", "checkmark.circle"},
    };
    // trusted is set before setEnabled() so the call meets the new value. Rows two and three both
    // pass true for enabled and differ only in trusted, so access granted later must count even
    // though the enabled flag does not change.
    for (const Case &c : cases) {
        trusted = c.trusted;
        session->setEnabled(c.enabled);
        EXPECT_EQ(page.shortcutStatus(), c.status);
        EXPECT_EQ(page.shortcutStatusSymbol(), c.symbol);
    }

    // Access granted after the page was built: Check again reads the desktop
    // again and installs the shortcut.
    trusted = false;
    session->refreshShortcut();
    ASSERT_FALSE(session->shortcutReady());
    const QVariantList before = page.capabilityRows();
    ASSERT_EQ(before.size(), 3);
    EXPECT_TRUE(before[0].toMap()[QStringLiteral("ready")].toBool());
    EXPECT_FALSE(before[2].toMap()[QStringLiteral("ready")].toBool());
    EXPECT_FALSE(before[2].toMap()[QStringLiteral("detail")].toString().isEmpty());
    trusted = true;
    capabilities.accessibilityService = true;
    // Counted from here, because the page may already have read the capabilities before; Check
    // again must add exactly one read.
    const int reads = capabilityReads;
    page.checkAgain();
    EXPECT_EQ(capabilityReads, reads + 1);
    EXPECT_TRUE(session->shortcutReady());
    EXPECT_EQ(page.shortcutStatus(), QStringLiteral("Global shortcut ready"));
    const QVariantMap accessibilityRow = page.capabilityRows()[2].toMap();
    EXPECT_TRUE(accessibilityRow[QStringLiteral("ready")].toBool());
    EXPECT_TRUE(accessibilityRow[QStringLiteral("detail")].toString().isEmpty());
}

TEST_F(DictationSettings, TheConsentReviewShowsTheAlertAMomentLaterAndAcceptingOnlyRecordsIt) {
    // No version under review: no button, and the review does nothing.
    DictationSettingsViewModel &page = make();
    EXPECT_FALSE(page.consentButtonVisible());
    page.reviewConsent();
    clock.advance(1s);
    EXPECT_FALSE(consent->showPrivacyAlert());
    EXPECT_FALSE(consent->hasPendingAction());

    config.reviewVersion = QStringLiteral("2.0");
    // make() destroys the first page here, so from now on only review may be used.
    DictationSettingsViewModel &review = make();
    EXPECT_TRUE(review.consentButtonVisible());
    review.reviewConsent();
    // The action is pending at once, but the alert waits 300 ms: it is still hidden after 299 ms
    // and shown one millisecond later.
    EXPECT_TRUE(consent->hasPendingAction());
    clock.advance(299ms);
    EXPECT_FALSE(review.consentShown());
    clock.advance(1ms);
    EXPECT_TRUE(review.consentShown());
    review.acceptConsent();
    EXPECT_FALSE(review.consentShown());
    EXPECT_FALSE(consent->needsConsent());
    EXPECT_FALSE(review.consentButtonVisible());
    // Once given, a second review does nothing.
    review.reviewConsent();
    clock.advance(1s);
    EXPECT_FALSE(review.consentShown());
}

TEST_F(DictationSettings, APageClosedBeforeTheDelayShowsNoAlert) {
    config.reviewVersion = QStringLiteral("2.0");
    make().reviewConsent();
    // Destroys the page while its 300 ms wait is still running. The consent object belongs to the
    // fixture and outlives the page, so the test can still ask it whether the alert appeared.
    model.reset();
    clock.advance(1s);
    EXPECT_FALSE(consent->showPrivacyAlert());
}

// What the app's own X connection is and offers decides what dictation
// reaches, and the page says so: every application (an X11 session), the X11
// applications only (XWayland in a Wayland session, told by the session or by
// the server's XWAYLAND extension), or none.
TEST_F(DictationSettings, TheXServerDecidesWhichAppsDictationReachesAndThePageSaysSo) {
    struct Case {
        const char *name;
        DisplayAccess display; // {wayland, x11, xtest, xinput, xwayland}
        InputReach reach;
        const char *sessionLine;
        bool sessionDetail; // the session row explains itself
        const char *inputLine;
        bool inputDetail;
    };
    // The rows follow one rule. Unless x11, xtest and xinput are all set the reach is none; with
    // all three it is x11AppsOnly if wayland or xwayland is set, and allApps otherwise. The
    // session line ignores xtest and xinput. The input row has a detail only when there is an X
    // connection but an extension is absent; with no X connection the session row does the
    // explaining.
    const Case cases[] = {
        {"x11 session",
         {false, true, true, true, false},
         InputReach::allApps,
         "X11 session \u2014 Available",
         false,
         "Keyboard input service \u2014 Available",
         false},
        {"xwayland, wayland session",
         {true, true, true, true, true},
         InputReach::x11AppsOnly,
         "Wayland session with XWayland \u2014 X11 apps only",
         true,
         "Keyboard input service \u2014 Available",
         false},
        {"xwayland told by the session only",
         {true, true, true, true, false},
         InputReach::x11AppsOnly,
         "Wayland session with XWayland \u2014 X11 apps only",
         true,
         "Keyboard input service \u2014 Available",
         false},
        {"xwayland told by the server only",
         {false, true, true, true, true},
         InputReach::x11AppsOnly,
         "Wayland session with XWayland \u2014 X11 apps only",
         true,
         "Keyboard input service \u2014 Available",
         false},
        {"wayland without xwayland",
         {true, false, false, false, false},
         InputReach::none,
         "X11 session \u2014 Not available",
         true,
         "Keyboard input service \u2014 Not available",
         false},
        {"x11 without xtest",
         {false, true, false, true, false},
         InputReach::none,
         "X11 session \u2014 Available",
         false,
         "Keyboard input service \u2014 Not available",
         true},
        {"xwayland without xinput",
         {true, true, true, false, true},
         InputReach::none,
         "Wayland session with XWayland \u2014 X11 apps only",
         true,
         "Keyboard input service \u2014 Not available",
         true},
        {"no display",
         {false, false, false, false, false},
         InputReach::none,
         "X11 session \u2014 Not available",
         true,
         "Keyboard input service \u2014 Not available",
         false},
    };
    DictationSettingsViewModel &page = make();
    for (const Case &row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.display.inputReach(), row.reach);
        capabilities = DictationCapabilities::from(row.display, true);
        EXPECT_EQ(capabilities.inputService, row.reach != InputReach::none);
        page.checkAgain();
        const QVariantList rows = page.capabilityRows();
        ASSERT_EQ(rows.size(), 3);
        const QVariantMap session = rows[0].toMap();
        const QVariantMap input = rows[1].toMap();
        EXPECT_EQ(session[QStringLiteral("line")].toString(), QString::fromUtf8(row.sessionLine));
        EXPECT_EQ(!session[QStringLiteral("detail")].toString().isEmpty(), row.sessionDetail);
        EXPECT_EQ(input[QStringLiteral("line")].toString(), QString::fromUtf8(row.inputLine));
        EXPECT_EQ(!input[QStringLiteral("detail")].toString().isEmpty(), row.inputDetail);
        // Keyed on the reach, not on the session line: the row without xinput has the same line
        // but reaches nothing, so its wording is left unchecked.
        if (row.reach == InputReach::x11AppsOnly) {
            EXPECT_TRUE(
                session[QStringLiteral("detail")].toString().contains(QStringLiteral("Native Wayland apps")));
        }
    }
}
