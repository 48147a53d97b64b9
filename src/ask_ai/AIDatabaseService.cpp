/*
 * Keeps the chat's conversations and messages in the store context, where reads are fetches with a
 * predicate and writes end in a save. A question is first inserted as "sending" without a server
 * id; the answer is stored beside it with the backend's id. Merging later pairs the backend's copy
 * of such a question with the local row by role and text, so the row gains its id instead of being
 * doubled. Roles and dates from merged messages are normalised before they are stored.
 */
#include "ask_ai/AIDatabaseService.h"

#include "library/AIConversation.h"
#include "library/AIMessage.h"
#include "platform/async/Clock.h"
#include "platform/json/Json.h"
#include "platform/json/Rfc3339.h"
#include "platform/store/StoreContext.h"

#include <QJsonArray>
#include <QSet>
#include <QUuid>
#include <algorithm>

using Store::FetchDescriptor;
using Store::Predicate;
using Store::SortDescriptor;

namespace {

const QString userRole = QStringLiteral("USER");
const QString assistantRole = QStringLiteral("ASSISTANT");
const QString sentStatus = QStringLiteral("sent");

bool sameText(const QString &a, const QString &b) {
    if (a == b) {
        return true;
    }
    // Decomposing both sides makes an "é" stored as one character equal to "e" followed by a
    // combining accent. The plain comparison above spares this work for identical texts.
    return a.normalized(QString::NormalizationForm_D) == b.normalized(QString::NormalizationForm_D);
}

Predicate messagesOf(AIConversation *conversation) {
    return Predicate::relatedTo(QStringLiteral("conversation"), conversation);
}

// Builds a message with a fresh local id, which is separate from the server id. It belongs to no
// conversation and no context yet; the caller sets the conversation and server id where they
// apply, then inserts it.
AIMessage *newMessage(const QString &role, const QString &text, const QString &status,
                      const QDateTime &createdAt) {
    auto *message = new AIMessage;
    message->setId(QUuid::createUuid());
    message->setRole(role);
    message->setMessage(text);
    message->setStatus(status);
    message->setIsDeleted(false);
    message->setCreatedAt(createdAt);
    return message;
}

} // namespace

AIDatabaseService::AIDatabaseService(StoreContext &modelContext)
    : AIDatabaseService(modelContext, SystemClock::shared()) {}

AIDatabaseService::AIDatabaseService(StoreContext &modelContext, const Clock &clock)
    : m_modelContext(modelContext), m_clock(clock) {}

QString AIDatabaseService::normalizedRole(const QString &role) {
    // Roles other than USER, an empty one included, count as the assistant's, so stored roles have
    // just two spellings and merging can compare them exactly.
    return role.toUpper() == userRole ? userRole : assistantRole;
}

QString AIDatabaseService::citationsText(const QList<AICitationDTO> &citations) {
    QJsonArray array;
    for (const AICitationDTO &citation : citations) {
        array.append(citation.toJson());
    }
    return QString::fromUtf8(Json::compact(array));
}

QDateTime AIDatabaseService::serverTime(const QString &text) const {
    if (const auto parsed = Rfc3339::parse(text)) {
        return *parsed;
    }
    // An unreadable date places the message at the present time instead of dropping it.
    return m_clock.now();
}

QList<AIConversation *> AIDatabaseService::conversations() {
    const FetchDescriptor descriptor(
        Predicate::isNotTrue(QStringLiteral("isArchived")),
        {SortDescriptor(QStringLiteral("lastMessageAt"), SortDescriptor::Descending)});
    return m_modelContext.fetch<AIConversation>(descriptor);
}

QList<AIMessage *> AIDatabaseService::messages(AIConversation *conversation) {
    const FetchDescriptor descriptor(messagesOf(conversation), {SortDescriptor(QStringLiteral("createdAt"))});
    return m_modelContext.fetch<AIMessage>(descriptor);
}

void AIDatabaseService::toggleStar(AIConversation *conversation) {
    conversation->setIsStarred(!conversation->isStarred());
    m_modelContext.save();
}

AIMessage *AIDatabaseService::insertUserMessage(AIConversation *conversation, const QString &question) {
    AIMessage *message = newMessage(userRole, question, QStringLiteral("sending"), m_clock.now());
    // Without a conversation the message is still stored, but no conversation's last message
    // fields change.
    if (conversation) {
        message->setConversation(conversation);
        conversation->setLastMessage(question);
        conversation->setLastMessageAt(m_clock.now());
    }
    m_modelContext.insert(message);
    m_modelContext.save();
    return message;
}

AIMessage *AIDatabaseService::storeAnswer(AIConversation *conversation, const AskAIMessageResponse &answer) {
    // Answers come with or without fractional seconds; both are the server's time.
    const QDateTime createdAt = serverTime(answer.createdAt);
    AIMessage *message = newMessage(assistantRole, answer.content, sentStatus, createdAt);
    message->setServerId(answer.id);
    if (answer.citations && !answer.citations->isEmpty()) {
        message->setCitationsJson(citationsText(*answer.citations));
    }
    message->setConversation(conversation);
    conversation->setLastMessage(answer.content);
    conversation->setLastMessageAt(createdAt);
    m_modelContext.insert(message);
    m_modelContext.save();
    return message;
}

void AIDatabaseService::mergeServerMessages(AIConversation *conversation,
                                            const QList<AIServerMessage> &messages) {
    if (messages.isEmpty()) {
        return;
    }
    // One fetch serves the whole page; the two collections below are kept up to date by hand as
    // server messages are handled.
    const QList<AIMessage *> local =
        m_modelContext.fetch<AIMessage>(FetchDescriptor(messagesOf(conversation)));
    QSet<qint64> knownIds;
    QList<AIMessage *> pending;
    for (AIMessage *message : local) {
        if (const auto serverId = message->serverId()) {
            knownIds.insert(*serverId);
        } else {
            // Without a server id the message may be a local question whose backend copy is in
            // this page.
            pending.append(message);
        }
    }
    for (const AIServerMessage &server : messages) {
        if (knownIds.contains(server.id)) {
            continue;
        }
        // Recorded at once, so an id that occurs twice in the same page is taken only the first
        // time.
        knownIds.insert(server.id);
        const QString role = normalizedRole(server.role);
        const auto match = std::find_if(pending.begin(), pending.end(), [&](AIMessage *candidate) {
            return candidate->role() == role && sameText(candidate->message(), server.content);
        });
        if (match != pending.end()) {
            AIMessage *adopted = *match;
            // Each local message can be adopted once. With two local questions "Hi" and server
            // messages 7 and 8 of the same text, the first takes 7 and the second takes 8; without
            // the removal, both ids would go to the first.
            pending.erase(match);
            adopted->setServerId(server.id);
            // This also corrects a question marked "failed" that did reach the backend. Its local
            // id and creation time are kept.
            adopted->setStatus(sentStatus);
            if (server.citations) {
                adopted->setCitationsJson(citationsText(*server.citations));
            }
            continue;
        }
        AIMessage *message = newMessage(role, server.content, sentStatus, serverTime(server.createdAt));
        message->setServerId(server.id);
        // A list that is present but empty is stored as an empty array here, whereas storeAnswer
        // leaves the text unset.
        if (server.citations) {
            message->setCitationsJson(citationsText(*server.citations));
        }
        message->setConversation(conversation);
        m_modelContext.insert(message);
    }
    // One save covers the page, and it also runs when all its messages were already known.
    m_modelContext.save();
}
