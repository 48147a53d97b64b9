/*
 * Drives AskAIViewModel against a real on-disk store, a manual clock and a fake repository, and
 * checks its state after each user action. The fixture hands all of these to the model by pointer
 * or reference, so a model has to be gone before the fixture is. Calls to the repository are
 * recorded in order; while hold is set, a call waits until release is given its position in that
 * record. Tests that need two things in flight keep the started tasks in Running and release the
 * calls in the order they want to examine. The rest run each task to its end with runSync and then
 * read the model and the store.
 */
#include "FakeAIRepository.h"

#include "RunSync.h"
#include "ask_ai/AIConversationError.h"
#include "ask_ai/AskAIErrorText.h"
#include "ask_ai/AskAIViewModel.h"
#include "backend/APIError.h"
#include "backend/NetworkError.h"
#include "library/AIMessage.h"
#include "library/LibrarySchema.h"
#include "library/Note.h"
#include "platform/async/ManualClock.h"
#include "platform/store/Store.h"
#include "services/AnalyticsEvent.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Keeps a started void task so the test can look at it later.
struct Running {
    // The state is shared with the code that drives the task, so a task that finishes after the
    // constructor has returned still has somewhere to report it.
    std::shared_ptr<detail::SyncState<void>> state = std::make_shared<detail::SyncState<void>>();
    // Starting the task runs it up to its first wait. That is why tests can check isSending() or
    // isLoading() right after the constructor, before any call is released.
    explicit Running(QCoro::Task<void> task) { detail::driveSync<void>(std::move(task), state); }
    bool done() const { return state->done; }
};

// Builds models that share one store, clock and repository, so a second model in the same test
// sees what the first one saved. Analytics events and account change notices are collected here
// instead of being sent anywhere.
class ChatModel : public ::testing::Test {
protected:
    std::unique_ptr<AskAIViewModel> makeModel(Note *note = nullptr) {
        AskAIEnvironment environment;
        environment.clock = &clock;
        environment.track = [this](const AnalyticsEvent &event) {
            tracked.append(event);
        };
        environment.postAccountChanged = [this] {
            ++accountChanges;
        };
        return std::make_unique<AskAIViewModel>(
            context, note, [](StoreContext &, const AIConversationItem &) {}, &repository, environment);
    }
    // A library holds one note per server id: asking again gives the same note.
    Note *newNote(std::optional<QString> serverId, const QString &title = QStringLiteral("Standup")) {
        // Without a server id there is nothing to match on, so a note is inserted each time. With
        // one, the title argument counts only when the note is first made; a later call gets the
        // old title back.
        if (serverId) {
            const auto existing = context.fetch<Note>(
                Store::FetchDescriptor(Store::Predicate::equals(QStringLiteral("serverNoteId"), *serverId)));
            if (!existing.isEmpty()) {
                return existing.first();
            }
        }
        auto *note = new Note;
        note->setId(QUuid::createUuid());
        note->setTitle(title);
        note->setTimestamp(clock.now());
        note->setServerNoteId(serverId);
        context.insert(note);
        context.save();
        return note;
    }
    // The age is in seconds and sets the last message time back from the clock: ages 0, 10 and 20
    // list in just that order, newest first. The creation time ignores it.
    AIConversation *newConversation(const QString &title, std::optional<qint64> serverId,
                                    std::optional<qint64> noteId = std::nullopt, qint64 age = 0) {
        auto *conversation = new AIConversation;
        conversation->setId(QUuid::createUuid());
        conversation->setServerId(serverId);
        conversation->setNoteId(noteId);
        conversation->setTitle(title);
        conversation->setCreatedAt(clock.now());
        conversation->setLastMessageAt(clock.now().addSecs(-age));
        context.insert(conversation);
        context.save();
        return conversation;
    }
    // Counts calls of one kind. It is used where other kinds of call were made too, so that the
    // total alone would not tell which action got through.
    int callsOf(const QString &kind) const {
        return int(std::count_if(repository.calls.begin(), repository.calls.end(),
                                 [&](const FakeAIRepository::Call &call) { return call.kind == kind; }));
    }

    // Declared before the container and the context because members are destroyed in reverse
    // order: the store has to be let go before its directory is deleted.
    QTemporaryDir dir;
    QSharedPointer<StoreContainer> container =
        StoreContainer::open(dir.filePath(QStringLiteral("Library.store")), LibrarySchema::accountSchema());
    StoreContext context{container};
    ManualClock clock;
    FakeAIRepository repository;
    QList<AnalyticsEvent> tracked;
    int accountChanges = 0;
};

