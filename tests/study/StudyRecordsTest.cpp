/*
 * Checks the study records at the point where JSON text turns into typed values and back. Answers
 * of the craft calls go through their `fromJson` functions, where a `JsonError` means refusal,
 * while quiz and flashcard texts go through `parse`, which gives an empty optional instead. The
 * tests are mostly tables: a row holds an input and the expected outcome, and a loop runs the same
 * check over the rows. Some tests also compare whole records, write a record back to JSON and read
 * it again, or turn a catalogue entry into a `CraftType`.
 */
#include "library/CraftType.h"
#include "platform/json/Json.h"
#include "platform/json/JsonError.h"
#include "study/CraftDetailsResponse.h"
#include "study/CraftTypesResponse.h"
#include "study/DeleteCraftResponse.h"
#include "study/FlashcardContent.h"
#include "study/GenerateCraftRequest.h"
#include "study/GenerateCraftResponse.h"
#include "study/QuizContent.h"

#include <QJsonArray>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Passed to `CraftTypesResponse::fromJson` as the decoder for its payload. It takes the value as
// an array first and then runs `CraftTypeDTO::fromJson` over the entries, so one bad entry makes
// the whole catalogue fail rather than shortening it.
QList<CraftTypeDTO> decodeCatalogue(const QJsonValue &value) {
    return Json::list<CraftTypeDTO>(Json::as<QJsonArray>(value, QStringLiteral("data")),
                                    QStringLiteral("data"), &CraftTypeDTO::fromJson);
}

// Decodes `json` as one of the answer records; false when the record refuses it.
using Decode = std::function<void(const QJsonValue &)>;

// The decoded record is dropped on purpose: these wrappers give the four answers one signature,
// and only whether an exception leaves them matters.
const Decode generateAnswer = [](const QJsonValue &value) {
    GenerateCraftResponse::fromJson(value, &GeneratedCraftDTO::fromJson);
};
const Decode deleteAnswer = [](const QJsonValue &value) {
    DeleteCraftResponse::fromJson(value);
};
const Decode catalogueAnswer = [](const QJsonValue &value) {
    CraftTypesResponse::fromJson(value, &decodeCatalogue);
};
const Decode detailsAnswer = [](const QJsonValue &value) {
    CraftDetailsResponse::fromJson(value, &CraftDetailsDTO::fromJson);
};

bool decodes(const Decode &decode, const char *json) {
    // Parsing sits inside the same `try` as decoding, so a `JsonError` from either reads as a
    // refusal. Keep the JSON of a row that expects false well formed, or it no longer tests the
    // missing key or wrong type it names. Other exception types are not caught and fail the test.
    try {
        decode(Json::parseValue(QByteArray(json)));
        return true;
    } catch (const JsonError &) {
        return false;
    }
}

} // namespace

TEST(CraftAnswerDecoding, RequiredKeysAndTypesDecideWhetherAnAnswerDecodes) {
    struct Case {
        const char *name;
        const Decode *decode;
        const char *json;
        bool decodes;
    };
    // Rows differ from a decodable answer in one respect where they expect false. Together they
    // show that the records don't share one set of required keys: a missing `message` is accepted
    // for delete but refused for generate, catalogue and details, while a missing `status_code` is
    // accepted.
    const Case cases[] = {
        {"generate with payload", &generateAnswer,
         R"({"status_code":200,"success":true,"message":"ok","data":{"status":"QUEUED","message":"On its way"}})",
         true},
        {"generate with null data and no status code", &generateAnswer,
         R"({"success":true,"message":"ok","data":null})", true},
        {"generate without message", &generateAnswer, R"({"status_code":200,"success":true,"data":{}})",
         false},
        {"generate with errors not texts", &generateAnswer, R"({"success":false,"message":"x","errors":[1]})",
         false},
        {"delete without message", &deleteAnswer, R"({"status_code":200,"success":true})", true},
        {"delete without success", &deleteAnswer, R"({"status_code":200,"message":"gone"})", false},
        {"catalogue without message", &catalogueAnswer, R"({"success":true,"data":[]})", false},
        {"catalogue entry without slug", &catalogueAnswer,
         R"({"success":true,"message":"ok","data":[{"id":1,"slug":"quiz","name":"Quiz"},{"id":2,"name":"Cards"}]})",
         false},
        {"catalogue entry with id as text", &catalogueAnswer,
         R"({"success":true,"message":"ok","data":[{"id":"1","slug":"quiz","name":"Quiz"}]})", false},
        {"details without status code", &detailsAnswer,
         R"({"success":true,"message":"ok","data":{"id":5,"note_id":9,"text":"{}"}})", true},
        {"details with success as text", &detailsAnswer,
         R"({"status_code":200,"success":"true","message":"ok","data":{"id":5,"note_id":9,"text":"{}"}})",
         false},
        {"details without message", &detailsAnswer,
         R"({"success":true,"data":{"id":5,"note_id":9,"text":"{}"}})", false},
        {"details type summary without name", &detailsAnswer,
         R"({"success":true,"message":"ok","data":{"id":5,"note_id":9,"text":"","craft_type_details":{"slug":"quiz"}}})",
         false},
        {"details without text", &detailsAnswer,
         R"({"success":true,"message":"ok","data":{"id":5,"note_id":9}})", false},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(decodes(*c.decode, c.json), c.decodes) << c.name;
    }
}

