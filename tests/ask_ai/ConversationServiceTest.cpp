/*
 * Runs the conversation service against a scripted local server and checks both sides: the
 * requests that go out and what ends up in the store. Refresh and message loading walk through
 * pages and save as they go, so a failure halfway keeps what came before. Sending starts from a
 * question the cache has already stored, then updates its status and adds the answer. Refusals
 * inside a successful response surface as AIConversationError, while HTTP and decoding failures
 * surface as APIError. Fresh contexts are used where it matters that something was really saved.
 */
#include "AskAIFixture.h"

#include "ask_ai/AIConversationError.h"
#include "backend/APIError.h"

using ConversationService = AskAIFixture;

namespace {

// Reads the page numbers in the order the requests arrived, so one comparison covers both the
// count and the sequence. A request without a page would show up as 0.
QList<qint64> pagesOf(const QList<RecordedRequest> &requests) {
    QList<qint64> pages;
    for (const RecordedRequest &request : requests) {
        pages.append(request.query.queryItemValue(QStringLiteral("page")).toLongLong());
    }
    return pages;
}

} // namespace

// The page count of the first response sets the limit, and an empty page ends the walk earlier.
// Together they keep a wrong count from causing an endless run of requests.
TEST_F(ConversationService, PullConversationPagesUpToTheFirstPageCountOrAnEmptyPage) {
    struct Case {
        const char *name;
        QList<QByteArray> pages;
        QList<qint64> requested;
    };
    // With a claimed count of 1000000 the walk still ends at page 2, which is empty. When page 1
    // says 2 and page 2 says 9, page 3 is scripted but must not be requested.
    const QList<Case> cases = {
        {"no pages", {listPage({}, 0)}, {1}},
        {"one page", {listPage({1, 2}, 1)}, {1}},
        {"three pages", {listPage({1}, 3), listPage({2}, 3), listPage({3}, 3)}, {1, 2, 3}},
        {"an empty page ends a bad count", {listPage({1}, 1000000), listPage({}, 1000000)}, {1, 2}},
        {"later counts are not followed", {listPage({1}, 2), listPage({2}, 9), listPage({3}, 9)}, {1, 2}},
    };
    const QString path = apiRoot + QStringLiteral("ask-ai/conversations");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        server.clearRequests();
        // Cleared for each case, so the check after the loop sees only the last one: id 1 from its
        // first page and id 2 from its second.
        upserted.clear();
        QList<ScriptedResponse> answers;
        for (const QByteArray &page : c.pages) {
            answers.append(envelope(true, page));
        }
        server.routeSequence("GET", path, answers);
        runSync(service->refreshConversations());
        const auto requests = server.requests("GET", path);
        EXPECT_EQ(pagesOf(requests), c.requested);
        for (const RecordedRequest &request : requests) {
            EXPECT_EQ(request.query.queryItemValue(QStringLiteral("limit")), QStringLiteral("50"));
        }
    }
    // Items are written through the upsert, once per item and page.
    EXPECT_EQ(upserted, (QList<qint64>{1, 2}));
    // All cases together brought ids 1, 2 and 3, several of them repeatedly. Three rows mean that
    // a repeated id updates its conversation and doesn't add another.
    EXPECT_EQ(storedConversations().size(), 3);
}

// Page 1 announces three pages and the second is refused. The refresh fails with the backend's
// text, page 3 isn't asked for, and the two conversations of page 1 stay saved.
TEST_F(ConversationService, StopTheListAtARefusedPageKeepingThePagesBefore) {
    const QString path = apiRoot + QStringLiteral("ask-ai/conversations");
    server.routeSequence("GET", path,
                         {envelope(true, listPage({1, 2}, 3)), envelope(false, "null", "Slow down")});
    try {
        runSync(service->refreshConversations());
        FAIL() << "a refused page must fail the refresh";
    } catch (const AIConversationError &error) {
        EXPECT_EQ(error.localizedDescription(), QStringLiteral("Slow down"));
    }
    EXPECT_EQ(server.requests().size(), 2);
    StoreContext fresh(container);
    EXPECT_EQ(fresh.fetch<AIConversation>().size(), 2);
}

