/*
 * Runs the chat behind an Ask AI screen: the conversation list, the open conversation with its
 * messages, the question being typed and the note it is about. The backend actions await the
 * service and then call reloadLocal, so new data reaches the screen through the local store and
 * not as a return value. The loading and sending flags keep colliding actions out, and
 * m_selectionToken tells a finished load whether another selection or a new chat has replaced it.
 * Caught failures go through handleError, which sets the error text.
 */
#include "ask_ai/AskAIViewModel.h"

#include "ask_ai/AskAIErrorText.h"
#include "library/AIConversation.h"
#include "library/AIMessage.h"
#include "library/Note.h"
#include "platform/async/Clock.h"
#include "platform/async/LifetimeGuard.h"
#include "platform/core/AppNotices.h"
#include "platform/store/StoreContext.h"
#include "services/AnalyticsManager.h"
#include "services/L10n.h"
#include "tasks/LocalizedSearch.h"

#include <QTextBoundaryFinder>

namespace {

// QList<T *> does not convert to QList<QObject *> even when T derives from QObject, so the
// pointers are copied one by one.
template <typename T> QList<QObject *> objects(const QList<T *> &list) {
    return QList<QObject *>(list.begin(), list.end());
}

QString text(const char *key, const char *englishDefault) {
    // The default text is read as UTF-8 because the English strings contain curly apostrophes; the
    // keys are plain ASCII.
    return L10n::text(QString::fromLatin1(key), QString::fromUtf8(englishDefault));
}

} // namespace

AskAIViewModel::AskAIViewModel(StoreContext &context, Note *note, AIConversationUpsert upsert,
                               AIRepositoryProtocol *repository, Environment environment, QObject *parent)
    : QObject(parent), m_context(context),
      m_cache(std::make_unique<AIDatabaseService>(context, environment.clock ? *environment.clock
                                                                             : SystemClock::shared())),
      m_store(*m_cache), m_environment(std::move(environment)) {
    // Empty environment members get the app's own here, once, so later code can dereference the
    // clock and call both functions without checking. This has to come before the service is made,
    // which is given the clock by dereferencing it.
    if (!m_environment.clock) {
        m_environment.clock = &SystemClock::shared();
    }
    if (!m_environment.track) {
        m_environment.track = [](const AnalyticsEvent &event) {
            AnalyticsManager::shared().track(event);
        };
    }
    if (!m_environment.postAccountChanged) {
        m_environment.postAccountChanged = [] {
            AppNotices::instance().post(AppNotices::RemoteAccountChanged);
        };
    }
    m_service =
        std::make_unique<AIConversationService>(m_store, std::move(upsert), repository, *m_environment.clock);
    setNoteContext(note);
    reloadLocal();
}

AskAIViewModel::~AskAIViewModel() = default;

// Properties ---------------------------------------------------------------

QList<QObject *> AskAIViewModel::conversationObjects() const {
    return objects(m_conversations);
}

QList<QObject *> AskAIViewModel::messageObjects() const {
    return objects(m_messages);
}

QObject *AskAIViewModel::conversationObject() const {
    return m_conversation;
}

void AskAIViewModel::setSearch(const QString &search) {
    if (m_search != search) {
        m_search = search;
        emit searchChanged();
    }
}

void AskAIViewModel::setFavoritesOnly(bool favoritesOnly) {
    if (m_favoritesOnly != favoritesOnly) {
        m_favoritesOnly = favoritesOnly;
        emit favoritesOnlyChanged();
    }
}

void AskAIViewModel::setInput(const QString &input) {
    // Announcing real changes only keeps a control bound both ways to this property from setting
    // off an endless round of updates. The other setters follow the same pattern.
    if (m_input != input) {
        m_input = input;
        emit inputChanged();
    }
}

void AskAIViewModel::setError(const std::optional<QString> &error) {
    if (m_error != error) {
        m_error = error;
        emit errorChanged();
    }
}

void AskAIViewModel::setConversation(AIConversation *conversation) {
    if (m_conversation != conversation) {
        m_conversation = conversation;
        emit conversationChanged();
    }
}

void AskAIViewModel::setMessages(const QList<AIMessage *> &messages) {
    // Compares pointers, not contents: a message edited in place leaves the list equal and sends
    // no signal from here.
    if (m_messages != messages) {
        m_messages = messages;
        emit messagesChanged();
    }
}

void AskAIViewModel::setRefreshing(bool value) {
    if (m_isRefreshing != value) {
        m_isRefreshing = value;
        emit isRefreshingChanged();
    }
}

void AskAIViewModel::setLoading(bool value) {
    if (m_isLoading != value) {
        m_isLoading = value;
        emit isLoadingChanged();
    }
}

void AskAIViewModel::setSending(bool value) {
    if (m_isSending != value) {
        m_isSending = value;
        emit isSendingChanged();
    }
}

