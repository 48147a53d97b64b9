/*
 * Checks how the app's remote configuration is decoded, interpreted, fetched and kept between
 * launches. Most service tests first write a configuration into `defaults` under
 * `ConfigService::kCacheKey` and then construct a service, which answers its accessors from that
 * copy. Fetch tests script an answer for `kPath` on the fixture's `server`, run the fetch, and
 * compare the accessors with the persisted bytes, since the two must agree. Values travel as text
 * all the way: ConfigList only carries them, and the service's accessors turn them into switches,
 * numbers and links.
 */
#include "services/ConfigService.h"
#include "backend/NetworkError.h"
#include "services/ConfigList.h"

#include "BackendFixture.h"
#include "QStringPrinter.h"

#include <QJsonDocument>
#include <functional>

namespace {

using Members = QList<QPair<QString, QJsonValue>>;

// `insert` replaces an existing key, so if `members` names a key twice the last value wins.
QJsonObject objectOf(const Members &members) {
    QJsonObject object;
    for (const auto &[key, value] : members) {
        object.insert(key, value);
    }
    return object;
}

// A "config/list" answer around `configList`.
ScriptedResponse configAnswer(const QJsonObject &configList, bool success = true) {
    // Both status codes stay 200 when `success` is false, so such an answer exercises the
    // envelope's own flag and not an HTTP failure.
    const QJsonObject envelope{{"status_code", 200},
                               {"success", success},
                               {"message", "ok"},
                               {"errors", QJsonArray()},
                               {"data", QJsonObject{{"config_list", configList}}}};
    return ScriptedResponse::json(200, QJsonDocument(envelope).toJson(QJsonDocument::Compact));
}

const QString kPath = QStringLiteral("/api/v1/config/list");

} // namespace

TEST(ConfigList, CarriesEveryKeyAndRefusesValuesThatAreNotText) {
    // Switches and numbers are in the list too: at this level each of them is plain text.
    const QStringList keys = {
        "app_support_email",
        "app_update_force_version",
        "app_maintenance_enabled",
        "app_maintenance_message",
        "url_terms",
        "url_privacy",
        "app_update_normal_version",
        "latest_testflight_app_version",
        "discord_url",
        "live_transcription_enabled",
        "max_recording_duration",
        "app_review_version",
        "ask_ai_enabled",
        "tags_enabled",
        "max_recording_file_size_in_mb",
        "mac_app_update_force_version",
        "mac_app_update_normal_version",
        "home_ask_ai_enabled",
    };
    QJsonObject every;
    for (const QString &key : keys) {
        // Deriving the value from the key makes each value unique, so a field filled from the
        // wrong key shows up in the comparison.
        every.insert(key, QStringLiteral("v-") + key);
    }
    // Each key lands in its own field and is written back under the same key.
    EXPECT_EQ(ConfigList::fromJson(every).toJson(), every);
    // The round trip alone would still pass if reading and writing mixed up the same two fields,
    // so two fields are also read directly.
    EXPECT_EQ(ConfigList::fromJson(every).appReviewVersion, QStringLiteral("v-app_review_version"));
    EXPECT_EQ(ConfigList::fromJson(every).maxRecordingFileSizeInMB,
              QStringLiteral("v-max_recording_file_size_in_mb"));

    // Null and missing keys are absent and not written; unknown keys are ignored.
    const ConfigList sparse = ConfigList::fromJson(
        QJsonObject{{"tags_enabled", "false"}, {"url_terms", QJsonValue::Null}, {"new_switch", 42}});
    EXPECT_EQ(sparse.tagsEnabled, QStringLiteral("false"));
    EXPECT_FALSE(sparse.urlTerms);
    // The extra parentheses are needed: the preprocessor splits macro arguments at commas inside
    // braces, but not at those inside parentheses.
    EXPECT_EQ(sparse.toJson(), (QJsonObject{{"tags_enabled", "false"}}));

    // A number is refused even for a key that holds a number: 90 must arrive as the text "90". One
    // wrong value makes the whole object throw; the key is not just skipped.
    for (const QJsonValue &wrong : {QJsonValue(90), QJsonValue(true), QJsonValue(QJsonArray{"90"})}) {
        EXPECT_THROW(ConfigList::fromJson(QJsonObject{{"max_recording_duration", wrong}}), JsonError);
    }
}

