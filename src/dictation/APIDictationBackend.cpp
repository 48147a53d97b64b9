/*
 * Turns recorded audio into text through the server and keeps an account's dictation history in
 * step with it. Requests and listings are made for a given account and fail as signed out when it
 * is not the current one. Results live in the store, in m_completed for what this object has
 * received, and in two sets of server ids that hide deleted entries; mergedEntries() folds them
 * into one list. The network coroutines guard against the backend's destruction while they wait,
 * and take over an answer only after checking it.
 */
#include "dictation/APIDictationBackend.h"

#include "account/AccountStorage.h"
#include "account/DefaultsSessionStore.h"
#include "backend/APIService.h"
#include "backend/DictationAPIError.h"
#include "backend/DictationCreateResponse.h"
#include "backend/DictationDeleteResponse.h"
#include "backend/DictationHistoryResponse.h"
#include "backend/HeaderProvider.h"
#include "backend/MultipartFormDataBuilder.h"
#include "backend/ServiceRetryStatus.h"
#include "backend/TokenRefreshCoordinator.h"
#include "backend/TokenStore.h"
#include "dictation/DictationError.h"
#include "dictation/DictationResponseMapping.h"
#include "dictation/DictationStore.h"
#include "library/LibrarySchema.h"
#include "platform/async/LifetimeGuard.h"
#include "platform/async/Sleeper.h"
#include "platform/core/Log.h"
#include "platform/defaults/JsonFileDefaults.h"
#include "platform/json/Json.h"
#include "services/L10n.h"
#include "services/PrivacyConsentManager.h"

#include <QDir>
#include <QFile>
#include <QUrlQuery>
#include <algorithm>

namespace {

const QString kTag = QStringLiteral("Dictation");
constexpr int kDestinationLimit = 255;

void warn(const QString &text) {
    Log::tagged(QStringLiteral("⚠️"), kTag, text);
}

QString describeFailure(const std::exception &error) {
    if (const auto *app = dynamic_cast<const AppError *>(&error)) {
        return app->localizedDescription();
    }
    return QString::fromUtf8(error.what());
}

// Blank text counts as absent, so the form field built from it is left out: " Mail " gives "Mail",
// while spaces alone give nothing. A negative limit means no cut. Otherwise the cut comes after
// trimming and counts UTF-16 units, so 300 units with a limit of 255 keep the first 255.
std::optional<QString> trimmed(const std::optional<QString> &value, int limit = -1) {
    if (!value) {
        return std::nullopt;
    }
    QString text = value->trimmed();
    if (text.isEmpty()) {
        return std::nullopt;
    }
    if (limit >= 0 && text.size() > limit) {
        text.truncate(limit);
    }
    return text;
}

bool isAccessStatus(int status) {
    return status == 401 || status == 403 || status == 433;
}

// The record of a history or delete answer. Access statuses mean the account
// is no longer signed in; anything else unexpected is the caller's error.
template <typename Error, typename Record> Record decodeAnswer(const HttpReply &reply) {
    // Tested first, because a negative status would otherwise fall into the range check below and
    // be reported as an HTTP error.
    if (reply.statusCode < 0) {
        throw Error(Error::Kind::invalidResponse);
    }
    if (reply.statusCode < 200 || reply.statusCode > 299) {
        if (isAccessStatus(reply.statusCode)) {
            throw DictationAPIError(DictationAPIError::Kind::signedOut);
        }
        throw Error(Error::Kind::http, reply.statusCode);
    }
    // Whatever std::exception the parsing or decoding throws becomes invalidResponse, so callers
    // have one kind of failure to handle.
    try {
        return Record::fromJson(Json::parseValue(reply.body));
    } catch (const std::exception &) {
        throw Error(Error::Kind::invalidResponse);
    }
}

void sortNewestFirst(QList<DictationEntry> &entries) {
    std::stable_sort(entries.begin(), entries.end(),
                     [](const auto &a, const auto &b) { return a.createdAt > b.createdAt; });
}

} // namespace