void AskAIViewModel::setNoteContext(std::optional<qint64> noteID, std::optional<QString> noteTitle,
                                    bool unavailable) {
    // The three values form one context and are replaced together under a single signal, so a
    // listener does not see the id of one note with the title of another.
    if (m_noteID == noteID && m_noteTitle == noteTitle && m_contextUnavailable == unavailable) {
        return;
    }
    m_noteID = noteID;
    m_noteTitle = std::move(noteTitle);
    m_contextUnavailable = unavailable;
    emit noteContextChanged();
}

void AskAIViewModel::setNoteContext(Note *note) {
    if (!note) {
        setNoteContext(std::nullopt, std::nullopt, false);
        return;
    }
    // A note without a usable server id keeps its title but is marked unavailable, which makes
    // send refuse the question. No note at all is a general chat and stays available.
    const std::optional<qint64> id = serverNoteID(*note);
    setNoteContext(id, note->title(), !id);
}

// Rules ---------------------------------------------------------------------

std::optional<qint64> AskAIViewModel::serverNoteID(const Note &note) {
    const std::optional<QString> text = note.serverNoteId();
    if (!text || text->isEmpty()) {
        return std::nullopt;
    }
    // The digits are checked by hand because toLongLong also accepts surrounding whitespace. "+42"
    // gives 42, while " 42", "4a" and a lone "-" give nothing.
    const qsizetype digitsFrom = (text->startsWith(u'+') || text->startsWith(u'-')) ? 1 : 0;
    if (text->size() == digitsFrom) {
        return std::nullopt;
    }
    for (qsizetype i = digitsFrom; i < text->size(); ++i) {
        if (text->at(i) < u'0' || text->at(i) > u'9') {
            return std::nullopt;
        }
    }
    bool ok = false;
    const qint64 value = text->toLongLong(&ok);
    // Text made only of digits can still be too large: "9223372036854775808" is one above the
    // qint64 maximum, so ok is false and the note counts as having no id.
    return ok ? std::optional(value) : std::nullopt;
}

// Cuts by grapheme, not by UTF-16 unit, so an emoji or a letter with a combining accent is not
// split. For "a", then "e" with a combining accent, then "b", end moves 1, 3, 4. A question
// shorter than titleLength is returned whole, and an empty one gives an empty title.
QString AskAIViewModel::conversationTitle(const QString &question) {
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, question);
    int count = 0;
    qsizetype end = 0;
    while (count < titleLength && graphemes.toNextBoundary() >= 0) {
        end = graphemes.position();
        ++count;
    }
    return question.left(end);
}

QList<AIConversation *> AskAIViewModel::filteredConversations() const {
    // A search of blanks only trims to nothing and filters nothing out. A conversation must pass
    // both the favorites and the search test, and the stored order is kept.
    const QString query = m_search.trimmed();
    QList<AIConversation *> out;
    for (AIConversation *conversation : m_conversations) {
        if (m_favoritesOnly && !conversation->isStarred()) {
            continue;
        }
        if (!query.isEmpty() && !LocalizedSearch::contains(conversation->title(), query)) {
            continue;
        }
        out.append(conversation);
    }
    return out;
}

QList<QObject *> AskAIViewModel::filteredConversationObjects() const {
    return objects(filteredConversations());
}

void AskAIViewModel::handleError(std::exception_ptr failure, const std::optional<QString> &format) {
    const AskAIErrorKind kind = AskAIErrorText::classify(failure);
    const QString message = AskAIErrorText::message(failure);
    if (kind.kind == AskAIErrorKind::Kind::sessionExpired) {
        // The flag is set once, so several requests failing on the same expired session send one
        // signal. The error text is still set each time, without the caller's format around it.
        if (!m_sessionExpired) {
            m_sessionExpired = true;
            emit sessionExpiredChanged();
        }
        setError(message);
        return;
    }
    setError(format ? AskAIErrorText::fill(*format, message) : message);
}

// Local actions ---------------------------------------------------------------

void AskAIViewModel::reloadLocal() {
    // If the conversation list cannot be read, the method stops before the messages, and both
    // lists keep what they showed. With no open conversation the messages are left alone;
    // startNewChat is what empties them.
    try {
        const QList<AIConversation *> conversations = m_store.conversations();
        if (m_conversations != conversations) {
            m_conversations = conversations;
            emit conversationsChanged();
        }
    } catch (const std::exception &) {
        handleError(std::current_exception());
        return;
    }
    if (m_conversation) {
        try {
            setMessages(m_store.messages(m_conversation));
        } catch (const std::exception &) {
            handleError(std::current_exception());
        }
    }
}