QString genericText() {
    return QStringLiteral("Something went wrong. Please try again.");
}

} // namespace

// A note can be asked about only if its server id reads as a whole number that fits qint64. A
// leading plus is accepted, while a leading space, trailing letters or a lone sign are not. The
// value of twenty nines is above the limit of 9223372036854775807 and gives no id either, rather
// than a wrapped one.
TEST_F(ChatModel, TakeTheNoteContextFromTheNotesServerId) {
    struct Case {
        std::optional<QString> serverId;
        std::optional<qint64> noteID;
    };
    const QList<Case> cases = {
        {QStringLiteral("12"), 12},
        {QStringLiteral("+12"), 12},
        {std::nullopt, std::nullopt},
        {QString(), std::nullopt},
        {QStringLiteral("12a"), std::nullopt},
        {QStringLiteral(" 12"), std::nullopt},
        {QStringLiteral("-"), std::nullopt},
        {QStringLiteral("99999999999999999999"), std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.serverId.value_or(QStringLiteral("(none)")).toStdString());
        auto model = makeModel(newNote(c.serverId));
        EXPECT_EQ(model->noteID(), c.noteID);
        EXPECT_EQ(model->noteTitle(), QStringLiteral("Standup"));
        EXPECT_EQ(model->contextUnavailable(), !c.noteID);
        if (!c.noteID) {
            // No input was set, yet the syncing message appears: the check of the note comes
            // before the check for a blank question. No conversation may be created on this path.
            runSync(model->send());
            EXPECT_EQ(model->error(),
                      QStringLiteral("This note must finish syncing before you can ask about it."));
            EXPECT_FALSE(model->conversation());
        }
    }
    // Checked after all cases, so that a refused send in one of them can't leave a call or a
    // stored empty chat behind.
    EXPECT_TRUE(repository.calls.isEmpty());
    EXPECT_TRUE(context.fetch<AIConversation>().isEmpty());
}

// Each load has to find out, once its answer arrives, whether its conversation is still the one
// the user wants. Otherwise a slow answer for A would end the loading state or show an error while
// B is open.
TEST_F(ChatModel, DropTheLoadOfASelectionTheUserLeft) {
    AIConversation *a = newConversation(QStringLiteral("A"), 1);
    AIConversation *b = newConversation(QStringLiteral("B"), 2);
    auto model = makeModel();
    // Both loads stay open until released, which lets the test finish them in a chosen order.
    // Positions follow the calls: A is 0, B is 1, and the later reopening of A is 2.
    repository.hold = true;
    repository.detail = [](qint64 id) -> AIConversationDetailResponse {
        if (id == 1) {
            throw APIError(APIError::Kind::serverError);
        }
        return {200,
                true,
                QStringLiteral("ok"),
                AIConversationDetailData{id, QStringLiteral("T"), {}, {}, {}, {}, {0, {}, 1, {}, 1}},
                {}};
    };
    Running openingA(model->select(a));
    Running openingB(model->select(b));
    // The selection changes at once, before any answer, so the screen shows B while its messages
    // are still loading.
    EXPECT_EQ(model->conversation(), b);
    repository.release(0); // A fails late
    ASSERT_TRUE(waitUntil([&] { return openingA.done(); }));
    // Still true because B's load is outstanding. The failure of A may neither clear the flag nor
    // set the error.
    EXPECT_TRUE(model->isLoading());
    EXPECT_FALSE(model->error());
    repository.release(1);
    ASSERT_TRUE(waitUntil([&] { return openingB.done(); }));
    EXPECT_FALSE(model->isLoading());
    EXPECT_FALSE(model->error());

    // A new chat started while a conversation loads drops the load as well.
    Running openingAgain(model->select(a));
    EXPECT_TRUE(model->isLoading());
    model->startNewChat();
    // Starting a new chat ends the loading state itself; it can't wait for the dropped load to do
    // so, since that one may no longer touch the model.
    EXPECT_FALSE(model->isLoading());
    repository.release(2);
    ASSERT_TRUE(waitUntil([&] { return openingAgain.done(); }));
    EXPECT_FALSE(model->conversation());
    EXPECT_FALSE(model->error());
}

