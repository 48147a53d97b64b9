#pragma once

#include "ask_ai/AIConversationService.h"
#include "ask_ai/AIConversationUpsert.h"
#include "ask_ai/AIDatabaseService.h"
#include "library/AIConversation.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QUuid>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>

class AIMessage;
class AnalyticsEvent;
class Clock;
class Note;
class StoreContext;

// What the Ask AI chat model reaches outside the store and the backend.
struct AskAIEnvironment {
    const Clock *clock = nullptr;                      // the system clock when null
    std::function<void(const AnalyticsEvent &)> track; // the shared analytics when empty
    std::function<void()> postAccountChanged;          // "MacRemoteAccountChanged" when empty
};

// The state and actions of the Ask AI screen: the cached conversations with
// search and favourites, the open conversation and its messages, the
// composer, the note context, asking and retrying, refreshing, deleting,
// rating answers and finding cited notes. Main thread only.
//
// Busy flags refuse a second action of a kind already running (silently).
// Every selection change takes a new selection token; a conversation load
// whose selection was left drops its result. No failure leaves the model:
// each ends in `error` (and `sessionExpired`) with its busy flag cleared.
class AskAIViewModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QList<QObject *> conversations READ conversationObjects NOTIFY conversationsChanged)
    Q_PROPERTY(QList<QObject *> messages READ messageObjects NOTIFY messagesChanged)
    Q_PROPERTY(QObject *conversation READ conversationObject NOTIFY conversationChanged)
    Q_PROPERTY(bool isRefreshing READ isRefreshing NOTIFY isRefreshingChanged)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
    Q_PROPERTY(bool isSending READ isSending NOTIFY isSendingChanged)
    Q_PROPERTY(QString search READ search WRITE setSearch NOTIFY searchChanged)
    Q_PROPERTY(bool favoritesOnly READ favoritesOnly WRITE setFavoritesOnly NOTIFY favoritesOnlyChanged)
    Q_PROPERTY(QString input READ input WRITE setInput NOTIFY inputChanged)
    Q_PROPERTY(QString error READ errorText WRITE setErrorText NOTIFY errorChanged)
    Q_PROPERTY(bool sessionExpired READ sessionExpired NOTIFY sessionExpiredChanged)
    Q_PROPERTY(QVariant noteID READ noteIDVariant NOTIFY noteContextChanged)
    Q_PROPERTY(QString noteTitle READ noteTitleText NOTIFY noteContextChanged)
    Q_PROPERTY(bool contextUnavailable READ contextUnavailable NOTIFY noteContextChanged)