// The first load asks for everything; the next asks only for changes since the first one began.
// Taking the start and not the end matters, because a message written on the server during the
// load could otherwise fall between the two and be missed.
TEST_F(ConversationService, LoadMessagesSinceTheLastCompleteLoad) {
    AIConversation *conversation = newConversation(9);
    const QString path = apiRoot + QStringLiteral("ask-ai/conversations/9");
    // Taken before the load starts, as the handler below moves the clock with each request.
    const QDateTime firstStart = clock.now();
    QList<QByteArray> pages = {
        messagesPage(R"({"id":1,"role":"user","content":"Q","createdAt":"2026-01-01T08:00:00Z"},)"
                     R"({"id":2,"role":"ASSISTANT","content":"A","createdAt":"2026-01-01T08:00:01.250Z",)"
                     R"("citations":[{"noteId":7,"title":"N","relevance":0.5}]})",
                     2),
        messagesPage(R"({"id":3,"role":"Assistant","content":"B","createdAt":"yesterday"})", 2),
    };
    int served = 0;
    server.routeHandler("GET", path, [&](const RecordedRequest &) {
        // The clock moves while the load runs: the sync point is its start.
        clock.advance(std::chrono::seconds(30));
        // Past the last scripted page this serves an empty one, so a request too many fails the
        // check of the page numbers instead of reading beyond the list.
        return envelope(true, pages.value(served++, messagesPage("", 2)));
    });
    runSync(service->loadMessages(conversation));

    auto requests = server.requests();
    ASSERT_EQ(pagesOf(requests), (QList<qint64>{1, 2}));
    for (const RecordedRequest &request : requests) {
        EXPECT_EQ(request.query.queryItemValue(QStringLiteral("limit")), QStringLiteral("100"));
        EXPECT_FALSE(request.query.hasQueryItem(QStringLiteral("lastSyncDate")));
    }
    EXPECT_EQ(conversation->messagesSyncedAt(), firstStart);
    const auto messages = cache.messages(conversation);
    ASSERT_EQ(messages.size(), 3);
    EXPECT_EQ(messages[0]->role(), QStringLiteral("USER"));
    EXPECT_EQ(messages[0]->createdAt(), utc("2026-01-01T08:00:00Z"));
    EXPECT_EQ(messages[1]->createdAt(), utc("2026-01-01T08:00:01.250Z"));
    EXPECT_EQ(messages[1]->citations()->first().noteId, 7);
    // A time that does not parse is the time it arrived.
    EXPECT_EQ(messages[2]->role(), QStringLiteral("ASSISTANT"));
    // The unreadable time is on page 2. By then the clock has moved twice by 30 seconds, which
    // puts the arrival 60 seconds after the start.
    EXPECT_EQ(messages[2]->createdAt(), firstStart.addSecs(60));

    server.clearRequests();
    // Replaces the handler, so the clock stands still during the second load. One page with no
    // messages still counts as a complete load and moves the sync point.
    server.route("GET", path, envelope(true, messagesPage("", 1)));
    const QDateTime secondStart = clock.now();
    runSync(service->loadMessages(conversation));
    requests = server.requests();
    ASSERT_EQ(requests.size(), 1);
    // The value is decoded before the comparison, because a time in a query may have some of its
    // characters percent-encoded.
    EXPECT_EQ(requests[0].query.queryItemValue(QStringLiteral("lastSyncDate"), QUrl::FullyDecoded),
              Rfc3339::format(firstStart));
    EXPECT_EQ(conversation->messagesSyncedAt(), secondStart);
}

// The sync point may move only after a load has gone through all its pages. If it moved earlier,
// the next load would skip messages that were never received.
TEST_F(ConversationService, KeepTheSyncPointWhenALoadFailsOrHasNothingToAsk) {
    // This conversation has no server id, so the backend has nothing to be asked about: no
    // request, no error and no sync point.
    AIConversation *unsent = newConversation();
    runSync(service->loadMessages(unsent));
    EXPECT_TRUE(server.requests().isEmpty());
    EXPECT_FALSE(unsent->messagesSyncedAt());

    AIConversation *conversation = newConversation(9);
    const QString path = apiRoot + QStringLiteral("ask-ai/conversations/9");
    // Page 1 announces a second page, and that one fails with status 500. The load throws, but the
    // message from page 1 is already saved.
    server.routeSequence(
        "GET", path,
        {envelope(true, messagesPage(
                            R"({"id":1,"role":"USER","content":"Q","createdAt":"2026-01-01T08:00:00Z"})", 2)),
         ScriptedResponse::json(500, "{}")});
    EXPECT_THROW(runSync(service->loadMessages(conversation)), APIError);
    EXPECT_FALSE(conversation->messagesSyncedAt());
    StoreContext fresh(container);
    EXPECT_EQ(fresh.fetch<AIMessage>().size(), 1);
}