// The service over a configuration persisted by an earlier launch.
class ConfigServiceTest : public BackendFixture {
protected:
    // Stores the JSON as bytes. The type matters: the same JSON stored as a string is not picked
    // up by the service, as the last setup of the test without a configuration shows.
    void persist(const QJsonObject &configList) {
        defaults.set(ConfigService::kCacheKey, Json::compact(configList));
    }
    // Persists before constructing, as a launch would find things. Each call replaces the whole
    // stored object, so cases in a loop do not leak keys into each other.
    std::unique_ptr<ConfigService> serviceWith(const Members &members) {
        persist(objectOf(members));
        return std::make_unique<ConfigService>(api, defaults);
    }
    // A missing entry is handed to the parser as empty bytes. A test that expects nothing to be
    // stored should ask `defaults.contains` instead.
    QJsonObject persisted() const {
        return Json::parseObject(defaults.data(ConfigService::kCacheKey).value_or(QByteArray()));
    }
};

// The same text can mean opposite things: "1" turns maintenance on but leaves the home Ask AI
// switch off, and "0" leaves Ask AI on. A missing key gives off for maintenance and home Ask AI,
// and on for the other three.
TEST_F(ConfigServiceTest, SwitchesFollowTheirOwnRules) {
    using Accessor = bool (ConfigServiceProtocol::*)() const;
    struct Case {
        Accessor accessor;
        const char *key;
        std::optional<QString> text; // nullopt: the key is missing
        bool expected;
    };
    const Accessor maintenance = &ConfigServiceProtocol::isMaintenanceEnabled;
    const Accessor askAI = &ConfigServiceProtocol::isAskAIEnabled;
    const Accessor tags = &ConfigServiceProtocol::isTagsEnabled;
    const Accessor live = &ConfigServiceProtocol::isLiveTranscriptionEnabled;
    const Accessor homeAskAI = &ConfigServiceProtocol::isHomeAskAIEnabled;
    const Case cases[] = {
        // On for exactly "1" or "true" in any case.
        {maintenance, "app_maintenance_enabled", "1", true},
        {maintenance, "app_maintenance_enabled", "true", true},
        {maintenance, "app_maintenance_enabled", "TRUE", true},
        {maintenance, "app_maintenance_enabled", "True", true},
        {maintenance, "app_maintenance_enabled", "yes", false},
        {maintenance, "app_maintenance_enabled", "0", false},
        {maintenance, "app_maintenance_enabled", "", false},
        {maintenance, "app_maintenance_enabled", " 1", false},
        {maintenance, "app_maintenance_enabled", std::nullopt, false},
        // Off only for "false" in any case.
        {askAI, "ask_ai_enabled", "FALSE", false},
        {askAI, "ask_ai_enabled", "0", true},
        {askAI, "ask_ai_enabled", "no", true},
        {askAI, "ask_ai_enabled", std::nullopt, true},
        {tags, "tags_enabled", "False", false},
        {tags, "tags_enabled", "", true},
        {tags, "tags_enabled", std::nullopt, true},
        {live, "live_transcription_enabled", "false", false},
        {live, "live_transcription_enabled", "off", true},
        {live, "live_transcription_enabled", std::nullopt, true},
        // On only for "true" in any case.
        {homeAskAI, "home_ask_ai_enabled", "TRUE", true},
        {homeAskAI, "home_ask_ai_enabled", "1", false},
        {homeAskAI, "home_ask_ai_enabled", std::nullopt, false},
    };
    for (const Case &c : cases) {
        // A member pointer does not print usefully, so the trace names the key and text of a
        // failing case.
        SCOPED_TRACE(std::string(c.key) + " = " + (c.text ? c.text->toStdString() : "<missing>"));
        // A configuration is cached; the key is there or not.
        Members members = {{"app_support_email", "help@example.com"}};
        if (c.text) {
            members.append({QString::fromLatin1(c.key), *c.text});
        }
        const auto service = serviceWith(members);
        // The outer parentheses are required because a call binds tighter than `.*`.
        EXPECT_EQ(((*service).*c.accessor)(), c.expected);
    }
}

