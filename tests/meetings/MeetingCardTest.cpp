/*
 * Checks the meeting prompt's cards as values and callbacks: their texts, sizes, buttons,
 * countdown bar, glyph and application icon, and the options menu. Most tests walk a table of card
 * forms or inputs through static functions, then build a real card to see that it uses them. A
 * small recorder of callback names stands behind every prompt, so a test can tell exactly which
 * action ran. Cards point to the countdown and session they display, so those are created first
 * and outlive them.
 */
#include "Printers.h"
#include "RecorderFixture.h"
#include "RunSync.h"

#include "capture/RecordingSession.h"
#include "meetings/DesktopAppIcons.h"
#include "meetings/InkGlyph.h"
#include "meetings/MeetingCard.h"
#include "meetings/MeetingCountdown.h"
#include "meetings/MeetingOptionsMenu.h"
#include "platform/defaults/MemoryDefaults.h"
#include "platform/ui/FakeColorSchemeSource.h"
#include "platform/ui/Theme.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFontMetricsF>
#include <QMenu>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <map>

using namespace recorder_test;
using Form = MeetingCard::Form;
using Button = MeetingCard::Button;

namespace {

const MeetingApp zoom{QStringLiteral("us.zoom.xos"), QStringLiteral("Zoom"), std::nullopt};
const MeetingApp meet{QStringLiteral("com.google.Chrome"), QStringLiteral("Google Meet"),
                      QStringLiteral("Chrome")};

// Which callbacks of a prompt ran, in order.
struct Calls {
    QStringList names;

    // The returned callback keeps the address of this object, so a Calls must stay in place and
    // outlive every card or menu that holds its callbacks.
    std::function<void()> note(const char *name) {
        return [this, name] {
            names.append(QString::fromLatin1(name));
        };
    }
    // The names are matched to the action fields by position alone. If the fields were reordered,
    // the recorded names would no longer match the buttons, and this list would have to follow.
    MeetingDetectedActions detected() {
        return {note("start"),  note("dismiss"), note("timeout"),
                note("snooze"), note("ignore"),  note("openSettings")};
    }
    MeetingEndedActions ended() { return {note("finish"), note("keep"), note("timeout")}; }
};

// Fills both sets of actions whatever the card is. A press that reached the wrong set would then
// leave a name behind instead of going unnoticed. The countdown and recording stay owned by the
// caller.
MeetingPrompt promptFor(MeetingPrompt::Card card, const MeetingApp &meeting, Calls &calls,
                        MeetingCountdown *countdown = nullptr, RecordingSession *recording = nullptr) {
    MeetingPrompt prompt;
    prompt.card = card;
    prompt.meeting = meeting;
    prompt.detectedActions = calls.detected();
    prompt.endedActions = calls.ended();
    prompt.countdown = countdown;
    prompt.recording = recording;
    return prompt;
}

// Creates the missing parent folders first, since opening a file for writing does not. It returns
// void because ASSERT_TRUE can only leave a void function.
void writeEntry(const QString &path, const QString &body) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(body.toUtf8());
}

} // namespace

TEST(MeetingCard, SubtitlesNameTheMeetingAndItsBrowser) {
    struct Case {
        MeetingApp meeting;
        QString subtitle;
        QString ignored;
    };
    const Case cases[] = {
        {zoom, QStringLiteral("Zoom \u00B7 now"), QStringLiteral("Zoom")},
        {meet, QStringLiteral("Google Meet in Chrome \u00B7 now"), QStringLiteral("Chrome")},
        {{QStringLiteral("org.mozilla.firefox"), QStringLiteral("Microsoft Teams"),
          QStringLiteral("Firefox")},
         QStringLiteral("Microsoft Teams in Firefox \u00B7 now"),
         QStringLiteral("Firefox")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.meeting.name.toStdString());
        EXPECT_EQ(MeetingCard::detectedSubtitle(c.meeting), c.subtitle);
        // The name offered for ignoring is the browser's when there is one, because ignoring
        // applies to the browser's key; otherwise it is the app's own name.
        EXPECT_EQ(MeetingCard::ignoredName(c.meeting), c.ignored);
        Calls calls;
        for (const Form form : {Form::PillDetected, Form::NotchDetected}) {
            const MeetingCard card(form, promptFor(MeetingPrompt::Card::detected, c.meeting, calls));
            EXPECT_EQ(card.subtitle(), c.subtitle);
            EXPECT_EQ(card.title(), QStringLiteral("Meeting detected"));
        }
    }
}

