/*
 * Sends generate and delete requests for crafts and records when the backend last accepted one.
 * Both methods await the client, check the decoded answer and call stampSync() only on success.
 * Deletion also treats a missing craft as done, whether the client throws the 404 or the answer's
 * body carries it. The client, defaults and clock are held by reference and must outlive the
 * repository.
 */
#include "study/CraftRepository.h"

#include "backend/APIService.h"
#include "platform/async/Clock.h"
#include "platform/defaults/JsonFileDefaults.h"
#include "platform/json/Rfc3339.h"
#include "study/GenerateCraftRequest.h"
#include "study/GenerateCraftResponse.h"

namespace {

const QString lastSyncDateKey = QStringLiteral("last_sync_date");

} // namespace

CraftRepository::CraftRepository(APIService &apiService, Defaults &defaults, const Clock &clock)
    : m_apiService(apiService), m_defaults(defaults), m_clock(clock) {}

CraftRepository::CraftRepository()
    : CraftRepository(APIService::shared(), JsonFileDefaults::standard(), SystemClock::shared()) {}

// Static, so that CraftDetailsRepository builds the same path for its fetch.
QString CraftRepository::craftPath(qint64 craftId) {
    return QStringLiteral("crafts/") + QString::number(craftId);
}

QCoro::Task<std::optional<GeneratedCraftDTO>>
CraftRepository::generateCraft(qint64 noteId, qint64 craftTypeId,
                               std::optional<QList<CraftInputSchema>> inputs, RequestContext context) {
    const QString path = QStringLiteral("crafts/generate");
    const GenerateCraftRequest body{noteId, craftTypeId, std::move(inputs)};
    const Decoder<GenerateCraftResponse> decode =
        GenerateCraftResponse::decoder(&GeneratedCraftDTO::fromJson);
    auto sending = m_apiService.send<GenerateCraftResponse>(path, "POST", body, decode, std::move(context));
    const GenerateCraftResponse response = co_await std::move(sending);
    // Only the success flag decides here; the data may be empty.
    if (!response.success) {
        throw response.answerError();
    }
    stampSync();
    // Accepted without a note about it is still accepted: failing here would
    // invite the user to ask for the same craft again.
    std::optional<GeneratedCraftDTO> generated = response.data;
    co_return generated;
}

QCoro::Task<DeleteCraftResponse> CraftRepository::deleteCraft(qint64 craftId, RequestContext context) {
    const QString path = craftPath(craftId);
    const Decoder<DeleteCraftResponse> decode = &DeleteCraftResponse::fromJson;
    std::optional<DeleteCraftResponse> answer;
    try {
        auto deleting = m_apiService.request<DeleteCraftResponse>(path, "DELETE", std::nullopt, decode,
                                                                  std::move(context));
        answer = co_await std::move(deleting);
    } catch (const APIError &error) {
        // Just a responseError with status 404 is swallowed, leaving `answer` empty for the check
        // below. Transport failures and other statuses, such as 500, go on to the caller.
        if (error.kind() != APIError::Kind::responseError || error.statusCode() != notFoundStatus) {
            throw;
        }
    }
    if (!answer) {
        // The backend no longer has the craft: it is gone, which is what the
        // caller asked for. Failing here would keep the local copy for ever.
        co_return DeleteCraftResponse{notFoundStatus, false, std::nullopt, std::nullopt};
    }
    // A refusal with 404 in its body is returned as it came, without a stamp, because this request
    // changed nothing on the backend. A refusal with 500 throws.
    if (answer->success) {
        stampSync();
    } else if (answer->statusCode != notFoundStatus) {
        throw answer->answerError();
    }
    DeleteCraftResponse response = *answer;
    co_return response;
}

// Call this only after an accepted change; each call overwrites the previous time.
void CraftRepository::stampSync() {
    m_defaults.set(lastSyncDateKey, Rfc3339::formatWithMilliseconds(m_clock.now()));
}
