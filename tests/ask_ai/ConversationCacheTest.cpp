/*
 * Checks how conversations and messages are kept in the local store: listing, starring, adding
 * questions and answers, and merging messages that come from the server. The tests work through
 * the fixture's cache and context, and often read the result through a second context on the same
 * container, which sees what was saved and not what is merely pending. A question starts without a
 * server id; the merge later gives it one by matching its text. Much of the checking is therefore
 * about which local message a server message belongs to.
 */
#include "AskAIFixture.h"

using ConversationCache = AskAIFixture;

namespace {

// Missing citations and an empty list are different inputs: the first leaves the optional unset,
// the second is stored as "[]" by a merge. Hence the default is no list at all.
AIServerMessage serverMessage(qint64 id, const char *role, const QString &content,
                              std::optional<QList<AICitationDTO>> citations = std::nullopt,
                              const char *createdAt = "2026-01-01T08:00:00Z") {
    return {id, QString::fromLatin1(role), content, QString::fromLatin1(createdAt), std::move(citations)};
}

// Turns each message into role, text, status and server id, with a dash where there is no id. The
// values are filled in by a single arg call, so a percent sign in a message isn't taken for a
// placeholder.
QStringList describe(const QList<AIMessage *> &messages) {
    QStringList out;
    for (const AIMessage *message : messages) {
        out.append(
            QStringLiteral("%1 %2 %3 %4")
                .arg(message->role(), message->message(), message->status(),
                     message->serverId() ? QString::number(*message->serverId()) : QStringLiteral("-")));
    }
    return out;
}

} // namespace

// Archived conversations are left out of the list even when starred. One marked as deleted still
// appears, in its place by time.
TEST_F(ConversationCache, ListConversationsNewestFirstWithoutArchivedOnes) {
    AIConversation *older = newConversation(1);
    older->setLastMessageAt(clock.now().addSecs(-60));
    AIConversation *newer = newConversation(2);
    newer->setLastMessageAt(clock.now());
    AIConversation *archived = newConversation(3);
    archived->setIsArchived(true);
    archived->setIsStarred(true);
    AIConversation *deleted = newConversation(4);
    deleted->setIsDeleted(true);
    deleted->setLastMessageAt(clock.now().addSecs(-120));
    context.save();
    EXPECT_EQ(cache.conversations(), (QList<AIConversation *>{newer, older, deleted}));

    // Two toggles cancel out, so conversation 1 ends unstarred and 2 ends starred; 3 was starred
    // from the beginning. The check below expects just 2 and 3, read back from the store.
    cache.toggleStar(older);
    cache.toggleStar(older);
    cache.toggleStar(newer);
    StoreContext fresh(container);
    for (AIConversation *conversation : fresh.fetch<AIConversation>()) {
        EXPECT_EQ(conversation->isStarred(), conversation->serverId() == 2 || conversation->serverId() == 3);
    }
}

// A question is stored exactly as given, outer spaces included, and starts as "sending". Each
// stored message also updates the conversation's preview or time, which the list depends on.
TEST_F(ConversationCache, StoreQuestionsAndAnswersAsTheConversationsLatestMessage) {
    AIConversation *conversation = newConversation(9);
    AIMessage *question = cache.insertUserMessage(conversation, QStringLiteral("  Why? "));
    EXPECT_EQ(question->message(), QStringLiteral("  Why? "));
    EXPECT_EQ(question->status(), QStringLiteral("sending"));
    EXPECT_EQ(question->createdAt(), clock.now());
    EXPECT_EQ(conversation->lastMessage(), QStringLiteral("  Why? "));

    struct Case {
        const char *name;
        QString createdAt;
        std::optional<QList<AICitationDTO>> citations;
        QDateTime time;
        std::optional<QString> citationsJson;
    };
    // The second time has an offset of one hour, so 09:31 becomes 08:31 UTC. A time that can't be
    // read falls back to the clock. Empty citations are stored as none here, unlike in a merge.
    const QList<Case> cases = {
        {"fractional time, citations", QStringLiteral("2026-01-01T09:30:00.500Z"),
         QList<AICitationDTO>{{7, QStringLiteral("Standup"), 0.5}}, utc("2026-01-01T09:30:00.500Z"),
         QStringLiteral(R"([{"noteId":7,"relevance":0.5,"title":"Standup"}])")},
        {"whole seconds, empty citations", QStringLiteral("2026-01-01T09:31:00+01:00"),
         QList<AICitationDTO>{}, utc("2026-01-01T08:31:00Z"), std::nullopt},
        {"unreadable time, no citations", QStringLiteral("soon"), std::nullopt, clock.now(), std::nullopt},
    };
    qint64 id = 100;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The response claims the role "user" on purpose: an answer is stored as the assistant's
        // whatever the response says.
        const AskAIMessageResponse answer{++id, QStringLiteral("user"), QStringLiteral("Because."),
                                          c.citations, c.createdAt};
        AIMessage *stored = cache.storeAnswer(conversation, answer);
        EXPECT_EQ(stored->role(), QStringLiteral("ASSISTANT"));
        EXPECT_EQ(stored->status(), QStringLiteral("sent"));
        EXPECT_EQ(stored->serverId(), id);
        EXPECT_EQ(stored->createdAt(), c.time);
        EXPECT_EQ(stored->citationsJson(), c.citationsJson);
        // The time of the latest answer wins even if it is earlier: the second case moves it back
        // from 09:30:00.5 to 08:31.
        EXPECT_EQ(conversation->lastMessageAt(), c.time);
        EXPECT_FALSE(context.hasChanges());
    }
}