TEST(MeetingCard, CountdownBarFollowsTheFractionLeft) {
    struct Case {
        Form form;
        qreal cardWidth;
        double remaining;
        qreal width;
    };
    // The full width is the card's width less its side margins: 400 - 32 = 368 for the pill and
    // 370 - 60 = 310 for the notch. The fraction left scales that, so a quarter gives 310 * 0.25 =
    // 77.5. A card no wider than its margins gets 0, never a negative width.
    const Case cases[] = {
        {Form::PillEnded, 400, 1.0, 368},
        {Form::PillEnded, 400, 0.5, 184},
        {Form::PillEnded, 400, 0.0, 0},
        {Form::PillEnded, 32, 1.0, 0},
        {Form::PillEnded, 20, 0.7, 0},
        {Form::NotchDetected, 370, 1.0, 310},
        {Form::NotchEnded, 370, 0.25, 77.5},
        {Form::NotchEnded, 370, 0.0, 0},
        // Out of range or not a number never draws past the ends.
        {Form::NotchDetected, 370, 1.5, 310},
        {Form::NotchDetected, 370, -0.2, 0},
        {Form::PillEnded, 400, std::numeric_limits<double>::quiet_NaN(), 0},
        // Cards without a bar.
        {Form::PillDetected, 400, 1.0, 0},
        {Form::NotchPeek, 250, 1.0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.form) << " w=" << c.cardWidth << " r=" << c.remaining);
        EXPECT_DOUBLE_EQ(MeetingCard::barWidth(c.form, c.cardWidth, c.remaining), c.width);
    }

    // The card reads the controller's countdown and says when it moved.
    Calls calls;
    MeetingCountdown countdown;
    MeetingCard card(Form::NotchDetected, promptFor(MeetingPrompt::Card::detected, zoom, calls, &countdown));
    int moves = 0;
    QObject::connect(&card, &MeetingCard::remainingChanged, [&] { ++moves; });
    EXPECT_DOUBLE_EQ(card.barWidth(), 310);
    // One small step of the countdown must cause exactly one change signal and shrink the bar to
    // 310 * 79 / 80 = 306.125. The left edge stays at 30, half of the notch's 60 of margins.
    countdown.setRemaining(1.0 - 1.0 / 80);
    EXPECT_EQ(moves, 1);
    EXPECT_DOUBLE_EQ(card.barWidth(), 310 * (1.0 - 1.0 / 80));
    EXPECT_EQ(card.barLeft(), 30);
}

TEST(MeetingCard, ButtonsComeInTheFormsOrderAndEachCallsOnlyItsCallback) {
    struct Case {
        Form form;
        QList<Button> order;
        QStringList primary;
    };
    // Order and emphasis are separate: Finish is the primary button in both ended forms, but it
    // comes last in the pill and first in the notch. Forms without buttons must give empty lists.
    const Case cases[] = {
        {Form::PillDetected, {Button::Start}, {QStringLiteral("Start")}},
        {Form::PillEnded, {Button::Keep, Button::Finish}, {QStringLiteral("Finish")}},
        {Form::NotchDetected, {Button::Start, Button::NotNow}, {QStringLiteral("Start")}},
        {Form::NotchEnded, {Button::Finish, Button::Keep}, {QStringLiteral("Finish")}},
        {Form::NotchPeek, {}, {}},
        {Form::RecordingStarted, {}, {}},
        {Form::Saved, {}, {}},
    };
    // The names are those recorded by Calls. They differ from the button in one place: NotNow runs
    // the same callback as closing the card, "dismiss".
    const std::map<Button, QString> callback{{Button::Start, QStringLiteral("start")},
                                             {Button::NotNow, QStringLiteral("dismiss")},
                                             {Button::Finish, QStringLiteral("finish")},
                                             {Button::Keep, QStringLiteral("keep")}};
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.form));
        EXPECT_EQ(MeetingCard::buttonOrder(c.form), c.order);
        Calls calls;
        // The prompt's kind has to fit the form, because a card ignores presses that belong to the
        // other kind and the loop below would then record nothing.
        const bool ended = c.form == Form::PillEnded || c.form == Form::NotchEnded;
        MeetingCard card(c.form, promptFor(ended ? MeetingPrompt::Card::ended : MeetingPrompt::Card::detected,
                                           zoom, calls));
        QStringList primary;
        const QVariantList buttons = card.buttons();
        ASSERT_EQ(buttons.size(), c.order.size());
        for (qsizetype i = 0; i < buttons.size(); ++i) {
            const QVariantMap button = buttons.at(i).toMap();
            EXPECT_EQ(Button(button.value(QStringLiteral("button")).toInt()), c.order.at(i));
            if (button.value(QStringLiteral("primary")).toBool()) {
                primary.append(button.value(QStringLiteral("name")).toString());
            }
            // Cleared before each press, so the comparison also catches a button that runs a
            // second callback besides its own.
            calls.names.clear();
            card.press(c.order.at(i));
            EXPECT_EQ(calls.names, QStringList{callback.at(c.order.at(i))});
        }
        EXPECT_EQ(primary, c.primary);
    }

    // A control of the other kind of card calls nothing; the close button dismisses.
    Calls calls;
    // Both cards share one recorder, so a single empty list shows that neither wrong press got
    // through.
    MeetingCard detected(Form::PillDetected, promptFor(MeetingPrompt::Card::detected, zoom, calls));
    MeetingCard ended(Form::PillEnded, promptFor(MeetingPrompt::Card::ended, zoom, calls));
    detected.press(Button::Finish);
    ended.press(Button::Start);
    EXPECT_TRUE(calls.names.isEmpty());
    detected.dismiss();
    EXPECT_EQ(calls.names, QStringList{QStringLiteral("dismiss")});
}

