#pragma once

#include "ask_ai/AIConversationUpsert.h"
#include "ask_ai/AskAIContextPickerModel.h"
#include "ask_ai/AskAIHistoryModel.h"
#include "ask_ai/AskAIMessagesModel.h"
#include "ask_ai/AskAIViewModel.h"
#include "ask_ai/AskAIViewModelForeign.h"

#include <QObject>
#include <QPointer>
#include <QTimeZone>
#include <QUrl>
#include <QUuid>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <memory>
#include <optional>

class AIRepositoryProtocol;
class Clock;
class AskAIContextPickerModel;
class AskAIHistoryModel;
class AskAIMessagesModel;
class HomeViewModel;
class Note;
class StoreContext;

// The collaborators of an Ask AI screen; empty ones take the app's own.
struct AskAIScreenDependencies {
    StoreContext *context = nullptr;            // the store context of the home model's library
    AIRepositoryProtocol *repository = nullptr; // the backend's
    AIConversationUpsert upsert;                // the library sync's conversation upsert
    AskAIEnvironment chat;                      // clock, analytics, account-changed notice
    QObject *connectivity = nullptr;            // anything with isOnline / isOnlineChanged(bool)
    std::optional<QTimeZone> timeZone;          // the system's when absent
    std::function<void(const QString &)> copyText;     // the clipboard
    std::function<void(const QUrl &)> openUrl;         // the desktop's handler
    std::function<void()> sessionExpired;              // hands an expired session to the window
    std::function<void(Note *)> onOpenNote;            // shows an opened cited note in the host
};

// Everything the Ask AI screen shows and does around its chat model: which
// pane state shows, the window and header texts, which controls are enabled,
// the history, thread and context-picker lists, the delete confirmation,
// the copied answer, and the prompt handed over from the dashboard. Full page
// (no note) or the compact panel of one note. Main thread.
class AskAIScreenModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made for the main window or a note panel by AskAIScreens")
    Q_PROPERTY(AskAIViewModel *chat READ chat CONSTANT)
    Q_PROPERTY(AskAIHistoryModel *history READ history CONSTANT)
    Q_PROPERTY(AskAIMessagesModel *messages READ messages CONSTANT)
    Q_PROPERTY(AskAIContextPickerModel *picker READ picker CONSTANT)
    Q_PROPERTY(bool compact READ compact CONSTANT)
    Q_PROPERTY(bool hasNote READ hasNote CONSTANT)
    Q_PROPERTY(QVariantMap texts READ texts CONSTANT)
    Q_PROPERTY(bool online READ online NOTIFY changed)
    Q_PROPERTY(bool canAsk READ canAsk NOTIFY changed)
    Q_PROPERTY(bool hasQuestion READ hasQuestion NOTIFY changed)
    Q_PROPERTY(bool sendEnabled READ sendEnabled NOTIFY changed)
    Q_PROPERTY(bool showsWelcome READ showsWelcome NOTIFY changed)
    Q_PROPERTY(QString paneState READ paneState NOTIFY changed)
    Q_PROPERTY(bool showsLoadingRow READ showsLoadingRow NOTIFY changed)
    Q_PROPERTY(bool showsSendingRow READ showsSendingRow NOTIFY changed)
    Q_PROPERTY(QString windowTitle READ windowTitle NOTIFY changed)
    Q_PROPERTY(QString windowSubtitle READ windowSubtitle NOTIFY changed)
    Q_PROPERTY(QString headerTitle READ headerTitle NOTIFY changed)
    Q_PROPERTY(bool showsFavorite READ showsFavorite NOTIFY changed)
    Q_PROPERTY(QString favoriteSymbol READ favoriteSymbol NOTIFY changed)
    Q_PROPERTY(bool newChatEnabled READ newChatEnabled NOTIFY changed)
    Q_PROPERTY(bool refreshEnabled READ refreshEnabled NOTIFY changed)
    Q_PROPERTY(bool rowsEnabled READ rowsEnabled NOTIFY changed)
    Q_PROPERTY(bool deleteEnabled READ deleteEnabled NOTIFY changed)
    Q_PROPERTY(QString welcomeTitle READ welcomeTitle CONSTANT)
    Q_PROPERTY(QString welcomeSubtitle READ welcomeSubtitle CONSTANT)
    Q_PROPERTY(QString placeholder READ placeholder CONSTANT)
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
    Q_PROPERTY(bool showsSyncingNotice READ showsSyncingNotice NOTIFY changed)
    Q_PROPERTY(QString contextTitle READ contextTitle NOTIFY changed)
    Q_PROPERTY(QString contextSymbol READ contextSymbol NOTIFY changed)
    Q_PROPERTY(bool contextInteractive READ contextInteractive NOTIFY changed)
    Q_PROPERTY(bool contextEnabled READ contextEnabled NOTIFY changed)
    Q_PROPERTY(bool showContextPicker READ showContextPicker WRITE setShowContextPicker NOTIFY changed)
    Q_PROPERTY(bool deleteConfirmationVisible READ deleteConfirmationVisible NOTIFY changed)
    Q_PROPERTY(bool pendingPromptWaiting READ pendingPromptWaiting NOTIFY changed)

