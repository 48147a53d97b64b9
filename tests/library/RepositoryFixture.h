#pragma once

#include "BackendFixture.h"
#include "library/NoteDetailsRepository.h"
#include "library/NoteRepository.h"
#include "library/PublishWebService.h"
#include "library/TaskRepository.h"

#include <QJsonDocument>

// The note and task repositories over a backend client wired to a
// LocalHttpServer; their "last_sync_date" stamps go to `stamps` with the
// fixture's manual clock.
class RepositoryFixture : public BackendFixture {
protected:
    static inline const QString stampKey = QStringLiteral("last_sync_date");

    // An answer envelope with `data` spliced in as JSON.
    static ScriptedResponse answer(bool success, const QByteArray &data = "null",
                                   const QByteArray &message = "done") {
        return ScriptedResponse::json(200, R"({"status_code":200,"success":)" +
                                               QByteArray(success ? "true" : "false") + R"(,"message":")" +
                                               message + R"(","errors":[],"data":)" + data + "}");
    }
    static QJsonObject bodyOf(const RecordedRequest &request) {
        return QJsonDocument::fromJson(request.body).object();
    }
    static QJsonObject object(const QByteArray &json) { return QJsonDocument::fromJson(json).object(); }

    MemoryDefaults stamps;
    NoteRepository notes{api, stamps, clock};
    NoteDetailsRepository details{api, stamps, clock};
    PublishWebService publishing{api};
    TaskRepository tasks{api, stamps, clock};
};