TEST(MeetingCard, InkGlyphDrawsTwiceItsWidthInSegments) {
    struct Case {
        QRectF rect;
        int segments;
    };
    // The count is twice the width with the fraction dropped, and at least 2: 2.9 gives 5.8 and so
    // 5, while 0.4 gives 0.8 and is raised to 2. Even a width of zero gives 2, so a division by
    // the count is always possible.
    const Case cases[] = {
        {QRectF(0, 0, 16, 9), 32}, {QRectF(0, 0, 15, 9), 30}, {QRectF(0, 0, 1, 9), 2},
        {QRectF(0, 0, 0.4, 9), 2}, {QRectF(0, 0, 1.5, 9), 3}, {QRectF(0, 0, 0, 9), 2},
        {QRectF(0, 0, 2.9, 4), 5},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.rect.width());
        EXPECT_EQ(InkGlyph::segmentCount(c.rect.width()), c.segments);
        if (c.rect.width() > 0) {
            // The path has one more element than segments, because it begins with a move to the
            // starting point.
            EXPECT_EQ(InkGlyph::path(c.rect).elementCount(), c.segments + 1);
        }
    }
    // Two periods, rising to the top edge first, open at both ends of the width.
    const QPainterPath path = InkGlyph::path(QRectF(10, 20, 16, 8));
    // A width of 16 gives 32 segments, so each of the two periods takes 16. The crests are at
    // elements 4 and 20 and the trough at 12. The rectangle runs from y = 20 to 28, which puts the
    // middle line at 24, and x ends at 10 + 16 = 26. Heights are compared with a tolerance because
    // they come from a computed wave.
    EXPECT_DOUBLE_EQ(path.elementAt(0).x, 10);
    EXPECT_NEAR(path.elementAt(0).y, 24, 1e-9);
    EXPECT_NEAR(path.elementAt(4).y, 20, 1e-9) << "a quarter period in: the top edge";
    EXPECT_NEAR(path.elementAt(12).y, 28, 1e-9) << "three quarters in: the bottom edge";
    EXPECT_NEAR(path.elementAt(20).y, 20, 1e-9) << "the second crest";
    EXPECT_DOUBLE_EQ(path.elementAt(32).x, 26);
    EXPECT_NEAR(path.elementAt(32).y, 24, 1e-9);
}