void AskAIViewModel::startNewChat(Note *note) {
    if (m_isSending) {
        return;
    }
    // A new token makes a select still waiting for its load give up when it resumes. That select
    // then skips its own setLoading(false), so the flag has to be cleared here.
    m_selectionToken = QUuid::createUuid();
    setLoading(false);
    setConversation(nullptr);
    setMessages({});
    setInput(QString());
    setError(std::nullopt);
    setNoteContext(note);
}

void AskAIViewModel::changeContext(Note *note) {
    if (m_conversation || m_isLoading || m_isSending) {
        return;
    }
    // startNewChat clears the input, so the text already typed is put back afterwards. The context
    // can change only before a conversation is open, because a conversation stores its note when
    // it is created.
    const QString kept = m_input;
    startNewChat(note);
    setInput(kept);
}

void AskAIViewModel::setFeedback(AIMessage *message, Feedback feedback) {
    const QString chosen = feedback == Feedback::up ? QStringLiteral("up") : QStringLiteral("down");
    // Choosing the rating a message already has takes it back: "up" on "up" stores none, and
    // "down" on "up" stores "down".
    const bool same = message->feedback() == chosen;
    message->setFeedback(same ? std::nullopt : std::optional(chosen));
    try {
        m_context.save();
    } catch (const std::exception &) {
        handleError(std::current_exception());
        return;
    }
    // Sent directly because the list still holds the same pointers, so setMessages would see no
    // difference.
    emit messagesChanged();
}

Note *AskAIViewModel::sourceNote(qint64 serverNoteId) {
    QList<Note *> found;
    try {
        // Server ids are stored as text, so the number is turned into its decimal form to be
        // compared.
        found = m_context.fetch<Note>(Store::FetchDescriptor(
            Store::Predicate::equals(QStringLiteral("serverNoteId"), QString::number(serverNoteId)), {}, 1));
    } catch (const std::exception &) {
        handleError(std::current_exception());
        return nullptr;
    }
    // A trashed note is treated like a missing one, and an unset trash flag counts as not trashed.
    // The caller gets null either way and finds the reason in the error text.
    if (!found.isEmpty() && !found.first()->isTrashed().value_or(false)) {
        return found.first();
    }
    setError(text("mac.askAI.error.sourceUnavailable",
                  "This source note isn’t available on this computer. Refresh your library and try again."));
    return nullptr;
}

AIConversation *AskAIViewModel::cachedConversationForNote() const {
    // Without this check a general chat, which has no note id, would match the first conversation
    // that has none either.
    if (!m_noteID) {
        return nullptr;
    }
    for (AIConversation *conversation : m_conversations) {
        if (conversation->noteId() == m_noteID) {
            return conversation;
        }
    }
    return nullptr;
}

AIConversation *AskAIViewModel::createConversation(const QString &question) {
    auto *conversation = new AIConversation;
    conversation->setId(QUuid::createUuid());
    conversation->setNoteId(m_noteID);
    conversation->setNoteTitle(m_noteTitle);
    conversation->setTitle(conversationTitle(question));
    conversation->setLastMessage(QString());
    conversation->setMessageCount(0);
    conversation->setIsStarred(false);
    conversation->setIsArchived(false);
    conversation->setIsDeleted(false);
    conversation->setCreatedAt(m_environment.clock->now());
    // Only inserted here, not saved; send carries on with storing the question.
    m_context.insert(conversation);
    return conversation;
}

// Backend actions ---------------------------------------------------------------
// Each one re-checks after its await that the model still exists before it
// touches a member; the service stops its own work when the model goes.

QCoro::Task<void> AskAIViewModel::start() {
    LifetimeGuard alive(this);
    // The token changes whenever select takes a conversation or a new chat starts, so comparing
    // copies shows whether anything was chosen. With a cached conversation, select turns token A
    // into B, startToken and refreshToken differ, and the second select is skipped. Without one,
    // both are A, and the note's conversation is opened if the refresh brought it and the user
    // chose nothing meanwhile.
    const QUuid startToken = m_selectionToken;
    if (AIConversation *cached = cachedConversationForNote()) {
        auto selecting = select(cached);
        co_await std::move(selecting);
        if (!alive) {
            co_return;
        }
    }
    const QUuid refreshToken = m_selectionToken;
    auto refreshing = refresh();
    co_await std::move(refreshing);
    if (!alive) {
        co_return;
    }
    if (m_selectionToken == refreshToken && startToken == refreshToken && !m_conversation) {
        if (AIConversation *arrived = cachedConversationForNote()) {
            auto selecting = select(arrived);
            co_await std::move(selecting);
        }
    }
}

