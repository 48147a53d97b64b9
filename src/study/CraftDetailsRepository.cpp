/*
 * Fetches a single craft by sending a GET through the shared or a given backend client, then
 * unwrapping the response envelope. The client is held by reference and must outlive the
 * repository and its running fetches.
 */
#include "study/CraftDetailsRepository.h"

#include "backend/APIService.h"
#include "study/CraftDetailsResponse.h"
#include "study/CraftRepository.h"

CraftDetailsRepository::CraftDetailsRepository(APIService &apiService) : m_apiService(apiService) {}

CraftDetailsRepository::CraftDetailsRepository() : CraftDetailsRepository(APIService::shared()) {}

QCoro::Task<CraftDetailsDTO> CraftDetailsRepository::fetchCraftDetails(qint64 craftId,
                                                                       RequestContext context) {
    const QString path = CraftRepository::craftPath(craftId);
    const Decoder<CraftDetailsResponse> decode = CraftDetailsResponse::decoder(&CraftDetailsDTO::fromJson);
    auto fetching =
        m_apiService.request<CraftDetailsResponse>(path, "GET", std::nullopt, decode, std::move(context));
    const CraftDetailsResponse response = co_await std::move(fetching);
    // Success without data also throws, which keeps the dereference below valid.
    if (!response.success || !response.data) {
        throw response.answerError();
    }
    CraftDetailsDTO craft = *response.data;
    co_return craft;
}
