/*
 * Joins the chat model to the Ask AI screen. It owns the chat, the history list, the message rows
 * and the context picker, derives titles, symbols and enabled states from the chat on each read,
 * and passes the user's actions on. The chat's changes reach the view as one `changed` signal,
 * some of them through updateMessages(), which first brings the rows in step. Changes to stored
 * messages and notes only set stale flags, which the next updateMessages() acts on. A prompt left
 * in the home model is taken over when no answer is under way.
 */
#include "ask_ai/AskAIScreenModel.h"

#include "ask_ai/AskAIContextPickerModel.h"
#include "ask_ai/AskAIHistoryModel.h"
#include "ask_ai/AskAIMessagesModel.h"
#include "ask_ai/InlineMarkdown.h"
#include "home/HomeViewModel.h"
#include "home/ObjectStoreHomeLibraryStore.h"
#include "library/AIConversation.h"
#include "library/AIMessage.h"
#include "library/Note.h"
#include "platform/async/Clock.h"
#include "platform/async/LifetimeGuard.h"
#include "platform/core/AppError.h"
#include "platform/core/ShownText.h"
#include "platform/store/StoreContext.h"
#include "platform/ui/Theme.h"
#include "services/Connectivity.h"
#include "services/L10n.h"
#include "sync/ConversationSyncStore.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QMetaMethod>
#include <algorithm>
#include <array>

namespace {

QString text(const char *key, const char *englishDefault) {
    return L10n::text(key, englishDefault);
}

// A given context wins; otherwise it comes from the home model's library, which must then be the
// object store kind. The constructor calls this first, so any other library fails there with an
// AppError and not in the middle of an action.
StoreContext &libraryContext(HomeViewModel &home, StoreContext *given) {
    if (given) {
        return *given;
    }
    if (auto *library = dynamic_cast<ObjectStoreHomeLibraryStore *>(&home.library())) {
        return library->context();
    }
    throw AppError(QStringLiteral("Ask AI needs the store context of the home model's library"));
}

// Fills only the gaps, so whatever the caller supplied stays. It runs while the members are
// initialised, because the constructor body already dereferences the clock and connects to the
// connectivity object.
AskAIScreenDependencies withDefaults(AskAIScreenDependencies deps) {
    if (!deps.upsert) {
        deps.upsert = &ConversationSyncStore::upsertInto;
    }
    if (!deps.connectivity) {
        deps.connectivity = &Connectivity::shared();
    }
    if (!deps.chat.clock) {
        deps.chat.clock = &SystemClock::shared();
    }
    if (!deps.copyText) {
        deps.copyText = [](const QString &copied) {
            QGuiApplication::clipboard()->clear();
            QGuiApplication::clipboard()->setText(copied);
        };
    }
    if (!deps.openUrl) {
        deps.openUrl = [](const QUrl &url) {
            QDesktopServices::openUrl(url);
        };
    }
    return deps;
}

} // namespace

