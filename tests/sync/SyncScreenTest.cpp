// The first-run sync screen: every derived text by state, when it starts the
// download and asks for sign-in, and the QML rendered in each state.

#include "QmlHarness.h"
#include "ask_ai/AIRepositoryProtocol.h"
#include "backend/APIError.h"
#include "library/LibrarySchema.h"
#include "platform/async/ManualClock.h"
#include "platform/defaults/MemoryDefaults.h"
#include "platform/store/Store.h"
#include "platform/ui/FakeColorSchemeSource.h"
#include "platform/ui/Theme.h"
#include "platform/ui/UiKit.h"
#include "sync/SyncRepositoryProtocol.h"
#include "sync/SyncScreenModel.h"
#include "sync/SyncViewModel.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QQuickItem>
#include <QTemporaryDir>
#include <QtQml/qqmlextensionplugin.h>
#include <gtest/gtest.h>

// A statically linked QML module is only available to the engine when its plugin is referenced
// from the program, which this macro does.
Q_IMPORT_QML_PLUGIN(Corvane_UiPlugin)
Q_IMPORT_QML_PLUGIN(Corvane_SyncPlugin)

namespace {

using State = SyncViewModel::State;
using Action = SyncScreenModel::Action;

// Answers each notes page from a script; a page marked `hold` waits until the
// clock moves. Counts the requests.
class ScriptedNotes : public SyncRepositoryProtocol {
public:
    // The defaults describe an empty page, the only one, that succeeds at once. The constructor
    // lets scripts be written as short lists: {40, 250, 5} is 40 items of 250 in total, spread
    // over 5 pages.
    struct Step {
        Step(qint64 pageItems = 0, qint64 totalCount = 0, qint64 pageCount = 1, bool held = false,
             std::optional<APIError::Kind> failure = std::nullopt)
            : items(pageItems), total(totalCount), totalPages(pageCount), hold(held), error(failure) {}
        qint64 items;
        qint64 total;
        qint64 totalPages;
        bool hold;
        std::optional<APIError::Kind> error;
    };
    QList<Step> steps;
    int calls = 0;
    ManualClock &clock;

    explicit ScriptedNotes(ManualClock &gate) : clock(gate) {}

    QCoro::Task<FetchNotesResponse> fetchNotes(qint64 page, qint64, std::optional<QString>,
                                               RequestContext) override {
        // The step is copied because a test may replace `steps` while this coroutine is suspended.
        // A request past the end of the script gets the empty default page instead of failing.
        const Step step = steps.value(calls, Step{});
        // Counted before any wait, so a held request already shows in `calls`. Tests that set a
        // new script reset the counter too, since it is also the index into `steps`.
        ++calls;
        // The wait comes before the error check, so a step with both `hold` and an error stays
        // pending first and fails only after the clock has moved by one second.
        if (step.hold) {
            auto waiting = clock.sleep(std::chrono::seconds(1));
            co_await std::move(waiting);
        }
        if (step.error) {
            throw APIError(*step.error);
        }
        FetchNotesResponse response;
        response.success = true;
        // The page number is part of the id, so notes of different pages never share one as long
        // as a page has at most 1000 items.
        for (qint64 i = 0; i < step.items; ++i) {
            response.data.items.append(
                FetchNoteDTO::fromJson(QJsonObject{{"id", page * 1000 + i},
                                                   {"status", "DONE"},
                                                   {"createdAt", "2026-01-02T10:00:00Z"},
                                                   {"updatedAt", "2026-01-02T10:00:00Z"},
                                                   {"isPinned", false},
                                                   {"isLocked", false},
                                                   {"noteType", "TEXT"}}));
        }
        // The totals come from the script and not from the items sent, which is how one page of 40
        // can announce 250 notes and leave the download partly done.
        response.data.meta = MetaDTO{step.total, page, step.totalPages, std::nullopt, std::nullopt};
        co_return response;
    }
};

// An empty conversation list; with `hold` it waits until the clock moves.
class ScriptedConversations : public AIRepositoryProtocol {
public:
    bool hold = false;
    ManualClock &clock;
    explicit ScriptedConversations(ManualClock &gate) : clock(gate) {}