TEST(CraftAnswerDecoding, OptionalFieldsComeBackAbsentAndCatalogueKeepsServerOrder) {
    // The ids run 7 then 3, so a decoder that sorted by id would fail the checks on positions 0
    // and 1. The first entry spells its icon key `icon_url` and is expected to have no icon; only
    // the second, with `iconUrl`, yields one.
    const auto catalogue = CraftTypesResponse::fromJson(Json::parseValue(R"({
        "success": true, "message": "ok",
        "data": [
            {"id": 7, "slug": "quiz", "name": "Quiz", "icon_url": "https://x/q.png"},
            {"id": 3, "slug": "flashcards", "name": "Flashcards", "description": "Cards", "iconUrl": "https://x/f.png"}
        ]})"),
                                                        &decodeCatalogue);
    EXPECT_FALSE(catalogue.statusCode);
    EXPECT_FALSE(catalogue.errors);
    // The two ASSERTs stop the test before `data` is dereferenced or indexed, which would be
    // invalid if it were absent or too short.
    ASSERT_TRUE(catalogue.data);
    ASSERT_EQ(catalogue.data->size(), 2);
    // The extra parentheses are needed because the preprocessor would otherwise split the macro's
    // arguments at the commas inside the braces.
    EXPECT_EQ(catalogue.data->at(0), (CraftTypeDTO{7, "quiz", "Quiz", std::nullopt, std::nullopt}));
    EXPECT_EQ(catalogue.data->at(1), (CraftTypeDTO{3, "flashcards", "Flashcards", QStringLiteral("Cards"),
                                                   QStringLiteral("https://x/f.png")}));

    // An empty `message` still counts as present, and `created_at` is kept as plain text:
    // "yesterday" comes back unchanged, with no attempt to read it as a date.
    const auto details = CraftDetailsResponse::fromJson(
        Json::parseValue(
            R"({"success":true,"message":"","errors":["a"],"data":{"id":5,"note_id":9,"text":"T","craft_type_details":{"slug":"quiz","name":"Quiz"},"created_at":"yesterday"}})"),
        &CraftDetailsDTO::fromJson);
    ASSERT_TRUE(details.data);
    EXPECT_EQ(*details.data, (CraftDetailsDTO{5, 9, "T", std::nullopt, FetchCraftTypeDTO{"quiz", "Quiz"},
                                              QStringLiteral("yesterday"), std::nullopt}));
    EXPECT_EQ(details.errors, QStringList{"a"});
}

TEST(CraftRequestEncoding, InputSchemaAppearsOnlyForTheTranslationType) {
    struct Case {
        const char *slug;
        QByteArray body;
    };
    // The match is on the whole slug without regard to case: "TRANSLATE" gets the schema,
    // "translation" does not. Bodies are compared byte for byte, so their keys must stand in the
    // order the encoder writes them, here alphabetical.
    const Case cases[] = {
        {"quiz", R"({"craft_type_id":4,"note_id":12})"},
        {"flashcards", R"({"craft_type_id":4,"note_id":12})"},
        {"translation", R"({"craft_type_id":4,"note_id":12})"},
        {"translate",
         R"({"craft_type_id":4,"input_schema":[{"input_key":"targetLanguage","input_value":"Spanish"}],"note_id":12})"},
        {"Translate",
         R"({"craft_type_id":4,"input_schema":[{"input_key":"targetLanguage","input_value":"Spanish"}],"note_id":12})"},
        {"TRANSLATE",
         R"({"craft_type_id":4,"input_schema":[{"input_key":"targetLanguage","input_value":"Spanish"}],"note_id":12})"},
    };
    for (const auto &c : cases) {
        // The note id comes first and the craft type id second, so 12 must land in `note_id` and 4
        // in `craft_type_id`. Using different numbers exposes a swap.
        const GenerateCraftRequest request{12, 4, CraftInputSchema::inputsForType(c.slug, "Spanish")};
        EXPECT_EQ(Json::compact(request.toJson()), c.body) << c.slug;
        // Reading the expected body back must give an equal request, so a body without
        // `input_schema` has to decode to the same value that `inputsForType` gave for that slug.
        EXPECT_EQ(GenerateCraftRequest::fromJson(Json::parseValue(c.body)), request) << c.slug;
    }
}