// The zone is read from `m_deps`, so `m_deps` has to be declared before `m_zone`: members are
// initialised in the order of their declaration, not of this list.
AskAIScreenModel::AskAIScreenModel(HomeViewModel &home, Note *note, bool compact,
                                   AskAIScreenDependencies dependencies, QObject *parent)
    : QObject(parent), m_home(home), m_note(note), m_compact(compact),
      m_deps(withDefaults(std::move(dependencies))),
      m_zone(m_deps.timeZone.value_or(QTimeZone::systemTimeZone())) {
    // The chat comes first because the history model is built on references to it and to its
    // clock.
    m_chat = std::make_unique<AskAIViewModel>(libraryContext(home, m_deps.context), note, m_deps.upsert,
                                              m_deps.repository, m_deps.chat);
    m_history = std::make_unique<AskAIHistoryModel>(*m_chat, *m_deps.chat.clock, m_zone);
    m_messages = std::make_unique<AskAIMessagesModel>(m_zone);
    m_picker = std::make_unique<AskAIContextPickerModel>(m_zone);

    // The signals in this loop touch nothing a message row shows, so they go straight on as
    // `changed`, and the view reads its derived values again.
    AskAIViewModel *chat = m_chat.get();
    for (auto signal :
         {&AskAIViewModel::conversationsChanged, &AskAIViewModel::conversationChanged,
          &AskAIViewModel::isRefreshingChanged, &AskAIViewModel::inputChanged, &AskAIViewModel::errorChanged,
          &AskAIViewModel::searchChanged, &AskAIViewModel::favoritesOnlyChanged}) {
        connect(chat, signal, this, &AskAIScreenModel::changed);
    }
    // These announce `changed` through updateMessages, once the rows are in step.
    connect(chat, &AskAIViewModel::isLoadingChanged, this, &AskAIScreenModel::updateMessages);
    connect(chat, &AskAIViewModel::messagesChanged, this, &AskAIScreenModel::updateMessages);
    connect(chat, &AskAIViewModel::noteContextChanged, this, &AskAIScreenModel::updateMessages);
    // Runs at the start and at the end of sending. The rows come first, since a retry depends on
    // canAsk(); the scroll is asked for even if no message was added, because the sending row
    // comes or goes; a prompt that had to wait is taken last.
    connect(chat, &AskAIViewModel::isSendingChanged, this, [this] {
        updateMessages();
        Q_EMIT scrollToEndRequested();
        takePendingPrompt();
    });
    // A message or a note changed where it is kept: what the rows show of it
    // is read again at the next showing, however that is announced.
    connect(&libraryContext(home, m_deps.context), &StoreContext::objectChanged, this,
            [this](StoreObject *object, int signalIndex) {
                // Only a flag is set here, so a burst of changes costs one rebuild. For a message
                // the signal must be one the rows show; for a note any change counts.
                if (qobject_cast<AIMessage *>(object)) {
                    m_rowsStale = m_rowsStale || shownByRows(signalIndex);
                } else if (qobject_cast<Note *>(object)) {
                    m_notesStale = true;
                }
            });
    // The host is told only when the flag has become true, and only if it supplied a callback.
    connect(chat, &AskAIViewModel::sessionExpiredChanged, this, [this] {
        if (m_chat->sessionExpired() && m_deps.sessionExpired) {
            m_deps.sessionExpired();
        }
    });
    connect(&m_home, &HomeViewModel::pendingAskAIPromptChanged, this, &AskAIScreenModel::takePendingPrompt);
    // Connected by name because the connectivity object is used as a plain QObject with an
    // `isOnline` property. A misspelt signal or slot would show up only as a warning at run time.
    connect(m_deps.connectivity, SIGNAL(isOnlineChanged(bool)), this, SLOT(updateMessages()));
    // Looked at once the chat's change is complete: a selection passes
    // through an empty, idle moment that is no welcome state.
    connect(this, &AskAIScreenModel::changed, this, &AskAIScreenModel::updateWelcome, Qt::QueuedConnection);
    connect(Theme::shared(), &Theme::darkChanged, this, &AskAIScreenModel::updateMessages);
    connect(m_picker.get(), &AskAIContextPickerModel::chosen, this, &AskAIScreenModel::chooseContext);
    // Recorded before the first `changed`, so the queued updateWelcome() sees no difference and
    // does not ask for focus merely because the screen opened.
    m_showsWelcome = showsWelcome();
    updateMessages();
    // A prompt set before this screen existed sends no further signal, so it has to be looked for
    // once here.
    takePendingPrompt();
}

// Defined here, where the types held by the unique_ptr members are complete, as deleting them
// requires.
AskAIScreenModel::~AskAIScreenModel() = default;

