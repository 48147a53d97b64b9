#pragma once

#include "LocalHttpServer.h"

#include <QString>

// Scripted answers of the Ask AI endpoints for view tests.
namespace AskAIResponses {

// The conversations list: none.
inline ScriptedResponse noConversations() {
    return ScriptedResponse::json(200, R"({"status_code":200,"success":true,"message":"ok","errors":[],)"
                                       R"("data":{"data":[],"pagination":{"total_count":0,)"
                                       R"("current_page":1,"totalPages":1}}})");
}

// Any question's answer: "The launch is on **May 12**.", citing one note.
inline ScriptedResponse answerCiting(int noteId, const QString &title) {
    return ScriptedResponse::json(
        200, QStringLiteral(R"({"status_code":200,"success":true,"message":"ok","errors":[],)"
                            R"("data":{"conversationId":88,"message":{"id":501,"role":"assistant",)"
                            R"("content":"The launch is on **May 12**.",)"
                            R"("citations":[{"noteId":%1,"title":"%2","relevance":0.8}],)"
                            R"("createdAt":"2026-01-01T09:30:00.500Z"}}})")
                 .arg(noteId)
                 .arg(title)
                 .toUtf8());
}

} // namespace AskAIResponses
