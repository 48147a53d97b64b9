/*
 * Checks how a request to unlock a note runs through the password prompt, the owner authenticator
 * and the unlocker that joins them, and then how the QML sheet drives the same prompt. In the
 * unlocker tests a script takes the place of the sheet: it answers the prompt's signals with a
 * submit or a cancel while runSync waits for the result. The script has to be connected before
 * unlock is called, or it misses the signal that the prompt opened. The last test uses neither
 * unlocker nor script and records the prompt's answers directly.
 */
#include "home/OwnerPasswordPrompt.h"
#include "home/SystemNoteUnlocker.h"
#include "platform/owner_auth/MemoryOwnerAuthenticator.h"
#include "platform/ui/UiKit.h"

#include "QmlHarness.h"
#include "RunSync.h"

#include <QCoreApplication>
#include <QQuickItem>
#include <QtQml/qqmlextensionplugin.h>
#include <gtest/gtest.h>

// Stays outside the anonymous namespace, because the macro declares a symbol that the statically
// linked plugin defines at global scope.
Q_IMPORT_QML_PLUGIN(Corvane_UiPlugin)

namespace {

// Answers the sheet as a user would, one step per event-loop turn.
struct Script {
    OwnerPasswordPrompt &prompt;
    QStringList steps; // a password, or "<cancel>"
    QList<QString> reasonsSeen;
    QList<QString> errorsSeen;