// The map keys are the names the view asks for and differ from the localisation keys: `syncing`,
// for example, reads "mac.askAI.gate.syncing".
QVariantMap AskAIScreenModel::texts() const {
    return {
        {QStringLiteral("conversations"), text("mac.askAI.conversations", "Conversations")},
        {QStringLiteral("all"), L10n::text(QStringLiteral("home.filter.all"))},
        {QStringLiteral("favorites"), text("mac.askAI.favorites", "Favorites")},
        {QStringLiteral("refresh"), text("mac.askAI.refresh", "Refresh conversations")},
        {QStringLiteral("updating"), text("mac.askAI.updating", "Updating conversations…")},
        {QStringLiteral("favoriteConversation"), text("mac.askAI.favoriteConversation", "Favorite conversation")},
        {QStringLiteral("newChat"), text("mac.askAI.newChat", "New chat")},
        {QStringLiteral("newChatHelp"), text("mac.askAI.newConversation.help", "New conversation (Shift+Ctrl+N)")},
        {QStringLiteral("deleteEllipsis"), text("mac.askAI.deleteEllipsis", "Delete conversation…")},
        {QStringLiteral("deleteTitle"), text("mac.askAI.delete.title", "Delete this conversation?")},
        {QStringLiteral("deleteMessage"),
         text("mac.askAI.delete.message", "This deletes the conversation and its messages from your account.")},
        {QStringLiteral("deleteConfirm"), text("mac.askAI.delete.confirm", "Delete conversation")},
        {QStringLiteral("cancel"), L10n::text(QStringLiteral("common.cancel"))},
        {QStringLiteral("searchChats"), text("mac.askAI.searchChats", "Search chats")},
        {QStringLiteral("aboutThisNote"), text("mac.askAI.aboutThisNote", "About this note")},
        {QStringLiteral("close"), text("mac.askAI.close", "Close Ask AI")},
        {QStringLiteral("offline"), text("mac.offline.askAI", "Ask AI needs an internet connection.")},
        {QStringLiteral("disclaimer"),
         text("mac.askAI.disclaimer", "Answers are grounded in your notes. Check sources for important details.")},
        {QStringLiteral("loading"), L10n::text(QStringLiteral("mac.askAI.loading"))},
        {QStringLiteral("readingNotes"), text("mac.askAI.readingNotes", "Reading your notes…")},
        {QStringLiteral("preparing"), text("mac.askAI.preparing", "Corvane is preparing a response")},
        {QStringLiteral("retry"), text("mac.askAI.retry", "Try sending again")},
        {QStringLiteral("helpful"), text("mac.askAI.helpful", "Helpful response")},
        {QStringLiteral("unhelpful"), text("mac.askAI.unhelpful", "Unhelpful response")},
        {QStringLiteral("dismissError"), text("mac.askAI.dismissError", "Dismiss error")},
        {QStringLiteral("syncing"),
         text("mac.askAI.gate.syncing", "This note needs to finish syncing before you can ask about it.")},
        {QStringLiteral("send"), text("mac.askAI.send", "Send message (Ctrl+Return)")},
        {QStringLiteral("chooseContext"), text("mac.askAI.chooseContext", "Choose note context")},
        {QStringLiteral("searchNotes"), text("mac.home.search.notes", "Search notes")},
        {QStringLiteral("pickerNoMatches"), text("mac.askAI.picker.noMatches", "No matching notes")},
        {QStringLiteral("pickerRecent"), text("mac.askAI.picker.recent", "Recent notes")},
    };
}

// ---- derived ------------------------------------------------------------------

bool AskAIScreenModel::online() const {
    // Read by property name, so an object without `isOnline` counts as offline.
    return m_deps.connectivity->property("isOnline").toBool();
}

// Leaves the typed text out on purpose of reuse: a retry passes the same test with an empty
// composer, and hasQuestion() covers the text.
bool AskAIScreenModel::canAsk() const {
    return !m_chat->isLoading() && !m_chat->isSending() && !m_chat->contextUnavailable() && online();
}

bool AskAIScreenModel::hasQuestion() const {
    return !m_chat->input().trimmed().isEmpty();
}

// An empty thread alone is not enough: while a conversation loads or a first question is sent, the
// thread pane stays up for its progress row.
bool AskAIScreenModel::showsWelcome() const {
    return m_chat->messages().isEmpty() && !m_chat->isLoading() && !m_chat->isSending();
}

QString AskAIScreenModel::paneState() const {
    return showsWelcome() ? QStringLiteral("welcome") : QStringLiteral("thread");
}

bool AskAIScreenModel::showsLoadingRow() const {
    return m_chat->isLoading();
}

bool AskAIScreenModel::showsSendingRow() const {
    return m_chat->isSending();
}

QString AskAIScreenModel::windowTitle() const {
    if (const AIConversation *open = m_chat->conversation()) {
        return ShownText::title(open->title());
    }
    return L10n::text(QStringLiteral("home.askAi.button"));
}

QString AskAIScreenModel::windowSubtitle() const {
    if (m_chat->conversation()) {
        return ShownText::title(m_chat->noteTitle().value_or(text("mac.askAI.allNotes", "All notes")));
    }
    return text("mac.askAI.newChat", "New chat");
}

QString AskAIScreenModel::headerTitle() const {
    return windowTitle();
}

bool AskAIScreenModel::showsFavorite() const {
    return m_chat->conversation() != nullptr;
}

QString AskAIScreenModel::favoriteSymbol() const {
    const AIConversation *open = m_chat->conversation();
    return open && open->isStarred() ? QStringLiteral("star.fill") : QStringLiteral("star");
}