// The first question creates the conversation on the backend, and the answer brings the id under
// which the second one continues it.
TEST_F(ConversationService, SendAQuestionAndStoreTheAnswer) {
    AIConversation *conversation = newConversation(std::nullopt, 12);
    const QString path = apiRoot + QStringLiteral("ask-ai/query");
    server.routeSequence(
        "POST", path,
        {envelope(true, answerData(40)), envelope(true, answerData(40, "2026-01-01T09:31:00Z"))});

    AIMessage *first = cache.insertUserMessage(conversation, QStringLiteral("What is it?"));
    runSync(service->send(first, conversation));
    // Taken from the answer. Without it the next question would go out with no conversation id, as
    // the first did.
    EXPECT_EQ(conversation->serverId(), 40);
    EXPECT_EQ(first->status(), QStringLiteral("sent"));
    auto messages = cache.messages(conversation);
    ASSERT_EQ(messages.size(), 2);
    EXPECT_EQ(messages[1]->role(), QStringLiteral("ASSISTANT"));
    EXPECT_EQ(messages[1]->serverId(), 501);
    EXPECT_EQ(messages[1]->message(), QStringLiteral("It is **42**."));
    EXPECT_EQ(messages[1]->createdAt(), utc("2026-01-01T09:30:00.500Z"));
    EXPECT_EQ(conversation->lastMessage(), QStringLiteral("It is **42**."));

    AIMessage *second = cache.insertUserMessage(conversation, QStringLiteral("Sure?"));
    runSync(service->send(second, conversation));
    const auto requests = server.requests("POST", path);
    ASSERT_EQ(requests.size(), 2);
    // The first body has no conversationId field at all, rather than a null. The second has one
    // and repeats the note id.
    EXPECT_EQ(QJsonDocument::fromJson(requests[0].body).object(),
              QJsonDocument::fromJson(R"({"question":"What is it?","noteId":12})").object());
    EXPECT_EQ(QJsonDocument::fromJson(requests[1].body).object(),
              QJsonDocument::fromJson(R"({"question":"Sure?","noteId":12,"conversationId":40})").object());
    // An answer time without fractional seconds is still the server's time.
    messages = cache.messages(conversation);
    EXPECT_EQ(messages.last()->createdAt(), utc("2026-01-01T09:31:00Z"));
    EXPECT_EQ(conversation->lastMessageAt(), utc("2026-01-01T09:31:00Z"));
}

// Every kind of failure has to leave the question in the store as "failed", since that is the
// state a retry starts from. A question stuck at "sending" could look as if it were still on its
// way.
TEST_F(ConversationService, MarkAQuestionThatDidNotGetThroughAsFailed) {
    struct Case {
        const char *name;
        ScriptedResponse response;
        QString text; // of the AIConversationError; empty: the backend client's error
    };
    // A response that is accepted but has no data is a failure too, and shows the backend's
    // message. In the last case the id is a string where a number is needed, so the decoding
    // fails.
    const QList<Case> cases = {
        {"refused", envelope(false, "null", "Out of credits"), QStringLiteral("Out of credits")},
        {"accepted without data", envelope(true, "null", "Nothing"), QStringLiteral("Nothing")},
        {"server failure", ScriptedResponse::json(500, "{}"), {}},
        {"answer that does not decode", envelope(true, R"({"conversationId":"40"})"), {}},
    };
    const QString path = apiRoot + QStringLiteral("ask-ai/query");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        AIConversation *conversation = newConversation(33);
        AIMessage *question = cache.insertUserMessage(conversation, QStringLiteral("Why?"));
        server.route("POST", path, c.response);
        // Exactly one kind of error fits each case. An AIConversationError must carry the expected
        // text, and an APIError is right only where that text is empty.
        try {
            runSync(service->send(question, conversation));
            ADD_FAILURE() << "the send must fail";
        } catch (const AIConversationError &error) {
            EXPECT_EQ(error.localizedDescription(), c.text);
        } catch (const APIError &) {
            EXPECT_TRUE(c.text.isEmpty());
        }
        StoreContext fresh(container);
        // Looked up by local id through a new context, because the question never got a server id
        // and its status has to be saved, not just set in memory.
        const auto saved = fresh.fetch<AIMessage>(
            Store::FetchDescriptor(Store::Predicate::equals(QStringLiteral("id"), question->id())));
        ASSERT_EQ(saved.size(), 1);
        EXPECT_EQ(saved[0]->status(), QStringLiteral("failed"));
        EXPECT_EQ(cache.messages(conversation).size(), 1);
    }

    // Retrying sends the same text into the conversation it belongs to.
    AIConversation *conversation = newConversation(33);
    AIMessage *question = cache.insertUserMessage(conversation, QStringLiteral("Retry me"));
    server.route("POST", path, ScriptedResponse::json(500, "{}"));
    EXPECT_THROW(runSync(service->send(question, conversation)), APIError);
    server.clearRequests();
    server.route("POST", path, envelope(true, answerData(33)));
    // The caller puts the failed question back to "sending" before it is sent again. The request
    // then has the same text and conversation id as the first attempt.
    question->setStatus(QStringLiteral("sending"));
    runSync(service->send(question, conversation));
    ASSERT_EQ(server.requests().size(), 1);
    EXPECT_EQ(QJsonDocument::fromJson(server.requests()[0].body).object(),
              QJsonDocument::fromJson(R"({"question":"Retry me","conversationId":33})").object());
    EXPECT_EQ(question->status(), QStringLiteral("sent"));
}