    QCoro::Task<AIConversationsListResponse> fetchConversations(qint64, qint64, RequestContext) override {
        // Read when the list is requested, so a test has to set `hold` before the download gets
        // that far.
        if (hold) {
            auto waiting = clock.sleep(std::chrono::seconds(1));
            co_await std::move(waiting);
        }
        AIConversationsListResponse response;
        response.success = true;
        response.data = AIConversationsDataWrapper{{}, AIPaginationInfo{0, std::nullopt, 1, std::nullopt, 1}};
        co_return response;
    }
    QCoro::Task<AIConversationDetailResponse>
    fetchConversation(qint64, qint64, qint64, std::optional<QString>, RequestContext) override {
        // There is no co_await or co_return here, so this is an ordinary function and the error is
        // thrown by the call itself, not when a task is awaited.
        throw APIError(APIError::Kind::serverError);
    }
    QCoro::Task<AskAIResponse> ask(AskAIRequest, RequestContext) override {
        throw APIError(APIError::Kind::serverError);
    }
    QCoro::Task<bool> deleteConversation(qint64, RequestContext) override { co_return false; }
};

// Handling one event can post further ones, so the queue is run several times. The manual clock is
// not touched: steps that are held stay held until a test advances it.
void settle() {
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::processEvents();
    }
}

class SyncScreenTest : public ::testing::Test {
protected:
    // A model in `state`, reached through the download itself.
    void reach(State state, qint64 saved = 0, qint64 total = 0, bool conversations = false) {
        // Each script starts from its first step, with no hold left over from an earlier case.
        notes.steps.clear();
        notes.calls = 0;
        conversationsSource.hold = false;
        switch (state) {
        case State::Idle:
            return;
        case State::Loading:
            // With a total, the first page is saved and the second is held, so the model stays in
            // Loading with counts to show: 40 of 250, for example. Without one, the first page
            // itself is held and no count is known yet.
            if (total > 0) {
                notes.steps = {{saved, total, 5}, {0, 0, 5, true}};
            } else {
                notes.steps = {{0, 0, 1, true}};
            }
            // Replaces the script chosen above. The single page completes the notes, and the held
            // conversation list is then what keeps the model in Loading.
            if (conversations) {
                notes.steps = {{saved, total, 1}};
                conversationsSource.hold = true;
            }
            break;
        case State::Success:
            notes.steps = {{saved, total, 1}};
            break;
        case State::Failed:
            // The first page succeeds and the second fails, so the counts of the first are still
            // there to show. This script cannot give a failure before any page; the caller builds
            // that one itself.
            notes.steps = {{saved, total, 3}, {0, 0, 3, false, APIError::Kind::serverError}};
            break;
        case State::SessionExpired:
            notes.steps = {{0, 0, 1, false, APIError::Kind::unauthorized}};
            break;
        }
        model->start();
        settle();
    }

    MemoryDefaults defaults;
    FakeColorSchemeSource desktop;
    Theme theme{&defaults, &desktop, [] {
                    return false;
                }};
    QTemporaryDir dir;
    QSharedPointer<StoreContainer> container =
        StoreContainer::open(dir.filePath("Library.store"), LibrarySchema::accountSchema());
    StoreContext context{container};
    ManualClock clock;
    ScriptedNotes notes{clock};
    ScriptedConversations conversationsSource{clock};
    int synced = 0;
    // Declared last because it is built from the members above; it is therefore also destroyed
    // first, while the context, both sources and the clock still exist.
    std::unique_ptr<SyncViewModel> model = std::make_unique<SyncViewModel>(
        context, notes, conversationsSource, [this](const QDateTime &) { ++synced; }, clock);
};

} // namespace