QString APIDictationBackend::HistoryError::localizedDescription() const {
    if (m_kind == Kind::invalidResponse) {
        return L10n::text(
            QStringLiteral("mac.dictation.history.error.invalidResponse"),
            QStringLiteral(
                "Dictation history couldn\u2019t be read from the server. Please refresh to try again."));
    }
    if (m_status == 429) {
        return L10n::text(
            QStringLiteral("mac.dictation.history.error.rateLimited"),
            QStringLiteral("Too many requests. Wait a moment, then refresh dictation history."));
    }
    return L10n::formatWithDefault(
        QStringLiteral("mac.dictation.history.error.http"),
        QStringLiteral("Dictation history couldn\u2019t be loaded (HTTP %d). Please try again."), m_status);
}

QString APIDictationBackend::DeleteError::localizedDescription() const {
    switch (m_kind) {
    case Kind::missingID:
        return L10n::text(
            QStringLiteral("mac.dictation.delete.error.missing"),
            QStringLiteral("This dictation couldn\u2019t be found. Refresh history and try again."));
    case Kind::invalidResponse:
        return L10n::text(
            QStringLiteral("mac.dictation.delete.error.invalidResponse"),
            QStringLiteral("Deletion couldn\u2019t be confirmed. Refresh history before trying again."));
    case Kind::http:
        // Only this kind goes on to the status texts below: 404 and 429 have their own, and a 500,
        // for example, is put into the general one.
        break;
    }
    if (m_status == 404) {
        return L10n::text(
            QStringLiteral("mac.dictation.delete.error.notFound"),
            QStringLiteral("This dictation could not be found on your account. Refresh history."));
    }
    if (m_status == 429) {
        return L10n::text(QStringLiteral("mac.dictation.delete.error.rateLimited"),
                          QStringLiteral("Too many requests. Wait a moment before deleting again."));
    }
    return L10n::formatWithDefault(
        QStringLiteral("mac.dictation.delete.error.http"),
        QStringLiteral("The dictation couldn\u2019t be deleted (HTTP %d). Please try again."), m_status);
}

// The functions ask the shared services when they are called instead of keeping a value from now,
// so a later sign-in, sign-out or consent counts for the next request.
APIDictationBackend::Dependencies APIDictationBackend::appDependencies() {
    Dependencies d;
    d.endpoint = APIService::endpointURL(QStringLiteral("dictations"), std::nullopt);
    // The token store is the secure one once the account services are installed.
    d.token = [] {
        return TokenStore::shared().currentToken();
    };
    d.accountID = []() -> std::optional<qint64> {
        // A session that is not logged in gives no id, and ensureAccount() then rejects every
        // account.
        const DefaultsSessionStore session(JsonFileDefaults::standard());
        return session.isLoggedIn() ? session.userID() : std::nullopt;
    };
    d.headers = [] {
        return HeaderProvider::shared().requestHeaders();
    };
    d.refreshToken = [](std::optional<QString> stale) {
        return TokenRefreshCoordinator::shared().refreshToken(std::move(stale));
    };
    d.consentAllowed = [] {
        return !PrivacyConsentManager::shared().needsConsent();
    };
    d.send = [](PreparedRequest request, CancelToken cancel) {
        return APIService::shared().dataForRequest(std::move(request), std::move(cancel));
    };
    d.sleeper = &SystemSleeper::shared();
    d.retryStatus = &ServiceRetryStatus::shared();
    return d;
}

std::unique_ptr<DictationStore> APIDictationBackend::appStore() {
    return std::make_unique<DictationStore>(
        [](qint64 accountID) {
            return AccountStorage::openAccountLibrary(accountID, LibrarySchema::accountSchema());
        },
        QDir(AccountStorage::applicationSupportDirectory()).filePath(QStringLiteral("Corvane/Dictations")));
}

APIDictationBackend::APIDictationBackend(std::unique_ptr<DictationStore> store, Dependencies dependencies,
                                         QObject *parent)
    : QObject(parent), m_store(std::move(store)), m_deps(std::move(dependencies)) {
    // sendHistoryRequest() dereferences both pointers. The functions token, accountID, headers and
    // consentAllowed may be empty: the first two then count as signed out, the others as no extra
    // headers and consent given.
    Q_ASSERT(m_deps.sleeper && m_deps.retryStatus);
}

APIDictationBackend::~APIDictationBackend() = default;

void APIDictationBackend::ensureAccount(qint64 accountID) const {
    const std::optional<qint64> current = m_deps.accountID ? m_deps.accountID() : std::nullopt;
    // An empty optional is unequal to every value, so having no account fails here just as having
    // a different one does.
    if (current != accountID) {
        throw DictationAPIError(DictationAPIError::Kind::signedOut);
    }
}

