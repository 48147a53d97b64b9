// The Ask AI conversation list into the library.

#include "sync/ConversationSyncStore.h"
#include "SyncStoreFixture.h"
#include "library/AIConversation.h"
#include "library/AIMessage.h"

namespace {

// Builds a list item from complete default JSON; an override replaces the value of the same key.
// Going through fromJson() means the tests also cover decoding, so dates are given as the strings
// a server would send.
AIConversationItem item(qint64 id, const QJsonObject &overrides = {}) {
    QJsonObject json{{"id", id},
                     {"title", QStringLiteral("Chat %1").arg(id)},
                     {"noteId", 70},
                     {"noteTitle", "Standup"},
                     {"messageCount", 4},
                     {"lastMessageAt", "2026-01-05T10:00:00.250Z"},
                     {"createdAt", "2026-01-01T10:00:00.000Z"}};
    for (auto it = overrides.begin(); it != overrides.end(); ++it) {
        json.insert(it.key(), it.value());
    }
    return AIConversationItem::fromJson(json);
}

} // namespace

// Runs in three stages: insert three conversations, add state that exists just on this device,
// then upsert two of them again and read the result through a second context. What the server owns
// must follow the new item, and the local state must survive.
TEST_F(SyncStoreTest, ConversationsAreInsertedWithoutMessagesAndUpdatedKeepingLocalState) {
    StoreContext context(m_container);
    ConversationSyncStore store(context, clock);
    AIConversation *fresh = store.upsert(item(1));
    // Dates without fractional seconds must parse as well as the default with .250, and a null
    // note must end up as no value.
    AIConversation *plain = store.upsert(item(2, {{"lastMessageAt", "2026-01-05T10:00:00Z"},
                                                  {"createdAt", "2026-01-01T10:00:00Z"},
                                                  {"noteId", QJsonValue::Null},
                                                  {"noteTitle", QJsonValue::Null}}));
    // Both dates are strings that cannot be parsed. The item is still stored: the last message
    // time stays unset and the creation time falls back to the clock.
    AIConversation *unreadable =
        store.upsert(item(3, {{"lastMessageAt", "today"}, {"createdAt", "earlier"}}));
    EXPECT_FALSE(context.hasChanges()); // each call saved

    EXPECT_EQ(fresh->serverId(), 1);
    EXPECT_EQ(fresh->title(), "Chat 1");
    EXPECT_EQ(fresh->noteId(), 70);
    EXPECT_EQ(fresh->noteTitle(), "Standup");
    EXPECT_EQ(fresh->messageCount(), 4);
    EXPECT_EQ(fresh->lastMessage(), "");
    EXPECT_FALSE(fresh->isStarred() || fresh->isArchived() || fresh->isDeleted());
    EXPECT_EQ(fresh->lastMessageAt(), utc("2026-01-05T10:00:00.250Z"));
    EXPECT_EQ(fresh->createdAt(), utc("2026-01-01T10:00:00Z"));
    EXPECT_EQ(fresh->messagesSyncedAt(), std::nullopt);
    // The fallback list has one entry on purpose. If messages() held no value, the size would be 1
    // and the check would fail, so this expects a present but empty list.
    EXPECT_EQ(fresh->messages().value_or(QList<AIMessage *>{nullptr}).size(), 0);
    EXPECT_EQ(plain->lastMessageAt(), utc("2026-01-05T10:00:00Z"));
    EXPECT_EQ(plain->createdAt(), utc("2026-01-01T10:00:00Z"));
    EXPECT_EQ(plain->noteId(), std::nullopt);
    EXPECT_EQ(unreadable->lastMessageAt(), std::nullopt);
    EXPECT_EQ(unreadable->createdAt(), clock.now());

    // Things the user did on this device, and a local chat without a server id.
    const QUuid id = fresh->id();
    // None of these values appears in the item JSON, so an update that rebuilt the row from the
    // server's data would lose them.
    fresh->setIsStarred(true);
    fresh->setLastMessage(QStringLiteral("Thanks!"));
    fresh->setMessagesSyncedAt(utc("2026-01-06T00:00:00Z"));
    auto *message = new AIMessage;
    message->setId(QUuid::createUuid());
    message->setRole(QStringLiteral("USER"));
    message->setMessage(QStringLiteral("hi"));
    message->setStatus(QStringLiteral("sent"));
    message->setCreatedAt(clock.now());
    fresh->appendMessage(message);
    auto *local = new AIConversation;
    local->setId(QUuid::createUuid());
    local->setTitle(QStringLiteral("Local"));
    local->setCreatedAt(clock.now());
    // Has no server id, so no upsert may match, change or remove it.
    context.insert(local);
    context.save();

    // Moves the clock on by a day, so a creation time stamped anew during the update would differ
    // from the stored one.
    clock.setNow(clock.now().addDays(1));
    // Title, note and count must change. The unreadable last message time must keep the old value,
    // and the creation time must stay although the new one is readable.
    store.upsert(item(1, {{"title", "Renamed"},
                          {"noteId", QJsonValue::Null},
                          {"noteTitle", QJsonValue::Null},
                          {"messageCount", 9},
                          {"lastMessageAt", "yesterday"},
                          {"createdAt", "2027-01-01T00:00:00Z"}}));
    store.upsert(item(2, {{"lastMessageAt", "2026-02-01T08:00:00+01:00"}}));

    // A separate context reads what was saved, not the objects the first one changed.
    StoreContext reader(m_container);
    const auto all = reader.fetch<AIConversation>();
    // Three server conversations and the local one. Inserting instead of updating in the second
    // round would give six.
    ASSERT_EQ(all.size(), 4);
    const auto byServer = [&](qint64 serverId) {
        const auto rows = reader.fetch<AIConversation>({Store::Predicate::equals("serverId", serverId)});
        EXPECT_EQ(rows.size(), 1);
        return rows.value(0);
    };
    AIConversation *updated = byServer(1);
    // The same local id shows that the row was updated in place rather than deleted and inserted
    // again.
    EXPECT_EQ(updated->id(), id);
    EXPECT_EQ(updated->title(), "Renamed");
    EXPECT_EQ(updated->noteId(), std::nullopt);
    EXPECT_EQ(updated->noteTitle(), std::nullopt);
    EXPECT_EQ(updated->messageCount(), 9);
    EXPECT_EQ(updated->lastMessageAt(), utc("2026-01-05T10:00:00.250Z")); // unreadable: kept
    EXPECT_EQ(updated->createdAt(), utc("2026-01-01T10:00:00Z"));
    EXPECT_TRUE(updated->isStarred());
    EXPECT_EQ(updated->lastMessage(), "Thanks!");
    EXPECT_EQ(updated->messagesSyncedAt(), utc("2026-01-06T00:00:00Z"));
    EXPECT_EQ(updated->messages()->size(), 1);
    // The offset has to be applied: 08:00 at +01:00 is 07:00 UTC.
    EXPECT_EQ(byServer(2)->lastMessageAt(), utc("2026-02-01T07:00:00Z"));
}
