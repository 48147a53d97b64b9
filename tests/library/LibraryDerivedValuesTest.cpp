/*
 * Checks the values that notes and assistant messages work out from their stored fields: the
 * duration text, the need for an audio upload, role and delivery status, and the decoded
 * citations. The tests are tables: each row sets the raw fields on a fresh object, asks for the
 * derived value and compares it with the expected one. No store or file is opened, so a failure
 * here points at the derivation itself.
 */
#include "library/AIMessage.h"
#include "library/Note.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

TEST(NoteDerivedValues, FormattedDurationIsMinutesAndSecondsWithoutHours) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // The fraction is cut toward zero before the split, so -65.5 becomes -65, then -65 / 60 = -1
    // and -65 % 60 = -5. Seconds are padded to two characters, and "-5" already has two. The range
    // is half open: -2^63 fits a 64-bit integer and is shown, while 2^63 does not and gives
    // "0:00".
    const struct {
        double seconds;
        const char *text;
    } cases[] = {
        {0, "0:00"},
        {59.9, "0:59"},
        {125, "2:05"},
        {3600, "60:00"},
        {36000, "600:00"},
        // Negative lengths keep the sign in both parts; the minus counts toward the width.
        {-5, "0:-5"},
        {-65.5, "-1:-5"},
        // Limits of 64-bit whole seconds.
        {-9223372036854775808.0, "-153722867280912930:-8"},
        {9.2e18, "153333333333333333:20"},
        // Not a length that can be shown: no undefined conversion, zero instead.
        {nan, "0:00"},
        {inf, "0:00"},
        {-inf, "0:00"},
        {9223372036854775808.0, "0:00"},
        {-1e19, "0:00"},
        {1e300, "0:00"},
    };
    for (const auto &c : cases) {
        Note note;
        note.setAudioLength(c.seconds);
        // The left side is a std::string, so the comparison with the char pointer is by content,
        // not by address.
        EXPECT_EQ(note.formattedDuration().toStdString(), c.text) << c.seconds;
    }
}

TEST(NoteDerivedValues, NeedsAudioUploadFollowsUploadState) {
    using Text = std::optional<QString>;
    using Flag = std::optional<bool>;
    const Text none;
    // Present but empty, unlike none. The table expects both to count as missing, for the local
    // path as well as for the server fields.
    const Text empty = QString();
    const Text path = QStringLiteral("/tmp/Audio/a.m4a");
    // The rows fix an order of precedence. A failed upload asks for another one whatever else is
    // set, even while uploading is true. Without that flag a local path is required, then a server
    // url or note id that is not empty rules the upload out, and so does an upload that is
    // running.
    const struct {
        const char *name;
        Flag uploadFailed;
        Text localPath;
        Text serverUrl;
        Text serverNoteId;
        Flag uploading;
        bool expected;
    } cases[] = {
        {"failed upload without a local file", true, none, none, none, std::nullopt, true},
        {"failed upload although the backend knows it", true, path, QStringLiteral("https://x/a.m4a"),
         QStringLiteral("12"), true, true},
        {"no local file", std::nullopt, none, none, none, std::nullopt, false},
        {"empty local path", false, empty, none, none, std::nullopt, false},
        {"backend has the audio", false, path, QStringLiteral("https://x/a.m4a"), none, std::nullopt, false},
        {"backend has the note", std::nullopt, path, none, QStringLiteral("12"), std::nullopt, false},
        {"empty server url, no note id", std::nullopt, path, empty, none, std::nullopt, true},
        {"empty server note id", false, path, none, empty, false, true},
        {"upload running", std::nullopt, path, empty, none, true, false},
    };
    for (const auto &c : cases) {
        Note note;
        note.setIsUploadFailed(c.uploadFailed);
        note.setLocalAudioPath(c.localPath);
        note.setServerAudioUrl(c.serverUrl);
        note.setServerNoteId(c.serverNoteId);
        note.setIsUploading(c.uploading);
        EXPECT_EQ(note.needsAudioUpload(), c.expected) << c.name;
    }
}

TEST(AIMessageDerivedValues, RoleAndStatusCompareExactly) {
    const struct {
        const char *role;
        bool assistant;
    } roles[] = {
        {"ASSISTANT", true}, {"assistant", false}, {"Assistant", false}, {"USER", false}, {"", false}};
    for (const auto &c : roles) {
        AIMessage message;
        message.setRole(QString::fromUtf8(c.role));
        EXPECT_EQ(message.isAssistant(), c.assistant) << c.role;
    }

    using Status = AIMessage::DeliveryStatus;
    // Matching is by case, and a status that is not recognised falls back to Sent: "Failed" with a
    // capital reads as Sent, not as Failed.
    const struct {
        const char *status;
        Status expected;
    } statuses[] = {
        {"sending", Status::Sending}, {"sent", Status::Sent},    {"failed", Status::Failed},
        {"Failed", Status::Sent},     {"Sending", Status::Sent}, {"", Status::Sent},
        {"queued", Status::Sent},
    };
    for (const auto &c : statuses) {
        AIMessage message;
        message.setStatus(QString::fromUtf8(c.status));
        EXPECT_EQ(message.deliveryStatus(), c.expected) << c.status;
    }
}

TEST(AIMessageDerivedValues, CitationsDecodeOnlyAnArrayOfCompleteRecords) {
    const AICitationDTO plan{7, QStringLiteral("Plan"), 0.5};
    const AICitationDTO retro{-2, QStringLiteral("Rétro"), 1};
    using Citations = std::optional<QList<AICitationDTO>>;
    // An absent result and an empty list are different answers: "[]" is valid and gives a present,
    // empty list. Key order and unknown keys such as "x" do not matter, and a whole number is
    // accepted as relevance. A missing key, a null title, a quoted id or the id 7.5 makes the
    // result absent.
    const struct {
        std::optional<const char *> json;
        Citations expected;
    } cases[] = {
        {std::nullopt, std::nullopt},
        {"[]", QList<AICitationDTO>{}},
        {R"([{"noteId":7,"title":"Plan","relevance":0.5},{"title":"Rétro","noteId":-2,"relevance":1,"x":null}])",
         QList<AICitationDTO>{plan, retro}},
        {R"({"noteId":7,"title":"Plan","relevance":0.5})", std::nullopt},
        {R"([{"noteId":7,"title":"Plan"}])", std::nullopt},
        {R"([{"noteId":"7","title":"Plan","relevance":0.5}])", std::nullopt},
        {R"([{"noteId":7.5,"title":"Plan","relevance":0.5}])", std::nullopt},
        {R"([{"noteId":7,"title":null,"relevance":0.5}])", std::nullopt},
        {R"([7])", std::nullopt},
        {"not json", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto &c : cases) {
        AIMessage message;
        message.setCitationsJson(c.json ? std::optional<QString>(QString::fromUtf8(*c.json)) : std::nullopt);
        EXPECT_EQ(message.citations(), c.expected) << c.json.value_or("(absent)");
    }

    // What the chat writes reads back field by field.
    QJsonArray written{plan.toJson(), retro.toJson()};
    AIMessage message;
    message.setCitationsJson(QString::fromUtf8(QJsonDocument(written).toJson(QJsonDocument::Compact)));
    // The outer parentheses are needed because the preprocessor would otherwise split the macro
    // argument at the comma between plan and retro.
    EXPECT_EQ(message.citations(), (Citations{QList<AICitationDTO>{plan, retro}}));
}