// One text feeds two accessors with different rules. The file size accepts decimals and exponents
// and drops the fraction, while the duration takes only whole numbers that fit 64 bits: "2.9"
// gives 2 MB and no duration, "1e3" gives 1000 MB and no duration.
TEST_F(ConfigServiceTest, NumbersParseStrictlyAndHugeSizesStayUsable) {
    constexpr qint64 largest = ConfigServiceProtocol::largestMaxRecordingFileSizeInMB;
    struct Case {
        QString text;
        qint64 fileSizeMB;
        std::optional<qint64> durationMinutes;
    };
    // Unreadable, zero and negative sizes fall back to 100, whereas the duration passes 0 and -5
    // through unchanged. 9223372036854775808 is one past the 64-bit maximum, so the duration is
    // absent while the size is capped.
    const Case cases[] = {
        {"250", 250, 250},
        {"90", 90, 90},
        {"+15", 15, 15},
        {"-5", 100, -5},
        {"0", 100, 0},
        {"abc", 100, std::nullopt},
        {"", 100, std::nullopt},
        {"+", 100, std::nullopt},
        {"2.9", 2, std::nullopt},
        {"90.5", 90, std::nullopt},
        {"0.5", 0, std::nullopt},
        {".5", 0, std::nullopt},
        {"1e3", 1000, std::nullopt},
        {" 50", 100, std::nullopt},
        {"50 ", 100, std::nullopt},
        {"٥٠", 100, std::nullopt}, // digits of another script
        {"0x10", 100, std::nullopt},
        {"nan", 100, std::nullopt},
        {"-inf", 100, std::nullopt},
        {"1e-400", 100, std::nullopt}, // too small: reads as 0
        // Past the byte range of a 64-bit size: the largest usable size, never a wrapped number.
        {"8796093022207", largest, 8796093022207},
        {"8796093022208", largest, 8796093022208},
        {"9223372036854775807", largest, 9223372036854775807},
        {"9223372036854775808", largest, std::nullopt},
        {"-9223372036854775808", 100, std::numeric_limits<qint64>::min()},
        {"1e300", largest, std::nullopt},
        {"1e400", largest, std::nullopt},
        {"inf", largest, std::nullopt},
        {"Infinity", largest, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        const auto service =
            serviceWith({{"max_recording_file_size_in_mb", c.text}, {"max_recording_duration", c.text}});
        EXPECT_EQ(service->maxRecordingFileSizeInMB(), c.fileSizeMB);
        EXPECT_EQ(service->maxRecordingDuration(), c.durationMinutes);
    }
    // The limit converts to bytes without overflow.
    qint64 bytes = 0;
    // The builtin returns true on overflow. With 2^20 bytes per MB, 2^63 / 2^20 = 8796093022208
    // would already be one too many for a signed 64-bit count, so 8796093022207 is the highest
    // limit that can pass here.
    EXPECT_FALSE(__builtin_mul_overflow(largest, qint64(1) << 20, &bytes));
}

TEST_F(ConfigServiceTest, TextsAndLinks) {
    const auto service = serviceWith({
        {"app_maintenance_message", "Back at 10:00"},
        {"mac_app_update_force_version", "2.4.0"},
        {"app_support_email", "help@example.com"},
        {"app_review_version", "2.1"},
        {"url_terms", "https://example.com/en/terms.html"},
        {"url_privacy", "http://exa mple.com/privacy"},
        {"discord_url", "discord.gg/corvane"},
    });
    EXPECT_EQ(service->maintenanceMessage(), QStringLiteral("Back at 10:00"));
    EXPECT_EQ(service->macAppUpdateForceVersion(), QStringLiteral("2.4.0"));
    EXPECT_EQ(service->supportEmail(), QStringLiteral("help@example.com"));
    EXPECT_EQ(service->appReviewVersion(), QStringLiteral("2.1"));
    EXPECT_EQ(service->termsURL(), QUrl(QStringLiteral("https://example.com/en/terms.html")));
    // This text has a space in its host and also uses plain http to a remote host; the second
    // alone is enough for a refusal, as the table of pages below shows.
    EXPECT_EQ(service->privacyURL(), std::nullopt);
    EXPECT_EQ(service->discordURL(), QUrl(QStringLiteral("https://discord.gg/corvane")));

    struct Link {
        QString text;
        std::optional<QUrl> expected;
    };
    const Link links[] = {
        {"HTTPS://discord.gg/x", QUrl("HTTPS://discord.gg/x")},
        {"http://127.0.0.1:8080/x", QUrl("http://127.0.0.1:8080/x")}, // a local server in tests
        {"http://discord.gg/x", std::nullopt},                        // plain http elsewhere
        {"discord.gg/x", QUrl("https://discord.gg/x")},
        {"", std::nullopt}, // "https://" has no host
        {"https://[broken", std::nullopt},
        {"httpfoo://discord.gg/x", std::nullopt},
        {"javascript:alert(1)", std::nullopt},
    };
    for (const Link &link : links) {
        SCOPED_TRACE(link.text.toStdString());
        const auto linked = serviceWith({{"discord_url", link.text}});
        EXPECT_EQ(linked->discordURL(), link.expected);
    }
    // An empty text yields no link at all, not an empty QUrl that a caller might try to open.
    const auto emptyTerms = serviceWith({{"url_terms", ""}});
    EXPECT_EQ(emptyTerms->termsURL(), std::nullopt);

    // Terms and privacy links are taken only as web addresses, by their parsed scheme.
    const struct {
        QString text;
        bool kept;
    } pages[] = {
        {"https://example.com/terms", true},
        {"http://localhost:8080/terms", true},
        {"http://example.com/terms", false},
        {"httpfoo://example.com/terms", false},
        {"file:///etc/passwd", false},
        {"smb://server/share/terms.html", false},
        {"data:text/html,<b>terms</b>", false},
        {"javascript:alert(1)", false},
        {"https:///no-host", false},
    };
    for (const auto &page : pages) {
        SCOPED_TRACE(page.text.toStdString());
        // Both keys get the same text because the two links share one rule; a change to one
        // accessor only would fail here.
        const auto linked = serviceWith({{"url_terms", page.text}, {"url_privacy", page.text}});
        // The explicit optional gives both branches of the conditional a common type, which a bare
        // QUrl and `nullopt` do not have.
        const std::optional<QUrl> expected =
            page.kept ? std::optional<QUrl>(QUrl(page.text)) : std::nullopt;
        EXPECT_EQ(linked->termsURL(), expected);
        EXPECT_EQ(linked->privacyURL(), expected);
    }
}

TEST_F(ConfigServiceTest, WithoutConfigurationEveryAccessorGivesItsDefault) {
    // Nothing persisted, a copy that is not JSON, one of the wrong shape, and one stored as text.
    const std::function<void()> setups[] = {
        [] {},
        [this] { defaults.set(ConfigService::kCacheKey, QByteArray("{not json")); },
        [this] { defaults.set(ConfigService::kCacheKey, QByteArray(R"({"tags_enabled":false})")); },
        [this] { defaults.set(ConfigService::kCacheKey, QStringLiteral(R"({"tags_enabled":"false"})")); },
    };
    // The index also decides the log expectation at the end: setups 1 and 2 are bytes that fail to
    // decode. Setup 3 is valid JSON stored as a string, so it counts as absent and logs nothing.
    // Reordering the setups means changing that condition.
    for (std::size_t i = 0; i < std::size(setups); ++i) {
        SCOPED_TRACE(i);
        // The stored entry and the captured log outlive a single pass of the loop, so both are
        // cleared before the next setup runs.
        defaults.remove(ConfigService::kCacheKey);
        logLines.clear();
        setups[i]();
        const ConfigService service(api, defaults);
        // In setup 2 a single value that is not text discards the entire copy, so there is no
        // partly filled configuration.
        EXPECT_FALSE(service.cachedConfig());
        EXPECT_FALSE(service.isMaintenanceEnabled());
        EXPECT_FALSE(service.maintenanceMessage());
        EXPECT_FALSE(service.macAppUpdateForceVersion());
        EXPECT_FALSE(service.supportEmail());
        EXPECT_FALSE(service.termsURL());
        EXPECT_FALSE(service.privacyURL());
        EXPECT_FALSE(service.discordURL());
        EXPECT_TRUE(service.isLiveTranscriptionEnabled());
        EXPECT_FALSE(service.maxRecordingDuration());
        EXPECT_FALSE(service.appReviewVersion());
        EXPECT_TRUE(service.isAskAIEnabled());
        EXPECT_TRUE(service.isTagsEnabled());
        EXPECT_EQ(service.maxRecordingFileSizeInMB(), 100);
        EXPECT_FALSE(service.isHomeAskAIEnabled());
        // Only a copy that is there but does not decode is reported.
        EXPECT_EQ(logged(QStringLiteral("❌ [ConfigService] Failed to decode cached config: ")),
                  i == 1 || i == 2);
    }
}

TEST_F(ConfigServiceTest, AFetchedAnswerReplacesBothCopiesWhole) {
    persist(QJsonObject{{"tags_enabled", "false"}, {"app_review_version", "1.0"}});
    ConfigService service(api, defaults);
    // Proves the earlier copy was in use, so that the switch reading true further down can only
    // come from the fetch.
    ASSERT_FALSE(service.isTagsEnabled());

    const QJsonObject fresh{{"app_maintenance_enabled", "true"}, {"unknown_key", "kept out"}};
    server.route("GET", kPath, configAnswer(fresh));
    const auto response = runSync(service.fetchConfig());

    // Fatal on purpose, because `first()` below must not be called on an empty list.
    ASSERT_EQ(server.requests().size(), 1);
    EXPECT_EQ(server.requests().first().method, "GET");
    EXPECT_EQ(server.requests().first().target, "/api/v1/config/list");
    EXPECT_TRUE(response.success);
    ASSERT_TRUE(response.data);
    EXPECT_EQ(response.data->configList.appMaintenanceEnabled, QStringLiteral("true"));
    // Keys the answer lacks are gone from both copies.
    EXPECT_TRUE(service.isMaintenanceEnabled());
    EXPECT_TRUE(service.isTagsEnabled());
    EXPECT_FALSE(service.appReviewVersion());
    // "unknown_key" was in the answer but is not stored: what is persisted holds the keys
    // ConfigList knows, not the answer as received.
    EXPECT_EQ(persisted(), (QJsonObject{{"app_maintenance_enabled", "true"}}));
    EXPECT_TRUE(logged(QStringLiteral("💾 [ConfigService] Configuration saved successfully")));
    // The persisted bytes are what the next launch reads.
    const ConfigService nextLaunch(api, defaults);
    EXPECT_EQ(nextLaunch.cachedConfig(), service.cachedConfig());
}

TEST_F(ConfigServiceTest, AFailedOrEmptyFetchKeepsTheCachedCopy) {
    const QJsonObject earlier{{"tags_enabled", "false"}, {"max_recording_duration", "45"}};
    // Claims success but carries no "data", so the fetch returns normally and yet there is nothing
    // to save.
    const QJsonObject envelopeWithoutData{
        {"status_code", 200}, {"success", true}, {"message", "ok"}, {"errors", QJsonArray()}};
    struct Case {
        const char *name;
        ScriptedResponse answer;
        std::optional<APIError::Kind> error; // nullopt: the envelope comes back
    };
    // Answers that carry a switch use a value other than the earlier "false", so a copy that was
    // wrongly overwritten would show. A false `success` flag or missing data is not an error to
    // the caller: the envelope is returned and only the saving is left out.
    const Case cases[] = {
        {"server error", ScriptedResponse::json(500, "{}"), APIError::Kind::serverError},
        {"refused", ScriptedResponse::json(404, "{}"), APIError::Kind::responseError},
        {"a value that is not text", configAnswer(QJsonObject{{"tags_enabled", true}}),
         APIError::Kind::decodingError},
        {"not successful", configAnswer(QJsonObject{{"tags_enabled", "true"}}, false), std::nullopt},
        {"no data", ScriptedResponse::json(200, Json::compact(envelopeWithoutData)), std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Written again for each case, so that one case spoiling the copy cannot affect the next.
        persist(earlier);
        ConfigService service(api, defaults);
        server.route("GET", kPath, c.answer);
        if (c.error) {
            try {
                runSync(service.fetchConfig());
                // Without this line a fetch that returns normally would pass unnoticed. An
                // exception of another type is not caught below and fails the test.
                ADD_FAILURE() << "the fetch succeeded";
            } catch (const APIError &error) {
                EXPECT_EQ(error.kind(), *c.error);
            }
        } else {
            EXPECT_NO_THROW(runSync(service.fetchConfig()));
        }
        EXPECT_FALSE(service.isTagsEnabled());
        EXPECT_EQ(service.maxRecordingDuration(), 45);
        // Checked apart from the accessors, because the copy in memory could be intact while the
        // stored one was replaced.
        EXPECT_EQ(persisted(), earlier);
    }
}

TEST_F(ConfigServiceTest, ALaunchWithoutNetworkAnswersFromThePersistedCopy) {
    server.route(
        "GET", kPath,
        configAnswer(QJsonObject{{"ask_ai_enabled", "false"}, {"max_recording_file_size_in_mb", "250"}}));
    {
        // The inner scope destroys this service before the next one is built, so the second can
        // know the values only through `defaults`.
        ConfigService firstLaunch(api, defaults);
        runSync(firstLaunch.fetchConfig());
    }
    // Nothing listens on the discard port.
    qputenv("CORVANE_API_BASE_URL", "http://127.0.0.1:9/api/v1");
    // Uses the same `api` object that just fetched successfully, so the test also relies on the
    // base address being read anew after the variable changes.
    ConfigService offline(api, defaults);
    EXPECT_THROW(runSync(offline.fetchConfig(RequestContext::withoutWaiting())), NetworkError);
    EXPECT_FALSE(offline.isAskAIEnabled());
    EXPECT_EQ(offline.maxRecordingFileSizeInMB(), 250);
}

TEST_F(ConfigServiceTest, AServiceGoneBeforeTheAnswerSavesNothing) {
    ScriptedResponse slow = configAnswer(QJsonObject{{"tags_enabled", "false"}});
    // Leaves time to destroy the service after the request has arrived but before its answer goes
    // out.
    slow.delay = std::chrono::milliseconds(50);
    server.route("GET", kPath, slow);
    auto service = std::make_unique<ConfigService>(api, defaults);
    Started<APIResponse<ConfigResponseData>> fetching(service->fetchConfig());
    // Makes sure the fetch is really in flight; otherwise the service could be gone before
    // anything was sent and the test would prove less.
    ASSERT_TRUE(server.waitForRequests(1));
    service.reset();
    // `fetching` is separate from the service, so the outcome can still be awaited and read after
    // the service is destroyed.
    ASSERT_TRUE(waitUntil([&] { return fetching.done(); }));
    // The waiting caller is told of the cancellation; it neither hangs nor receives the late
    // answer.
    EXPECT_THROW(fetching.result(), CancelledError);
    EXPECT_FALSE(defaults.contains(ConfigService::kCacheKey));
}