// A server message is matched by its id first and then, for a question, by its text against local
// questions that have no id yet. Each local question can be used once, which is what keeps two
// equal questions apart.
TEST_F(ConversationCache, MergeServerMessagesWithoutRepeatingLocalQuestions) {
    // The same visible word in two encodings: é as one character, and as e plus a combining
    // accent. They have to count as equal, or the question would appear twice.
    const QString cafe = QStringLiteral("Caf\u00e9?");
    const QString cafeDecomposed = QStringLiteral("Cafe\u0301?");
    AIConversation *conversation = newConversation(9);
    AIMessage *sent = cache.insertUserMessage(conversation, QStringLiteral("Same"));
    sent->setStatus(QStringLiteral("sent"));
    AIMessage *failed = cache.insertUserMessage(conversation, QStringLiteral("Same"));
    failed->setStatus(QStringLiteral("failed"));
    cache.insertUserMessage(conversation, cafe);
    cache.insertUserMessage(conversation, QStringLiteral("Never reached"));
    AIMessage *answer =
        cache.storeAnswer(conversation, {50, QStringLiteral("ASSISTANT"), QStringLiteral("Old text"),
                                         std::nullopt, QStringLiteral("2026-01-01T08:00:00.000Z")});

    // Ids 11 and 12 go to the two equal questions in their order, and 13 to the accented one. Id
    // 50 is known already and changes nothing. Id 14 arrives twice but is stored once, as an
    // answer despite sharing the questions' text. Role "Bot" is stored as the assistant.
    cache.mergeServerMessages(conversation,
                              {serverMessage(11, "user", QStringLiteral("Same")),
                               serverMessage(50, "ASSISTANT", QStringLiteral("New text")),
                               serverMessage(12, "USER", QStringLiteral("Same"), QList<AICitationDTO>{}),
                               serverMessage(13, "USER", cafeDecomposed),
                               serverMessage(14, "assistant", QStringLiteral("Same")),
                               serverMessage(14, "assistant", QStringLiteral("Same")),
                               serverMessage(15, "Bot", QStringLiteral("Cited"), QList<AICitationDTO>{},
                                             "2026-01-01T08:00:05.250Z")});

    EXPECT_FALSE(context.hasChanges());
    EXPECT_EQ(sent->serverId(), 11);
    EXPECT_EQ(failed->serverId(), 12);
    // The server has the question after all, so a failed one turns into a sent one and no longer
    // needs a retry.
    EXPECT_EQ(failed->status(), QStringLiteral("sent"));
    EXPECT_EQ(failed->citationsJson(), QStringLiteral("[]"));
    EXPECT_EQ(answer->message(), QStringLiteral("Old text"));
    StoreContext fresh(container);
    const auto stored = fresh.fetch<AIMessage>(
        Store::FetchDescriptor({}, {Store::SortDescriptor(QStringLiteral("serverId"))}));
    // Sorted by server id, with the question that has none coming first. It stays "sending",
    // because the page says nothing about it.
    EXPECT_EQ(describe(stored), (QStringList{
                                    QStringLiteral("USER Never reached sending -"),
                                    QStringLiteral("USER Same sent 11"),
                                    QStringLiteral("USER Same sent 12"),
                                    QStringLiteral("USER ") + cafe + QStringLiteral(" sent 13"),
                                    QStringLiteral("ASSISTANT Same sent 14"),
                                    QStringLiteral("ASSISTANT Cited sent 15"),
                                    QStringLiteral("ASSISTANT Old text sent 50"),
                                }));
    EXPECT_EQ(stored[5]->createdAt(), utc("2026-01-01T08:00:05.250Z"));
    EXPECT_EQ(stored[5]->citationsJson(), QStringLiteral("[]"));
    // The merge leaves the preview as the stored answer set it, although it added other messages.
    EXPECT_EQ(conversation->lastMessage(), QStringLiteral("Old text"));
}

TEST_F(ConversationCache, MergeNothingFromAnEmptyPage) {
    AIConversation *conversation = newConversation(9);
    conversation->setTitle(QStringLiteral("Unsaved title"));
    // An empty page returns without saving, so an edit that is pending in the same context stays
    // pending and isn't written as a side effect.
    cache.mergeServerMessages(conversation, {});
    EXPECT_TRUE(context.hasChanges());
    EXPECT_TRUE(cache.messages(conversation).isEmpty());
}
