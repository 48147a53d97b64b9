/*
 * Drives the real meeting prompt cards through the QML pill and notch, and checks their looks,
 * clicks, options menu and countdown. A test picks a theme with setDark() where it needs one, puts
 * a prompt into the overlay model with present(), and then loads one view. The view is sized from
 * the model's state, so that order matters. Callbacks append their names to one list and QML
 * warnings gather in another, which each test expects to be empty at its end. Pictures of the
 * window are saved along the way.
 */
#include "QmlHarness.h"
#include "RunSync.h"

#include "dictation_ui/DictationNotchController.h"
#include "dictation_ui/DictationOverlayModel.h"
#include "dictation_ui/DictationOverlaySizing.h"
#include "meetings/MeetingCard.h"
#include "meetings/MeetingCards.h"
#include "meetings/MeetingCountdown.h"
#include "platform/defaults/MemoryDefaults.h"
#include "platform/ui/FakeColorSchemeSource.h"
#include "platform/ui/Theme.h"
#include "platform/ui/UiKit.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QQuickItem>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>
#include <gtest/gtest.h>

// A static QML plugin that nothing refers to can be dropped by the linker, and the imports in the
// QML strings below would then fail to resolve.
Q_IMPORT_QML_PLUGIN(Corvane_UiPlugin)
Q_IMPORT_QML_PLUGIN(Corvane_DictationUiPlugin)
Q_IMPORT_QML_PLUGIN(Corvane_MeetingsPlugin)

using Form = MeetingCard::Form;
using Phase = DictationOverlayState::Phase;

namespace {

const QSizeF kHousing(DictationNotchController::kHousing);
const MeetingApp zoom{QStringLiteral("us.zoom.xos"), QStringLiteral("Zoom"), std::nullopt};
// The third field is set for a meeting held in a browser and stays nullopt for an app of its own,
// as with zoom.
const MeetingApp meet{QStringLiteral("com.google.Chrome"), QStringLiteral("Google Meet"),
                      QStringLiteral("Chrome")};

QString screensPath(const QString &name) {
    return QStringLiteral(CORVANE_MEETINGS_SCREENS "/meetings/") + name + QStringLiteral(".png");
}

// QImage::save() does not create missing folders, so the folder is made first. A null image, as
// from a failed grab, counts as a failure and writes nothing.
bool saveImage(const QImage &image, const QString &name) {
    const QString path = screensPath(name);
    QDir().mkpath(QFileInfo(path).absolutePath());
    return !image.isNull() && image.save(path);
}

// Searches depth first and returns the first match. It walks childItems(), the visual tree,
// because items made by a Loader or Repeater need not be QObject children of the item that shows
// them. A null start gives null.
QQuickItem *findItem(QQuickItem *from, const QString &name) {
    if (!from) {
        return nullptr;
    }
    if (from->objectName() == name) {
        return from;
    }
    for (QQuickItem *child : from->childItems()) {
        if (QQuickItem *found = findItem(child, name)) {
            return found;
        }
    }
    return nullptr;
}

// Handling one event can post another, so a single pass may leave work behind. Five passes are a
// fixed bound, not a wait for time to go by; changes that take time need waitUntil().
void settle() {
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::processEvents();
    }
}

// The meeting prompt cards inside the real pill and notch views over the
// overlays' model, with the real card models; every QML warning is kept.
class MeetingCardsQml : public ::testing::Test {
protected:
    MeetingCardsQml() : theme(&defaults, &desktop, [] { return false; }) {
        Theme::setShared(&theme);
        model.setReduceMotion(true);
        // Each action records its own name, so a test can compare the whole list and notice a
        // wrong, missing or repeated call.
        detected = {note("start"),  note("dismiss"), note("timeout"),
                    note("snooze"), note("ignore"),  note("openSettings")};
        ended = {note("finish"), note("keep"), note("timeout")};
    }
    // The model drops the prompt while the cards still exist, then the views go, and only then is
    // the shared theme cleared. The theme member is destroyed after this body, so no QML is left
    // to read it.
    ~MeetingCardsQml() override {
        withdraw();
        harness.reset();
        Theme::setShared(nullptr);
    }

