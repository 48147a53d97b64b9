/*
 * Loads the pill and notch overlay views in small generated QML scenes, saves pictures of them,
 * and checks what they show and what their buttons do. The state table feeds most tests: a test
 * takes a named entry, builds a fresh QML harness, puts the state into the shared model, then
 * loads a scene sized for it. The model outlives each harness, so its settings carry over from one
 * load to the next, and QML warnings gather in one list that the view tests check at their end.
 * The last test loads no scene and questions the model alone.
 */
#include "MarkupProbe.h"
#include "OverlayFixture.h"
#include "dictation_ui/DictationNotchController.h"
#include "dictation_ui/DictationOverlaySizing.h"
#include "platform/ui/UiKit.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QQuickItem>
#include <QTemporaryDir>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

// The scenes import Corvane.Ui and Corvane.DictationUi by name. Statically linked QML plugins must
// be imported like this, or the linker may drop them and the imports fail at run time.
Q_IMPORT_QML_PLUGIN(Corvane_UiPlugin)
Q_IMPORT_QML_PLUGIN(Corvane_DictationUiPlugin)

using Phase = DictationOverlayState::Phase;

namespace {

// Magnifies the pill so small details can be seen in the pictures. It goes into both the scene
// text and the window size, which must agree or the pill is cropped.
constexpr int kScale = 3;
const QSizeF kHousing(DictationNotchController::kHousing);

// One overlay situation to load. The name is the key tests look it up by, the trace label on
// failure and part of the picture's file name, so it must be unique and fit for a file name.
struct ViewState {
    const char *name;
    DictationOverlayState state;
    bool hovering = false;
    QList<float> levels = {};
};

// The pill view is set in either case; the separate notch view, with its own larger size, is added
// only when asked for.
PillPrompt testPrompt(bool notch) {
    PillPrompt prompt;
    prompt.size = QSizeF(230, 44);
    prompt.view = QUrl::fromLocalFile(QStringLiteral(CORVANE_DICTATION_UI_TEST_QML "/TestPrompt.qml"));
    if (notch) {
        const QUrl notchView =
            QUrl::fromLocalFile(QStringLiteral(CORVANE_DICTATION_UI_TEST_QML "/TestNotchPrompt.qml"));
        prompt.notch = NotchPrompt{QSizeF(320, 60), notchView, {}, NotchGlow::breathe()};
    }
    return prompt;
}

// Makes 40 uneven but repeatable levels, so pictures don't change between runs. (i * 7) % 10
// visits all ten digits in the order 0, 7, 4, 1, 8, 5, 2, 9, 6, 3, giving 0.1, 0.45, 0.3 and so
// on, always from 0.1 to 0.55.
QList<float> speech() {
    QList<float> levels;
    for (int i = 0; i < 40; ++i) {
        levels.append(0.1f + 0.5f * float((i * 7) % 10) / 10.f);
    }
    return levels;
}

// Each entry starts from the fixture's state for its phase and changes only what matters to it.
// Other tests look entries up by name, so renaming or removing one means updating those tests too.
QList<ViewState> states() {
    auto state = [](Phase phase, auto change) {
        DictationOverlayState s = overlayState(phase);
        change(s);
        return s;
    };
    auto same = [](DictationOverlayState &) {
    };
    return {
        {"idle", state(Phase::Idle, same)},
        {"idle-hover", state(Phase::Idle, same), true},
        {"idle-hover-offline", state(Phase::Idle, [](auto &s) { s.online = false; }), true},
        {"arming", state(Phase::Arming, same), false, speech()},
        {"recording", state(Phase::Recording, [](auto &s) { s.recordedSeconds = 12; }), false, speech()},
        {"recording-hover", state(Phase::Recording, [](auto &s) { s.recordedSeconds = 107; }), true, speech()},
        {"processing", state(Phase::Processing, same)},
        {"result-pasted", state(Phase::Result,
                                [](auto &s) {
                                    s.resultPasted = true;
                                    s.targetAppName = QStringLiteral("Text Editor");
                                })},
        {"result-limit", state(Phase::Result,
                               [](auto &s) {
                                   // Also pasted, like the entry above, but the limit flag and the
                                   // message are set. PillRowsFollowThePhase expects this one in
                                   // the message row with a copy button, and the plain pasted one
                                   // in the level row.
                                   s.resultPasted = true;
                                   s.stoppedAtLimit = true;
                                   s.message = QStringLiteral("Stopped at the 2-minute limit.");
                               })},
        {"result-copied", state(Phase::Result,
                                [](auto &s) {
                                    s.message = QStringLiteral("The text is on the clipboard: paste it where "
                                                               "you want it.");
                                })},
        {"failed-retry", state(Phase::Failed,
                               [](auto &s) {
                                   // Differs from the plain failure below in offering a retry and
                                   // holding a recording. The tests rely on this for the retry
                                   // button and for the close button's help text about discarding
                                   // the recording.
                                   s.canRetry = true;
                                   s.hasPendingRecording = true;
                                   s.message = QStringLiteral("The transcription service did not answer. Your "
                                                              "recording is kept: try again.");
                               })},
        {"failed", state(Phase::Failed,
                         [](auto &s) { s.message = QStringLiteral("Microphone access is off."); })},
        {"prompt", state(Phase::Idle, [](auto &s) { s.prompt = testPrompt(true); })},
    };
}

// Draws the pill 12 pixels in from the top left and scales it from that corner, so the offset
// itself isn't scaled. A 100 by 30 pill covers 300 by 90 pixels starting at (12, 12). The required
// overlay property has to be supplied when the scene is loaded.
QByteArray pillScene(QSizeF size) {
    return QStringLiteral("import QtQuick\nimport Corvane.Ui\nimport Corvane.DictationUi\n"
                          "Rectangle {\n  required property DictationOverlayModel overlay\n"
                          "  color: Theme.colors.background\n"
                          "  DictationPill { objectName: \"view\"; model: overlay; x: 12; y: 12; width: %1; "
                          "height: %2; scale: %3; transformOrigin: Item.TopLeft }\n}\n")
        .arg(size.width())
        .arg(size.height())
        .arg(kScale)
        .toUtf8();
}

// `animated` false pins the notch's time-driven motion (pictures of one moment).
QByteArray notchScene(QSizeF size, bool animated = true) {
    // The flag is written into the QML source as the word true or false. The notch sits at the
    // window's origin without an offset, and its scale of 2 must match the factor loadNotch uses
    // for the window.
    return QStringLiteral("import QtQuick\nimport Corvane.Ui\nimport Corvane.DictationUi\n"
                          "Rectangle {\n  required property DictationOverlayModel overlay\n"
                          "  color: Theme.colors.background\n"
                          "  DictationNotch { objectName: \"view\"; model: overlay; width: %1; height: %2; "
                          "scale: 2; transformOrigin: Item.TopLeft; animated: %3 }\n}\n")
        .arg(size.width())
        .arg(size.height())
        .arg(animated ? QStringLiteral("true") : QStringLiteral("false"))
        .toUtf8();
}

// Renders without the item's own animations and saves under screens/dictation_ui.
QString save(QQuickWindow *window, const QString &name) {
    // Returns the path written, or an empty string when the grab gave no image or the file
    // couldn't be saved. A folder that can't be created shows up as a failed save. An existing
    // picture of the same name is replaced.
    const QImage image = window->grabWindow();
    const QString path = QStringLiteral(CORVANE_DICTATION_UI_SCREENS "/dictation_ui/") + name + QStringLiteral(".png");
    QDir().mkpath(QFileInfo(path).absolutePath());
    return !image.isNull() && image.save(path) ? path : QString();
}

// A failed assertion here leaves only this helper, not the calling test. The test goes on, and its
// counter checks then fail as well.
void click(QQuickWindow *window, QQuickItem *item) {
    ASSERT_NE(item, nullptr);
    ASSERT_TRUE(item->isVisible()) << item->objectName().toStdString();
    // Mapping to the scene takes in the item's position and the view's scale. In the pill scene, a
    // point 10 units into the pill lands at 12 + 3 * 10 = 42 pixels.
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QTest::mouseClick(window, Qt::LeftButton, {}, centre.toPoint());
}

} // namespace