QCoro::Task<void> AskAIViewModel::select(AIConversation *conversation) {
    if (m_isSending || !conversation) {
        co_return;
    }
    LifetimeGuard alive(this);
    // Loading does not block another select, so two can overlap. Each sets its own token, and only
    // the one whose token is still current may finish.
    const QUuid token = QUuid::createUuid();
    m_selectionToken = token;
    setConversation(conversation);
    setNoteContext(conversation->noteId(), conversation->noteTitle(), false);
    setInput(QString());
    setError(std::nullopt);
    // Shows the stored messages at once, before the load below; the second reloadLocal picks up
    // what the load stored.
    reloadLocal();
    setLoading(true);
    std::exception_ptr failure;
    try {
        auto loading = m_service->loadMessages(conversation);
        co_await std::move(loading);
    } catch (...) {
        // Kept for later and not handled here, because handleError touches members and must wait
        // for the check that the model still exists.
        failure = std::current_exception();
    }
    if (!alive || m_selectionToken != token) {
        co_return; // a newer selection owns the screen now
    }
    if (failure) {
        handleError(failure, text("mac.askAI.error.load", "Couldn’t load the latest messages. %@"));
    }
    setLoading(false);
    reloadLocal();
}

QCoro::Task<void> AskAIViewModel::refresh() {
    // A second call returns at once and does not wait for the refresh already running.
    if (m_isRefreshing) {
        co_return;
    }
    LifetimeGuard alive(this);
    setRefreshing(true);
    std::exception_ptr failure;
    try {
        auto refreshing = m_service->refreshConversations();
        co_await std::move(refreshing);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!alive) {
        co_return;
    }
    if (failure) {
        handleError(failure, text("mac.askAI.error.refresh",
                                  "Couldn’t refresh conversations. Saved chats are still available. %@"));
    }
    setRefreshing(false);
    // No token is needed here: this rereads whichever conversation is open by now, even if it was
    // selected during the refresh.
    reloadLocal();
}

QCoro::Task<void> AskAIViewModel::send(AIMessage *retry) {
    if (m_isLoading || m_isSending) {
        co_return;
    }
    if (m_contextUnavailable) {
        setError(
            text("mac.askAI.error.syncing", "This note must finish syncing before you can ask about it."));
        co_return;
    }
    // A retry sends the stored text of the failed message again and reuses that message, so the
    // thread gets no duplicate. Only a new question is taken from the input.
    const QString question = (retry ? retry->message() : m_input).trimmed();
    if (question.isEmpty()) {
        co_return;
    }
    LifetimeGuard alive(this);
    setSending(true);
    setError(std::nullopt);
    AIMessage *message = nullptr;
    try {
        if (!m_conversation) {
            // A conversation is created with its first question, so opening a new chat and leaving
            // it stores nothing.
            setConversation(createConversation(question));
        }
        if (retry) {
            retry->setStatus(QStringLiteral("sending"));
            m_context.save();
            message = retry;
        } else {
            message = m_store.insertUserMessage(m_conversation, question);
        }
    } catch (const std::exception &) {
        handleError(std::current_exception());
        setSending(false);
        reloadLocal();
        co_return;
    }
    AIConversation *conversation = m_conversation;
    // Cleared only after the question is stored, so a failed insert leaves the typed text in
    // place. The reload then shows the question while the answer is awaited.
    setInput(QString());
    reloadLocal();
    const std::optional<qint64> serverId = conversation->serverId();
    // A conversation without a server id is tracked under its local UUID.
    m_environment.track(AnalyticsEvent::askAiMessageSent(
        serverId ? QString::number(*serverId) : conversation->id().toString(QUuid::WithoutBraces)));

    std::exception_ptr failure;
    try {
        auto sending = m_service->send(message, conversation);
        co_await std::move(sending);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!alive) {
        co_return;
    }
    if (failure) {
        handleError(failure);
    } else {
        // Announced only after a send that succeeded; a failed one sets the error text instead.
        m_environment.postAccountChanged();
    }
    setSending(false);
    reloadLocal();
}

QCoro::Task<void> AskAIViewModel::deleteConversation(AIConversation *conversation) {
    if (m_isLoading || m_isSending || !conversation) {
        co_return;
    }
    LifetimeGuard alive(this);
    setLoading(true);
    const QUuid deletedId = conversation->id();
    std::exception_ptr failure;
    try {
        auto deleting = m_service->deleteConversation(conversation);
        co_await std::move(deleting);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!alive) {
        co_return;
    }
    if (failure) {
        // After a failure the open chat stays as it is, and only the error and the loading flag
        // change.
        handleError(failure);
        setLoading(false);
        co_return;
    }
    if (m_conversation && m_conversation->id() == deletedId) {
        // Runs before reloadLocal, which would otherwise read messages for the deleted
        // conversation. The null note makes the new chat a general one, even if the deleted one
        // was about a note. Deleting a conversation that is not open leaves the open one in place.
        startNewChat(nullptr);
    }
    reloadLocal();
    setLoading(false);
}