// The local copy goes only when the backend has none: it was never sent, it was deleted now, or
// the backend answers 404. After any other failure it stays, or a later refresh could bring back a
// conversation the user believed deleted.
TEST_F(ConversationService, DeleteAConversationHereOnlyWhenTheBackendHasNoCopyLeft) {
    struct Case {
        const char *name;
        std::optional<qint64> serverId;
        std::optional<ScriptedResponse> response;
        bool removed;
        QString text; // of the AIConversationError
    };
    const QList<Case> cases = {
        {"never sent", std::nullopt, std::nullopt, true, {}},
        {"deleted", 5, envelope(true, R"({"message":"gone"})"), true, {}},
        {"already gone on the backend",
         5,
         ScriptedResponse::json(404, R"({"message":"not found"})"),
         true,
         {}},
        {"refused", 5, envelope(false), false,
         QStringLiteral("The conversation couldn’t be deleted. Try again.")},
        {"server failure", 5, ScriptedResponse::json(500, "{}"), false, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        server.clearRequests();
        AIConversation *conversation = newConversation(c.serverId);
        cache.insertUserMessage(conversation, QStringLiteral("Q"));
        if (c.response) {
            server.route("DELETE", apiRoot + QStringLiteral("ask-ai/conversations/5"), *c.response);
        }
        try {
            runSync(service->deleteConversation(conversation));
            EXPECT_TRUE(c.removed);
        } catch (const AIConversationError &error) {
            // The text is empty for the cases that should succeed, so an unexpected refusal there
            // fails at this comparison.
            EXPECT_EQ(error.localizedDescription(), c.text);
        } catch (const APIError &error) {
            EXPECT_FALSE(c.removed);
            EXPECT_EQ(error.kind(), APIError::Kind::serverError);
        }
        // A conversation that was never sent must be removed without any request; the others take
        // exactly one, with no repeat after a failure.
        EXPECT_EQ(server.requests().size(), c.response ? 1 : 0);
        StoreContext fresh(container);
        EXPECT_EQ(fresh.fetch<AIConversation>().size(), c.removed ? 0 : 1);
        // The question stored with the conversation shares its fate: removed along with it, and
        // kept when the deletion fails.
        EXPECT_EQ(fresh.fetch<AIMessage>().size(), c.removed ? 0 : 1);
        // The failed cases leave their conversation behind. It is removed here so that the counts
        // of the next case start from zero.
        for (AIConversation *left : storedConversations()) {
            context.remove(left);
        }
        context.save();
    }
}

// Destroys the service while a refresh and a send are both waiting for the server. Both tasks have
// to end as cancelled, and the question must not stay at "sending".
TEST_F(ConversationService, StopWhenTheServiceGoesAwayMidRequest) {
    // The response announces three pages, so a refresh that carried on after the service was gone
    // would show up as another request. The delay leaves time to destroy the service first.
    ScriptedResponse slow = envelope(true, listPage({1}, 3));
    slow.delay = std::chrono::milliseconds(200);
    server.route("GET", apiRoot + QStringLiteral("ask-ai/conversations"), slow);
    Started<bool> refreshing(finished(service->refreshConversations()));

    AIConversation *conversation = newConversation(33);
    AIMessage *question = cache.insertUserMessage(conversation, QStringLiteral("Why?"));
    ScriptedResponse slowAnswer = envelope(true, answerData(33));
    slowAnswer.delay = std::chrono::milliseconds(200);
    server.route("POST", apiRoot + QStringLiteral("ask-ai/query"), slowAnswer);
    Started<bool> sending(finished(service->send(question, conversation)));

    // Both requests have to be at the server before the reset. Otherwise the test could cancel
    // work that had not yet been sent.
    ASSERT_TRUE(server.waitForRequests(2));
    service.reset();
    ASSERT_TRUE(waitUntil([&] { return refreshing.done() && sending.done(); }));
    EXPECT_THROW(refreshing.result(), CancelledError);
    EXPECT_THROW(sending.result(), CancelledError);
    EXPECT_EQ(server.requests().size(), 2);
    // The page that was on its way is not written, as its answer came too late for the service.
    EXPECT_TRUE(upserted.isEmpty());
    EXPECT_EQ(question->status(), QStringLiteral("failed"));
    // Only the question is there; the delayed answer isn't stored. Marked as failed, it can be
    // sent again later.
    EXPECT_EQ(cache.messages(conversation).size(), 1);
}