bool AskAIScreenModel::newChatEnabled() const {
    return !m_chat->isSending();
}

// The strictest of these tests: a new chat waits only for sending, a deletion also for loading,
// and a refresh for a running refresh as well.
bool AskAIScreenModel::refreshEnabled() const {
    return !m_chat->isRefreshing() && !m_chat->isLoading() && !m_chat->isSending();
}

bool AskAIScreenModel::rowsEnabled() const {
    return !m_chat->isSending();
}

bool AskAIScreenModel::deleteEnabled() const {
    return !m_chat->isLoading() && !m_chat->isSending();
}

QString AskAIScreenModel::welcomeTitle() const {
    return hasNote() ? text("mac.askAI.welcome.noteTitle", "Go deeper into this note.")
                     : text("mac.askAI.empty.title", "What would you like to know?");
}

QString AskAIScreenModel::welcomeSubtitle() const {
    return hasNote() ? QString() : text("mac.askAI.empty.subtitle", "Ask about all your notes, or pick one.");
}

QString AskAIScreenModel::placeholder() const {
    return hasNote() ? text("mac.askAI.placeholder", "Ask about this note…")
                     : text("mac.askAI.composer.placeholder", "Ask anything about your notes…");
}

QString AskAIScreenModel::errorText() const {
    return m_chat->error().value_or(QString());
}

bool AskAIScreenModel::showsSyncingNotice() const {
    return m_chat->contextUnavailable();
}

// The compact screen names its context without the title, whatever note the chat holds.
QString AskAIScreenModel::contextTitle() const {
    if (m_compact) {
        return text("mac.askAI.thisNote", "This note");
    }
    return ShownText::title(m_chat->noteTitle().value_or(text("mac.askAI.allNotes", "All notes")));
}

QString AskAIScreenModel::contextSymbol() const {
    return m_chat->noteID() ? QStringLiteral("doc.text") : QStringLiteral("square.stack");
}

// The context can be chosen only before a conversation is open, and not at all on the compact
// screen.
bool AskAIScreenModel::contextInteractive() const {
    return !m_compact && !m_chat->conversation();
}

bool AskAIScreenModel::contextEnabled() const {
    return contextInteractive() && !m_chat->isLoading() && !m_chat->isSending();
}

void AskAIScreenModel::setShowContextPicker(bool shown) {
    // A request to show is turned into hiding when the context cannot be chosen; a request to hide
    // always passes.
    shown = shown && contextInteractive();
    if (shown == m_showContextPicker) {
        return;
    }
    m_showContextPicker = shown;
    if (shown) {
        // Filled afresh at each opening and before `changed`, so the view opens on the current
        // notes with the current choice.
        m_picker->reset(contextNotes(), m_chat->noteID());
    }
    Q_EMIT changed();
}

bool AskAIScreenModel::pendingPromptWaiting() const {
    return !hasNote() && m_home.pendingAskAIPrompt().has_value() && m_chat->isSending();
}

QList<Note *> AskAIScreenModel::contextNotes() const {
    QList<Note *> offered;
    StoreContext &context = libraryContext(m_home, m_deps.context);
    // Sorted by timestamp, newest first; the filter below keeps that order.
    const QList<Note *> notes = context.fetch<Note>(Store::FetchDescriptor(
        Store::Predicate(), {Store::SortDescriptor(QStringLiteral("timestamp"), Store::SortDescriptor::Descending)}));
    for (Note *note : notes) {
        // A flag that is not set counts as false. Trashed and locked notes are left out, and so
        // are notes that have no server id yet.
        if (note->isTrashed().value_or(false) || note->isLocked().value_or(false) || !note->serverNoteId()) {
            continue;
        }
        offered.append(note);
    }
    return offered;
}

QVariantList AskAIScreenModel::suggestions() const {
    const auto suggestion = [](const char *key, const char *english, const char *symbol) {
        return QVariantMap{{QStringLiteral("text"), L10n::text(key, english)},
                           {QStringLiteral("symbol"), QString::fromLatin1(symbol)}};
    };
    return {
        suggestion("mac.askAI.suggestion.takeaways", "Find the key takeaways", "text.alignleft"),
        suggestion("mac.askAI.suggestion.actionItems", "What are my action items?", "checklist"),
        suggestion("mac.askAI.suggestion.decisions", "What decisions were made?", "lightbulb"),
    };
}