// Sending and loading each lock the other actions. Without that, an answer could land in a
// conversation that was switched, deleted or given another note while the request was under way.
TEST_F(ChatModel, RefuseActionsWhileBusy) {
    AIConversation *other = newConversation(QStringLiteral("Other"), 5);
    auto model = makeModel();
    repository.hold = true;
    model->setInput(QStringLiteral("First question"));
    Running sending(model->send());
    ASSERT_TRUE(model->isSending());
    // The conversation is already there while the first question waits for its answer. Its address
    // is kept to show that the attempts below don't replace it.
    AIConversation *open = model->conversation();
    ASSERT_TRUE(open);

    model->setInput(QStringLiteral("typed meanwhile"));
    // These actions are refused rather than queued. They finish although the repository is holding
    // calls, because none of them reaches it: the only recorded call remains the first question.
    runSync(model->select(other));
    model->startNewChat();
    model->changeContext(newNote(QStringLiteral("3")));
    runSync(model->deleteConversation(other));
    runSync(model->send());
    EXPECT_EQ(model->conversation(), open);
    // Text typed during a send belongs to the next question, so a refused send must not clear it.
    EXPECT_EQ(model->input(), QStringLiteral("typed meanwhile"));
    EXPECT_EQ(repository.calls.size(), 1);
    repository.release(0);
    ASSERT_TRUE(waitUntil([&] { return sending.done(); }));
    EXPECT_FALSE(model->isSending());

    // While a conversation loads: no send, no context change, no delete.
    Running opening(model->select(other));
    ASSERT_TRUE(model->isLoading());
    model->setInput(QStringLiteral("Q"));
    runSync(model->send());
    runSync(model->deleteConversation(other));
    model->changeContext(nullptr);
    EXPECT_EQ(model->conversation(), other);
    // The one ask is the earlier question. The send tried during loading adds none, even though
    // its input isn't blank.
    EXPECT_EQ(callsOf(QStringLiteral("ask")), 1);
    EXPECT_EQ(callsOf(QStringLiteral("delete")), 0);
    // The load of the other conversation is the second recorded call, so its position is 1. It is
    // released to let the task end before the model goes away.
    repository.release(1);
    ASSERT_TRUE(waitUntil([&] { return opening.done(); }));
}

// Follows one question from a blank input through a failed send to a successful retry. The retry
// has to reuse the stored message and its conversation, so that the user ends up with one question
// and one answer.
TEST_F(ChatModel, AskInANewChatAndRetryAFailedQuestion) {
    auto model = makeModel(newNote(QStringLiteral("12"), QStringLiteral("Weekly")));
    model->setInput(QStringLiteral(" \n\t "));
    runSync(model->send());
    EXPECT_TRUE(repository.calls.isEmpty());

    // Each emoji takes two UTF-16 units. The title is cut to 60 whole characters, which is 120
    // units; counting units instead would leave 30 emoji, and an odd limit would split one in
    // half.
    const QString question = QStringLiteral("\U0001F600").repeated(70) + QStringLiteral(" why?");
    model->setInput(QStringLiteral("  ") + question + QStringLiteral("\n"));
    repository.answer = [](const AskAIRequest &) -> AskAIResponse {
        throw NetworkError(QNetworkReply::TimeoutError, {});
    };
    runSync(model->send());
    AIConversation *conversation = model->conversation();
    ASSERT_TRUE(conversation);
    EXPECT_EQ(conversation->title(), QStringLiteral("\U0001F600").repeated(60));
    EXPECT_EQ(conversation->noteId(), 12);
    EXPECT_EQ(conversation->noteTitle(), QStringLiteral("Weekly"));
    // The request carries the whole question of 75 characters. Only the spaces and the newline
    // around it are dropped; the cut applies to the title.
    EXPECT_EQ(repository.calls[0].request->question, question);
    EXPECT_EQ(model->error(), QStringLiteral("Ask AI needs an internet connection."));
    // The input is emptied although the send failed. Nothing is lost, as the question stays in the
    // list as a failed message that can be sent again.
    EXPECT_EQ(model->input(), QString());
    ASSERT_EQ(model->messages().size(), 1);
    AIMessage *failed = model->messages().first();
    EXPECT_EQ(failed->status(), QStringLiteral("failed"));
    EXPECT_EQ(accountChanges, 0);
    ASSERT_EQ(tracked.size(), 1);
    // The event names the conversation by its local id, which exists even when the backend hasn't
    // yet given it one, as here.
    EXPECT_EQ(tracked[0].properties()->value(QStringLiteral("conversation_id")),
              conversation->id().toString(QUuid::WithoutBraces));

    // A new fake supplies its default answer, which undoes the failing one set above. That answer
    // also carries the conversation id 77 expected below.
    repository.answer = FakeAIRepository().answer;
    model->setInput(QStringLiteral("typed meanwhile"));
    // A retry takes its text from the failed message and not from the input. Even so, what was
    // typed meanwhile is cleared.
    runSync(model->send(failed));
    EXPECT_EQ(repository.calls[1].request->question, question);
    EXPECT_EQ(model->input(), QString());
    EXPECT_FALSE(model->error());
    EXPECT_EQ(failed->status(), QStringLiteral("sent"));
    EXPECT_EQ(conversation->serverId(), 77);
    // The failed question became the sent one, so with the answer there are two messages. A retry
    // that inserted its question again would make three.
    EXPECT_EQ(model->messages().size(), 2);
    // Only the successful send announces a change to the account; the failed attempt before it
    // left the count at 0.
    EXPECT_EQ(accountChanges, 1);
    EXPECT_EQ(model->conversations(), QList<AIConversation *>{conversation});
}

