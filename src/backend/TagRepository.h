#pragma once

#include "backend/TagRepositoryProtocol.h"

class APIService;

// Lists ("GET notes/tags") and creates ("POST notes/tags") tags through the
// client. Errors of the client pass unchanged; an envelope without success or
// without data fails with responseError carrying the envelope's status_code
// and no data. No state, no cache, no retries of its own.
class TagRepository : public TagRepositoryProtocol {
public:
    explicit TagRepository(APIService &api);

    QCoro::Task<QList<TagItem>> fetchTags(RequestContext context = {}) override;
    QCoro::Task<TagItem> createTag(QString name, QString color) override;

private:
    APIService &m_api;
};
