/*
 * Fetches the catalogue of craft types with one GET, decodes the list inside the response envelope
 * and returns its entries.
 */
#include "study/CraftTypeRepository.h"

#include "backend/APIService.h"
#include "study/CraftTypesResponse.h"

namespace {

// The envelope hands over its "data" value undecoded. Each element goes through
// CraftTypeDTO::fromJson, and one that fails to decode fails the whole catalogue.
QList<CraftTypeDTO> decodeCatalogue(const QJsonValue &value) {
    return Json::list<CraftTypeDTO>(Json::as<QJsonArray>(value, QStringLiteral("data")),
                                    QStringLiteral("data"), &CraftTypeDTO::fromJson);
}

} // namespace

CraftTypeRepository::CraftTypeRepository(APIService &apiService) : m_apiService(apiService) {}

CraftTypeRepository::CraftTypeRepository() : CraftTypeRepository(APIService::shared()) {}

QCoro::Task<QList<CraftTypeDTO>> CraftTypeRepository::fetchCraftTypes(RequestContext context) {
    const QString path = QStringLiteral("crafts/types");
    const Decoder<CraftTypesResponse> decode = CraftTypesResponse::decoder(&decodeCatalogue);
    auto fetching =
        m_apiService.request<CraftTypesResponse>(path, "GET", std::nullopt, decode, std::move(context));
    const CraftTypesResponse response = co_await std::move(fetching);
    // An empty list counts as data and is returned; an absent or null one throws.
    if (!response.success || !response.data) {
        throw response.answerError();
    }
    QList<CraftTypeDTO> types = *response.data;
    co_return types;
}