DictationSends::Check APIDictationBackend::accountCheck(qint64 accountID) {
    // The check can be run while a request is under way, when the backend may already be gone; the
    // QPointer turns that into a cancellation instead of a call on a dead object.
    return [self = QPointer<APIDictationBackend>(this), accountID] {
        if (!self) {
            throw CancelledError();
        }
        self->ensureAccount(accountID);
    };
}

QString APIDictationBackend::requireToken() const {
    const std::optional<QString> token = m_deps.token ? m_deps.token() : std::nullopt;
    if (!token || token->isEmpty()) {
        throw DictationAPIError(DictationAPIError::Kind::signedOut);
    }
    return *token;
}

void APIDictationBackend::remember(qint64 accountID, const DictationEntry &entry) {
    m_completed[accountID].insert_or_assign(entry.id, entry);
}

// Answers a repeated request id from m_completed or the store, without a second upload. Both
// lookups come before the consent and token checks, so finished work is returned even when a new
// upload would be refused. The account check comes before them, so entries of an account that is
// no longer current are not handed out.
QCoro::Task<DictationEntry> APIDictationBackend::transcribe(DictationRequest request, qint64 accountID,
                                                            RequestContext context) {
    LifetimeGuard alive(this);
    context.cancel.throwIfCancelled();
    ensureAccount(accountID);
    if (const auto account = m_completed.find(accountID); account != m_completed.end()) {
        if (const auto done = account->second.find(request.id); done != account->second.end()) {
            DictationEntry copy = done->second;
            co_return copy;
        }
    }
    for (const DictationEntry &stored : m_store->entries(accountID)) {
        if (stored.id == request.id) {
            DictationEntry copy = stored;
            co_return copy;
        }
    }
    if (m_deps.consentAllowed && !m_deps.consentAllowed()) {
        throw DictationAPIError(DictationAPIError::Kind::consentRequired);
    }
    const QString token = requireToken();

    // The whole recording is read into memory before anything is sent. A URL that is not a local
    // file, a file that cannot be opened and an empty one all end as invalidAudio.
    QByteArray audio;
    {
        QFile file(request.audioURL.toLocalFile());
        if (!request.audioURL.isLocalFile() || !file.open(QIODevice::ReadOnly)) {
            throw DictationError(DictationError::Code::invalidAudio);
        }
        audio = file.readAll();
    }
    if (audio.isEmpty()) {
        throw DictationError(DictationError::Code::invalidAudio);
    }

    MultipartFormDataBuilder form;
    form.addFile(QStringLiteral("file"), QStringLiteral("dictation.m4a"), QStringLiteral("audio/mp4"), audio);
    form.addField(QStringLiteral("smartFormatting"), request.smartFormatting);
    // Optional fields are sent only when something is left after trimming. The destination fields
    // are cut to kDestinationLimit, the language hint is not.
    if (const auto hint = trimmed(request.languageHint)) {
        form.addField(QStringLiteral("languageHint"), *hint);
    }
    if (const auto app = trimmed(request.destinationApp, kDestinationLimit)) {
        form.addField(QStringLiteral("destinationApp"), *app);
    }
    if (const auto bundle = trimmed(request.destinationBundleID, kDestinationLimit)) {
        form.addField(QStringLiteral("destinationBundleId"), *bundle);
    }
    if (const auto domain = trimmed(request.destinationDomain, kDestinationLimit)) {
        form.addField(QStringLiteral("destinationDomain"), *domain);
    }
    // Taken from the same builder as the body, because the header must name the boundary that
    // separates the parts.
    const QString contentType = form.contentType();

    PreparedRequest prepared{QNetworkRequest(m_deps.endpoint), "POST", form.finalize()};
    prepared.request.setTransferTimeout(uploadTimeoutMs);
    const HeaderMap headers = m_deps.headers ? m_deps.headers() : HeaderMap{};
    for (auto it = headers.cbegin(); it != headers.cend(); ++it) {
        prepared.request.setRawHeader(it.key().toUtf8(), it.value().toUtf8());
    }
    // Set after the dependency headers: setRawHeader() replaces a header of the same name, so the
    // token checked above and this form's content type win.
    prepared.request.setRawHeader("Authorization", "Bearer " + token.toUtf8());
    prepared.request.setRawHeader("Content-Type", contentType.toUtf8());
    prepared.request.setRawHeader("Accept", "application/json");

    auto sending = APIService::sendWithTokenRefresh(std::move(prepared), m_deps.send, m_deps.refreshToken,
                                                    accountCheck(accountID), context.cancel);
    const HttpReply reply = co_await std::move(sending);
    // Must come before the next use of a member, since the backend can be destroyed while the
    // answer is awaited.
    alive.check();

    if (reply.statusCode < 0) {
        throw DictationAPIError(DictationAPIError::Kind::invalidResponse);
    }
    if (reply.statusCode < 200 || reply.statusCode > 299) {
        throw DictationAPIError::http(reply.statusCode);
    }
    DictationResponse record;
    try {
        record = DictationCreateResponse::fromJson(Json::parseValue(reply.body)).dictation;
    } catch (const std::exception &) {
        throw DictationAPIError(DictationAPIError::Kind::invalidResponse);
    }
    DictationEntry entry = DictationResponseMapping::entry(record, request);

    // The server has done the work: a history that cannot be read or saved
    // costs the local copy, never the transcript.
    try {
        QList<DictationEntry> list = m_store->entries(accountID);
        // The dictation may already be stored under this id, or under another id with the same
        // server id; such rows go before the new one is put first. Server ids are compared only
        // when both exist, since two empty optionals are equal and would remove unrelated local
        // entries.
        list.removeIf([&](const DictationEntry &e) {
            return e.id == entry.id || (e.serverID && entry.serverID && *e.serverID == *entry.serverID);
        });
        list.prepend(entry);
        m_store->upsert(list, accountID);
    } catch (const std::exception &error) {
        warn(QStringLiteral("History couldn't be saved: ") + describeFailure(error));
        entry.cacheWarning = L10n::text(
            QStringLiteral("mac.dictation.error.cacheWarning"),
            QStringLiteral("Transcribed successfully, but history couldn\u2019t be saved on this computer. "
                           "Copy your transcript before closing Corvane."));
    }
    // Done after a failed save too, so mergedEntries() still lists the transcript and a repeated
    // request finds it, until resetCaches().
    remember(accountID, entry);
    co_return entry;
}