TEST(MeetingCard, AppIconComesFromTheDesktopEntryElseTheSymbol) {
    QTemporaryDir dir;
    const QString local = dir.path() + QStringLiteral("/local");
    const QString system = dir.path() + QStringLiteral("/system");
    const QString icon = dir.path() + QStringLiteral("/icons/zoom.png");
    QDir().mkpath(QFileInfo(icon).absolutePath());
    // The picture must really exist, since an entry whose icon path leads nowhere is treated as
    // having no icon. The folder is made first because saving an image does not create it.
    QImage(16, 16, QImage::Format_ARGB32).save(icon);
    // Read as the desktop reads them: spaces around "=" (Zoom by its Flatpak
    // id, Chrome only by its window class); Firefox names an icon nobody has;
    // a hidden entry offers nothing and hides the system's entry of its id
    // (Discord), also when it claims a window class (Teams).
    const QString app = QStringLiteral("[Desktop Entry]\nType=Application\nExec=true\n");
    // The second Icon line belongs to an action group further down. Only the one in the main group
    // counts, so a reader that took the last Icon it met would fail here.
    writeEntry(system + QStringLiteral("/us.zoom.Zoom.desktop"),
               app + QStringLiteral("Name=Zoom\nIcon = %1\n[Desktop Action x]\nIcon=/nope.png\n").arg(icon));
    writeEntry(local + QStringLiteral("/browser-x.desktop"),
               app + QStringLiteral("Name=Chrome\nStartupWMClass = Google-chrome\nIcon=%1\n").arg(icon));
    writeEntry(local + QStringLiteral("/firefox.desktop"),
               app + QStringLiteral("Name=Firefox\nIcon=/no/such/icon.png\n"));
    // Has an Icon but no [Desktop Entry] group, so the file is found by its name and still offers
    // nothing.
    writeEntry(local + QStringLiteral("/slack.desktop"), QStringLiteral("[Other]\nIcon=%1\n").arg(icon));
    writeEntry(local + QStringLiteral("/com.discordapp.Discord.desktop"),
               app + QStringLiteral("Name=Discord\nIcon=%1\nHidden=true\n").arg(icon));
    writeEntry(system + QStringLiteral("/com.discordapp.Discord.desktop"),
               app + QStringLiteral("Name=Discord\nIcon=%1\n").arg(icon));
    writeEntry(
        local + QStringLiteral("/teams-x.desktop"),
        app + QStringLiteral("Name=Teams\nStartupWMClass=teams-for-linux\nIcon=%1\nHidden=true\n").arg(icon));
    // The order is the precedence: the local folder is searched before the system one, which is
    // how the hidden local Discord entry can cover the usable system entry.
    const QStringList folders{local, system};

    struct Case {
        QString key;
        QString icon;
    };
    const Case cases[] = {
        {QStringLiteral("us.zoom.xos"), icon},
        {QStringLiteral("com.google.Chrome"), icon},
        {QStringLiteral("org.mozilla.firefox"), QString()},
        {QStringLiteral("com.tinyspeck.slackmacgap"), QString()},
        {QStringLiteral("com.hnc.Discord"), QString()},
        {QStringLiteral("com.microsoft.teams2"), QString()},
        {QStringLiteral("linux:pacat"), QString()},
        {QStringLiteral("no.such.app"), QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.key.toStdString());
        EXPECT_EQ(DesktopAppIcons::iconName(c.key, folders), c.icon);
    }
    // Reads the file directly, which shows that the empty result comes from its contents and not
    // from a failed search for the key.
    EXPECT_EQ(DesktopAppIcons::entryIcon(local + QStringLiteral("/slack.desktop")), QString());

    // A card of an application the desktop does not know shows the symbol.
    Calls calls;
    // The card is not given the temporary folders and looks at the real desktop, so the key has to
    // be one that no machine running the test will know.
    const MeetingCard unknown(Form::PillDetected,
                              promptFor(MeetingPrompt::Card::detected,
                                        {QStringLiteral("no.such.app"), QStringLiteral("X"), std::nullopt},
                                        calls));
    EXPECT_FALSE(unknown.hasAppIcon());
    EXPECT_TRUE(unknown.iconName().isEmpty());
}