// Adds scene loading to the fixture. Call reload() before loading another view in the same test,
// so that it starts from a new engine.
class OverlayViewsTest : public OverlayFixture {
protected:
    // Fills the model before the scene is created, so the first bindings already see the wanted
    // state. On a load error it records a failure and returns null, which callers must assert on
    // before using the window.
    QQuickWindow *loadPill(const ViewState &view) {
        model.setState(view.state);
        model.setHovering(view.hovering);
        model.setLevels(view.levels);
        const QSizeF content = DictationOverlaySizing::pillContentSize(view.state, view.hovering);
        const double margin = DictationOverlaySizing::pillMargin(view.state);
        // The margin is added once to each dimension, not once per side.
        const QSizeF size(content.width() + margin, content.height() + margin);
        // The extra 24 pixels are the scene's 12 pixel offset plus the same space on the far side.
        // A 100 by 30 pill gets a window of 324 by 114.
        const QSize window((size * kScale).toSize() + QSize(24, 24));
        // The scene receives a pointer to the fixture's model, so a later setState on the model
        // reaches the view already loaded.
        if (!harness->loadData(pillScene(size), {{QStringLiteral("overlay"), QVariant::fromValue(&model)}},
                               window)) {
            ADD_FAILURE() << harness->errors().join('\n').toStdString();
            return nullptr;
        }
        return harness->window();
    }
    // Works like loadPill, but the model must also be told the notch's shape before the scene is
    // created. Pass false for animated when a test sets motion values by hand.
    QQuickWindow *loadNotch(const ViewState &view, bool animated = true) {
        model.setState(view.state);
        model.setHovering(view.hovering);
        model.setLevels(view.levels);
        const QSizeF content =
            DictationOverlaySizing::notchContentSize(view.state, view.hovering, false, kHousing);
        model.setNotchShape(content, kHousing.height());
        // The view is larger than its content by 100 in width and 44 in height. Content of 300 by
        // 60 gives a view of 400 by 104 and, at double scale, a window of 800 by 208.
        const QSizeF size(content.width() + 12 + 88, content.height() + 44);
        if (!harness->loadData(notchScene(size, animated),
                               {{QStringLiteral("overlay"), QVariant::fromValue(&model)}},
                               (size * 2).toSize())) {
            ADD_FAILURE() << harness->errors().join('\n').toStdString();
            return nullptr;
        }
        return harness->window();
    }
    // Replaces the harness, so take the window and items anew from the next load. The model, the
    // click counters and the warnings list are kept, which lets a test check warnings once after
    // many loads.
    void reload() {
        harness = std::make_unique<QmlHarness>();
        UiKit::prepare(harness->engine());
        harness->collectWarnings(warnings);
    }
};