bool APIDictationBackend::isHidden(qint64 accountID, qint64 serverID) const {
    const auto deleted = m_deletedServerIDs.find(accountID);
    if (deleted != m_deletedServerIDs.end() && deleted->second.contains(serverID)) {
        return true;
    }
    // A pending removal starts out in the deleted set as well. This lookup matters after
    // resetCaches(), which empties that set but leaves the pending ones.
    const auto pending = m_pendingRemovals.find(accountID);
    return pending != m_pendingRemovals.end() && pending->second.contains(serverID);
}

void APIDictationBackend::retryPendingRemovals(qint64 accountID) {
    const auto pending = m_pendingRemovals.find(accountID);
    if (pending == m_pendingRemovals.end()) {
        return;
    }
    // Loops over a copy, because each successful removal changes the set in the map. With 5 and 9
    // pending and 5 failing again, 9 is taken out and 5 waits for the next call.
    const ServerIDs ids = pending->second;
    for (const qint64 serverID : ids) {
        try {
            m_store->remove(serverID, accountID);
            pending->second.remove(serverID);
        } catch (const std::exception &error) {
            warn(QStringLiteral("Deleted dictation %1 is still stored: ").arg(serverID) + describeFailure(error));
        }
    }
    if (pending->second.isEmpty()) {
        m_pendingRemovals.erase(pending);
    }
}

QList<DictationEntry> APIDictationBackend::mergedEntries(qint64 accountID) {
    ensureAccount(accountID);
    retryPendingRemovals(accountID);
    QList<DictationEntry> merged = m_store->entries(accountID);
    if (const auto completed = m_completed.find(accountID); completed != m_completed.end()) {
        for (const auto &[id, entry] : completed->second) {
            const bool storedUnderServerID =
                entry.serverID && std::any_of(merged.cbegin(), merged.cend(), [&](const auto &e) {
                    return e.serverID && *e.serverID == *entry.serverID;
                });
            // On a match by server id the stored row stays as it is. A match by local id alone is
            // replaced by the remembered entry, and an entry with no match is added.
            if (storedUnderServerID) {
                continue;
            }
            const auto same =
                std::find_if(merged.begin(), merged.end(), [&](const auto &e) { return e.id == id; });
            if (same != merged.end()) {
                *same = entry;
            } else {
                merged.append(entry);
            }
        }
    }
    // Comes after the remembered entries are added, so deleted ones disappear whichever source
    // they came from. An entry without a server id cannot be hidden.
    merged.removeIf([&](const DictationEntry &e) { return e.serverID && isHidden(accountID, *e.serverID); });
    sortNewestFirst(merged);
    return merged;
}