// ---- reactions -------------------------------------------------------------------

void AskAIScreenModel::updateWelcome() {
    const bool welcome = showsWelcome();
    // Focus is asked for on entering the welcome state and on leaving it, but not on the many
    // `changed` signals in between.
    if (welcome != m_showsWelcome) {
        m_showsWelcome = welcome;
        Q_EMIT focusComposerRequested();
    }
}

// `signalIndex` has to be numbered like QMetaMethod::methodIndex(). When a row starts to show
// another message field, its signal belongs in this list, or a change of that field alone will not
// rebuild the rows.
bool AskAIScreenModel::shownByRows(int signalIndex) {
    // The fields a row is built from; the times and server ids are not shown.
    static const std::array<int, 6> shown = {
        QMetaMethod::fromSignal(&AIMessage::idChanged).methodIndex(),
        QMetaMethod::fromSignal(&AIMessage::roleChanged).methodIndex(),
        QMetaMethod::fromSignal(&AIMessage::messageChanged).methodIndex(),
        QMetaMethod::fromSignal(&AIMessage::citationsJsonChanged).methodIndex(),
        QMetaMethod::fromSignal(&AIMessage::statusChanged).methodIndex(),
        QMetaMethod::fromSignal(&AIMessage::feedbackChanged).methodIndex(),
    };
    return std::find(shown.cbegin(), shown.cend(), signalIndex) != shown.cend();
}

bool AskAIScreenModel::readCitedNotes() {
    StoreContext &context = libraryContext(m_home, m_deps.context);
    const QList<Note *> notes = context.fetch<Note>(Store::FetchDescriptor(
        Store::Predicate(), {Store::SortDescriptor(QStringLiteral("timestamp"), Store::SortDescriptor::Descending)}));
    // Both tests are needed: the list shows notes that came, went or changed order, while the flag
    // shows a change inside a note whose pointer stayed the same.
    if (!m_notesStale && notes == m_noteList) {
        return false;
    }
    m_noteList = notes;
    m_notesStale = false;
    m_notesByServerId.clear();
    // The first note of the list (the newest) stands for a server id.
    for (auto it = notes.crbegin(); it != notes.crend(); ++it) {
        bool ok = false;
        // A missing or non-numeric server id fails the conversion, and the note is left out of the
        // map. Of two notes with id 7, the newer one is inserted last and replaces the older.
        const qint64 id = (*it)->serverNoteId().value_or(QString()).toLongLong(&ok);
        if (ok) {
            m_notesByServerId.insert(id, *it);
        }
    }
    return true;
}

// Rebuilds the rows only if something they show has changed, then asks for a scroll if the last
// message is a different one. It can be called at any time; with nothing new it costs a
// comparison, plus a fetch of the notes if the thread cites any.
void AskAIScreenModel::updateMessages() {
    AskAIMessagesModel::State state;
    state.messages = m_chat->messages();
    state.copiedID = m_copiedID;
    state.canAsk = canAsk();
    state.compact = m_compact;
    state.linkColor = Theme::shared()->colors()->accent().name();
    state.markerColor = Theme::shared()->colors()->secondary().name(QColor::HexArgb);
    // Stored objects stay with their context once removed, so the same
    // pointers in the same order are the same messages. Whether a question
    // may be sent shows only on a failed question (its retry).
    const bool sameSource = !m_rowsStale && state.messages == m_shown.messages &&
                            state.copiedID == m_shown.copiedID &&
                            (state.canAsk == m_shown.canAsk || !m_shownRetry) &&
                            state.linkColor == m_shown.linkColor && state.markerColor == m_shown.markerColor;
    // With an unchanged source the answers of the last showing still hold, so the messages are not
    // gone through again.
    bool cites = m_shownCites;
    bool retry = m_shownRetry;
    if (!sameSource) {
        cites = false;
        retry = false;
        for (const AIMessage *message : std::as_const(state.messages)) {
            cites = cites || message->citationsJson().has_value();
            retry = retry || (!message->isAssistant() &&
                              message->deliveryStatus() == AIMessage::DeliveryStatus::Failed);
        }
    }
    // The order matters: a thread without citations never fetches the notes, and the stale flag
    // then stays set until a thread that cites is shown.
    const bool notesRead = cites && readCitedNotes();
    if (!sameSource || notesRead) {
        if (cites) {
            state.notes = m_notesByServerId;
        }
        m_messages->show(state);
        // Kept for the next comparison. The notes are dropped from the copy because
        // readCitedNotes() tracks their changes by itself.
        m_shown = state;
        m_shown.notes.clear();
        m_shownCites = cites;
        m_shownRetry = retry;
        m_rowsStale = false;
    }
    const std::optional<QUuid> last =
        state.messages.isEmpty() ? std::nullopt : std::optional(state.messages.last()->id());
    // Compares the last id, so a rating or a status change keeps the reading position, while a new
    // message or another conversation moves to the end.
    if (last != m_lastMessageID) {
        m_lastMessageID = last;
        Q_EMIT scrollToEndRequested();
    }
    // Sent even when the rows stayed as they were, since loading, sending and the connection also
    // drive enabled states outside the rows.
    Q_EMIT changed();
}