// Saves 13 states in two forms and two themes, 52 pictures in all, under names such as
// pill-idle-dark. The pictures aren't compared with anything: the test passes when every scene
// loads, every picture is written and QML gives no warnings.
TEST_F(OverlayViewsTest, EveryPillAndNotchStateRendersInLightAndDark) {
    for (const bool dark : {false, true}) {
        setDark(dark);
        const QString suffix = dark ? QStringLiteral("-dark") : QStringLiteral("-light");
        for (const ViewState &view : states()) {
            SCOPED_TRACE(view.name);
            reload();
            QQuickWindow *pill = loadPill(view);
            ASSERT_NE(pill, nullptr);
            EXPECT_FALSE(save(pill, QStringLiteral("pill-") + view.name + suffix).isEmpty());
            reload();
            QQuickWindow *notch = loadNotch(view);
            ASSERT_NE(notch, nullptr);
            EXPECT_FALSE(save(notch, QStringLiteral("notch-") + view.name + suffix).isEmpty());
        }
    }
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join('\n').toStdString();
}

// The session's message (which may hold the server's words) and the name of
// the app the text went to (where a view names it), however much they look
// like markup, are shown as written in the pill and the notch and fetch
// nothing.
TEST_F(OverlayViewsTest, MessagesThatLookLikeMarkupAreShownAsWritten) {
    // One probe serves all four windows, so the request check after the loops covers each of them.
    MarkupProbe probe;
    const QString message = probe.text(QStringLiteral("message"));
    DictationOverlayState failed = overlayState(Phase::Failed);
    failed.message = message;
    DictationOverlayState pasted = overlayState(Phase::Result);
    pasted.resultPasted = true;
    pasted.targetAppName = probe.text(QStringLiteral("app"));
    for (const bool notch : {false, true}) {
        for (const ViewState &view : {ViewState{"failed", failed}, ViewState{"pasted", pasted}}) {
            SCOPED_TRACE(std::string(notch ? "notch " : "pill ") + view.name);
            reload();
            QQuickWindow *window = notch ? loadNotch(view) : loadPill(view);
            ASSERT_NE(window, nullptr);
            EXPECT_EQ(probe.problems(window), QStringList());
            // Only the failed state must show its full message. The pasted state's app name need
            // not appear in every view, so for that one only the probe's problems and requests
            // count.
            if (view.state.phase == Phase::Failed) {
                EXPECT_TRUE(probe.shows(window, message))
                    << probe.shownProbeTexts(window).join('\n').toStdString();
            }
        }
    }
    EXPECT_EQ(probe.requestsAfter(), QStringList());
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join('\n').toStdString();
}