    // The lambda keeps the bare pointer, so name must be a string literal or live as long as the
    // callback. It also captures this, so a callback must not outlive the fixture.
    std::function<void()> note(const char *name) {
        return [this, name] {
            calls.append(QString::fromLatin1(name));
        };
    }

    // Theme and overlay model each hold their own dark setting, and both must agree for a picture
    // to be consistent. The suffix set here also keeps the light and dark files of one card apart.
    void setDark(bool dark) {
        defaults.set(Theme::appearanceKey, dark ? QStringLiteral("dark") : QStringLiteral("light"));
        model.setDark(dark);
        suffix = dark ? QStringLiteral("-dark") : QStringLiteral("-light");
    }

    // The cards of a prompt, put in the overlays' state as the dictation session would.
    MeetingCards *present(MeetingPrompt::Card card, const MeetingApp &meeting, bool notchOnly = false) {
        // Assigning cards further down destroys the previous MeetingCards, so first the model lets
        // go of the old prompt and then the old views are torn down.
        withdraw();
        harness.reset();
        MeetingPrompt prompt;
        prompt.id = QUuid::createUuid();
        prompt.card = card;
        prompt.meeting = meeting;
        // The prompt points at the fixture's countdown, so a later setRemaining() reaches the
        // cards already on show without a new prompt.
        prompt.countdown = &countdown;
        prompt.recording = nullptr;
        prompt.detectedActions = detected;
        prompt.endedActions = ended;
        prompt.notchOnly = notchOnly;
        cards = std::make_unique<MeetingCards>(prompt);
        DictationOverlayState state;
        state.phase = Phase::Idle;
        state.shortcutReady = true;
        state.prompt = cards->pillPrompt();
        model.setState(state);
        // Ownership stays with the fixture: the pointer is good until the next present() replaces
        // the cards.
        return cards.get();
    }

    // The overlays let go of the card when the session drops it.
    void withdraw() {
        // A fresh state carries no prompt, which is what removes the card from the overlays.
        // Peeking is kept outside the state and has to be reset separately.
        DictationOverlayState state;
        state.shortcutReady = true;
        model.setState(state);
        model.setPeeking(false);
        settle();
    }

    // Each load gets a new engine and window, while warnings keeps growing over all of them.
    // Collecting starts before any QML is loaded, so warnings raised during loading are caught
    // too.
    void reload() {
        harness = std::make_unique<QmlHarness>();
        UiKit::prepare(harness->engine());
        harness->collectWarnings(warnings);
    }

    // The pill at twice its size on the window's background.
    QQuickWindow *loadPill() {
        reload();
        // The size comes from the model's current state, so present() must have run before. The
        // same margin is added once to the width and once to the height.
        const QSizeF content = DictationOverlaySizing::pillContentSize(model.state(), false);
        const double margin = DictationOverlaySizing::pillMargin(model.state());
        const QSizeF size(content.width() + margin, content.height() + margin);
        const QByteArray qml =
            QStringLiteral("import QtQuick\nimport Corvane.Ui\nimport Corvane.DictationUi\n"
                           "Rectangle {\n  required property DictationOverlayModel overlay\n"
                           "  color: Theme.colors.background\n"
                           "  DictationPill { objectName: \"view\"; model: overlay; x: 24; y: 24; width: %1; "
                           "height: %2; scale: 2; transformOrigin: Item.TopLeft }\n}\n")
                .arg(size.width())
                .arg(size.height())
                .toUtf8();
        // Scaling an item leaves its width and height alone, so the window has to be doubled by
        // hand, plus 24 on each side. A pill of 200 by 60 needs 400 by 120, hence a window of 448
        // by 168.
        const QSize window((size * 2).toSize() + QSize(48, 48));
        // The overlay is a required property, so it must be handed over at creation. A load error
        // is reported with ADD_FAILURE, because the ASSERT macros cannot be used in a function
        // that returns a value; callers stop on the null result.
        if (!harness->loadData(qml, {{QStringLiteral("overlay"), QVariant::fromValue(&model)}}, window)) {
            ADD_FAILURE() << harness->errors().join('\n').toStdString();
            return nullptr;
        }
        settle();
        return harness->window();
    }

