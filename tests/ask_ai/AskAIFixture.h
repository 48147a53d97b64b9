/*
 * Scripts the server's answers as JSON bytes, seeds conversations in a real store and runs the
 * conversation service between the two. The service reaches the server through the repository and
 * the stored rows through the cache. Conversations from the server's list come back through the
 * upsert callback, which first logs the server id and then writes the row, so a test can check
 * both the calls and their effect. The JSON helpers join their arguments in unescaped, so whatever
 * is passed must already be valid inside JSON.
 */
#pragma once

#include "BackendFixture.h"
#include "ask_ai/AIConversationService.h"
#include "ask_ai/AIDatabaseService.h"
#include "ask_ai/AIRepository.h"
#include "library/AIConversation.h"
#include "library/AIMessage.h"
#include "library/LibrarySchema.h"
#include "platform/json/Rfc3339.h"
#include "platform/store/Store.h"

#include <QJsonDocument>
#include <QTemporaryDir>
#include <QUuid>

// The Ask AI service and cache over a fresh account library in a temporary
// folder and the backend client wired to a LocalHttpServer. Every clock is
// the fixture's manual clock.
class AskAIFixture : public BackendFixture {
protected:
    static inline const QString apiRoot = QStringLiteral("/api/v1/");

    // An answer envelope with `data` spliced in as JSON.
    static ScriptedResponse envelope(bool success, const QByteArray &data = "null",
                                     const QByteArray &message = "done") {
        // The HTTP status stays 200 even with `success` false, so a refusal made here is told by
        // the body alone.
        return ScriptedResponse::json(200, R"({"status_code":200,"success":)" +
                                               QByteArray(success ? "true" : "false") + R"(,"message":")" +
                                               message + R"(","errors":[],"data":)" + data + "}");
    }
    // The total count is the number of ids on this page and the current page is always 1; only the
    // page total is free. Ids 4 and 5 with a total of 2 give total_count 2 and totalPages 2, so
    // the client has reason to ask for another page.
    static QByteArray listPage(const QList<qint64> &ids, qint64 totalPages) {
        QByteArray items;
        for (qint64 id : ids) {
            items += (items.isEmpty() ? "" : ",") +
                     QStringLiteral(
                         R"({"id":%1,"title":"Chat %1","messageCount":2,)"
                         R"("lastMessageAt":"2026-01-01T08:00:00Z","createdAt":"2026-01-01T07:00:00.250Z"})")
                         .arg(id)
                         .toUtf8();
        }
        return R"({"data":[)" + items + R"(],"pagination":{"total_count":)" + QByteArray::number(ids.size()) +
               R"(,"current_page":1,"totalPages":)" + QByteArray::number(totalPages) + "}}";
    }
    // The conversation id 9 and the total count 3 are fixed, whatever messages are passed.
    static QByteArray messagesPage(const QByteArray &messages, qint64 totalPages) {
        return R"({"id":9,"title":"Chat","messages":[)" + messages +
               R"(],"pagination":{"total_count":3,"current_page":1,"totalPages":)" +
               QByteArray::number(totalPages) + "}}";
    }
    static QByteArray answerData(qint64 conversationId,
                                 const QByteArray &createdAt = "2026-01-01T09:30:00.500Z",
                                 const QByteArray &content = "It is **42**.") {
        return R"({"conversationId":)" + QByteArray::number(conversationId) +
               R"(,"message":{"id":501,"role":"assistant","content":")" + content +
               R"(","citations":[{"noteId":7,"title":"Standup","relevance":0.8}],"createdAt":")" + createdAt +
               R"("}})";
    }
    // The parse result is used unchecked, so the text has to be a valid RFC 3339 time.
    static QDateTime utc(const char *text) { return *Rfc3339::parse(QString::fromLatin1(text)); }

    // A void task as one that Started can keep (true when it finished).
    static QCoro::Task<bool> finished(QCoro::Task<void> task) {
        co_await std::move(task);
        co_return true;
    }

    // Without a server id this is a conversation that exists only on this computer. Its creation
    // time is the manual clock's, so move the clock first when the order of conversations matters.
    AIConversation *newConversation(std::optional<qint64> serverId = std::nullopt,
                                    std::optional<qint64> noteId = std::nullopt) {
        auto *conversation = new AIConversation;
        conversation->setId(QUuid::createUuid());
        conversation->setServerId(serverId);
        conversation->setNoteId(noteId);
        conversation->setTitle(QStringLiteral("Chat"));
        conversation->setCreatedAt(clock.now());
        context.insert(conversation);
        context.save();
        return conversation;
    }
    QList<AIConversation *> storedConversations() { return context.fetch<AIConversation>(); }
    QList<AIMessage *> storedMessages() { return context.fetch<AIMessage>(); }

    // A conversation of the list as the library sync writes it: matched by server id.
    static void upsertItem(StoreContext &into, const AIConversationItem &item) {
        // The local id, server id and creation time are set only for a new row. One already stored
        // keeps them and takes just the title and message count, so pointers and ids a test holds
        // stay good after a sync.
        const auto found = into.fetch<AIConversation>(
            Store::FetchDescriptor(Store::Predicate::equals(QStringLiteral("serverId"), item.id)));
        AIConversation *conversation = found.isEmpty() ? new AIConversation : found.first();
        if (found.isEmpty()) {
            conversation->setId(QUuid::createUuid());
            conversation->setServerId(item.id);
            conversation->setCreatedAt(*Rfc3339::parse(item.createdAt));
            into.insert(conversation);
        }
        conversation->setTitle(item.title);
        conversation->setMessageCount(item.messageCount);
        into.save();
    }

    // The order carries the lifetimes: the store file lies in the folder, the context works on the
    // container, and the service uses the cache, the repository and the upsert log. Destruction
    // runs backwards, so the service goes first and the folder last.
    QTemporaryDir dir;
    QSharedPointer<StoreContainer> container =
        StoreContainer::open(dir.filePath(QStringLiteral("Library.store")), LibrarySchema::accountSchema());
    StoreContext context{container};
    AIDatabaseService cache{context, clock};
    AIRepository repository{api};
    // Server ids in the order of the upserts, repeats included.
    QList<qint64> upserted;
    std::unique_ptr<AIConversationService> service = std::make_unique<AIConversationService>(
        cache,
        [this](StoreContext &into, const AIConversationItem &item) {
            upserted.append(item.id);
            upsertItem(into, item);
        },
        &repository, clock);
};