TEST(MeetingCard, SizesFitTheTextsAndTheNotchFrames) {
    Calls calls;
    const QSizeF notch = MeetingCard::fittingSize(Form::NotchDetected, QStringLiteral("Zoom \u00B7 now"));
    EXPECT_EQ(notch.width(), 370);
    // The parts add up to 106. It is a lower bound and not an exact height, because text height
    // depends on the font in use.
    EXPECT_GE(notch.height(), 14 + 30 + 14 + 30 + 18);
    // The notch forms have a fixed size whatever the text, so even an empty subtitle gives the
    // same result as the detected card.
    EXPECT_EQ(MeetingCard::fittingSize(Form::NotchEnded, QString()), notch);
    EXPECT_EQ(MeetingCard::fittingSize(Form::NotchPeek, QString()), QSizeF(250, 40));
    EXPECT_EQ(MeetingCard::fittingSize(Form::RecordingStarted, QString()), QSizeF(290, 40));
    EXPECT_EQ(MeetingCard::fittingSize(Form::Saved, QString()), QSizeF(290, 40));

    // A longer subtitle widens the pill's detected card by the text's growth.
    QFont small;
    // Used below to measure the long subtitle. The other parts of the card take 126, and what is
    // left must hold the text's width plus 11. Both sides use the fonts of the machine, so no
    // absolute width is written down.
    small.setPixelSize(11);
    const QString shortText = MeetingCard::detectedSubtitle(zoom);
    const QString longText = MeetingCard::detectedSubtitle(meet);
    const QSizeF narrow = MeetingCard::fittingSize(Form::PillDetected, shortText);
    const QSizeF wide = MeetingCard::fittingSize(Form::PillDetected, longText);
    EXPECT_GT(wide.width(), narrow.width());
    EXPECT_EQ(narrow.height(), wide.height());
    EXPECT_GE(narrow.height(), 50);
    // The icon, the gaps, the split button and the paddings leave the text its room.
    EXPECT_GE(wide.width() - (14 + 28 + 12 + 20 + 12 + 10 + 30),
              QFontMetricsF(small).horizontalAdvance(longText) + 11);
    const QSizeF ended = MeetingCard::fittingSize(Form::PillEnded, MeetingCard::recordingText(75));
    EXPECT_GT(ended.width(), narrow.width()) << "two text buttons are wider than the split button";
}

TEST(MeetingCard, EndedCardLengthFollowsTheRecorder) {
    struct Case {
        double seconds;
        QString text;
    };
    // Hours appear only once there are any: 75 s is 01:15, while 3725 s is 1 h, 2 min and 5 s. A
    // length that is not finite is shown as 00:00 instead of being turned into a number.
    const Case cases[] = {
        {0, QStringLiteral("Recording \u00B7 00:00")},
        {75, QStringLiteral("Recording \u00B7 01:15")},
        {3725, QStringLiteral("Recording \u00B7 01:02:05")},
        {std::numeric_limits<double>::infinity(), QStringLiteral("Recording \u00B7 00:00")},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(MeetingCard::recordingText(c.seconds), c.text);
    }

    RecorderFixture f;
    auto session = f.makeSession();
    auto home = std::make_shared<FakeImport>(f.clock, f.folder.path() + "/Audio");
    runSync(session->start(home, false, RecordingMode::Meeting));
    ASSERT_TRUE(session->isCapturing());
    Calls calls;
    for (const Form form : {Form::PillEnded, Form::NotchEnded, Form::RecordingStarted}) {
        SCOPED_TRACE(int(form));
        // One recording serves all three forms, with a new card for each. The earlier card is gone
        // by then, so only the current one listens to the recorder.
        MeetingCard card(form, promptFor(MeetingPrompt::Card::ended, zoom, calls, nullptr, session.get()));
        int changes = 0;
        QObject::connect(&card, &MeetingCard::subtitleChanged, [&] { ++changes; });
        // The length keeps growing from form to form, so each round sets the engine relative to
        // the value it finds. A fixed time would not move the length in the second round.
        const double before = session->recorder()->duration();
        f.engine()->time = before + 75;
        // Changing the engine's time is not noticed by itself. The recorder reads it when its
        // sample interval passes on the manual clock, and that makes the card announce a new
        // subtitle.
        f.clock.advance(MicrophoneRecorder::sampleInterval);
        ASSERT_GT(session->recorder()->duration(), before);
        EXPECT_GT(changes, 0);
        EXPECT_EQ(card.subtitle(), MeetingCard::recordingText(session->recorder()->duration()));
    }
    session->discard();
}