TEST_F(SyncScreenTest, EveryStateShowsItsTextsProgressAndAction) {
    // The percentage is saved over total: 40 of 250 gives 16%, and 10 of 25 gives 40%. A
    // successful download of an empty library has nothing to divide by and still shows 100%.
    const struct {
        const char *name;
        State state;
        qint64 saved;
        qint64 total;
        bool conversations;
        QString progressLine;
        QString percent;
        bool indeterminate;
        QString stage;
        bool stagePrimary;
        Action action;
        QString title;
    } cases[] = {
        {"checking", State::Loading, 0, 0, false, "Checking your library\u2026", "", true,
         "Saving your notes on this computer", true, Action::Hint, "Bringing your notes over"},
        {"counting", State::Loading, 40, 250, false, "40 of 250 notes saved", "16%", false,
         "Saving your notes on this computer", true, Action::Hint, "Bringing your notes over"},
        {"conversations", State::Loading, 3, 3, true, "3 of 3 notes saved", "100%", false,
         "Finishing your Ask AI conversation list\u2026", true, Action::Hint, "Bringing your notes over"},
        {"one saved", State::Success, 1, 1, false, "1 note saved", "100%", false, "Your notes are ready",
         true, Action::OpenNotes, "Right where you left off."},
        {"none saved", State::Success, 0, 0, false, "0 notes saved", "100%", false, "Your notes are ready",
         true, Action::OpenNotes, "Right where you left off."},
        {"failed after a page", State::Failed, 10, 25, false, "10 of 25 notes saved", "40%", false,
         "Ready to continue when you are", false, Action::TryAgain, "Your sync was interrupted"},
        {"failed at once", State::Failed, 0, 0, false, "0 of 0 notes saved", "0%", false,
         "Ready to continue when you are", false, Action::TryAgain, "Your sync was interrupted"},
        {"session expired", State::SessionExpired, 0, 0, false, "Waiting to continue", "", false,
         "Ready to continue when you are", false, Action::SignInAgain, "Let\u2019s reconnect your account"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A new model for each case starts in Idle, so no state, count or failure message carries
        // over from the case before.
        model = std::make_unique<SyncViewModel>(
            context, notes, conversationsSource, [this](const QDateTime &) { ++synced; }, clock);
        // `reach` lets one page succeed before it fails, so a failure on the very first request
        // needs a script of its own.
        if (c.state == State::Failed && c.total == 0) {
            notes.steps = {{0, 0, 1, false, APIError::Kind::serverError}};
            notes.calls = 0;
            model->start();
            settle();
        } else {
            reach(c.state, c.saved, c.total, c.conversations);
        }
        SyncScreenModel screen;
        // The model has already reached its state when it is attached, so the texts must be
        // derived from the current state and cannot rely on having seen the changes that led
        // there.
        screen.setViewModel(model.get());
        // Stops here when the script did not lead to the intended state, since the text checks
        // below would then only report consequences.
        ASSERT_EQ(model->state(), c.state);
        // No page was saved before this failure, so there are no counts to report: the line falls
        // back to the waiting text and the percentage is empty.
        if (c.state == State::Failed && c.total == 0) {
            EXPECT_EQ(screen.progressLine(), "Waiting to continue");
            EXPECT_EQ(screen.percentText(), "");
        } else {
            EXPECT_EQ(screen.progressLine(), c.progressLine);
            EXPECT_EQ(screen.percentText(), c.percent);
        }
        EXPECT_EQ(screen.indeterminate(), c.indeterminate);
        EXPECT_EQ(screen.stageText(), c.stage);
        EXPECT_EQ(screen.stageIsPrimary(), c.stagePrimary);
        EXPECT_EQ(screen.action(), c.action);
        EXPECT_EQ(screen.title(), c.title);
        EXPECT_EQ(screen.isSuccess(), c.state == State::Success);
        EXPECT_EQ(screen.backCardRotation(), c.state == State::Success ? 0.0 : -7.0);
        EXPECT_EQ(screen.cloudSymbol(), c.state == State::Success ? "checkmark.icloud" : "icloud");
        EXPECT_EQ(screen.accountText(),
                  c.state == State::SessionExpired ? "Sign-in required" : "Connected to your account");
        if (c.state == State::Failed) {
            // Compared with the model's own message, so the wording can change without touching
            // this test.
            EXPECT_EQ(screen.detail(), model->failureMessage());
            EXPECT_EQ(screen.actionIdentifier(), "mac.sync.retry");
        }
        if (c.state == State::Success) {
            EXPECT_EQ(screen.actionIdentifier(), "mac.sync.complete");
        }
        clock.advance(std::chrono::seconds(1)); // let a held download finish
        settle();
    }
}

TEST_F(SyncScreenTest, StartsOnlyWhenIdleAndAsksForSignInOnlyOnAChangeToSessionExpired) {
    SyncScreenModel screen;
    int signIns = 0;
    int completes = 0;
    QObject::connect(&screen, &SyncScreenModel::signInRequested, [&] { ++signIns; });
    QObject::connect(&screen, &SyncScreenModel::completeRequested, [&] { ++completes; });

    // Idle: appearing starts the download, once.
    notes.steps = {{0, 0, 1, true, APIError::Kind::unauthorized}};
    // Attaching comes before `appeared`, which needs a model to start. The scripted request is
    // held, so Loading can be observed before the refusal arrives.
    screen.setViewModel(model.get());
    screen.appeared();
    settle();
    EXPECT_EQ(model->state(), State::Loading);
    EXPECT_EQ(notes.calls, 1);
    screen.appeared(); // shown again while loading: nothing new
    // The held request is still open, so a second start would have shown up here as a second call.
    EXPECT_EQ(notes.calls, 1);
    EXPECT_EQ(signIns, 0);

    // Loading, then the session is refused while shown: one request to sign in.
    clock.advance(std::chrono::seconds(1));
    settle();
    EXPECT_EQ(model->state(), State::SessionExpired);
    // Comes from the change from Loading to SessionExpired while the screen was attached; nobody
    // has pressed the button yet.
    EXPECT_EQ(signIns, 1);
    EXPECT_EQ(screen.action(), Action::SignInAgain);
    screen.triggerAction(); // "Sign in again"
    // The state has not changed since, so this second request comes from the button alone.
    EXPECT_EQ(signIns, 2);

    // A screen first shown in that state does not ask by itself.
    SyncScreenModel later;
    int laterSignIns = 0;
    QObject::connect(&later, &SyncScreenModel::signInRequested, [&] { ++laterSignIns; });
    // The model is already in SessionExpired when this screen gets it, so the screen sees no
    // change. `appeared` does not start a download either, because the state is not Idle.
    later.setViewModel(model.get());
    later.appeared();
    EXPECT_EQ(laterSignIns, 0);
    EXPECT_EQ(later.action(), Action::SignInAgain);

    // Success: "Open my notes" asks to complete.
    notes.steps = {{2, 2, 1}};
    notes.calls = 0;
    // The model is started directly here, which also shows that it can run again from
    // SessionExpired without being rebuilt.
    model->start();
    settle();
    EXPECT_EQ(model->state(), State::Success);
    // The callback ran for the download that completed and not for the one refused before it,
    // otherwise this would be 2.
    EXPECT_EQ(synced, 1);
    screen.triggerAction();
    EXPECT_EQ(completes, 1);
    // The same `triggerAction` now leads to completion, so the sign-in count must stay where it
    // was.
    EXPECT_EQ(signIns, 2);
}

TEST_F(SyncScreenTest, RendersEveryStateOffscreen) {
    // Set before any QML is loaded and reset after the inner block, so that both harnesses with
    // their engines are destroyed before the shared theme is taken away.
    Theme::setShared(&theme);
    {
        QmlHarness harness;
        UiKit::prepare(harness.engine());
        // Held first, so the checking state can be rendered, and failing once the clock moves,
        // which ends this download before the next script begins.
        notes.steps = {{0, 0, 1, true, APIError::Kind::serverError}};
        QObject *root =
            harness.load(QUrl(QStringLiteral("qrc:/Corvane/Sync/qml/SyncView.qml")),
                         {{QStringLiteral("viewModel"), QVariant::fromValue<QObject *>(model.get())},
                          {QStringLiteral("reduceMotion"), true}},
                         QSize(1180, 760));
        ASSERT_NE(root, nullptr) << harness.errors().join('\n').toStdString();
        settle();
        // Shown while idle: the screen started the download.
        EXPECT_EQ(model->state(), State::Loading);
        EXPECT_EQ(notes.calls, 1);
        auto *hint = harness.find<QQuickItem>(QStringLiteral("syncHint"));
        ASSERT_TRUE(hint);
        EXPECT_TRUE(hint->isVisible());
        harness.grab(QStringLiteral("sync-checking"));

        int completes = 0;
        int signIns = 0;
        // The QML creates its own screen model. It is taken from the root object so that the
        // signals counted here are those raised by the rendered screen.
        auto *screen = root->property("screen").value<SyncScreenModel *>();
        ASSERT_TRUE(screen);
        QObject::connect(screen, &SyncScreenModel::completeRequested, [&] { ++completes; });
        QObject::connect(screen, &SyncScreenModel::signInRequested, [&] { ++signIns; });

        // A missing item gives an empty string, so the comparison fails with a readable message
        // instead of dereferencing null.
        const auto text = [&](const char *name) {
            auto *item = harness.find<QQuickItem>(QString::fromLatin1(name));
            return item ? item->property("text").toString() : QString();
        };

        // Failed after one page.
        clock.advance(std::chrono::seconds(1));
        settle();
        notes.steps = {{10, 25, 3}, {0, 0, 3, false, APIError::Kind::serverError}};
        // The index goes back to 0 with each new script; otherwise the request would skip its
        // first steps or run past its end.
        notes.calls = 0;
        model->start();
        settle();
        ASSERT_EQ(model->state(), State::Failed);
        EXPECT_EQ(text("syncProgressLine"), "10 of 25 notes saved");
        EXPECT_EQ(text("syncPercent"), "40%");
        auto *retry = harness.find<QQuickItem>(QStringLiteral("mac.sync.retry"));
        ASSERT_TRUE(retry);
        EXPECT_TRUE(retry->isVisible());
        harness.grab(QStringLiteral("sync-failed"));

        // Retry through the button: counting, then conversations.
        notes.steps = {{40, 250, 5}, {0, 0, 5, true}};
        notes.calls = 0;
        // Raises the button's signal by name, so the restart goes through the QML handler and the
        // screen's action instead of calling the model directly. The script has to be in place
        // before this.
        QMetaObject::invokeMethod(retry, "clicked");
        settle();
        EXPECT_EQ(model->state(), State::Loading);
        EXPECT_EQ(text("syncProgressLine"), "40 of 250 notes saved");
        harness.grab(QStringLiteral("sync-counting"));
        // The second page is still held at this point. Cancelling and then moving the clock lets
        // the suspended request finish, and Idle is required before the next script starts.
        model->cancel();
        clock.advance(std::chrono::seconds(1));
        settle();
        ASSERT_EQ(model->state(), State::Idle);

        notes.steps = {{3, 3, 1}};
        notes.calls = 0;
        // Has to be set before the start: the one page of notes finishes at once, and the
        // conversation list is requested within the same `settle`.
        conversationsSource.hold = true;
        model->start();
        settle();
        EXPECT_EQ(text("syncStageText"), "Finishing your Ask AI conversation list\u2026");
        harness.grab(QStringLiteral("sync-conversations"));

        clock.advance(std::chrono::seconds(1));
        settle();
        ASSERT_EQ(model->state(), State::Success);
        EXPECT_EQ(text("syncTitle"), "Right where you left off.");
        auto *open = harness.find<QQuickItem>(QStringLiteral("mac.sync.complete"));
        ASSERT_TRUE(open);
        EXPECT_TRUE(open->isVisible());
        // This is the item found in the checking state, so the same hint that was visible then
        // must now be hidden.
        EXPECT_FALSE(hint->isVisible());
        auto *backCard = harness.find<QQuickItem>(QStringLiteral("syncBackCard"));
        ASSERT_TRUE(backCard);
        EXPECT_EQ(backCard->rotation(), 0.0);
        harness.grab(QStringLiteral("sync-success"));
        QMetaObject::invokeMethod(open, "clicked");
        EXPECT_EQ(completes, 1);

        // Session expired on a new model shown on the same screen kind.
        auto expired = std::make_unique<SyncViewModel>(
            context, notes, conversationsSource, [](const QDateTime &) {}, clock);
        // The new model uses the same scripted source. It is started before its view is loaded, so
        // the screen opens on a session that has already expired.
        notes.steps = {{0, 0, 1, false, APIError::Kind::unauthorized}};
        notes.calls = 0;
        expired->start();
        settle();
        QmlHarness second;
        UiKit::prepare(second.engine());
        QObject *expiredRoot = second.load(
            QUrl(QStringLiteral("qrc:/Corvane/Sync/qml/SyncView.qml")),
            {{QStringLiteral("viewModel"), QVariant::fromValue<QObject *>(expired.get())}}, QSize(1180, 760));
        ASSERT_NE(expiredRoot, nullptr) << second.errors().join('\n').toStdString();
        settle();
        EXPECT_EQ(notes.calls, 1); // not started again by appearing
        second.grab(QStringLiteral("sync-session-expired"));
        // The counter is connected to the first screen only, so this shows that the expiry of the
        // second model does not reach it.
        EXPECT_EQ(signIns, 0);
    }
    Theme::setShared(nullptr);
}