    // The notch at twice its size hanging from the top of the window.
    QQuickWindow *loadNotch() {
        reload();
        // Unlike the pill, the notch has a size that also depends on peeking, so setPeeking() must
        // come before this call.
        const QSizeF content =
            DictationOverlaySizing::notchContentSize(model.state(), false, model.peeking(), kHousing);
        // The model gets the content size and housing height before the view exists, so its first
        // layout already sees them.
        model.setNotchShape(content, kHousing.height());
        // The view is 100 wider and 44 taller than its content: content of 300 by 100 gives a view
        // of 400 by 144 and, doubled, a window of 800 by 288.
        const QSizeF size(content.width() + 12 + 88, content.height() + 44);
        const QByteArray qml =
            QStringLiteral("import QtQuick\nimport Corvane.Ui\nimport Corvane.DictationUi\n"
                           "Rectangle {\n  required property DictationOverlayModel overlay\n"
                           "  color: Theme.colors.background\n"
                           "  DictationNotch { objectName: \"view\"; model: overlay; width: %1; height: %2; "
                           "scale: 2; transformOrigin: Item.TopLeft }\n}\n")
                .arg(size.width())
                .arg(size.height())
                .toUtf8();
        if (!harness->loadData(qml, {{QStringLiteral("overlay"), QVariant::fromValue(&model)}},
                               (size * 2).toSize())) {
            ADD_FAILURE() << harness->errors().join('\n').toStdString();
            return nullptr;
        }
        settle();
        return harness->window();
    }

    QQuickItem *item(const char *name) {
        return findItem(harness->window()->contentItem(), QString::fromUtf8(name));
    }

    // Returns void because the ASSERT macros need it. A failed one leaves only this method, and
    // the test carries on after the call.
    void click(const char *name) {
        QQuickItem *target = item(name);
        ASSERT_NE(target, nullptr) << name;
        ASSERT_TRUE(target->isVisible()) << name;
        // mapToScene() applies the view's offset and its scale of 2. In the pill, a 40 by 20
        // button at 10, 10 has its centre at 30, 20, which lands at 24 + 60 = 84 and 24 + 40 = 64
        // in the window.
        const QPointF centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
        QTest::mouseClick(harness->window(), Qt::LeftButton, {}, centre.toPoint());
        settle();
    }

    void grab(const QString &name) {
        settle();
        EXPECT_TRUE(saveImage(harness->window()->grabWindow(), name + suffix)) << name.toStdString();
    }

    // Members are destroyed in reverse order, so defaults and desktop must stay above the theme
    // that points at them, and countdown above the cards. The warnings list goes before harness
    // would, which is one reason the destructor resets harness itself.
    MemoryDefaults defaults;
    FakeColorSchemeSource desktop;
    Theme theme;
    DictationOverlayModel model;
    MeetingCountdown countdown;
    MeetingDetectedActions detected;
    MeetingEndedActions ended;
    std::unique_ptr<MeetingCards> cards;
    std::unique_ptr<QmlHarness> harness;
    QStringList warnings;
    QStringList calls;
    QString suffix;
};

} // namespace