public:
    // `note`: the compact panel's note (null on the full page).
    AskAIScreenModel(HomeViewModel &home, Note *note, bool compact, AskAIScreenDependencies dependencies = {},
                     QObject *parent = nullptr);
    ~AskAIScreenModel() override;

    AskAIViewModel *chat() const { return m_chat.get(); }
    AskAIHistoryModel *history() const { return m_history.get(); }
    AskAIMessagesModel *messages() const { return m_messages.get(); }
    AskAIContextPickerModel *picker() const { return m_picker.get(); }
    bool compact() const { return m_compact; }
    bool hasNote() const { return !m_note.isNull(); }
    QVariantMap texts() const;

    bool online() const;
    bool canAsk() const;
    bool hasQuestion() const;
    bool sendEnabled() const { return canAsk() && hasQuestion(); }
    bool showsWelcome() const;
    // "welcome" or "thread".
    QString paneState() const;
    bool showsLoadingRow() const;
    bool showsSendingRow() const;
    QString windowTitle() const;
    QString windowSubtitle() const;
    QString headerTitle() const;
    bool showsFavorite() const;
    QString favoriteSymbol() const;
    bool newChatEnabled() const;
    bool refreshEnabled() const;
    bool rowsEnabled() const;
    bool deleteEnabled() const;
    QString welcomeTitle() const;
    QString welcomeSubtitle() const;
    QString placeholder() const;
    QString errorText() const;
    bool showsSyncingNotice() const;
    QString contextTitle() const;
    QString contextSymbol() const;
    bool contextInteractive() const;
    bool contextEnabled() const;
    bool showContextPicker() const { return m_showContextPicker; }
    void setShowContextPicker(bool shown);
    bool deleteConfirmationVisible() const { return !m_pendingDelete.isNull() && !m_deleting; }
    // A prompt from the dashboard waits for the question being sent.
    bool pendingPromptWaiting() const;
    std::optional<QUuid> copiedID() const { return m_copiedID; }
    AIConversation *pendingDelete() const { return m_pendingDelete; }

    // The notes the context picker offers: the library's notes newest first,
    // without trashed or locked ones and those the backend has no id for.
    QList<Note *> contextNotes() const;

    // ---- actions ----------------------------------------------------------
    // Each showing of the screen: the chat's first load.
    Q_INVOKABLE void appear();
    Q_INVOKABLE void newChat();
    // The open conversation when `conversation` is null.
    Q_INVOKABLE void toggleFavorite(QObject *conversation = nullptr);
    Q_INVOKABLE void select(QObject *conversation);
    Q_INVOKABLE void refresh();
    Q_INVOKABLE void askDelete(QObject *conversation);
    Q_INVOKABLE void confirmDelete();
    Q_INVOKABLE void cancelDelete();
    // Send button, Return and Ctrl+Return.
    Q_INVOKABLE void submit();
    Q_INVOKABLE void retry(int row);
    Q_INVOKABLE void copy(int row);
    Q_INVOKABLE void rate(int row, bool helpful);
    Q_INVOKABLE void openSource(int row, int citation);
    // A link in an answer: only http, https and mailto addresses are opened.
    Q_INVOKABLE void openLink(const QString &address);
    Q_INVOKABLE void useSuggestion(int index);
    Q_INVOKABLE void toggleContextPicker();
    Q_INVOKABLE void dismissError();
    QCoro::Task<void> openSourceNote(qint64 serverNoteId);

    // The three suggestions of the welcome state: text and symbol.
    Q_INVOKABLE QVariantList suggestions() const;

Q_SIGNALS:
    void changed();
    // The composer should take the keyboard focus.
    void focusComposerRequested();
    // The chat search should take the keyboard focus (the window's find on the full page).
    void searchFocusRequested();
    // The thread should show its end (a message came or went at the end, or sending started or stopped).
    void scrollToEndRequested();

private Q_SLOTS:
    // The thread's rows from the chat (and whether a failed question may be sent again).
    void updateMessages();

private:
    void takePendingPrompt();
    void chooseContext(Note *note);
    void updateWelcome();
    AIMessage *messageAt(int row) const;
    // Reads the library's notes by server note id into m_notesByServerId
    // when the notes, or one of them, changed since the last reading; true then.
    bool readCitedNotes();
    // `signalIndex` is the change signal of a message field its row shows.
    static bool shownByRows(int signalIndex);

    HomeViewModel &m_home;
    QPointer<Note> m_note;
    bool m_compact;
    AskAIScreenDependencies m_deps;
    QTimeZone m_zone;
    std::unique_ptr<AskAIViewModel> m_chat;
    std::unique_ptr<AskAIHistoryModel> m_history;
    std::unique_ptr<AskAIMessagesModel> m_messages;
    std::unique_ptr<AskAIContextPickerModel> m_picker;
    QPointer<AIConversation> m_pendingDelete;
    std::optional<QUuid> m_copiedID;
    bool m_showContextPicker = false;
    bool m_deleting = false;
    bool m_showsWelcome = true;
    std::optional<QUuid> m_lastMessageID;
    // What the shown rows were built from (their notes aside): the chat
    // announces one change in several signals, and each shows the thread
    // again. A stored message or note that changes marks the rows stale.
    AskAIMessagesModel::State m_shown;
    bool m_rowsStale = true;
    bool m_shownCites = false;
    bool m_shownRetry = false;
    QList<Note *> m_noteList;
    QHash<qint64, Note *> m_notesByServerId;
    bool m_notesStale = true;
};
