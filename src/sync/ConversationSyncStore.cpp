/*
 * Turns one server conversation item into a stored conversation. upsert() looks it up by server
 * id, fills in the match or a new object, and saves once at the end for both cases. The clock is
 * needed only for a new conversation whose creation time does not parse; upsertInto() and the
 * one-argument constructor use the system clock for it.
 */
#include "sync/ConversationSyncStore.h"

#include "library/AIConversation.h"
#include "library/AIMessage.h"
#include "platform/async/Clock.h"
#include "platform/json/Rfc3339.h"
#include "platform/store/StoreContext.h"

#include <QUuid>

ConversationSyncStore::ConversationSyncStore(StoreContext &modelContext)
    : ConversationSyncStore(modelContext, SystemClock::shared()) {}

ConversationSyncStore::ConversationSyncStore(StoreContext &modelContext, Clock &clock)
    : m_context(modelContext), m_clock(clock) {}

void ConversationSyncStore::upsertInto(StoreContext &context, const AIConversationItem &item) {
    ConversationSyncStore(context).upsert(item);
}

AIConversation *ConversationSyncStore::upsert(const AIConversationItem &item) {
    const auto found = m_context.fetch<AIConversation>(
        Store::FetchDescriptor(Store::Predicate::equals(QStringLiteral("serverId"), item.id)));
    const std::optional<QDateTime> lastMessageAt = Rfc3339::parse(item.lastMessageAt);
    // An empty result gives a null pointer here, which selects the insert below; if several
    // conversations match, only the first is updated.
    AIConversation *conversation = found.value(0);
    if (conversation) {
        conversation->setTitle(item.title);
        conversation->setNoteId(item.noteId);
        conversation->setNoteTitle(item.noteTitle);
        conversation->setMessageCount(item.messageCount);
        if (lastMessageAt) {
            conversation->setLastMessageAt(lastMessageAt);
        }
    } else {
        conversation = new AIConversation;
        // The local id is a fresh UUID, unrelated to the server id, which is what the next lookup
        // matches on.
        conversation->setId(QUuid::createUuid());
        conversation->setServerId(item.id);
        conversation->setNoteId(item.noteId);
        conversation->setNoteTitle(item.noteTitle);
        conversation->setTitle(item.title);
        conversation->setLastMessage(QString());
        conversation->setMessageCount(item.messageCount);
        conversation->setIsStarred(false);
        conversation->setIsArchived(false);
        conversation->setIsDeleted(false);
        conversation->setLastMessageAt(lastMessageAt);
        // Set only on insert: an update leaves the creation time alone.
        conversation->setCreatedAt(Rfc3339::parse(item.createdAt).value_or(m_clock.now()));
        conversation->setMessages(QList<AIMessage *>());
        m_context.insert(conversation);
    }
    m_context.save();
    return conversation;
}