// The notch's motion, pinned at telling moments: the level glow quiet and
// loud, the pulse dot at its smallest, the esc keycap beside the cancel button,
// the line halfway into the check mark and a flash at full strength.
TEST_F(OverlayViewsTest, NotchMotionStatesInLightAndDark) {
    // Set once, before any scene is loaded; reload() keeps the model, so it holds for every moment
    // below.
    model.setReduceMotion(false);
    const QList<ViewState> all = states();
    // The name must be one that states() lists, because the result is dereferenced directly. One
    // side is turned into a QString so that the text is compared, not the two pointers.
    auto find = [&](const char *name) {
        return *std::find_if(all.begin(), all.end(),
                             [&](const ViewState &v) { return v.name == QString(name); });
    };
    // The pin runs after the scene has loaded and just before the picture is taken. An empty pin
    // means the loaded state is pictured as it is.
    struct Moment {
        const char *name;
        ViewState view;
        std::function<void()> pin;
    };
    ViewState quiet = find("recording");
    quiet.levels = QList<float>(40, 0.04f);
    ViewState loud = find("recording");
    loud.levels = QList<float>(40, 0.7f);
    ViewState processing = find("processing");
    // The application's icon beside "Pasted in …".
    QTemporaryDir icons;
    QImage icon(64, 64, QImage::Format_ARGB32);
    icon.fill(Qt::transparent);
    {
        // The inner scope ends the painter before the image is saved, so painting is finished by
        // then.
        QPainter painter(&icon);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setBrush(QColor(0xe8, 0x6a, 0x2b));
        painter.setPen(Qt::NoPen);
        painter.drawRoundedRect(QRectF(4, 4, 56, 56), 14, 14);
    }
    // The temporary folder is deleted when its object goes out of scope, so it has to live until
    // the last moment has been loaded.
    const QString iconPath = icons.filePath(QStringLiteral("text-editor.png"));
    ASSERT_TRUE(icon.save(iconPath));
    ViewState pastedWithIcon = find("result-pasted");
    pastedWithIcon.state.targetIcon = iconPath;
    // The flag is set apart from the path. Asserting it stops the test early, before a picture
    // without the icon could pass for one with it.
    pastedWithIcon.state.hasTargetIcon = DictationOverlayState::hasIcon(iconPath);
    ASSERT_TRUE(pastedWithIcon.state.hasTargetIcon);
    const QList<Moment> moments = {
        {"recording-glow-quiet", quiet, {}},
        {"recording-glow-loud", loud, {}},
        {"recording-pulse-small", loud,
         [this] {
             // The harness is looked up when the pin runs, so this finds the item in the scene
             // just loaded, not in an earlier one.
             auto *dot = harness->find<QQuickItem>("notchPulse");
             ASSERT_NE(dot, nullptr);
             dot->setProperty("seconds", 0.6);
         }},
        {"recording-hover-esc", find("recording-hover"),
         [this] {
             auto *keycap = harness->find<QQuickItem>("notchEscKeycap");
             ASSERT_NE(keycap, nullptr);
             EXPECT_TRUE(keycap->isVisible());
         }},
        {"result-check-morph", processing,
         [this] {
             // The scene was loaded as processing and only now becomes a result, so the view goes
             // through a real mode change. The value is read at once, while the morph should still
             // be below halfway, then set to 0.5 for the picture.
             DictationOverlayState pasted = overlayState(Phase::Result);
             pasted.resultPasted = true;
             pasted.targetAppName = QStringLiteral("Text Editor");
             model.setState(pasted);
             auto *line = harness->find<QQuickItem>("notchLevelLine");
             ASSERT_NE(line, nullptr);
             EXPECT_LT(line->property("check").toReal(), 0.5) << "the mode change morphs, it does not jump";
             line->setProperty("check", 0.5);
         }},
        {"failed-flash", find("failed"), {}},
        {"result-pasted-icon", pastedWithIcon, {}},
    };
    for (const bool dark : {false, true}) {
        setDark(dark);
        const QString suffix = dark ? QStringLiteral("-dark") : QStringLiteral("-light");
        for (const Moment &moment : moments) {
            SCOPED_TRACE(moment.name);
            reload();
            // Time-driven motion is off, so the values set by the pins are what the picture shows.
            QQuickWindow *notch = loadNotch(moment.view, false);
            ASSERT_NE(notch, nullptr);
            if (moment.pin) {
                moment.pin();
            }
            EXPECT_FALSE(save(notch, QStringLiteral("notch-motion-") + moment.name + suffix).isEmpty());
        }
    }
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join('\n').toStdString();
}

