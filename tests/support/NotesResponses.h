#pragma once

#include "LocalHttpServer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

// Scripted answers of the notes endpoints for tests that run the app's sync.
namespace NotesResponses {

// One page of the notes list holding `items`, the only page.
inline ScriptedResponse page(const QJsonArray &items) {
    const QJsonObject meta{{"total_count", items.size()}, {"current_page", 1}, {"totalPages", 1}};
    const QJsonObject body{{"status_code", 200},
                           {"success", true},
                           {"message", "ok"},
                           {"data", QJsonObject{{"items", items}, {"meta", meta}}}};
    return ScriptedResponse::json(200, QJsonDocument(body).toJson(QJsonDocument::Compact));
}

} // namespace NotesResponses
