/*
 * Fetches and creates tags by sending a request through the client, decoding the answer into an
 * envelope and unwrapping its payload. Both operations share the path and payloadOf, so they treat
 * a refused envelope alike.
 */
#include "TagRepository.h"

#include "backend/APIService.h"
#include "backend/CreateTagRequest.h"

namespace {

const QString tagsPath = QStringLiteral("notes/tags");

template <typename T> T payloadOf(const APIResponse<T> &envelope) {
    // Success alone is not enough, because the dereference below needs data to be present. A
    // present but empty tag list passes and is returned as such.
    if (!envelope.success || !envelope.data) {
        throw APIError::responseError(envelope.statusCode, std::nullopt);
    }
    return *envelope.data;
}

// Requires `data` to be an array before TagItem::fromJson is applied to its elements.
QList<TagItem> tagList(const QJsonValue &value) {
    return Json::list<TagItem>(Json::as<QJsonArray>(value, QStringLiteral("data")), QStringLiteral("data"),
                               &TagItem::fromJson);
}

} // namespace

TagRepository::TagRepository(APIService &api) : m_api(api) {}

QCoro::Task<QList<TagItem>> TagRepository::fetchTags(RequestContext context) {
    auto requesting = m_api.request<APIResponse<QList<TagItem>>>(
        tagsPath, "GET", std::nullopt, APIResponse<QList<TagItem>>::decoder(&tagList), std::move(context));
    const APIResponse<QList<TagItem>> envelope = co_await std::move(requesting);
    co_return payloadOf(envelope);
}

QCoro::Task<TagItem> TagRepository::createTag(QString name, QString color) {
    const CreateTagRequest body{name, color};
    // No context is passed, so send's default applies: a budget of 900 s and no cancel token from
    // the caller.
    auto sending = m_api.send<APIResponse<TagItem>>(tagsPath, "POST", body,
                                                    APIResponse<TagItem>::decoder(&TagItem::fromJson));
    const APIResponse<TagItem> envelope = co_await std::move(sending);
    co_return payloadOf(envelope);
}