public:
    enum class Feedback { up, down };
    Q_ENUM(Feedback)

    using Environment = AskAIEnvironment;

    // `note`: the screen was opened for it (its server id becomes the note
    // context). `upsert` writes the list's conversations into the cache.
    // Without a repository the backend one over the shared client is used.
    AskAIViewModel(StoreContext &context, Note *note, AIConversationUpsert upsert,
                   AIRepositoryProtocol *repository = nullptr, Environment environment = {},
                   QObject *parent = nullptr);
    ~AskAIViewModel() override;

    const QList<AIConversation *> &conversations() const { return m_conversations; }
    const QList<AIMessage *> &messages() const { return m_messages; }
    AIConversation *conversation() const { return m_conversation; }
    bool isRefreshing() const { return m_isRefreshing; }
    bool isLoading() const { return m_isLoading; }
    bool isSending() const { return m_isSending; }
    QString search() const { return m_search; }
    void setSearch(const QString &search);
    bool favoritesOnly() const { return m_favoritesOnly; }
    void setFavoritesOnly(bool favoritesOnly);
    QString input() const { return m_input; }
    void setInput(const QString &input);
    std::optional<QString> error() const { return m_error; }
    void setError(const std::optional<QString> &error);
    bool sessionExpired() const { return m_sessionExpired; }
    std::optional<qint64> noteID() const { return m_noteID; }
    std::optional<QString> noteTitle() const { return m_noteTitle; }
    bool contextUnavailable() const { return m_contextUnavailable; }
    QUuid selectionToken() const { return m_selectionToken; }
    AIConversationService &service() const { return *m_service; }
    AIDatabaseServiceProtocol &store() const { return m_store; }

    // Reads the conversations (and the open one's messages) from the cache.
    Q_INVOKABLE void reloadLocal();
    // `conversations` with the search (title only, ignoring case and
    // accents) and the favourites filter applied, in the same order.
    QList<AIConversation *> filteredConversations() const;
    Q_INVOKABLE QList<QObject *> filteredConversationObjects() const;

    // Opens the cached conversation of the note context, refreshes the list
    // and, when the refresh brought that conversation and nothing else was
    // chosen meanwhile, opens it then.
    QCoro::Task<void> start();
    QCoro::Task<void> select(AIConversation *conversation);
    QCoro::Task<void> refresh();
    void startNewChat(Note *note = nullptr);
    void changeContext(Note *note);
    // Asks the composer's text, or again the failed `retry` message.
    QCoro::Task<void> send(AIMessage *retry = nullptr);
    void setFeedback(AIMessage *message, Feedback feedback);
    QCoro::Task<void> deleteConversation(AIConversation *conversation);
    // The local, untrashed note with this server id; otherwise an error line.
    Note *sourceNote(qint64 serverNoteId);
    // Publishes a failure; `format` takes the failure's text in place of "%@".
    void handleError(std::exception_ptr failure, const std::optional<QString> &format = std::nullopt);

    // The server note id of `note` as a number: an optional sign and decimal
    // digits within 64 bits; nullopt otherwise.
    static std::optional<qint64> serverNoteID(const Note &note);
    // The first 60 characters of `question` as the user sees them.
    static QString conversationTitle(const QString &question);

    static constexpr int titleLength = 60;

Q_SIGNALS:
    void conversationsChanged();
    void messagesChanged();
    void conversationChanged();
    void isRefreshingChanged();
    void isLoadingChanged();
    void isSendingChanged();
    void searchChanged();
    void favoritesOnlyChanged();
    void inputChanged();
    void errorChanged();
    void sessionExpiredChanged();
    void noteContextChanged();

private:
    QList<QObject *> conversationObjects() const;
    QList<QObject *> messageObjects() const;
    QObject *conversationObject() const;
    QString errorText() const { return m_error.value_or(QString()); }
    void setErrorText(const QString &text) { setError(text.isEmpty() ? std::nullopt : std::optional(text)); }
    QVariant noteIDVariant() const { return m_noteID ? QVariant(*m_noteID) : QVariant(); }
    QString noteTitleText() const { return m_noteTitle.value_or(QString()); }

    void setNoteContext(Note *note);
    void setNoteContext(std::optional<qint64> noteID, std::optional<QString> noteTitle, bool unavailable);
    void setConversation(AIConversation *conversation);
    void setMessages(const QList<AIMessage *> &messages);
    void setRefreshing(bool value);
    void setLoading(bool value);
    void setSending(bool value);
    AIConversation *cachedConversationForNote() const;
    AIConversation *createConversation(const QString &question);

    StoreContext &m_context;
    std::unique_ptr<AIDatabaseService> m_cache;
    AIDatabaseServiceProtocol &m_store;
    Environment m_environment;
    std::unique_ptr<AIConversationService> m_service;

    QList<AIConversation *> m_conversations;
    QList<AIMessage *> m_messages;
    QPointer<AIConversation> m_conversation;
    bool m_isRefreshing = false;
    bool m_isLoading = false;
    bool m_isSending = false;
    QString m_search;
    bool m_favoritesOnly = false;
    QString m_input;
    std::optional<QString> m_error;
    bool m_sessionExpired = false;
    std::optional<qint64> m_noteID;
    std::optional<QString> m_noteTitle;
    bool m_contextUnavailable = false;
    QUuid m_selectionToken = QUuid::createUuid();
};
