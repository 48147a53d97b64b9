#pragma once

#include "platform/async/CancelToken.h"

#include <QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

class Clock;
class AIRepositoryProtocol;
class NoteSyncStore;
class StoreContext;
class SyncRepositoryProtocol;
class DefaultsSessionStore;

// The first download of an account's library: every notes page (10 notes a
// page) into the library, then the Ask AI conversation list (20 a page),
// then `onSynced`. Publishes where it stands for the first-run sync screen.
//
// A failed notes page is rolled back as a whole; pages before it stay saved.
// Conversation failures end that phase early (its saved conversations stay)
// and the download still succeeds. Page loops stop at the server's page count
// or at the first empty page. Cancelling (cancel(), or the model going away)
// leaves saved pages in place and the state idle. `success` is final.
// Main thread.
class SyncViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the app model over an account library")
    Q_PROPERTY(State state READ state NOTIFY stateChanged)
    // The failure text of state Failed; empty otherwise.
    Q_PROPERTY(QString failureMessage READ failureMessage NOTIFY stateChanged)
    // Note records received and stored in this run.
    Q_PROPERTY(qint64 savedCount READ savedCount NOTIFY savedCountChanged)
    // The server's total number of notes (undefined until a page reported it).
    Q_PROPERTY(QVariant totalCount READ totalCountVariant NOTIFY totalCountChanged)
    Q_PROPERTY(bool hasTotalCount READ hasTotalCount NOTIFY totalCountChanged)
    Q_PROPERTY(bool syncingConversations READ syncingConversations NOTIFY syncingConversationsChanged)
    // 0…1 for the progress bar: saved / total (at most 1) while a positive
    // total is known; otherwise 1 in state Success and 0 in any other.
    Q_PROPERTY(double progress READ progress NOTIFY progressChanged)
    // A download task is running (until it notices a cancel, too).
    Q_PROPERTY(bool isRunning READ isRunning NOTIFY isRunningChanged)

public:
    enum class State { Idle, Loading, Success, Failed, SessionExpired };
    Q_ENUM(State)

    // Called once, after the whole download, with the time the download
    // started: the moment from which later incremental pulls must start.
    using OnSynced = std::function<void(const QDateTime &downloadStartedAt)>;

    static constexpr qint64 notesPageSize = 10;
    static constexpr qint64 conversationsPageSize = 20;
    static inline const QString untitledNote = QStringLiteral("Untitled Note");

    // `modelContext` is the account library's context for this download;
    // the model writes through it only and never outlives its use: when the
    // context goes away the running download stops like a cancel.
    SyncViewModel(StoreContext &modelContext, SyncRepositoryProtocol &repository,
                  AIRepositoryProtocol &aiRepository, OnSynced onSynced, Clock &clock,
                  QObject *parent = nullptr);
    // Over the shared backend client (SyncRepository, AIRepository) and the system clock.
    SyncViewModel(StoreContext &modelContext, OnSynced onSynced, QObject *parent = nullptr);
    ~SyncViewModel() override;

    State state() const { return m_state; }
    QString failureMessage() const { return m_failureMessage; }
    qint64 savedCount() const { return m_savedCount; }
    std::optional<qint64> totalCount() const { return m_totalCount; }
    QVariant totalCountVariant() const { return m_totalCount ? QVariant(*m_totalCount) : QVariant(); }
    bool hasTotalCount() const { return m_totalCount.has_value(); }
    bool syncingConversations() const { return m_syncingConversations; }
    double progress() const;
    bool isRunning() const { return m_running; }

    // Starts a download from page 1 unless one is running or the state is Success.
    Q_INVOKABLE void start();
    // Stops the running download at its next check (state Idle then).
    void cancel();

    // The state a download failure leads to, with its localized text for Failed.
    static std::pair<State, QString> outcomeOf(std::exception_ptr error, bool cancelled);

    // What the app model does on `onSynced`: when `accountID` is still the
    // signed-in user, stores the account's "last_sync_date" (RFC 3339, whole
    // seconds, the download's start) and "initial_sync_complete" true.
    static void recordFirstSync(const DefaultsSessionStore &session, qint64 accountID,
                                const QDateTime &downloadStartedAt);

Q_SIGNALS:
    void stateChanged();
    void savedCountChanged();
    void totalCountChanged();
    void syncingConversationsChanged();
    void progressChanged();
    void isRunningChanged();

private:
    SyncViewModel(StoreContext &modelContext, std::unique_ptr<SyncRepositoryProtocol> repository,
                  std::unique_ptr<AIRepositoryProtocol> aiRepository, OnSynced onSynced, QObject *parent);

    QCoro::Task<void> download(CancelToken cancel);
    QCoro::Task<void> downloadNotes(CancelToken cancel);
    QCoro::Task<void> downloadConversations(CancelToken cancel);
    // Throws CancelledError when the download must stop here.
    void checkCancelled(const CancelToken &cancel) const;

    void setState(State state, const QString &failureMessage = QString());
    void setSavedCount(qint64 count);
    void setTotalCount(std::optional<qint64> count);
    void setSyncingConversations(bool syncing);
    void setRunning(bool running);

    QPointer<StoreContext> m_context;
    std::unique_ptr<SyncRepositoryProtocol> m_ownRepository;
    std::unique_ptr<AIRepositoryProtocol> m_ownAIRepository;
    SyncRepositoryProtocol &m_repository;
    AIRepositoryProtocol &m_aiRepository;
    OnSynced m_onSynced;
    Clock &m_clock;
    std::unique_ptr<NoteSyncStore> m_store;

    State m_state = State::Idle;
    QString m_failureMessage;
    qint64 m_savedCount = 0;
    std::optional<qint64> m_totalCount;
    bool m_syncingConversations = false;
    bool m_running = false;
    CancelToken m_cancel;
    QDateTime m_startedAt;
    std::optional<QCoro::Task<void>> m_task;
};
