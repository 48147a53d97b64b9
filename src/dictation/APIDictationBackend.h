#pragma once

#include "backend/DictationSends.h"
#include "backend/HeaderProviding.h"
#include "dictation/DictationBackend.h"
#include "platform/core/AppError.h"

#include <QObject>
#include <QSet>
#include <QUrl>
#include <functional>
#include <map>
#include <memory>

class DictationStore;
class ServiceRetryStatus;
class Sleeper;
struct DictationResponse;

// The dictation service over the REST resource "dictations": uploads a
// recording and stores the transcript in the account's history, pages the
// server's history into it and deletes entries on the server and locally.
//
// Besides the persistent store it keeps, per account and for this run only,
// the entries the server confirmed (`completed`, so a retried request id is
// answered without a second upload even when the store failed) and the server
// ids it deleted (hidden from every later answer). resetCaches() forgets both.
// Main thread only.
class APIDictationBackend : public QObject, public DictationBackend {
    Q_OBJECT
public:
    // Why a history page failed (besides signedOut, store and transport errors).
    class HistoryError : public AppError {
    public:
        enum class Kind { http, invalidResponse };
        explicit HistoryError(Kind kind, int status = 0) : m_kind(kind), m_status(status) {}
        Kind kind() const { return m_kind; }
        int status() const { return m_status; }
        QString localizedDescription() const override;

    private:
        Kind m_kind;
        int m_status;
    };

    // Why a deletion failed (besides signedOut, store and transport errors).
    class DeleteError : public AppError {
    public:
        enum class Kind { http, missingID, invalidResponse };
        explicit DeleteError(Kind kind, int status = 0) : m_kind(kind), m_status(status) {}
        Kind kind() const { return m_kind; }
        int status() const { return m_status; }
        QString localizedDescription() const override;

    private:
        Kind m_kind;
        int m_status;
    };

    struct Dependencies {
        // The "dictations" resource; every request is built from it.
        QUrl endpoint;
        // The bearer token, read from the token store only.
        std::function<std::optional<QString>()> token;
        // The signed-in account; nullopt when signed out.
        std::function<std::optional<qint64>()> accountID;
        // The client headers of one request (a fresh "x-request-id" each call).
        std::function<HeaderMap()> headers;
        DictationSends::RefreshToken refreshToken;
        // True when audio may be uploaded for AI processing.
        std::function<bool()> consentAllowed;
        DictationSends::Send send;
        Sleeper *sleeper = nullptr;
        ServiceRetryStatus *retryStatus = nullptr;
    };

    static constexpr int uploadTimeoutMs = 120000;
    static constexpr int historyTimeoutMs = 30000;

    // Over the shared backend client, token store, session and consent.
    static Dependencies appDependencies();
    // The history store over the account libraries and the legacy folder
    // "Corvane/Dictations" of the application data directory.
    static std::unique_ptr<DictationStore> appStore();

    APIDictationBackend(std::unique_ptr<DictationStore> store, Dependencies dependencies,
                        QObject *parent = nullptr);
    ~APIDictationBackend() override;

    QCoro::Task<DictationEntry> transcribe(DictationRequest request, qint64 accountID,
                                           RequestContext context = {}) override;
    QCoro::Task<QList<DictationEntry>> cachedEntries(qint64 accountID, RequestContext context = {}) override;
    QCoro::Task<void> deleteEntry(DictationEntry entry, qint64 accountID,
                                  RequestContext context = {}) override;
    QCoro::Task<DictationHistoryPage> fetchHistoryPage(qint64 accountID, qint64 page, qint64 limit,
                                                       RequestContext context = {}) override;
    void resetCaches() override;

    // Throws DictationAPIError::signedOut unless `accountID` is signed in.
    void ensureAccount(qint64 accountID) const;

    DictationStore &store() { return *m_store; }

private:
    // Server ids confirmed deleted whose local rows could not be removed yet.
    using ServerIDs = QSet<qint64>;

    QList<DictationEntry> mergedEntries(qint64 accountID);
    void retryPendingRemovals(qint64 accountID);
    bool isHidden(qint64 accountID, qint64 serverID) const;
    QString requireToken() const;
    PreparedRequest historyRequest(const QUrl &url, const QByteArray &method, const QString &token) const;
    DictationSends::Check accountCheck(qint64 accountID);
    // Sends with one token renewal and the waits for an unavailable service.
    QCoro::Task<HttpReply> sendHistoryRequest(PreparedRequest request, qint64 accountID,
                                              RequestContext context);
    void remember(qint64 accountID, const DictationEntry &entry);

    std::unique_ptr<DictationStore> m_store;
    Dependencies m_deps;
    std::map<qint64, ServerIDs> m_deletedServerIDs;
    std::map<qint64, std::map<QUuid, DictationEntry>> m_completed;
    std::map<qint64, ServerIDs> m_pendingRemovals;
};