    // The lambdas capture this, so the script must stay at its address for as long as the prompt
    // can signal.
    void run() {
        QObject::connect(&prompt, &OwnerPasswordPrompt::activeChanged, &prompt, [this] { next(); });
        QObject::connect(&prompt, &OwnerPasswordPrompt::errorTextChanged, &prompt, [this] {
            if (!prompt.errorText().isEmpty()) {
                errorsSeen.append(prompt.errorText());
                next();
            }
        });
    }
    // Uses one step when the prompt opens and one for each error shown. Closing the prompt also
    // lands here, but the isActive check stops it, so leftover steps stay unused.
    void next() {
        if (!prompt.isActive() || steps.isEmpty()) {
            return;
        }
        reasonsSeen.append(prompt.reason());
        const QString step = steps.takeFirst();
        // Queued, because next() runs inside a signal of the prompt. Answering directly would
        // re-enter the prompt before the code that opened it or set the error has returned.
        QMetaObject::invokeMethod(
            &prompt,
            [this, step] {
                if (step == QStringLiteral("<cancel>")) {
                    prompt.cancel();
                } else {
                    prompt.submit(step);
                }
            },
            Qt::QueuedConnection);
    }
};

struct UnlockCase {
    const char *name;
    QStringList steps;
    bool unlocked;
    // Passwords that reach the authenticator; a cancel does not count, so "nope" followed by a
    // cancel gives 1.
    int checks;
};

TEST(NoteUnlockTest, PasswordSheetOutcomes) {
    // The fourth password of threeWrong is the right one. It must stay unused, which shows that
    // the third wrong answer ends the request.
    const QList<UnlockCase> cases = {
        {"rightPassword", {"hunter2"}, true, 1},
        {"cancel", {"<cancel>"}, false, 0},
        {"wrongThenRight", {"nope", "hunter2"}, true, 2},
        {"wrongThenCancel", {"nope", "<cancel>"}, false, 1},
        {"threeWrong", {"a", "b", "c", "hunter2"}, false, 3},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        OwnerPasswordPrompt prompt;
        MemoryOwnerAuthenticator authenticator(QStringLiteral("hunter2"));
        SystemNoteUnlocker unlocker(prompt, authenticator);
        Script script{prompt, c.steps, {}, {}};
        script.run();
        EXPECT_EQ(runSync(unlocker.unlock(QStringLiteral("Unlock this note in Corvane"))), c.unlocked);
        EXPECT_EQ(authenticator.attempts().size(), c.checks);
        EXPECT_FALSE(prompt.isActive());
        EXPECT_FALSE(prompt.isBusy());
        EXPECT_EQ(script.reasonsSeen.value(0), QStringLiteral("Unlock this note in Corvane"));
        // Each wrong password shows an error except the third, which closes the prompt instead.
        // wrongThenRight gives 2 - 1 - 0 = 1 error, threeWrong gives 3 - 0 - 1 = 2.
        EXPECT_EQ(script.errorsSeen.size(), c.checks - (c.unlocked ? 1 : 0) - (c.checks == 3 ? 1 : 0));
    }
}

TEST(NoteUnlockTest, UnavailableCheckOrBusySheetIsARefusal) {
    OwnerPasswordPrompt prompt;
    MemoryOwnerAuthenticator authenticator(QStringLiteral("pw"));
    // The scripted password matches, so the refusal can only come from the check being
    // unavailable.
    authenticator.setUnavailable(true);
    SystemNoteUnlocker unlocker(prompt, authenticator);
    Script script{prompt, {"pw", "pw", "pw"}, {}, {}};
    script.run();
    EXPECT_FALSE(runSync(unlocker.unlock(QStringLiteral("why"))));

    // A second request while the sheet is up is refused at once.
    prompt.open(QStringLiteral("first"));
    EXPECT_FALSE(runSync(unlocker.unlock(QStringLiteral("second"))));
    // The refused request must not replace the reason of the one already on screen.
    EXPECT_EQ(prompt.reason(), QStringLiteral("first"));
}

TEST(NoteUnlockTest, CancelWhileCheckingWins) {
    OwnerPasswordPrompt prompt;
    // Accepts anything, but only after the user has already cancelled.
    struct LateYes : OwnerAuthenticator {
        OwnerPasswordPrompt *prompt = nullptr;
        // Runs while the unlocker awaits the check, so the prompt must be busy here. The submit
        // must have no effect, and the cancel must outweigh the true returned after it.
        QCoro::Task<bool> verifyPassword(QString) override {
            EXPECT_TRUE(prompt->isBusy());
            prompt->submit(QStringLiteral("ignored while busy"));
            prompt->cancel();
            co_return true;
        }
    } authenticator;
    authenticator.prompt = &prompt;
    SystemNoteUnlocker unlocker(prompt, authenticator);
    Script script{prompt, {"pw"}, {}, {}};
    script.run();
    EXPECT_FALSE(runSync(unlocker.unlock(QStringLiteral("why"))));
    EXPECT_FALSE(prompt.isActive());
}

TEST(NoteUnlockTest, SheetShowsThePromptAndSubmitsTheTypedPassword) {
    OwnerPasswordPrompt prompt;
    QList<std::optional<QString>> answers;
    QObject::connect(&prompt, &OwnerPasswordPrompt::answered,
                     [&](const std::optional<QString> &answer) { answers.append(answer); });
    QmlHarness harness;
    UiKit::prepare(harness.engine());
    // The sheet's directory is compiled in as a macro and joined into the import string. The
    // prompt is a required property, so it has to be passed while the root item is created.
    QObject *root = harness.loadData("import QtQuick\nimport \"file://" CORVANE_HOME_QML_DIR "\"\n"
                                     "Item { id: host; required property var prompt\n"
                                     "  OwnerPasswordSheet { prompt: host.prompt } }",
                                     {{QStringLiteral("prompt"), QVariant::fromValue<QObject *>(&prompt)}},
                                     QSize(640, 420));
    ASSERT_NE(root, nullptr) << harness.errors().join('\n').toStdString();
    auto *sheet = harness.find<QObject>(QStringLiteral("ownerPasswordSheet"));
    ASSERT_NE(sheet, nullptr);
    EXPECT_FALSE(sheet->property("visible").toBool());

    prompt.open(QStringLiteral("Unlock this note in Corvane"));
    // Opening may take several event-loop turns, so the test waits for "opened" before it looks up
    // the items inside.
    ASSERT_TRUE(waitUntil([&] { return sheet->property("opened").toBool(); }));
    auto *reason = harness.find<QQuickItem>(QStringLiteral("ownerPasswordReason"));
    auto *field = harness.find<QQuickItem>(QStringLiteral("ownerPasswordField"));
    auto *unlock = harness.find<QQuickItem>(QStringLiteral("ownerPasswordUnlock"));
    ASSERT_TRUE(reason && field && unlock);
    EXPECT_EQ(reason->property("text").toString(), QStringLiteral("Unlock this note in Corvane"));
    EXPECT_EQ(field->property("echoMode").toInt(), 2); // TextInput.Password
    EXPECT_FALSE(unlock->property("enabled").toBool());

    // Text in the field is what enables the button; it was disabled while the field was empty.
    field->setProperty("text", QStringLiteral("hunter2"));
    EXPECT_TRUE(unlock->property("enabled").toBool());
    QMetaObject::invokeMethod(sheet, "send");
    ASSERT_EQ(answers.size(), 1);
    EXPECT_EQ(answers[0], QStringLiteral("hunter2"));
    // The typed password must not stay in the field once it has been handed over.
    EXPECT_TRUE(field->property("text").toString().isEmpty());

    prompt.showError(QStringLiteral("That password is not correct. Try again."));
    QCoreApplication::processEvents();
    EXPECT_TRUE(harness.find<QQuickItem>(QStringLiteral("ownerPasswordError"))->isVisible());
    EXPECT_FALSE(harness.grab(QStringLiteral("home-owner-password-sheet")).isEmpty());

    // Escape or Cancel closes the sheet and answers the waiting unlocker.
    QMetaObject::invokeMethod(sheet, "close");
    ASSERT_TRUE(waitUntil([&] { return !prompt.isActive(); }));
    ASSERT_EQ(answers.size(), 2);
    // A cancel is an answer without a value, which differs from an empty password: an optional
    // holding an empty string would count as true here.
    EXPECT_FALSE(answers[1]);
}

} // namespace