// Covers the wording first through the plain mapping function, then through the model, which adds
// the text for the action that failed. Text from the backend is shown only if something remains
// after trimming.
TEST_F(ChatModel, ShowOneLineForEachKindOfFailure) {
    struct Case {
        const char *name;
        std::exception_ptr error;
        QString text;
    };
    // Makes a response error with the same status each time, so that just the body decides which
    // text comes out.
    const auto body = [](const char *json) {
        return std::make_exception_ptr(APIError::responseError(429, QByteArray(json)));
    };
    // A body that lacks a usable message falls back to the generic line: field missing, not a
    // string, blank, or not JSON. Among network errors, timeout and unknown host count as being
    // offline, but a cancelled operation does not.
    const QList<Case> cases = {
        {"backend message", body("{\"message\":\"  Quota reached \\n\"}"), QStringLiteral("Quota reached")},
        {"empty backend message", body(R"({"message":"  "})"), genericText()},
        {"no message field", body(R"({"error":"x"})"), genericText()},
        {"message not text", body(R"({"message":5})"), genericText()},
        {"body not JSON", body("<html>"), genericText()},
        {"no body", std::make_exception_ptr(APIError::responseError(400, std::nullopt)), genericText()},
        {"unavailable", std::make_exception_ptr(APIError(APIError::Kind::temporarilyUnavailable)),
         QStringLiteral("Please try again in a few minutes.")},
        {"server error", std::make_exception_ptr(APIError(APIError::Kind::serverError)), genericText()},
        {"service refusal", std::make_exception_ptr(AIConversationError(QStringLiteral(" Busy \n"))),
         QStringLiteral("Busy")},
        {"timed out", std::make_exception_ptr(NetworkError(QNetworkReply::TimeoutError, {})),
         QStringLiteral("Ask AI needs an internet connection.")},
        {"host not found", std::make_exception_ptr(NetworkError(QNetworkReply::HostNotFoundError, {})),
         QStringLiteral("Ask AI needs an internet connection.")},
        {"cancelled by the system",
         std::make_exception_ptr(NetworkError(QNetworkReply::OperationCanceledError, {})), genericText()},
        {"store failure",
         std::make_exception_ptr(StoreError(StoreError::Kind::Fetch, QStringLiteral("disk"))), genericText()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(AskAIErrorText::message(c.error), c.text);
    }

    // Outside text goes into the format literally, never as a format.
    auto model = makeModel();
    const auto hostile = std::make_exception_ptr(AIConversationError(QStringLiteral("100%@ %d %1$@ done")));
    // Only the placeholder of the format itself is filled. The placeholders inside the error text
    // have to survive as they are, which rules out running the result through a second round of
    // formatting.
    model->handleError(hostile, QStringLiteral("Couldn’t load the latest messages. %@"));
    EXPECT_EQ(model->error(), QStringLiteral("Couldn’t load the latest messages. 100%@ %d %1$@ done"));
    EXPECT_FALSE(model->sessionExpired());

    // An expired session shows its own text, not the load format.
    AIConversation *conversation = newConversation(QStringLiteral("A"), 1);
    repository.detail = [](qint64) -> AIConversationDetailResponse {
        throw APIError(APIError::Kind::unauthorized);
    };
    QSignalSpy expired(model.get(), &AskAIViewModel::sessionExpiredChanged);
    runSync(model->select(conversation));
    EXPECT_EQ(model->error(), QStringLiteral("Your session has expired. Please sign in again."));
    EXPECT_TRUE(model->sessionExpired());
    // The signal fires once for the expiry. A second one would make its listeners react twice to
    // the same event.
    EXPECT_EQ(expired.size(), 1);
    EXPECT_FALSE(model->isLoading());

    repository.list = [](qint64) -> AIConversationsListResponse {
        throw AIConversationError(QStringLiteral("Nope"));
    };
    runSync(model->refresh());
    // The refresh puts its own sentence in front of the service's text, and this replaces the
    // session message that was showing.
    EXPECT_EQ(model->error(),
              QStringLiteral("Couldn’t refresh conversations. Saved chats are still available. Nope"));
    EXPECT_FALSE(model->isRefreshing());
    // A failed refresh leaves the list as it was, which is what the message promises about saved
    // chats.
    EXPECT_EQ(model->conversations().size(), 1);
}

// Runs through the smaller actions in one session. The order matters: the open conversation set by
// the select is the one that the rating and both deletions are judged against.
TEST_F(ChatModel, FilterRateDeleteAndFindSources) {
    AIConversation *cafe = newConversation(QStringLiteral("Café plans"), 1, std::nullopt, 0);
    AIConversation *budget = newConversation(QStringLiteral("Budget"), 2, std::nullopt, 10);
    budget->setIsStarred(true);
    AIConversation *starredCafe = newConversation(QStringLiteral("CAFE visit"), 3, std::nullopt, 20);
    starredCafe->setIsStarred(true);
    context.save();
    auto model = makeModel();
    struct Filter {
        QString search;
        bool favorites;
        QList<AIConversation *> shown;
    };
    // Search ignores case, accents and outer spaces, so "cafe" finds both "Café plans" and "CAFE
    // visit". A blank search matches everything, and the favorites switch narrows the result
    // further: " café " with favorites leaves just the starred one. The newest-first order is
    // kept.
    for (const Filter &f : QList<Filter>{{QStringLiteral("cafe"), false, {cafe, starredCafe}},
                                         {QStringLiteral("   "), false, {cafe, budget, starredCafe}},
                                         {QString(), true, {budget, starredCafe}},
                                         {QStringLiteral(" café "), true, {starredCafe}}}) {
        model->setSearch(f.search);
        model->setFavoritesOnly(f.favorites);
        EXPECT_EQ(model->filteredConversations(), f.shown) << f.search.toStdString();
    }

    runSync(model->select(cafe));
    auto *answer = new AIMessage;
    answer->setId(QUuid::createUuid());
    answer->setRole(QStringLiteral("ASSISTANT"));
    answer->setStatus(QStringLiteral("sent"));
    answer->setCreatedAt(clock.now());
    answer->setConversation(cafe);
    context.save();
    using F = AskAIViewModel::Feedback;
    // Clicking the active rating again removes it, and clicking the other one replaces it
    // directly. The sequence therefore goes up, none, up, down.
    const QList<QPair<F, std::optional<QString>>> clicks = {{F::up, QStringLiteral("up")},
                                                            {F::up, std::nullopt},
                                                            {F::up, QStringLiteral("up")},
                                                            {F::down, QStringLiteral("down")}};
    for (const auto &[click, rating] : clicks) {
        model->setFeedback(answer, click);
        EXPECT_EQ(answer->feedback(), rating);
    }
    // Each click saves by itself, so no rating is left that would be lost if nothing else were
    // saved afterwards.
    EXPECT_FALSE(context.hasChanges());

    model->setError(QStringLiteral("earlier"));
    // Deleting a conversation that isn't open leaves the open one and the error shown for it
    // alone.
    runSync(model->deleteConversation(budget));
    EXPECT_EQ(model->conversation(), cafe);
    EXPECT_EQ(model->error(), QStringLiteral("earlier"));
    // Deleting the open conversation also closes it, so that the model doesn't keep pointing at a
    // removed object.
    runSync(model->deleteConversation(cafe));
    EXPECT_FALSE(model->conversation());
    EXPECT_FALSE(model->noteID());
    EXPECT_EQ(model->conversations(), QList<AIConversation *>{starredCafe});
    EXPECT_FALSE(model->isLoading());

    Note *kept = newNote(QStringLiteral("41"));
    Note *trashed = newNote(QStringLiteral("42"));
    trashed->setIsTrashed(true);
    context.save();
    EXPECT_EQ(model->sourceNote(41), kept);
    EXPECT_FALSE(model->error());
    // Note 42 exists but is in the trash, and 43 doesn't exist at all; both give the same message.
    for (qint64 id : {42, 43}) {
        // Cleared for each id, or the error set for 42 would make the check for 43 pass by itself.
        model->setError(std::nullopt);
        EXPECT_EQ(model->sourceNote(id), nullptr);
        EXPECT_EQ(model->error(),
                  QStringLiteral(
                      "This source note isn’t available on this computer. Refresh your library and try again."));
    }
}

// Three models cover the three outcomes: the note's conversation is cached, it arrives with the
// refresh, or it arrives after the user has already decided otherwise.
TEST_F(ChatModel, OpenTheNotesConversationDuringTheFirstLoad) {
    // Cached already: opened before the refresh.
    AIConversation *cached = newConversation(QStringLiteral("About 12"), 1, 12);
    auto model = makeModel(newNote(QStringLiteral("12")));
    runSync(model->start());
    EXPECT_EQ(model->conversation(), cached);
    // The detail call coming first shows that the cached conversation opened without waiting for
    // the list.
    EXPECT_EQ(repository.calls.first().kind, QStringLiteral("detail"));

    // Brought by the refresh: opened after it, unless the user chose first.
    const auto arriving = [this](qint64) {
        // The list may be asked for more than once, so the conversation is inserted only if it
        // isn't there yet. Duplicates would leave it open which one the model picks.
        if (context
                .fetch<AIConversation>(
                    Store::FetchDescriptor(Store::Predicate::equals(QStringLiteral("noteId"), qint64(13))))
                .isEmpty()) {
            newConversation(QStringLiteral("About 13"), 2, 13);
        }
        return FakeAIRepository().list(1);
    };
    repository.list = arriving;
    auto second = makeModel(newNote(QStringLiteral("13")));
    runSync(second->start());
    ASSERT_TRUE(second->conversation());
    EXPECT_EQ(second->conversation()->noteId(), 13);

    // Removes what the second model's refresh brought. Otherwise the third model would find it
    // cached and open it at once, and the late arrival would not be tested.
    for (AIConversation *conversation : context.fetch<AIConversation>()) {
        if (conversation->noteId() == 13) {
            context.remove(conversation);
        }
    }
    context.save();
    repository.hold = true;
    Note *note13 = newNote(QStringLiteral("13"));
    auto third = makeModel(note13);
    Running starting(third->start());
    third->startNewChat(note13); // the user chose: a new chat about the same note
    // The newest call is the list request of the third model, as the calls of the first two models
    // are still in the record.
    repository.release(int(repository.calls.size()) - 1);
    ASSERT_TRUE(waitUntil([&] { return starting.done(); }));
    // The conversation about note 13 has arrived, but opening it now would override the user's new
    // chat, although that is about the same note.
    EXPECT_FALSE(third->conversation());
}

// Destroys the model while a refresh and a send are both waiting. The tasks outlive it, so after
// each wait they have to notice this before they use the model again.
TEST_F(ChatModel, StopQuietlyWhenTheScreenGoesAway) {
    newConversation(QStringLiteral("A"), 1);
    auto model = makeModel();
    repository.hold = true;
    Running refreshing(model->refresh());
    model->setInput(QStringLiteral("Q"));
    Running sending(model->send());
    model.reset();
    // Released only after the model is gone. The refresh was started first and is call 0, the
    // question is call 1.
    repository.release(0);
    repository.release(1);
    ASSERT_TRUE(waitUntil([&] { return refreshing.done() && sending.done(); }));
    EXPECT_EQ(callsOf(QStringLiteral("list")), 1);
    // The answer did arrive, but with the model gone nobody is told of an account change.
    EXPECT_EQ(accountChanges, 0);
}