TEST(MeetingCard, OptionsMenuRunsExactlyTheChosenEntry) {
    struct Case {
        MeetingApp meeting;
        int entry; // index among the actions; -1 closes the menu
        QStringList calls;
    };
    // Entry 2 is the separator, so the settings entry is number 3. The Google Meet rows check that
    // the ignore entry names the browser.
    const Case cases[] = {
        {zoom, 0, {QStringLiteral("snooze")}},
        {zoom, 1, {QStringLiteral("ignore")}},
        {meet, 1, {QStringLiteral("ignore")}},
        {zoom, 3, {QStringLiteral("openSettings")}},
        {meet, -1, {}},
        // An "&" in the app's name is no shortcut mark.
        {MeetingApp{QStringLiteral("com.example.talk"), QStringLiteral("Talk & Share"), std::nullopt},
         1,
         {QStringLiteral("ignore")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.meeting.name.toStdString() << " entry " << c.entry);
        Calls calls;
        // The menu deletes itself after closing, so it is held by a QPointer, which turns null at
        // that moment. A plain pointer would be left dangling.
        QPointer<QMenu> menu = MeetingOptionsMenu::popUp(c.meeting, calls.detected(), QPoint(100, 100));
        ASSERT_TRUE(menu);
        ASSERT_TRUE(waitUntil([&] { return menu->isVisible(); }));
        const QList<QAction *> actions = menu->actions();
        ASSERT_EQ(actions.size(), 4);
        EXPECT_EQ(actions.at(0)->text(), QStringLiteral("Snooze for 1 hour"));
        // In a Qt menu text a single "&" marks the shortcut letter and is not drawn. The name's
        // own "&" must be doubled, so "Talk & Share" is expected as "Talk && Share".
        EXPECT_EQ(actions.at(1)->text(), QStringLiteral("Don\u2019t detect in ") +
                                             MeetingCard::ignoredName(c.meeting).replace(u'&', "&&"));
        EXPECT_TRUE(actions.at(2)->isSeparator());
        EXPECT_EQ(actions.at(3)->text(), QStringLiteral("Meeting detection settings\u2026"));
        if (c.entry >= 0) {
            actions.at(c.entry)->trigger();
        }
        // Triggering an action from code does not close the menu, so every row closes it here. The
        // row with -1 does nothing else, which shows that closing alone runs no callback.
        menu->close();
        EXPECT_TRUE(waitUntil([&] {
            // Objects released with deleteLater() are not removed by a plain event pass outside a
            // running event loop, so the pending deletions are sent explicitly.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return menu.isNull();
        })) << "the menu goes when it closes";
        // Checked after the menu is gone, so a callback run during closing or deletion would show
        // up as well.
        EXPECT_EQ(calls.names, c.calls);
    }
}

TEST(MeetingCard, OptionsMenuIsDrawnInTheAppsScheme) {
    MemoryDefaults defaults;
    FakeColorSchemeSource desktop(DesktopColorScheme::PreferDark);
    Theme theme(&defaults, &desktop, [] { return false; });
    // Set before the menu opens, because the menu takes its colours from the shared theme. The
    // theme lives on this test's stack, so the shared pointer is cleared again at the end.
    Theme::setShared(&theme);
    // The average lightness of the drawn menu, 0 (black) to 255 (white).
    const auto drawnLightness = [](QMenu &menu) {
        // Draws the menu into an image, so the test sees what is painted and not just which
        // palette is set; a style could ignore the palette.
        const QImage image = menu.grab().toImage();
        qint64 sum = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                sum += QColor(image.pixel(x, y)).lightness();
            }
        }
        // The divisor is at least 1, so an empty image gives 0 instead of a division by zero. The
        // width is widened before multiplying, which keeps the product from overflowing.
        return sum / std::max<qint64>(1, qint64(image.width()) * image.height());
    };
    Calls calls;
    QPointer<QMenu> menu = MeetingOptionsMenu::popUp(zoom, calls.detected(), QPoint(100, 100));
    ASSERT_TRUE(menu);
    ASSERT_TRUE(waitUntil([&] { return menu->isVisible(); }));
    EXPECT_EQ(menu->palette().color(QPalette::Window), theme.darkColors()->background());
    EXPECT_EQ(menu->palette().color(QPalette::WindowText), theme.darkColors()->primary());
    // An average mixes the background with the lighter text, so the limits are loose: below 96 is
    // dark, above 160 is light, and the gap between them keeps the two results apart.
    EXPECT_LT(drawnLightness(*menu), 96);

    // The scheme changes while the menu is open: the menu follows.
    desktop.set(DesktopColorScheme::PreferLight);
    // The same open menu is checked with no event pass in between, so it must take the new colours
    // while the scheme change is being announced.
    EXPECT_EQ(menu->palette().color(QPalette::Window), theme.lightColors()->background());
    EXPECT_GT(drawnLightness(*menu), 160);
    menu->close();
    Theme::setShared(nullptr);
}