TEST_F(MeetingCardsQml, EveryCardShowsInThePillAndTheNotchInLightAndDark) {
    struct Case {
        const char *name;
        MeetingPrompt::Card card;
        MeetingApp meeting;
        bool notch;
        bool peeking;
        const char *root;
        // The share of the countdown still left, from 1 for a full bar down to 0.
        double remaining;
    };
    const Case cases[] = {
        {"pill-detected", MeetingPrompt::Card::detected, zoom, false, false, "meetingDetectedPrompt", 1},
        {"pill-detected-browser", MeetingPrompt::Card::detected, meet, false, false, "meetingDetectedPrompt",
         1},
        {"pill-ended", MeetingPrompt::Card::ended, zoom, false, false, "meetingEndedPrompt", 0.6},
        {"notch-detected", MeetingPrompt::Card::detected, meet, true, false, "notchMeetingDetected", 0.7},
        {"notch-ended", MeetingPrompt::Card::ended, zoom, true, false, "notchMeetingEnded", 0.4},
        {"notch-peek", MeetingPrompt::Card::detected, zoom, true, true, "notchMeetingPeek", 1},
        {"notch-recording-started", MeetingPrompt::Card::recordingStarted, zoom, true, false,
         "notchRecordingStarted", 1},
        {"notch-saved", MeetingPrompt::Card::saved, zoom, true, false, "notchMeetingSaved", 1},
    };
    for (const bool dark : {false, true}) {
        setDark(dark);
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(c.name) + suffix.toStdString());
            countdown.setRemaining(c.remaining);
            MeetingCards *made = present(c.card, c.meeting,
                                         c.card == MeetingPrompt::Card::saved ||
                                             c.card == MeetingPrompt::Card::recordingStarted);
            // Set after present(), whose withdraw() switches peeking off, and before loading,
            // since loadNotch() measures the peeking size.
            model.setPeeking(c.peeking);
            ASSERT_NE(c.notch ? loadNotch() : loadPill(), nullptr);
            QQuickItem *root = item(c.root);
            ASSERT_NE(root, nullptr) << "the card was not loaded";
            // Peeking is tested first because the peek case has notch set as well.
            const MeetingCard *card = c.peeking ? made->peek() : (c.notch ? made->notch() : made->pill());
            // Compares pointers: the view must show the very card object made for this prompt.
            EXPECT_EQ(root->property("card").value<QObject *>(), card);
            EXPECT_EQ(QSizeF(root->width(), root->height()), card->size())
                << "the overlay gives the card its size";
            if (card->hasCountdown()) {
                QQuickItem *bar = findItem(root, QStringLiteral("meetingCountdownBar"));
                ASSERT_NE(bar, nullptr);
                EXPECT_DOUBLE_EQ(bar->width(), card->barWidth());
                // The lower edge of the bar lies 2 above the lower edge of the card. These are
                // unscaled item coordinates, so the doubled view does not change the numbers.
                EXPECT_DOUBLE_EQ(bar->y() + bar->height(), root->height() - 2);
            }
            grab(QString::fromLatin1(c.name));
            model.setPeeking(false);
        }
    }
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join('\n').toStdString();
}

TEST_F(MeetingCardsQml, ClicksCallTheirCallbacks) {
    struct Case {
        MeetingPrompt::Card card;
        bool notch;
        const char *control;
        QStringList calls;
    };
    const Case cases[] = {
        {MeetingPrompt::Card::detected, false, "meetingStart", {QStringLiteral("start")}},
        {MeetingPrompt::Card::detected, false, "meetingClose", {QStringLiteral("dismiss")}},
        {MeetingPrompt::Card::ended, false, "meetingButtonKeep", {QStringLiteral("keep")}},
        {MeetingPrompt::Card::ended, false, "meetingButtonFinish", {QStringLiteral("finish")}},
        {MeetingPrompt::Card::detected, true, "meetingButtonStart", {QStringLiteral("start")}},
        {MeetingPrompt::Card::detected, true, "meetingButtonNotNow", {QStringLiteral("dismiss")}},
        {MeetingPrompt::Card::ended, true, "meetingButtonFinish", {QStringLiteral("finish")}},
        {MeetingPrompt::Card::ended, true, "meetingButtonKeep", {QStringLiteral("keep")}},
    };
    setDark(false);
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.control) + (c.notch ? " in the notch" : " in the pill"));
        present(c.card, zoom);
        ASSERT_NE(c.notch ? loadNotch() : loadPill(), nullptr);
        // Cleared after loading, so that only what the click causes is counted. Comparing the
        // whole list then also fails on a second call.
        calls.clear();
        click(c.control);
        EXPECT_EQ(calls, c.calls);
    }
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join('\n').toStdString();
}