void AskAIScreenModel::takePendingPrompt() {
    const std::optional<QString> prompt = m_home.pendingAskAIPrompt();
    // A screen that is about a note leaves the prompt where it is.
    if (hasNote() || !prompt) {
        return;
    }
    if (m_chat->isSending()) {
        // Taken once the answer is in: a new chat would be refused now and
        // the prompt would land in the open conversation's composer.
        Q_EMIT changed();
        return;
    }
    // The new chat begins first, so the prompt lands in its composer and not in that of the open
    // conversation.
    m_chat->startNewChat(nullptr);
    m_chat->setInput(*prompt);
    // Cleared once the text is handed over. The signal for this change leads back into this
    // method, which then finds no prompt and returns.
    m_home.setPendingAskAIPrompt(std::nullopt);
    Q_EMIT focusComposerRequested();
    Q_EMIT changed();
}

// ---- actions ----------------------------------------------------------------------

void AskAIScreenModel::appear() {
    // The task is not awaited: a QCoro coroutine runs at once up to its first wait and continues
    // after its handle is gone. select(), refresh() and submit() do the same.
    auto starting = m_chat->start();
    Q_UNUSED(starting);
}

void AskAIScreenModel::newChat() {
    // Starts again from the note the screen was opened with, not from a context picked since.
    m_chat->startNewChat(m_note);
    Q_EMIT focusComposerRequested();
}

void AskAIScreenModel::toggleFavorite(QObject *object) {
    // Null stands for the open conversation; an object of another type is ignored.
    auto *conversation = object ? qobject_cast<AIConversation *>(object) : m_chat->conversation();
    if (!conversation) {
        return;
    }
    try {
        m_chat->store().toggleStar(conversation);
    } catch (const std::exception &) {
        // A failed change is handed to the chat as its error, and the lists are not read again.
        m_chat->handleError(std::current_exception());
        return;
    }
    // The chat has to read its list before the history model, which takes its rows from the chat.
    m_chat->reloadLocal();
    m_history->reload();
    Q_EMIT changed();
}

void AskAIScreenModel::select(QObject *object) {
    auto selecting = m_chat->select(qobject_cast<AIConversation *>(object));
    Q_UNUSED(selecting);
}

void AskAIScreenModel::refresh() {
    auto refreshing = m_chat->refresh();
    Q_UNUSED(refreshing);
}

void AskAIScreenModel::askDelete(QObject *object) {
    // Only remembers the choice; nothing is deleted until confirmDelete().
    m_pendingDelete = qobject_cast<AIConversation *>(object);
    Q_EMIT changed();
}

void AskAIScreenModel::cancelDelete() {
    if (m_pendingDelete) {
        m_pendingDelete = nullptr;
        Q_EMIT changed();
    }
}

void AskAIScreenModel::confirmDelete() {
    AIConversation *conversation = m_pendingDelete;
    if (!conversation) {
        return;
    }
    // `m_pendingDelete` stays set beside this flag until the deletion has finished, so the view
    // can still tell which conversation is meant.
    m_deleting = true;
    Q_EMIT changed();
    QPointer<AskAIScreenModel> self(this);
    // The lambda captures nothing and takes its values as parameters: those are copied into the
    // coroutine, while captures would go with the temporary lambda at the first wait.
    auto deleting = [](QPointer<AskAIScreenModel> self, AIConversation *conversation) -> QCoro::Task<void> {
        auto running = self->m_chat->deleteConversation(conversation);
        co_await std::move(running);
        // The screen may have been closed during the wait; the QPointer is null then and no member
        // may be touched.
        if (self) {
            self->m_deleting = false;
            self->m_pendingDelete = nullptr;
            Q_EMIT self->changed();
        }
    }(self, conversation);
    Q_UNUSED(deleting);
}

