/*
 * Checks when the model asks the backend for a note's details and what it writes into the stored
 * note afterwards. synced() replaces the library with one saved note whose fields the test
 * chooses; loadDetails() then decides whether to fetch, sends the request, merges the answer and
 * saves. After a refusal, an answer without data, a server error or a failed save, the summary
 * must be unchanged, the loading mark gone and the action error set.
 */
#include "HomeModelFixture.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {

const QString detailsPath = QStringLiteral("/api/v1/notes/get-details");

// `data` is raw JSON inserted without quotes, so it can be an object or the word null.
ScriptedResponse details(const QByteArray &data, bool success = true) {
    return ScriptedResponse::json(200, R"({"status_code":200,"success":)" +
                                           QByteArray(success ? "true" : "false") +
                                           R"(,"message":"ok","errors":[],"data":)" + data + "}");
}

class NoteDetailsTest : public HomeModelTest {
protected:
    NoteDetailsTest() { make(); }
    Note *synced(const QString &summary, std::optional<QString> transcript, double audioLength) {
        // The library is emptied first, so a note returned by an earlier call must not be used
        // again.
        clearLibrary();
        Note *n = note(QStringLiteral("Stored title"), 1);
        // An id with a plus sign still counts as a number: FetchDecision expects 7 in the request.
        n->setServerNoteId(QStringLiteral("+7"));
        n->setSummary(summary);
        n->setText(QStringLiteral("stored text"));
        n->setTranscriptionJson(transcript);
        n->setAudioLength(audioLength);
        // The stored url and tag give the merge something to keep or to clear, depending on what
        // the answer carries.
        n->setServerAudioUrl(QStringLiteral("https://files.example/stored.m4a"));
        n->setTagId(3);
        store->save();
        server.clearRequests();
        return n;
    }
};

// A fetch is due when the summary is blank after trimming, or when the note has audio but no
// transcript. Summary "s" without a transcript is fetched at length 3 and not at length 0. A
// transcript of [] counts as present, an empty string does not.
TEST_F(NoteDetailsTest, FetchDecision) {
    struct Case {
        const char *name;
        QString summary;
        std::optional<QString> transcript;
        double audioLength;
        bool fetched;
    };
    const QList<Case> cases = {
        {"blankSummary", " \n ", QStringLiteral("[]"), 0, true},
        {"summaryNoAudio", "s", std::nullopt, 0, false},
        {"emptyTranscriptWithAudio", "s", QString(), 12.5, true},
        {"noTranscriptWithAudio", "s", std::nullopt, 3, true},
        {"complete", "s", QStringLiteral("[]"), 3, false},
    };
    server.route("POST", detailsPath, details(R"({"id":7})"));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Note *n = synced(c.summary, c.transcript, c.audioLength);
        run(model->loadDetails(n));
        const auto sent = server.requests("POST", detailsPath);
        ASSERT_EQ(sent.size(), c.fetched ? 1 : 0);
        if (c.fetched) {
            EXPECT_EQ(QJsonDocument::fromJson(sent[0].body).object().value("note_id").toInteger(), 7);
        }
        EXPECT_FALSE(model->isLoadingDetails(n));
    }
    Note *unsynced = synced(QString(), std::nullopt, 0);
    // The blank summary would call for a fetch, but the trailing space keeps the id from being
    // read as a number, so no request goes out.
    unsynced->setServerNoteId(QStringLiteral("7 "));
    store->save();
    run(model->loadDetails(unsynced));
    EXPECT_TRUE(server.requests("POST", detailsPath).isEmpty());
}

// Empty, null and absent values are treated field by field: an empty title is ignored while an
// empty text is stored, a tag with a null id clears the id but still sets the name, and a
// recording without a url keeps the stored one.
TEST_F(NoteDetailsTest, WritesWhatTheDetailsCarry) {
    server.route("POST", detailsPath,
                 details(R"({"title":"","text":"","summary":"New summary","isPinned":true,"isLocked":null,)"
                         R"("tag":{"id":null,"name":"Work"},"recording_details":{"mimeType":"audio/mp4"},)"
                         R"("segments":[{"segmentIndex":0,"text":"Hello","speakerLabel":null}]})"));
    Note *n = synced(QString(), std::nullopt, 12.7);
    run(model->loadDetails(n));
    EXPECT_EQ(n->title(), QStringLiteral("Stored title"));
    EXPECT_EQ(n->text(), QString());
    EXPECT_EQ(n->summary(), QStringLiteral("New summary"));
    EXPECT_TRUE(n->isPinned());
    EXPECT_FALSE(n->tagId());
    EXPECT_EQ(n->tagName(), QStringLiteral("Work"));
    EXPECT_EQ(n->serverAudioUrl(), QStringLiteral("https://files.example/stored.m4a"));
    // The answer has no duration, so the stored length stays but loses its fraction: 12.7 becomes
    // 12, not 13.
    EXPECT_EQ(n->audioLength(), 12);
    // Null members are dropped when segments are stored, so speakerLabel is gone.
    EXPECT_EQ(n->transcriptionJson(), QStringLiteral(R"([{"segmentIndex":0,"text":"Hello"}])"));
    EXPECT_FALSE(context->hasChanges());

    server.route(
        "POST", detailsPath,
        details(R"({"segments":[],"recording_details":{"durationInSeconds":40,"recordingUrl":"u"}})"));
    // This note already has a transcript, so it is the blank summary that makes the load fetch.
    // The empty segment list in the answer then replaces the stored transcript.
    n = synced(QString(), QStringLiteral("[{}]"), 3);
    run(model->loadDetails(n));
    EXPECT_EQ(n->transcriptionJson(), QStringLiteral("[]"));
    EXPECT_EQ(n->audioLength(), 40);
    EXPECT_EQ(n->serverAudioUrl(), QStringLiteral("u"));
}

TEST_F(NoteDetailsTest, FailuresLeaveTheNoteAsItWas) {
    struct Case {
        const char *name;
        ScriptedResponse answer;
        int failingSaves;
    };
    const QList<Case> cases = {
        {"refused", details(R"({"summary":"x"})", false), 0},
        {"noData", details("null"), 0},
        {"serverError", ScriptedResponse::json(500, "{}"), 0},
        {"saveFails", details(R"({"summary":"x"})"), 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Note *n = synced(QString(), std::nullopt, 0);
        // synced() does not clear the error, so without this an error from the row before could
        // satisfy the check below.
        model->clearActionError();
        server.route("POST", detailsPath, c.answer);
        failing.failingSaves = c.failingSaves;
        run(model->loadDetails(n));
        failing.failingSaves = 0;
        EXPECT_EQ(n->summary(), QString());
        EXPECT_TRUE(model->actionError());
        EXPECT_FALSE(model->isLoadingDetails(n));
        EXPECT_FALSE(context->hasChanges());
    }
}

// The first load is started but not awaited, so its loading mark is still up when the second call
// arrives. That call must end without a request of its own and without disturbing the first, which
// still writes its summary.
TEST_F(NoteDetailsTest, ASecondLoadOfTheSameNoteReturnsAtOnce) {
    server.route("POST", detailsPath, details(R"({"summary":"x"})"));
    Note *n = synced(QString(), std::nullopt, 0);
    Started<bool> first(completed(model->loadDetails(n)));
    EXPECT_TRUE(model->isLoadingDetails(n));
    run(model->loadDetails(n));
    EXPECT_TRUE(finish(first));
    EXPECT_EQ(server.requests("POST", detailsPath).size(), 1);
    EXPECT_EQ(n->summary(), QStringLiteral("x"));
}

} // namespace