QCoro::Task<QList<DictationEntry>> APIDictationBackend::cachedEntries(qint64 accountID,
                                                                      RequestContext context) {
    context.cancel.throwIfCancelled();
    co_return mergedEntries(accountID);
}

PreparedRequest APIDictationBackend::historyRequest(const QUrl &url, const QByteArray &method,
                                                    const QString &token) const {
    PreparedRequest prepared{QNetworkRequest(url), method, std::nullopt};
    prepared.request.setTransferTimeout(historyTimeoutMs);
    const HeaderMap headers = m_deps.headers ? m_deps.headers() : HeaderMap{};
    for (auto it = headers.cbegin(); it != headers.cend(); ++it) {
        prepared.request.setRawHeader(it.key().toUtf8(), it.value().toUtf8());
    }
    prepared.request.setRawHeader("Accept", "application/json");
    prepared.request.setRawHeader("Authorization", "Bearer " + token.toUtf8());
    return prepared;
}

QCoro::Task<HttpReply> APIDictationBackend::sendHistoryRequest(PreparedRequest request, qint64 accountID,
                                                               RequestContext context) {
    auto sending = APIService::sendWithServiceRetry(std::move(request), m_deps.send, m_deps.refreshToken,
                                                    accountCheck(accountID), std::move(context),
                                                    *m_deps.sleeper, *m_deps.retryStatus);
    co_return co_await std::move(sending);
}

QCoro::Task<DictationHistoryPage>
APIDictationBackend::fetchHistoryPage(qint64 accountID, qint64 page, qint64 limit, RequestContext context) {
    LifetimeGuard alive(this);
    ensureAccount(accountID);
    const QString token = requireToken();
    QUrl url = m_deps.endpoint;
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("page"), QString::number(page));
    query.addQueryItem(QStringLiteral("limit"), QString::number(limit));
    url.setQuery(query);

    auto sending = sendHistoryRequest(historyRequest(url, "GET", token), accountID, context);
    const HttpReply reply = co_await std::move(sending);
    alive.check();
    const auto decoded = decodeAnswer<HistoryError, DictationHistoryResponse>(reply);
    // The answer must be for the page that was asked: page 1 in reply to a request for page 2 is
    // refused. The limit only has to be positive, so it may differ from the one requested, and a
    // total of 0 is valid for an empty history.
    if (!decoded.success || !decoded.data || decoded.data->page != page || decoded.data->limit <= 0 ||
        decoded.data->total < 0 || decoded.data->totalPages < 0) {
        throw HistoryError(HistoryError::Kind::invalidResponse);
    }

    // Map the whole page first; only then does anything change. An item the
    // server has not finished (or that has no text or a broken date) is
    // skipped instead of failing the page.
    QList<DictationEntry> working = mergedEntries(accountID);
    QList<DictationEntry> pageEntries;
    int skipped = 0;
    for (const DictationResponse &item : decoded.data->items) {
        // Without this, an answer that still lists a dictation deleted here would bring it back
        // into the caches and the store.
        if (isHidden(accountID, item.id)) {
            continue;
        }
        // Finding the local entry lets the dictation keep its id across refreshes. Item 42, seen
        // for the first time, gets a new UUID; once it is remembered, later fetches reuse that
        // one.
        const auto known = std::find_if(working.cbegin(), working.cend(),
                                        [&](const auto &e) { return e.serverID && *e.serverID == item.id; });
        // The mapping takes the request behind a dictation, which a history item lacks, so one is
        // assembled: the duration from the item, the destinations from the known entry. Its
        // audioURL is just the endpoint, not a recording.
        DictationRequest synthetic;
        synthetic.id = known != working.cend() ? known->id : QUuid::createUuid();
        synthetic.createdAt = QDateTime::currentDateTimeUtc();
        synthetic.audioURL = m_deps.endpoint;
        synthetic.duration = item.durationInSeconds;
        if (known != working.cend()) {
            synthetic.destinationApp = known->destinationApp;
            synthetic.destinationBundleID = known->destinationBundleID;
            synthetic.destinationDomain = known->destinationDomain;
        }
        synthetic.smartFormatting = true;
        DictationEntry entry;
        try {
            entry = DictationResponseMapping::entry(item, synthetic);
        } catch (const AppError &) {
            // Only this item is lost. An exception other than AppError leaves the method, before
            // anything from the page has reached m_completed or the store.
            ++skipped;
            continue;
        }
        const auto sameServerID = [&](const DictationEntry &e) {
            return e.serverID == entry.serverID;
        };
        // An item listed twice counts once and the later one wins: server ids 7, 8, 7 leave 8, 7.
        pageEntries.removeIf(sameServerID);
        pageEntries.append(entry);
        working.removeIf(sameServerID);
        working.append(entry);
    }
    if (skipped > 0) {
        warn(QStringLiteral("Skipped %1 unfinished or unreadable history item(s) on page %2")
                 .arg(skipped)
                 .arg(page));
    }

    auto &completed = m_completed[accountID];
    for (const DictationEntry &entry : pageEntries) {
        // The same dictation may be remembered under another local id; that entry goes first, or
        // m_completed would hold the dictation twice.
        std::erase_if(completed, [&](const auto &pair) { return pair.second.serverID == entry.serverID; });
        completed.insert_or_assign(entry.id, entry);
    }
    // Passes on the whole merged list, not just the page, so remembered entries whose earlier save
    // failed reach the store again.
    m_store->upsert(working, accountID);
    co_return DictationHistoryPage{pageEntries, decoded.data->page, decoded.data->totalPages};
}