void AskAIScreenModel::submit() {
    // Tested again at the moment of sending, since a shortcut can arrive when the button is
    // already disabled.
    if (!canAsk()) {
        return;
    }
    auto sending = m_chat->send();
    Q_UNUSED(sending);
}

AIMessage *AskAIScreenModel::messageAt(int row) const {
    // A row outside the list gives an invalid value, which ends as null here, so callers need only
    // that one test.
    return qobject_cast<AIMessage *>(m_messages->value(row, QStringLiteral("message")).value<QObject *>());
}

void AskAIScreenModel::retry(int row) {
    AIMessage *message = messageAt(row);
    // The row number comes from the view, so the status is checked again: only a question that
    // failed may be sent a second time.
    if (!message || !canAsk() || message->deliveryStatus() != AIMessage::DeliveryStatus::Failed) {
        return;
    }
    auto sending = m_chat->send(message);
    Q_UNUSED(sending);
}

void AskAIScreenModel::copy(int row) {
    AIMessage *message = messageAt(row);
    if (!message) {
        return;
    }
    // Copies the message's own text, not the laid-out parts.
    m_deps.copyText(message->message());
    // One id is kept, so marking this row takes the checkmark off the row copied before it.
    m_copiedID = message->id();
    updateMessages();
}

void AskAIScreenModel::rate(int row, bool helpful) {
    if (AIMessage *message = messageAt(row)) {
        m_chat->setFeedback(message, helpful ? AskAIViewModel::Feedback::up : AskAIViewModel::Feedback::down);
    }
}

void AskAIScreenModel::openSource(int row, int citation) {
    const QVariantList chips = m_messages->value(row, QStringLiteral("sources")).toList();
    // `citation` is a position in the row's chips, so with three chips 0 to 2 are valid.
    if (citation < 0 || citation >= chips.size()) {
        return;
    }
    auto opening = openSourceNote(chips.at(citation).toMap().value(QStringLiteral("noteId")).toLongLong());
    Q_UNUSED(opening);
}

QCoro::Task<void> AskAIScreenModel::openSourceNote(qint64 serverNoteId) {
    Note *found = m_chat->sourceNote(serverNoteId);
    if (!found) {
        co_return;
    }
    // The note and this screen can both disappear while the note is being opened, so each is
    // watched across the wait and tested before use.
    QPointer<Note> note(found);
    LifetimeGuard alive(this);
    auto opening = m_home.openNote(found);
    const bool opened = co_await std::move(opening);
    if (!alive || !note || !opened) {
        co_return;
    }
    // The host may take this screen down while it shows the note.
    const std::function<void(Note *)> show = m_deps.onOpenNote;
    // Called through the local copy, because the member would be destroyed with the screen while
    // its function still ran. Nothing of this object is used afterwards.
    if (show) {
        show(note);
    }
}

void AskAIScreenModel::openLink(const QString &address) {
    // The address comes from the text of an answer, so only links that pass the test are handed to
    // the system; others are dropped without a message.
    if (InlineMarkdown::isAllowedLink(address)) {
        m_deps.openUrl(QUrl(address));
    }
}

void AskAIScreenModel::useSuggestion(int index) {
    const QVariantList all = suggestions();
    if (index < 0 || index >= all.size()) {
        return;
    }
    // The suggestion is only put into the composer, where it can still be edited; it is not sent.
    m_chat->setInput(all.at(index).toMap().value(QStringLiteral("text")).toString());
    Q_EMIT focusComposerRequested();
}

void AskAIScreenModel::toggleContextPicker() {
    // Opening needs an enabled context, but a picker that is already open can be closed even if
    // loading or sending has begun since.
    if (contextEnabled() || m_showContextPicker) {
        setShowContextPicker(!m_showContextPicker);
    }
}

void AskAIScreenModel::chooseContext(Note *note) {
    // The context changes before the picker closes, so the `changed` sent by closing already finds
    // the new title and symbol.
    m_chat->changeContext(note);
    setShowContextPicker(false);
    Q_EMIT focusComposerRequested();
}

void AskAIScreenModel::dismissError() {
    m_chat->setError(std::nullopt);
}