// Exactly one of the three rows may be visible in each case. The two name lists also hold items
// that aren't buttons, such as the idle hint and the elapsed time.
TEST_F(OverlayViewsTest, PillRowsFollowThePhase) {
    struct Case {
        const char *state;
        QString visibleRow;
        QStringList shownButtons;
        QStringList hiddenButtons;
    };
    const Case cases[] = {
        {"idle", "pillIdleRow", {}, {"pillIdleHint"}},
        {"idle-hover", "pillIdleRow", {"pillIdleHint"}, {}},
        {"recording", "pillLevelRow", {}, {"pillCancel", "pillElapsed"}},
        {"recording-hover", "pillLevelRow", {"pillCancel", "pillElapsed"}, {}},
        {"result-pasted", "pillLevelRow", {}, {"pillCancel"}},
        {"result-limit", "pillMessageRow", {"pillCopy", "pillClose"}, {"pillRetry"}},
        {"failed-retry", "pillMessageRow", {"pillRetry", "pillClose"}, {"pillCopy"}},
        {"failed", "pillMessageRow", {"pillClose"}, {"pillRetry", "pillCopy"}},
    };
    const QStringList rows = {"pillIdleRow", "pillLevelRow", "pillMessageRow"};
    const QList<ViewState> all = states();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.state);
        const auto view = std::find_if(all.begin(), all.end(), [&](const ViewState &v) { return v.name == QString(c.state); });
        ASSERT_NE(view, all.end());
        reload();
        ASSERT_NE(loadPill(*view), nullptr);
        for (const QString &row : rows) {
            auto *item = harness->find<QQuickItem>(row);
            // Hidden rows must still exist in the scene. A row that is created only when needed
            // would fail here, even with the right one showing.
            ASSERT_NE(item, nullptr) << row.toStdString();
            EXPECT_EQ(item->isVisible(), row == c.visibleRow) << row.toStdString();
        }
        for (const QString &name : c.shownButtons) {
            auto *item = harness->find<QQuickItem>(name);
            ASSERT_NE(item, nullptr) << name.toStdString();
            EXPECT_TRUE(item->isVisible()) << name.toStdString();
        }
        for (const QString &name : c.hiddenButtons) {
            auto *item = harness->find<QQuickItem>(name);
            ASSERT_NE(item, nullptr) << name.toStdString();
            EXPECT_FALSE(item->isVisible()) << name.toStdString();
        }
    }
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join('\n').toStdString();
}

