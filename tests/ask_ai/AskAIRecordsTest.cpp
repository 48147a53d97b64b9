/*
 * Pins down the JSON that Ask AI answers are read from and questions are written to. Answers go
 * through the envelope decoder with the decoder of their payload, and one bad field anywhere makes
 * the whole answer fail with an APIError. The tests cover which bodies are accepted, how missing,
 * null and empty fields are told apart, and which keys a question carries.
 */
#include "ask_ai/AIResponses.h"
#include "ask_ai/AskAIRequest.h"
#include "backend/APIError.h"

#include <QJsonDocument>
#include <functional>
#include <gtest/gtest.h>

namespace {

// The payload type picks both the envelope and its decoder, so the two cannot differ. The log is
// silent because many rows are meant to fail.
template <typename Payload> APIResponse<Payload> decode(const QByteArray &json) {
    return decodeResponseBody<APIResponse<Payload>>(json, AIResponses::decoder<Payload>(),
                                                    DecodingLog::silent);
}

// `errors` brings its own comma and key, so an empty argument drops the field altogether, and
// another one can make it null.
QByteArray envelopeAround(const QByteArray &data, const QByteArray &errors = R"(,"errors":[])") {
    return R"({"status_code":200,"success":true,"message":"ok")" + errors + R"(,"data":)" + data + "}";
}

// The previous page is left out on purpose; a later test expects it to read as absent.
const QByteArray pagination = R"({"total_count":3,"current_page":1,"totalPages":2,"next_page":2})";

} // namespace

TEST(AskAIRecords, DecodeEveryAnswerOrRejectTheWholeAnswer) {
    // Each row decodes another payload type, so the call is wrapped in a function without
    // arguments that the loop can run alike for all.
    struct Case {
        const char *name;
        std::function<void()> decodeIt;
        bool decodes;
    };
    const QByteArray item =
        R"({"id":4,"title":"T","messageCount":2,"lastMessageAt":"2026-01-01T08:00:00Z","createdAt":"2026-01-01T07:00:00.5Z"})";
    const QByteArray message =
        R"({"id":1,"role":"user","content":"Why?","createdAt":"2026-01-01T08:00:00Z"})";
    // Null data passes only beside an errors array; with errors missing or null the answer is
    // refused. The page total is read from "totalPages" although its neighbours are in snake case,
    // so "total_pages" does not stand in for it.
    const QList<Case> cases = {
        {"list page",
         [&] {
             decode<AIConversationsDataWrapper>(
                 envelopeAround(R"({"data":[)" + item + R"(],"pagination":)" + pagination + "}"));
         },
         true},
        {"null data, empty errors", [&] { decode<AskAIData>(envelopeAround("null")); }, true},
        {"null data without errors", [&] { decode<AskAIData>(envelopeAround("null", "")); }, false},
        {"errors null", [&] { decode<AskAIData>(envelopeAround("null", R"(,"errors":null)")); }, false},
        {"page count only in snake case",
         [&] {
             decode<AIConversationsDataWrapper>(envelopeAround(
                 R"({"data":[],"pagination":{"total_count":0,"current_page":1,"total_pages":1}})"));
         },
         false},
        {"item id as text",
         [&] {
             decode<AIConversationsDataWrapper>(envelopeAround(
                 R"({"data":[{"id":"4","title":"T","messageCount":2,"lastMessageAt":"x","createdAt":"y"}],"pagination":)" +
                 pagination + "}"));
         },
         false},
        {"conversation page",
         [&] {
             decode<AIConversationDetailData>(
                 envelopeAround(R"({"id":9,"title":"T","isStarred":null,"messages":[)" + message +
                                R"(],"pagination":)" + pagination + "}"));
         },
         true},
        {"citation without relevance",
         [&] {
             decode<AskAIData>(envelopeAround(
                 R"({"conversationId":3,"message":{"id":1,"role":"ASSISTANT","content":"A","createdAt":"x","citations":[{"noteId":1,"title":"N"}]}})"));
         },
         false},
        {"answer without createdAt",
         [&] {
             decode<AskAIData>(envelopeAround(
                 R"({"conversationId":3,"message":{"id":1,"role":"ASSISTANT","content":"A"}})"));
         },
         false},
        {"delete answer", [&] { decode<DeleteConversationMessage>(envelopeAround(R"({"message":"gone"})")); },
         true},
        {"refusal without data",
         [&] {
             // Written out in full because the envelope helper always adds a data key. The 404 and
             // the false `success` do not make decoding fail: a refusal is a valid answer that the
             // caller has to look at.
             decode<DeleteConversationMessage>(
                 R"({"status_code":404,"success":false,"message":"no","errors":["x"]})");
         },
         true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.decodes) {
            EXPECT_NO_THROW(c.decodeIt());
        } else {
            // The type matters too: an exception of another kind fails the row.
            EXPECT_THROW(c.decodeIt(), APIError);
        }
    }
}

TEST(AskAIRecords, ReadOptionalFieldsAsAbsentWhenMissingOrNull) {
    // The three messages have citations that are null, missing and an empty list, in that order.
    const auto page = decode<AIConversationDetailData>(envelopeAround(
        R"({"id":9,"title":"T","noteId":12,"messages":[)"
        R"({"id":1,"role":"USER","content":"Q","createdAt":"2026-01-01T08:00:00Z","citations":null},)"
        R"({"id":2,"role":"ASSISTANT","content":"A","createdAt":"2026-01-01T08:00:01.250Z"},)"
        R"({"id":3,"role":"ASSISTANT","content":"B","createdAt":"2026-01-01T08:00:02Z","citations":[]}],)"
        R"("pagination":)" +
        pagination + "}"));
    // Stops the test here when there is no data, since the lines below read through it.
    ASSERT_TRUE(page.data);
    EXPECT_EQ(page.data->noteId, 12);
    EXPECT_FALSE(page.data->noteTitle);
    EXPECT_FALSE(page.data->isStarred);
    EXPECT_EQ(page.data->pagination.totalPages, 2);
    EXPECT_EQ(page.data->pagination.nextPage, 2);
    EXPECT_FALSE(page.data->pagination.previousPage);
    ASSERT_EQ(page.data->messages.size(), 3);
    EXPECT_FALSE(page.data->messages[0].citations);
    EXPECT_FALSE(page.data->messages[1].citations);
    // An empty list stays a list: "no sources" is not the same as "sources not given".
    EXPECT_EQ(page.data->messages[2].citations, QList<AICitationDTO>{});
}

TEST(AskAIRecords, WriteAQuestionWithOnlyTheIdsItHas) {
    // The two ids are the note's and then the conversation's. An empty question is still written;
    // only an absent id loses its key, rather than being sent as null.
    const QList<QPair<AskAIRequest, QByteArray>> cases = {
        {{QStringLiteral("What changed?"), std::nullopt, std::nullopt}, R"({"question":"What changed?"})"},
        {{QStringLiteral("And then?"), 12, 40},
         R"({"question":"And then?","noteId":12,"conversationId":40})"},
        {{QStringLiteral(""), std::nullopt, 40}, R"({"question":"","conversationId":40})"},
    };
    for (const auto &[request, json] : cases) {
        // Compared as objects, so the order of the keys does not matter.
        EXPECT_EQ(request.toJson(), QJsonDocument::fromJson(json).object()) << json.constData();
    }
}