QCoro::Task<void> APIDictationBackend::deleteEntry(DictationEntry entry, qint64 accountID,
                                                   RequestContext context) {
    LifetimeGuard alive(this);
    context.cancel.throwIfCancelled();
    ensureAccount(accountID);
    const QString token = requireToken();
    const QList<DictationEntry> known = mergedEntries(accountID);
    // The server id is looked up by local id in the merged list, not taken from the passed entry,
    // which may be out of date. An entry that is hidden, unknown or without a server id ends as
    // missingID before any request is sent.
    const auto found =
        std::find_if(known.cbegin(), known.cend(), [&](const auto &e) { return e.id == entry.id; });
    if (found == known.cend() || !found->serverID) {
        throw DeleteError(DeleteError::Kind::missingID);
    }
    const qint64 serverID = *found->serverID;
    QUrl url = m_deps.endpoint;
    // Server id 42 turns a path ending in /dictations into one ending in /dictations/42.
    url.setPath(url.path() + QLatin1Char('/') + QString::number(serverID));

    auto sending = sendHistoryRequest(historyRequest(url, "DELETE", token), accountID, context);
    const HttpReply reply = co_await std::move(sending);
    alive.check();
    const auto decoded = decodeAnswer<DeleteError, DictationDeleteResponse>(reply);
    // The deletion counts only when the server confirms it for this very id; otherwise nothing is
    // hidden or removed locally.
    if (!decoded.success || !decoded.data || !decoded.data->deleted || decoded.data->id != serverID) {
        throw DeleteError(DeleteError::Kind::invalidResponse);
    }

    // Recorded before the stored row is touched, so the entry is out of the lists even when the
    // removal below fails.
    m_deletedServerIDs[accountID].insert(serverID);
    if (const auto completed = m_completed.find(accountID); completed != m_completed.end()) {
        // transcribe() searches m_completed by request id without asking isHidden(), so a copy
        // left here would still be returned.
        std::erase_if(completed->second, [&](const auto &pair) { return pair.second.serverID == serverID; });
    }
    // The server deleted it: that is the answer, whatever happens here. A row
    // that cannot be removed now stays hidden and is removed at the next read.
    try {
        m_store->remove(serverID, accountID);
    } catch (const std::exception &error) {
        warn(QStringLiteral("Deleted dictation %1 is still stored: ").arg(serverID) + describeFailure(error));
        m_pendingRemovals[accountID].insert(serverID);
    }
}

// Pending removals are kept: after a reset they are what still hides those rows, and the next
// mergedEntries() for the account tries to remove them again.
void APIDictationBackend::resetCaches() {
    m_completed.clear();
    m_deletedServerIDs.clear();
    m_store->resetContexts();
}