// The counters run on through every reload, so each expected number includes the earlier clicks.
// Cancels go 1, 2, 3 by way of the pill's close button, its cancel button and the notch's
// secondary button. Adding or moving a click changes the numbers after it.
TEST_F(OverlayViewsTest, ButtonsReachTheSession) {
    const QList<ViewState> all = states();
    auto find = [&](const char *name) {
        return *std::find_if(all.begin(), all.end(), [&](const ViewState &v) { return v.name == QString(name); });
    };

    QQuickWindow *window = loadPill(find("failed-retry"));
    ASSERT_NE(window, nullptr);
    click(window, harness->find<QQuickItem>("pillRetry"));
    click(window, harness->find<QQuickItem>("pillClose"));
    EXPECT_EQ(retries, 1);
    EXPECT_EQ(cancels, 1);
    EXPECT_EQ(model.closeHelp(), QStringLiteral("Cancel and discard recording"));

    reload();
    window = loadPill(find("result-limit"));
    ASSERT_NE(window, nullptr);
    click(window, harness->find<QQuickItem>("pillCopy"));
    EXPECT_EQ(copies, 1);
    EXPECT_EQ(model.closeHelp(), QStringLiteral("Dismiss"));

    reload();
    window = loadPill(find("recording-hover"));
    ASSERT_NE(window, nullptr);
    click(window, harness->find<QQuickItem>("pillCancel"));
    EXPECT_EQ(cancels, 2);
    // This state has 107 seconds recorded, 13 short of the two minutes named in the limit message,
    // and that must already raise the warning.
    EXPECT_TRUE(model.elapsedWarning());

    reload();
    window = loadNotch(find("failed-retry"));
    ASSERT_NE(window, nullptr);
    click(window, harness->find<QQuickItem>("notchPrimary"));
    click(window, harness->find<QQuickItem>("notchSecondary"));
    EXPECT_EQ(retries, 2);
    EXPECT_EQ(cancels, 3);

    reload();
    window = loadNotch(find("result-limit"));
    ASSERT_NE(window, nullptr);
    // The same notch button that retried in the failed state copies here: its action follows the
    // model's state.
    click(window, harness->find<QQuickItem>("notchPrimary"));
    EXPECT_EQ(copies, 2);
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join('\n').toStdString();
}

TEST_F(OverlayViewsTest, NotchOnlyPromptLeavesThePillIdle) {
    DictationOverlayState state = overlayState(Phase::Idle);
    state.prompt = testPrompt(true);
    // The prompt has a notch view as well as a pill view, so this flag alone decides whether the
    // pill shows it.
    state.prompt->notchOnly = true;
    model.setState(state);
    EXPECT_EQ(model.pillContent(), DictationOverlayModel::PillContent::Idle);
    EXPECT_EQ(model.notchContent(), DictationOverlayModel::NotchContent::NotchPrompt);
    EXPECT_EQ(model.pillRadius(), 13);
    // Only the flag changes before the state is set again. The pill must then move from idle to
    // the prompt, and its radius from 13 to 18.
    state.prompt->notchOnly = false;
    model.setState(state);
    EXPECT_EQ(model.pillContent(), DictationOverlayModel::PillContent::Prompt);
    EXPECT_EQ(model.pillRadius(), 18);
    EXPECT_EQ(model.pillPadding(), 8);
}