TEST(CraftTypeConversion, EveryEntryBecomesAnActiveRowWithItsValues) {
    // One entry has no optional values and the other has both, and the negative id must pass
    // through unchanged.
    const CraftTypeDTO entries[] = {
        {1, "quiz", "Quiz", std::nullopt, std::nullopt},
        {-2, "translate", "Translate", QStringLiteral("Into another language"),
         QStringLiteral("https://x/t.png")},
    };
    for (const auto &entry : entries) {
        // `toCraftType` returns a raw pointer that the caller owns here, so the row is deleted at
        // the end of each turn.
        std::unique_ptr<CraftType> row(entry.toCraftType());
        EXPECT_EQ(row->id(), entry.id);
        EXPECT_EQ(row->slug(), entry.slug);
        EXPECT_EQ(row->name(), entry.name);
        EXPECT_TRUE(row->isActive());
        EXPECT_EQ(row->craftDescription(), entry.description);
        EXPECT_EQ(row->iconUrl(), entry.iconUrl);
    }
}

TEST(StudyContentParsing, QuizAndFlashcardTextsDecodeOnlyAsTheirOwnFormat) {
    const QString quiz =
        R"({"title":"Week 1","difficulty":"easy","questions":[{"question":"2+2?","options":[{"id":"a","text":"4"},{"id":"b","text":"5"}],"correctOptionId":"a","explanation":"Sum"},{"question":"Sky?","options":[{"id":"x","text":"Blue"}],"correctOptionId":"zz"}]})";
    const QString cards =
        R"({"deck":"d","cards":[{"front":"Cat","back":"Gato"},{"front":"Dog","back":"Perro"}]})";
    struct Case {
        const char *name;
        QString text;
        int questions; // -1: gives nothing
        int cards;     // -1: gives nothing
    };
    // Each text goes through both parsers, so a row also proves that the other format rejects it.
    // White space around the JSON is accepted but a code fence is not. An empty `questions` or
    // `cards` list gives nothing, whereas a question with an empty `options` list still counts as
    // one.
    const Case cases[] = {
        {"quiz with extra keys, a missing explanation and an unknown correct id", quiz, 2, -1},
        {"flashcards with extra keys", cards, -1, 2},
        {"surrounding white space", QStringLiteral(" \n\t") + quiz + QStringLiteral("\n  "), 2, -1},
        {"markdown code fence", QStringLiteral("```json\n") + quiz + QStringLiteral("\n```"), -1, -1},
        {"empty questions", R"({"questions":[]})", -1, -1},
        {"empty cards", R"({"cards":[]})", -1, -1},
        {"question without correctOptionId",
         R"({"questions":[{"question":"Q","options":[{"id":"a","text":"A"}],"explanation":"E"}]})", -1, -1},
        {"option id as number",
         R"({"questions":[{"question":"Q","options":[{"id":1,"text":"A"}],"correctOptionId":"1"}]})", -1, -1},
        {"card without back", R"({"cards":[{"front":"A","back":"B"},{"front":"C"}]})", -1, -1},
        {"null explanation",
         R"({"questions":[{"question":"Q","options":[],"correctOptionId":"a","explanation":null}]})", 1, -1},
        {"top-level array", R"([{"cards":[{"front":"A","back":"B"}]}])", -1, -1},
        {"not JSON", "Here is your quiz!", -1, -1},
        {"empty text", "", -1, -1},
    };
    for (const auto &c : cases) {
        const auto parsedQuiz = QuizContent::parse(c.text);
        const auto parsedCards = FlashcardContent::parse(c.text);
        // Using -1 for a failed parse keeps it apart from a successful parse with no entries,
        // which would read 0 and fail the rows that expect nothing.
        EXPECT_EQ(parsedQuiz ? int(parsedQuiz->questions.size()) : -1, c.questions) << c.name;
        EXPECT_EQ(parsedCards ? int(parsedCards->cards.size()) : -1, c.cards) << c.name;
    }

    const auto parsed = QuizContent::parse(quiz);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->questions[0].explanation, QStringLiteral("Sum"));
    EXPECT_EQ(parsed->questions[1].explanation, std::nullopt);
    EXPECT_EQ(parsed->questions[1].correctOptionId, QStringLiteral("zz"));
    // Both sides are optionals, so the text written by `toJson` must parse and match the first
    // result in full, including the absent explanation of the second question.
    EXPECT_EQ(QuizContent::parse(QString::fromUtf8(parsed->toJson())), parsed);
    EXPECT_EQ(FlashcardContent::parse(cards)->cards.at(1), (Flashcard{"Dog", "Perro"}));
}

TEST(StudyContentParsing, AnAbsentExplanationEqualsOnlyAnAbsentOne) {
    const QuizQuestion absent{"Q", {{"a", "A"}}, "a", std::nullopt};
    QuizQuestion empty = absent;
    // The optional now holds a null string, which is still a value, so it must not compare equal
    // to `std::nullopt`.
    empty.explanation = QString();
    EXPECT_NE(absent, empty);
    EXPECT_EQ(absent, (QuizQuestion{"Q", {{"a", "A"}}, "a", std::nullopt}));
    QuizQuestion reordered = absent;
    // This leaves two options with "b" in front of "a", so the lists differ in length as well as
    // in their first entry.
    reordered.options.prepend({"b", "B"});
    EXPECT_NE(absent, reordered);
}