TEST_F(MeetingCardsQml, OptionsButtonOpensTheMenuWhoseEntriesRunTheirCallbacks) {
    struct Case {
        bool notch;
        bool dark;
        MeetingApp meeting;
        // Otherwise an index into the menu's actions, as the triggers below use it.
        int entry; // -1: closed without a choice
        QStringList calls;
    };
    const Case cases[] = {
        {false, false, meet, 0, {QStringLiteral("snooze")}},
        {true, true, zoom, 1, {QStringLiteral("ignore")}},
        {true, false, meet, 3, {QStringLiteral("openSettings")}},
        {false, true, zoom, -1, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << (c.notch ? "notch" : "pill") << " entry " << c.entry);
        setDark(c.dark);
        present(MeetingPrompt::Card::detected, c.meeting);
        ASSERT_NE(c.notch ? loadNotch() : loadPill(), nullptr);
        calls.clear();
        click("meetingOptions");
        // The menu is deleted during the test; a QPointer turns null at that moment, where a plain
        // pointer would dangle.
        QPointer<QMenu> menu;
        ASSERT_TRUE(waitUntil([&] {
            // Without an open popup, or with one that is not a QMenu, the cast yields null and the
            // wait goes on.
            menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            return menu && menu->isVisible();
        })) << "no menu popped up";
        EXPECT_EQ(menu->actions().at(1)->text(),
                  QStringLiteral("Don\u2019t detect in ") + MeetingCard::ignoredName(c.meeting));
        EXPECT_TRUE(calls.isEmpty()) << "opening the menu runs nothing";
        EXPECT_TRUE(saveImage(menu->grab().toImage(),
                              QStringLiteral("options-menu-") + (c.notch ? "notch" : "pill") + suffix));
        grab(QStringLiteral("options-open-") + (c.notch ? "notch" : "pill"));
        if (c.entry >= 0) {
            // trigger() runs the action without closing the popup, so the menu is closed
            // explicitly below, whether or not an entry was chosen.
            menu->actions().at(c.entry)->trigger();
        }
        menu->close();
        ASSERT_TRUE(waitUntil([&] {
            // Deferred deletions are not delivered by plain event processing outside a running
            // event loop, so they are sent by hand on each poll. Waiting for null shows that the
            // closed menu is really deleted, not just hidden.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return menu.isNull();
        }));
        EXPECT_EQ(calls, c.calls);
    }
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join('\n').toStdString();
}

TEST_F(MeetingCardsQml, CountdownTicksMoveTheBarWithoutRemakingTheCard) {
    for (const bool notch : {false, true}) {
        SCOPED_TRACE(notch ? "notch" : "pill");
        countdown.setRemaining(1.0);
        MeetingCards *made = present(MeetingPrompt::Card::ended, zoom);
        ASSERT_NE(notch ? loadNotch() : loadPill(), nullptr);
        // Held as a QPointer so that a card deleted and made anew is noticed: the pointer would be
        // null and no longer equal the item found by name.
        QPointer<QQuickItem> root = item(notch ? "notchMeetingEnded" : "meetingEndedPrompt");
        ASSERT_TRUE(root);
        QQuickItem *bar = findItem(root, QStringLiteral("meetingCountdownBar"));
        ASSERT_NE(bar, nullptr);
        const MeetingCard *card = notch ? made->notch() : made->pill();
        // Read while the countdown stands at 1.0, so this is the width the later shares are
        // measured against.
        const qreal full = card->barWidth();
        for (int tick = 1; tick <= 4; ++tick) {
            countdown.setRemaining(1.0 - tick / 480.0);
            // Hover and other changes of the overlay come in between.
            model.setHovering(tick % 2 == 1);
            // The bar follows its card's barWidth through QML, so it is polled to within 0.01.
            // After tick 4 the share is 476/480: a bar of 240 would have shrunk to 238.
            ASSERT_TRUE(waitUntil([&] { return std::abs(bar->width() - card->barWidth()) < 0.01; }));
            EXPECT_EQ(item(notch ? "notchMeetingEnded" : "meetingEndedPrompt"), root.data());
        }
        EXPECT_NEAR(bar->width(), full * (1.0 - 4 / 480.0), 0.01);
        countdown.setRemaining(0);
        ASSERT_TRUE(waitUntil([&] { return bar->width() == 0; }));
        EXPECT_TRUE(root) << "the card stays when its countdown runs out";
        // The model is shared by both rounds, so the notch round must not inherit a hover from the
        // pill.
        model.setHovering(false);
    }
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join('\n').toStdString();
}
